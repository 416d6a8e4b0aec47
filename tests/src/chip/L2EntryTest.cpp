// The L2 table entry view: every field of every layout at its bits, the checks, by-id access and masks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaL2::L2Entry;

// The layouts: chip type 0, 1, 2, 3 single-wide (variant 2), 3 double-wide (variant 3), 4. Types 0 to 2 and
// 4 ignore the variant, so their cases use a few different ones.
struct Layout {
  U8 chipType;
  U8 variant;
  int column;  // index into Field::bits
};
// Types 1 and 2 name the same column, so its bit positions are checked once under either chip
// type; on chip type 3 the column number equals the variant.
Layout const kLayouts[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 1}, {3, 2, 2}, {3, 3, 3}, {4, 9, 4}};

// The L2 entry layout as the format states it: field, id, value bits, and bits "a..b" per column
// (type 0, types 1 and 2, type 3 single-wide, type 3 double-wide, type 4); "" is absent.
struct Field {
  char const* name;
  // The number the by-id calls take: getField64(145) reads keyType.
  U32 id;
  int typeBits;  // 8, 16, or 48 for the MAC address
  char const* bits[5];
};
// Fields overlap: on column 0 portNum, tgid, vpg and l2McPtr all start at bit 70. Setting two of
// them in one image would mix their bits, so the layout test starts a new image for every field.
Field const kFields[] = {
    {"classId", 10, 16, {"87..92", "87..92", "91..96", "90..99", "87..92"}},
    {"confirmed", 17, 8, {"69", "103", "89", "89", "69"}},
    {"cpu", 18, 8, {"100", "100", "", "", "100"}},
    {"destType", 34, 8, {"85..86", "85..86", "84..85", "84..85", "85..86"}},
    {"dstDiscard", 43, 8, {"99", "99", "", "117", "99"}},
    {"hitsa", 121, 8, {"106", "106", "106", "211", "106"}},
    {"keyType", 145, 8, {"2..5", "2..5", "2..5", "", "2..5"}},
    {"keyType0", 146, 8, {"", "", "", "2..5", ""}},
    {"keyType1", 147, 8, {"", "", "", "107..110", ""}},
    {"l2McPtr", 149, 16, {"70..83", "69..82", "68..80", "68..80", "70..84"}},
    {"localSa", 170, 8, {"107", "107", "107", "212", "107"}},
    {"macAddr", 176, 48, {"20..67", "20..67", "20..67", "20..67", "20..67"}},
    {"moduleId", 179, 8, {"77..84", "77..84", "75..82", "75..82", "77..84"}},
    {"pending", 206, 8, {"98", "98", "86", "86", "98"}},
    {"portNum", 215, 8, {"70..76", "69..76", "68..74", "68..74", "70..76"}},
    {"srcDiscard", 306, 8, {"101", "101", "", "119", "101"}},
    {"stale", 309, 8, {"68", "68", "102", "102", "68"}},
    {"staticBit", 311, 8, {"104", "104", "104", "", "104"}},
    {"staticBit0", 312, 8, {"", "", "", "104", ""}},
    {"staticBit1", 313, 8, {"", "", "", "209", ""}},
    {"t", 318, 8, {"85", "85", "", "", "85"}},
    {"tgid", 320, 16, {"70..79", "69..78", "68..77", "68..77", "70..79"}},
    {"valid", 347, 8, {"1", "1", "1", "", "1"}},
    {"valid0", 348, 8, {"", "", "", "1", ""}},
    {"valid1", 349, 8, {"", "", "", "106", ""}},
    {"vfi", 350, 16, {"6..18", "6..18", "6..17", "6..17", "6..18"}},
    {"vlanId", 356, 16, {"6..17", "6..17", "6..17", "6..17", "6..17"}},
    {"vpg", 359, 16, {"70..83", "69..82", "", "", "70..83"}},
    {"wide", 368, 8, {"", "", "103", "", ""}},
    {"wide0", 369, 8, {"", "", "", "103", ""}},
    {"wide1", 370, 8, {"", "", "", "208", ""}},
};

// A width of 0 stands for an absent field; first then stays 0 and has no meaning.
struct Bits {
  int first = 0;
  int width = 0;
};
// "87..92" gives first 87 and width 92 - 87 + 1 = 6. A lone "69" makes sscanf fill only first and
// return 1, which leaves width 1. The empty text returns before sscanf with width 0.
Bits parse(char const* s) {
  Bits b;
  if (!*s) return b;
  int last = 0;
  if (std::sscanf(s, "%d..%d", &b.first, &last) == 2) {
    b.width = last - b.first + 1;
  } else {
    b.width = 1;
  }
  return b;
}

// Lower-case digits without a prefix, as the range-check texts spell them after their "0x": 63
// becomes "3f".
std::string hexOf(U64 v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

// The text a field operation stops with where the layout lacks the field.
std::string absentText(Field const& f, Layout const& l) {
  // Only chip type 3 has two layouts, so only there can the text name the variant that would have
  // the field. For valid on the double-wide layout, column 2 has bit 1 and the text is "variant_
  // == 2"; cpu is in neither column, which leaves "0".
  if (l.chipType == 3) {
    int const other = l.column == 2 ? 3 : 2;
    if (*f.bits[other]) return "variant_ == " + std::to_string(other == 2 ? 2 : 3);
  }
  return "0";
}

// Each field is set to all ones alone in a zeroed image, then all 256 bits are compared with the
// table, so a misplaced bit and a spilled bit both show. The length checks that follow reuse that
// image.
TEST(L2Entry, everyFieldOfEveryLayoutSitsAtItsBitsAndNowhereElse) {
  for (Layout const& l : kLayouts) {
    for (Field const& f : kFields) {
      SCOPED_TRACE(std::string(f.name) + " on chip type " + std::to_string(l.chipType) + " variant " +
                   std::to_string(l.variant));
      Bits const b = parse(f.bits[l.column]);
      // Four bytes longer than the view's 28, so that a write just past the view would be seen by
      // the bit loop.
      std::array<U8, 32> image{};
      L2Entry e(l.chipType, image.data(), 28, false, l.variant);
      // The width of an absent field is a plain 0, while its offset and its value stop with an
      // assertion. Code that probes a layout should therefore ask for the width first.
      EXPECT_EQ(e.fieldWidth(f.id), b.width);
      if (b.width == 0) {
        EXPECT_QIT_ASSERT(e.fieldOffset(f.id), absentText(f, l));
        EXPECT_QIT_ASSERT(e.getField64(f.id), absentText(f, l));
        continue;
      }
      EXPECT_EQ(e.fieldOffset(f.id), b.first);
      // A shift by 64 is undefined in C++, hence the separate case. A 6-bit field gives (1 << 6) -
      // 1 = 0x3f.
      U64 const max = b.width == 64 ? ~U64(0) : (U64(1) << b.width) - 1;
      if (f.typeBits == 48) {
        // The MAC address has no by-id value, so the typed setter fills the field; both by-id
        // calls stop with "false" even though the layout has the field.
        e.macAddrIs(Nexo::EthAddr(0xff, 0xff, 0xff, 0xff, 0xff, 0xff));
        EXPECT_QIT_ASSERT(e.getField64(f.id), "false");
        EXPECT_QIT_ASSERT(e.setField64(f.id, 0), "false");
      } else {
        e.setField64(f.id, max);
        EXPECT_EQ(e.getField64(f.id), max);
      }
      // Bits count from the low end of each byte: bit 87 is bit 7 of byte 10.
      for (int n = 0; n < 8 * 32; ++n) {
        bool const expected = n >= b.first && n < b.first + b.width;
        ASSERT_EQ((image[n / 8] >> (n % 8)) & 1, expected ? 1 : 0) << "bit " << n;
      }
      // Only a field narrower than its value type can be given too large a value. For classId at 6
      // bits, 0x40 stops with "classId <= 0x3f"; for moduleId, which fills its U8, 256 would be
      // cut to 0 before any check.
      if (f.typeBits != 48 && b.width < f.typeBits) {
        EXPECT_QIT_ASSERT(e.setField64(f.id, max + 1), std::string(f.name) + " <= 0x" + hexOf(max));
      }
      // The image must hold the field's last byte, and that is enough.
      int const need = (b.first + b.width + 7) / 8;
      // For bits 87..92, need is (87 + 6 + 7) / 8 = 12 bytes. For valid at bit 1 it is 1, so the
      // short view has length 0: building a view does not check the length, the field operations
      // do.
      L2Entry shortView(l.chipType, image.data(), static_cast<U16>(need - 1), true, l.variant);
      L2Entry exact(l.chipType, image.data(), static_cast<U16>(need), true, l.variant);
      if (f.typeBits == 48) {
        EXPECT_QIT_ASSERT(shortView.macAddr(), "len_ >= " + std::to_string(need));
        EXPECT_EQ(exact.macAddr(), Nexo::EthAddr(0xff, 0xff, 0xff, 0xff, 0xff, 0xff));
      } else {
        EXPECT_QIT_ASSERT(shortView.getField64(f.id), "len_ >= " + std::to_string(need));
        EXPECT_QIT_ASSERT(shortView.setField64(f.id, 0), "len_ >= " + std::to_string(need));
        // Still all ones, so the refused set of 0 through the short view changed nothing.
        EXPECT_EQ(exact.getField64(f.id), max);
      }
    }
  }
}

// Presence is per layout, not per chip type: the double-wide layout replaces valid, keyType,
// staticBit and wide by a numbered pair of each, and the unnumbered accessors stop there.
TEST(L2Entry, typedAccessorsFollowTheLayoutAndTheirPresence) {
  U8 image[28] = {};
  L2Entry dw(3, image, 28, false, 3);
  EXPECT_FALSE(dw.isValidValid());
  EXPECT_FALSE(dw.isKeyTypeValid());
  EXPECT_FALSE(dw.isStaticBitValid());
  EXPECT_FALSE(dw.isWideValid());
  EXPECT_EQ(dw.validLen(), 0);
  EXPECT_QIT_ASSERT(dw.validIs(1), "variant_ == 2");
  EXPECT_QIT_ASSERT(dw.keyType(), "variant_ == 2");
  EXPECT_QIT_ASSERT(dw.vpgIs(1), "0");
  dw.valid0Is(1);
  dw.valid1Is(1);
  // 3 at bits 2..5 adds 3 << 2 = 0x0c to the 0x02 of valid0, which makes the 0x0e checked below.
  dw.keyType0Is(3);
  dw.keyType1Is(0xf);
  dw.wide0Is(1);
  dw.wide1Is(1);
  dw.staticBit0Is(1);
  dw.staticBit1Is(1);
  EXPECT_EQ(image[0], 0x0e);   // bit 1, key type 3 at 2..5
  EXPECT_EQ(image[12], 0x80);  // bit 103
  EXPECT_EQ(image[13], 0x7d);  // bits 104, 106, 107..110
  EXPECT_EQ(image[26], 0x03);  // bits 208, 209

  U8 v0[28] = {};
  L2Entry sw3(3, v0, 28, false, 0);  // chip type 3 with a variant of neither layout
  // A field that one of the two layouts has names the variant it needs; vlanId, which both have,
  // stops with "0" because this variant selects no layout.
  EXPECT_QIT_ASSERT(sw3.keyType(), "variant_ == 2");
  EXPECT_QIT_ASSERT(sw3.valid0(), "variant_ == 3");
  EXPECT_QIT_ASSERT(sw3.vlanId(), "0");
  EXPECT_EQ(sw3.vlanIdLen(), 0);
  EXPECT_QIT_ASSERT(sw3.getAllFields(), "0");

  U8 t0[16] = {};
  L2Entry e0(0, t0, 16, false, 0);
  EXPECT_QIT_ASSERT(e0.wideIs(1), "0");
  EXPECT_QIT_ASSERT(e0.valid0(), "0");
  e0.vfiIs(0x1000);  // bit 18, which vlanId does not see
  EXPECT_EQ(e0.vlanId(), 0);
  EXPECT_EQ(e0.vfi(), 0x1000);
  e0.destTypeIs(2);
  e0.tIs(1);  // t is the low bit of destType
  EXPECT_EQ(e0.destType(), 3);
  // destType covers bits 85 and 86, so writing 2 (binary 10) clears bit 85 again and t reads 0.
  // Whichever of the two is set last decides the shared bit.
  e0.destTypeIs(2);
  EXPECT_EQ(e0.t(), 0);
  EXPECT_QIT_ASSERT(e0.l2McPtrIs(0x4000), "l2McPtr <= 0x3fff");
  EXPECT_QIT_ASSERT(e0.vlanIdIs(4096), "vlanId <= 0xfff");
  e0.moduleIdIs(255);  // 8 bits wide: any U8, no check
  EXPECT_EQ(e0.moduleId(), 255);

  U8 t4[16] = {};
  L2Entry e4(4, t4, 16, false, 0);
  e4.l2McPtrIs(0x4000);  // 15 bits on type 4: bit 84, the top bit of moduleId
  EXPECT_EQ(e4.moduleId(), 0x80);
  U8 t3[16] = {};
  L2Entry e3(3, t3, 16, false, 2);
  // The limit follows the layout: vfi has 13 bits on chip type 0, where 0x1000 was stored above,
  // but 12 on type 3.
  EXPECT_QIT_ASSERT(e3.vfiIs(0x1000), "vfi <= 0xfff");
  EXPECT_QIT_ASSERT(e3.classIdIs(0x40), "classId <= 0x3f");
  L2Entry dwClass(3, image, 28, true, 3);
  // classId is 10 bits wide here, so 0x40, refused on the single-wide layout, would fit and 0x400
  // is the first value too large.
  EXPECT_QIT_ASSERT(dwClass.classIdIs(0x400), "classId <= 0x3ff");
}

TEST(L2Entry, byIdConvertsTheValueBeforeTheSetterChecksIt) {
  U8 image[16] = {};
  L2Entry e(0, image, 16, false, 0);
  EXPECT_QIT_ASSERT(e.setField64(145, 0x13), "keyType <= 0xf");
  // The U64 is cut to the setter's U8 before the range check: 0x103 becomes 3 and is stored, while
  // 0x13 and 0x10 keep their value and are refused.
  e.setField64(145, 0x103);
  EXPECT_EQ(e.keyType(), 3);
  EXPECT_QIT_ASSERT(e.setField64(145, 0x10), "keyType <= 0xf");
  EXPECT_EQ(e.fieldWidth(149), 14);
  EXPECT_QIT_ASSERT(e.fieldOffset(348), "0");
  U8 t3[16] = {};
  L2Entry e3(3, t3, 16, false, 2);
  EXPECT_EQ(e3.fieldWidth(149), 13);
  EXPECT_QIT_ASSERT(e3.fieldOffset(348), "variant_ == 3");
  U8 t4[16] = {};
  EXPECT_EQ(L2Entry(4, t4, 16, false, 0).fieldWidth(149), 15);
  // Ids the format does not define, among them 11 and 148, which lie next to defined ones. Even
  // fieldWidth stops for these, unlike for a defined field that the layout lacks, where it returns
  // 0.
  for (U32 unknown : {0u, 11u, 148u, 999u}) {
    EXPECT_QIT_ASSERT(e.fieldWidth(unknown), "false");
    EXPECT_QIT_ASSERT(e.fieldOffset(unknown), "false");
    EXPECT_QIT_ASSERT(e.getField64(unknown), "false");
    EXPECT_QIT_ASSERT(e.setField64(unknown, 0), "false");
  }
}

TEST(L2Entry, aChipTypeAboveFourHasNoLayout) {
  U8 image[28] = {};
  L2Entry e(5, image, 28, false, 0);
  EXPECT_EQ(e.validLen(), 0);
  EXPECT_FALSE(e.isMacAddrValid());
  EXPECT_EQ(e.fieldWidth(149), 0);
  EXPECT_QIT_ASSERT(e.valid(), "0");
  EXPECT_QIT_ASSERT(e.validIs(0), "0");
  EXPECT_QIT_ASSERT(e.validOffset(), "0");
  // Reading the MAC address by id looks for the layout first and stops with "0"; the set stops
  // with "false", as it does on chip types that have a layout.
  EXPECT_QIT_ASSERT(e.getField64(176), "0");
  EXPECT_QIT_ASSERT(e.setField64(176, 0), "false");
  EXPECT_QIT_ASSERT(e.getField64(347), "0");
  EXPECT_QIT_ASSERT(e.getAllFields(), "0");
  EXPECT_QIT_ASSERT(e.fieldWidth(12345), "false");
  for (U8 b : image) EXPECT_EQ(b, 0);
}

TEST(L2Entry, theSampleEntryOfChipTypeZero) {
  U8 image[16] = {};
  L2Entry e(0, image, 16, false, 0);
  e.validIs(1);
  e.keyTypeIs(0);
  e.vlanIdIs(100);
  e.macAddrIs(Nexo::EthAddr(0x00, 0x11, 0x22, 0x33, 0x44, 0x55));
  e.portNumIs(5);
  e.moduleIdIs(1);
  e.staticBitIs(1);
  // vlanId 100 at bit 6 is 0x64 << 6 = 0x1900, giving byte 1 its 0x19. The address's last byte is
  // the lowest, so 0x55 starts at bit 20. portNum 5 at bit 70 and moduleId 1 at bit 77 together
  // give bytes 8 and 9 the values 0x40 and 0x21.
  U8 const expected[16] = {0x02, 0x19, 0x50, 0x45, 0x34, 0x23, 0x12, 0x01,
                           0x40, 0x21, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(image, expected, 16));
  EXPECT_EQ(e.macAddr(), Nexo::EthAddr(0x00, 0x11, 0x22, 0x33, 0x44, 0x55));
  EXPECT_EQ(e.vlanId(), 100);
  EXPECT_EQ(e.portNum(), 5);
  EXPECT_EQ(e.moduleId(), 1);
}

TEST(L2Entry, getAllFieldsKeepsExactlyTheLayoutsFieldBits) {
  struct Case {
    U8 chipType;
    U8 variant;
    // Bit n of word w is bit 32 * w + n of the entry. On chip type 0, word 0 lacks bit 0 and bit
    // 19, the gap between vfi (6..18) and macAddr (from 20).
    std::array<U32, 7> mask;
  };
  Case const cases[] = {
      {0, 0, {0xfff7fffe, 0xffffffff, 0x1fffffff, 0x00000d3c, 0, 0, 0}},
      {4, 0, {0xfff7fffe, 0xffffffff, 0x1fffffff, 0x00000d3c, 0, 0, 0}},
      {1, 0, {0xfff7fffe, 0xffffffff, 0x1fffffff, 0x00000dbc, 0, 0, 0}},
      {2, 0, {0xfff7fffe, 0xffffffff, 0x1fffffff, 0x00000dbc, 0, 0, 0}},
      {3, 2, {0xfff3fffe, 0xffffffff, 0xfa77ffff, 0x00000dc1, 0, 0, 0}},
      {3, 3, {0xfff3fffe, 0xffffffff, 0xfe77ffff, 0x00a07dcf, 0, 0, 0x001b0000}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(int(c.chipType));
    U8 image[32];
    // With every image bit set, the result is the mask itself.
    std::memset(image, 0xff, sizeof image);
    KeldaL2::Raw256 const all = L2Entry(c.chipType, image, 32, true, c.variant).getAllFields();
    for (int w = 0; w < 7; ++w) EXPECT_EQ(all.words[w], c.mask[w]) << "word " << w;
    EXPECT_EQ(all.words[7], 0u);
    EXPECT_QIT_ASSERT(L2Entry(c.chipType, image, 27, true, c.variant).getAllFields(), "len_ >= 28");
  }
  U8 one[16] = {};
  // 16 bytes hold every field of chip type 0, whose last is bit 107, yet reading the whole entry
  // needs 28 bytes on every layout.
  EXPECT_QIT_ASSERT(L2Entry(0, one, 16, true, 0).getAllFields(), "len_ >= 28");
}

TEST(L2Entry, aSetterChangesOnlyItsFieldsBits) {
  U8 image[16];
  // A pattern with both ones and zeros, so that a neighbouring bit wrongly set or wrongly cleared
  // would show.
  std::memset(image, 0xa5, sizeof image);
  U8 before[16];
  std::memcpy(before, image, 16);
  L2Entry e(1, image, 16, true, 0);
  // The field crosses a byte border: bits 69..71 are the top of byte 8 and 72..76 the bottom of
  // byte 9.
  e.portNumIs(0);    // bits 69..76 on types 1 and 2
  e.confirmedIs(1);  // bit 103
  for (int n = 0; n < 128; ++n) {
    bool const cleared = n >= 69 && n <= 76;
    int const expected = n == 103 ? 1 : cleared ? 0 : (before[n / 8] >> (n % 8)) & 1;
    ASSERT_EQ((image[n / 8] >> (n % 8)) & 1, expected) << n;
  }
}

TEST(L2Entry, buildingAViewTouchesNothingAndItsGeometryIsTheL2Tables) {
  U8 image[16];
  std::memset(image, 0x5a, sizeof image);
  L2Entry e(3, image, 16, true, 2);
  L2Entry n(0, image, 16, false, 0);
  // Neither an existing nor a new view writes a marker, so the caller sets the valid bit itself.
  for (U8 b : image) EXPECT_EQ(b, 0x5a);
  EXPECT_EQ(e.table(), 1);
  EXPECT_EQ(e.width(), 4);
  EXPECT_EQ(e.entries(), 98304u);
  EXPECT_EQ(L2Entry::width(3, 3), 7);
  EXPECT_EQ(L2Entry::tableWidth(3, 3), 7);
  // A double-wide entry takes two places: 49152 is half of the 98304 single-wide entries.
  EXPECT_EQ(L2Entry::entries(3, 3), 49152u);
  EXPECT_EQ(L2Entry::entries(4, 200), 557056u);
  EXPECT_EQ(L2Entry::index_min(1, 0), 0u);
  EXPECT_EQ(L2Entry::arrayElements(2, 0), 1u);
  EXPECT_QIT_ASSERT(L2Entry::entries(3, 0), "0");
  EXPECT_QIT_ASSERT(L2Entry::width(5, 0), "0");

  U32 address = 7;
  U8 accType = 7;
  U8 dstBlk = 7;
  // Chip type 3 with variant 0 has no layout; the call reports this by returning false and leaves
  // the address as it was, whereas entries and width stop with an assertion.
  EXPECT_FALSE(L2Entry::getSchanAddress(3, 0, address, accType, dstBlk, 0, 0, 0));
  EXPECT_EQ(address, 7u);
  // 294911 is the last valid index, as the refusal of 294912 below shows; the address is the
  // table's base plus the index.
  EXPECT_TRUE(L2Entry::getSchanAddress(0, 0, address, accType, dstBlk, 0, 294911, 0));
  EXPECT_EQ(address, 0x1c000000u + 294911);
  EXPECT_EQ(accType, 4);
  EXPECT_EQ(dstBlk, 1);
  EXPECT_QIT_ASSERT(L2Entry::getSchanAddress(0, 0, address, accType, dstBlk, 0, 294912, 0),
                    "tableEntry < 294912");
  EXPECT_QIT_ASSERT(L2Entry::getSchanAddress(0, 0, address, accType, dstBlk, 0, 0, 1), "arrayIndex == 0");
  EXPECT_QIT_ASSERT(L2Entry::getSchanAddress(0, 0, address, accType, dstBlk, 1, 0, 0), "identifier <= 0");
  // The member form takes chip type and variant from the view, here 3 and 2.
  EXPECT_TRUE(e.getSchanAddress(address, accType, dstBlk, 0, 5, 0));
  EXPECT_EQ(address, 0x1c000005u);
  EXPECT_EQ(accType, 0);
  EXPECT_EQ(dstBlk, 16);
}

TEST(L2Entry, everyOperationTracesItsSignatureChipTypeAndVariant) {
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0x3ff);
  Qit::CapturingTraceSink sink;
  U8 image[16] = {};
  L2Entry e(1, image, 16, false, 2);
  // One call, two trace lines: isKeyTypeValid asks keyTypeLen. The by-id calls likewise trace
  // their own line and that of the typed accessor they use, so the four calls give seven records.
  EXPECT_TRUE(e.isKeyTypeValid());
  (void)e.getField64(145);
  e.setField64(145, 1);
  (void)e.macAddr();
  // The mask belongs to the named facility, not to this test, so it has to be cleared or later
  // tests would trace too.
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  // Chip type and variant are written as single characters with those codes, not as digits.
  std::string const tail = std::string(" chipType: ") + '\x01' + " variant: " + '\x02';
  std::vector<std::string> const expected = {
      "bool KeldaL2::L2Entry::isKeyTypeValid() const" + tail,
      "U16 KeldaL2::L2Entry::keyTypeLen() const" + tail,
      "virtual U64 KeldaL2::L2Entry::getField64(U32) const" + tail + " chipField: 145",
      "U8 KeldaL2::L2Entry::keyType() const" + tail,
      "virtual void KeldaL2::L2Entry::setField64(U32, U64)" + tail,
      "void KeldaL2::L2Entry::keyTypeIs(U8)" + tail,
      "Nexo::EthAddr KeldaL2::L2Entry::macAddr() const" + tail,
  };
  ASSERT_EQ(sink.records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Qit::TraceRecord const& r = sink.records[i];
    EXPECT_EQ(r.facility, "KeldaL2MetaInfo");
    EXPECT_EQ(r.file, "KeldaL2MetaInfo");
    // Record 4 is setField64, which traces at level 0; the other six are at level 8.
    EXPECT_EQ(r.level, i == 4 ? 0 : 8);
    EXPECT_EQ(r.text, r.function + " " + expected[i]);
  }
  EXPECT_EQ(sink.records[0].function, "isKeyTypeValid");
  EXPECT_EQ(sink.records[5].function, "keyTypeIs");
}

// The facility's levels are looked at by every operation: a view made while every level was off traces once
// a level is switched on, at the levels that are on only, and falls silent when they go off again.
TEST(L2Entry, aViewTracesWhileTheLevelIsOnWhenItWasMadeOrNot) {
  Qit::CapturingTraceSink sink;
  U8 image[16] = {};
  L2Entry view(0, image, 16, false, 0);
  view.vlanIdIs(4);  // every level off: silent
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 1u << 8);
  view.vlanIdIs(5);
  EXPECT_EQ(view.vlanId(), 5);
  view.setField64(356, 6);  // its own line is at level 0, off; the field's set inside it traces
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  EXPECT_EQ(view.vlanId(), 6);
  // A view that has traced keeps its values where a view that never traced reads them, silent while the
  // levels are off and tracing again once one is back on.
  view.vlanIdIs(7);
  EXPECT_EQ(L2Entry(0, image, 16, true, 0).vlanId(), 7);
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 1u << 8);
  EXPECT_EQ(view.vlanId(), 7);
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  // The four are the set of 5 and its read, the vlanIdIs inside setField64, and the last read. The
  // calls made with the level off, including those on the fresh view, left none.
  ASSERT_EQ(sink.records.size(), 4u);
  EXPECT_EQ(sink.records[0].function, "vlanIdIs");
  EXPECT_EQ(sink.records[1].function, "vlanId");
  EXPECT_EQ(sink.records[2].function, "vlanIdIs");
  EXPECT_EQ(sink.records[3].function, "vlanId");
}

TEST(L2Entry, anAssertionNamesTheOperation) {
  U8 image[4] = {};
  L2Entry e(0, image, 4, false, 0);
  try {
    // staticBit is at bit 104, so its set needs (104 + 1 + 7) / 8 = 14 bytes and the view has 4.
    e.staticBitIs(1);
    FAIL() << "no assertion";
  } catch (Qit::AssertionFailure const& f) {
    EXPECT_EQ(f.expression(), "len_ >= 14");
    EXPECT_EQ(f.file(), "KeldaL2MetaInfo");
    EXPECT_EQ(f.function(), "void KeldaL2::L2Entry::staticBitIs(U8)");
  }
  // The length is checked before any write; byte 13, where the bit belongs, lies outside this
  // array.
  for (U8 b : image) EXPECT_EQ(b, 0);
}

}  // namespace
