// The L2 multicast, tag-action, FIFO record, register, ECC and hit-bit views: every field at its bits on
// the chip types that have it, the checks the formats name, by-id access and masks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Qit/Trace.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2EntryEcc.h"
#include "chip/KeldaL2L2HitSaOnly.h"
#include "chip/KeldaL2L2HitdaOnly.h"
#include "chip/KeldaL2L2HwAgingReg.h"
#include "chip/KeldaL2L2ModFifoEnableReg.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

using Make = std::function<std::unique_ptr<AsicUtils::AsicBase>(U8, U8*, U16, U8)>;
// Wraps the constructor of V in the common Make signature, so views of different classes can be
// built from a table. The view works on the caller's buffer, which must outlive it. The fourth
// constructor argument is fixed to false.
template <class V>
Make maker() {
  return [](U8 chipType, U8* buf, U16 len, U8 variant) {
    return std::make_unique<V>(chipType, buf, len, false, variant);
  };
}
// Keyed by the text in Case::view. The lookup uses at(), so a case naming a view that has no entry
// here throws instead of being skipped.
std::map<std::string, Make> const kViews = {
    {"L2Entry", maker<L2Entry>()},
    {"IngVtapEntry", maker<IngVtapEntry>()},
    {"L2ModFifoEntry", maker<L2ModFifoEntry>()},
    {"L2ModFifoEnableReg", maker<L2ModFifoEnableReg>()},
    {"L2HwAgingReg", maker<L2HwAgingReg>()},
    {"L2EntryEcc", maker<L2EntryEcc>()},
    {"L2HitdaOnly", maker<L2HitdaOnly>()},
    {"L2HitdaOnlyX", maker<L2HitdaOnlyX>()},
    {"L2HitdaOnlyY", maker<L2HitdaOnlyY>()},
    {"L2HitSaOnly", maker<L2HitSaOnly>()},
    {"L2HitSaOnlyX", maker<L2HitSaOnlyX>()},
    {"L2HitSaOnlyY", maker<L2HitSaOnlyY>()},
};

// One write and its full result: storing value in fieldId through the named view must turn a
// zeroed image into exactly these bytes.
struct Case {
  char const* view;
  U8 chipType;
  U8 variant;
  U32 fieldId;
  U64 value;
  // Pairs of byte index and value. For L2ModFifoEntry on chip type 0, field 84 holds 20 bits from
  // bit 170, so 0xfffff gives 0xfc in byte 21, 0xff in byte 22 and 0x3f in byte 23.
  std::vector<std::pair<int, U8>> bytes;  // the image's non-zero bytes afterwards
};

// (view, chip type, variant, field, value) -> the image, for every integer field of these views.
std::vector<Case> const kCases = {
    {"L2Entry", 0, 0, 347, 1, {{0, 0x02}}},
    {"L2Entry", 1, 0, 17, 1, {{12, 0x80}}},
    {"L2Entry", 3, 3, 349, 1, {{13, 0x04}}},
    {"IngVtapEntry", 0, 0, 343, 3, {{0, 0x0c}}},
    {"IngVtapEntry", 0, 0, 288, 7, {{1, 0x07}}},
    {"IngVtapEntry", 0, 0, 294, 7, {{1, 0x38}}},
    {"IngVtapEntry", 0, 0, 300, 3, {{1, 0xc0}}},
    {"IngVtapEntry", 0, 0, 299, 3, {{2, 0x03}}},
    {"IngVtapEntry", 0, 0, 48, 7, {{2, 0xe0}}},
    {"IngVtapEntry", 0, 0, 55, 7, {{3, 0x07}}},
    {"IngVtapEntry", 0, 0, 53, 7, {{3, 0x38}}},
    {"IngVtapEntry", 0, 0, 341, 3, {{4, 0x03}}},
    {"IngVtapEntry", 3, 0, 341, 1, {{4, 0x04}}},
    {"IngVtapEntry", 0, 0, 286, 3, {{4, 0x30}}},
    {"IngVtapEntry", 3, 0, 286, 3, {{5, 0x0c}}},
    {"IngVtapEntry", 0, 0, 342, 7, {{6, 0x07}}},
    {"IngVtapEntry", 1, 0, 342, 3, {{6, 0x03}}},
    {"IngVtapEntry", 3, 0, 342, 3, {{4, 0x03}}},
    {"IngVtapEntry", 0, 0, 287, 7, {{7, 0x07}}},
    {"IngVtapEntry", 2, 0, 287, 3, {{7, 0x03}}},
    {"IngVtapEntry", 3, 0, 287, 3, {{5, 0x03}}},
    {"IngVtapEntry", 0, 0, 293, 4, {{8, 0x20}}},
    {"IngVtapEntry", 4, 0, 293, 7, {{8, 0x38}}},
    {"IngVtapEntry", 1, 0, 293, 3, {{7, 0xc0}}},
    {"IngVtapEntry", 3, 0, 293, 3, {{6, 0x30}}},
    {"L2ModFifoEntry", 0, 0, 84, 0xfffff, {{21, 0xfc}, {22, 0xff}, {23, 0x3f}}},
    {"L2ModFifoEntry", 4, 0, 84, 1, {{21, 0x04}}},
    {"L2ModFifoEntry", 3, 0, 84, 0x1fffff, {{36, 0xfc}, {37, 0xff}, {38, 0x7f}}},
    {"L2ModFifoEntry", 1, 0, 197, 2, {{23, 0x80}}},
    {"L2ModFifoEntry", 2, 0, 197, 0xf, {{23, 0xc0}, {24, 0x03}}},
    {"L2ModFifoEntry", 3, 0, 197, 0xf, {{38, 0x80}, {39, 0x07}}},
    {"L2ModFifoEntry", 3, 1, 86, 1, {{0, 0x04}}},
    {"L2ModFifoEnableReg", 0, 0, 161, 1, {{0, 0x02}}},
    {"L2ModFifoEnableReg", 4, 3, 161, 1, {{0, 0x02}}},
    {"L2ModFifoEnableReg", 1, 0, 156, 1, {{0, 0x02}}},
    {"L2ModFifoEnableReg", 3, 0, 156, 1, {{0, 0x02}}},
    {"L2ModFifoEnableReg", 3, 0, 131, 1, {{0, 0x20}}},
    {"L2HwAgingReg", 0, 0, 2, 0xfffff, {{0, 0xff}, {1, 0xff}, {2, 0x0f}}},
    {"L2HwAgingReg", 4, 0, 1, 1, {{2, 0x10}}},
    {"L2EntryEcc", 1, 0, 67, 0x7f, {{13, 0xfe}}},
    {"L2EntryEcc", 4, 0, 67, 1, {{13, 0x02}}},
    {"L2EntryEcc", 2, 0, 203, 1, {{14, 0x01}}},
    {"L2HitdaOnly", 0, 0, 116, 1, {{0, 0x01}}},
    {"L2HitdaOnly", 1, 0, 117, 1, {{0, 0x02}}},
    {"L2HitdaOnly", 2, 0, 118, 1, {{0, 0x04}}},
    {"L2HitdaOnly", 4, 0, 119, 1, {{0, 0x08}}},
    {"L2HitdaOnlyX", 4, 0, 118, 1, {{0, 0x04}}},
    {"L2HitdaOnlyY", 0, 0, 119, 1, {{0, 0x08}}},
    {"L2HitSaOnly", 0, 0, 122, 1, {{0, 0x01}}},
    {"L2HitSaOnly", 1, 0, 123, 1, {{0, 0x02}}},
    {"L2HitSaOnly", 2, 0, 124, 1, {{0, 0x04}}},
    {"L2HitSaOnly", 4, 0, 125, 1, {{0, 0x08}}},
    {"L2HitSaOnly", 0, 0, 171, 1, {{0, 0x10}}},
    {"L2HitSaOnly", 1, 0, 172, 1, {{0, 0x20}}},
    {"L2HitSaOnly", 2, 0, 173, 1, {{0, 0x40}}},
    {"L2HitSaOnly", 4, 0, 174, 1, {{0, 0x80}}},
    {"L2HitSaOnlyX", 0, 0, 172, 1, {{0, 0x20}}},
    {"L2HitSaOnlyY", 4, 0, 174, 1, {{0, 0x80}}},
};

// Goes through the by-id setter and getter of the common base, so one loop serves all the views.
// Comparing the image as well as the value read back catches a setter and getter that agree on the
// wrong bits.
TEST(Views, eachFieldLandsOnItsBytesAndReadsBack) {
  for (Case const& c : kCases) {
    SCOPED_TRACE(std::string(c.view) + " chip type " + std::to_string(c.chipType) + " field " +
                 std::to_string(c.fieldId));
    // Larger than the 40 bytes the view is told of. The whole array is compared, so a write past
    // the stated length shows as well.
    std::array<U8, 64> image{};
    auto const view = kViews.at(c.view)(c.chipType, image.data(), 40, c.variant);
    view->setField64(c.fieldId, c.value);
    // Starts at zero, so any byte the case does not list is required to stay zero.
    std::array<U8, 64> expected{};
    for (auto [byte, value] : c.bytes) expected[static_cast<std::size_t>(byte)] = value;
    EXPECT_EQ(image, expected);
    EXPECT_EQ(view->getField64(c.fieldId), c.value);
  }
}

TEST(IngVtapEntry, priorityFieldsFollowTheirWidthPerChipType) {
  U8 image[12] = {};
  IngVtapEntry e0(0, image, 12, false, 0);
  // The field covers bits 67 to 69 on chip type 0, so this presets its two low bits. Writing 4
  // (binary 100) must clear both and set bit 69, giving 0x20; merely or-ing the value in would
  // give 0x38.
  image[8] = 0x18;  // bits 67, 68
  e0.sotIpriActionIs(4);
  EXPECT_EQ(image[8], 0x20);
  // Cut to its low byte, 0x104 is 4 and fits three bits. On chip type 1 the same 4 exceeds the
  // two-bit limit and is refused below, so the cut comes before the range check.
  e0.setField64(293, 0x104);
  EXPECT_EQ(e0.sotIpriAction(), 4);
  U8 one[12] = {};
  IngVtapEntry e1(1, one, 12, false, 0);
  EXPECT_QIT_ASSERT(e1.sotIpriActionIs(4), "sotIpriAction <= 0x3");
  EXPECT_QIT_ASSERT(e1.setField64(293, 0x104), "sotIpriAction <= 0x3");
  EXPECT_QIT_ASSERT(e1.utOtagActionIs(4), "utOtagAction <= 0x3");
  EXPECT_QIT_ASSERT(e0.dtItagActionIs(8), "dtItagAction <= 0x7");
  U8 three[8] = {};
  IngVtapEntry e3(3, three, 8, false, 0);
  // On chip type 3 the two fields are neighbours in byte 4, two bits and then one, so the second
  // write must keep the first. Chip type 0 below puts them in bytes 6 and 4.
  e3.utOpriActionIs(3);
  e3.utOcfiActionIs(1);
  EXPECT_EQ(three[4], 0x07);  // bits 32, 33 and 34
  U8 zero[12] = {};
  IngVtapEntry z(0, zero, 12, false, 0);
  z.utOpriActionIs(3);
  z.utOcfiActionIs(1);
  EXPECT_EQ(z.utOpriAction(), 3);
  EXPECT_EQ(zero[6], 0x03);
  EXPECT_EQ(zero[4], 0x01);
}

TEST(IngVtapEntry, lengthsMasksAndAnUnknownChipType) {
  // Three views of different chip types share this buffer. Whether a field can be reached depends
  // on the chip type's layout and the length given, not on the length of a full entry.
  U8 eight[8] = {};
  IngVtapEntry e3(3, eight, 8, false, 0);
  e3.sotIpriActionIs(1);  // needs 7 bytes on chip type 3
  // The length check for reading everything is fixed at 12 bytes, although the fields of chip type
  // 3 end in byte 6.
  EXPECT_QIT_ASSERT(e3.getAllFields(), "len_ >= 12");
  IngVtapEntry e0(0, eight, 8, false, 0);
  // Bits 67 to 69 lie in byte 8 on chip type 0. Chip type 1 has the same field in the top bits of
  // byte 7, so eight bytes are enough there.
  EXPECT_QIT_ASSERT(e0.sotIpriAction(), "len_ >= 9");
  e0.sitOpriActionIs(1);
  IngVtapEntry e1(1, eight, 8, false, 0);
  e1.sotIpriActionIs(1);
  struct Mask {
    U8 chipType;
    Raw128 mask;
  };
  // Each mask is the union of the chip type's fields. For chip type 3, word 1 is 0x00300f0f: byte
  // 4 and byte 5 each hold fields in their low four bits, and byte 6 holds one at bits 4 and 5.
  Mask const masks[] = {{0, {{0x3fe3ff0c, 0x07070033, 0x00000038, 0}}},
                        {4, {{0x3fe3ff0c, 0x07070033, 0x00000038, 0}}},
                        {1, {{0x3fe3ff0c, 0xc3030033, 0, 0}}},
                        {2, {{0x3fe3ff0c, 0xc3030033, 0, 0}}},
                        {3, {{0x3fe3ff0c, 0x00300f0f, 0, 0}}}};
  for (Mask const& m : masks) {
    U8 ones[16];
    std::memset(ones, 0xff, sizeof ones);
    EXPECT_EQ(IngVtapEntry(m.chipType, ones, 12, true, 0).getAllFields(), m.mask) << int(m.chipType);
  }
  U8 image[12] = {};
  IngVtapEntry e5(5, image, 12, false, 0);
  // The ids of the view's fields. For a chip type it does not know the width is 0, while offset,
  // read and write all assert, even for a value of 0.
  for (U32 id : {343u, 288u, 294u, 300u, 299u, 48u, 55u, 53u, 341u, 286u, 342u, 287u, 293u}) {
    EXPECT_EQ(e5.fieldWidth(id), 0);
    EXPECT_QIT_ASSERT(e5.fieldOffset(id), "0");
    EXPECT_QIT_ASSERT(e5.getField64(id), "0");
    EXPECT_QIT_ASSERT(e5.setField64(id, 0), "0");
  }
  EXPECT_FALSE(e5.isUtOtagActionValid());
  EXPECT_QIT_ASSERT(e5.utOtagActionOffset(), "0");
  EXPECT_QIT_ASSERT(e5.getAllFields(), "0");
  // 347 is not a field of this view. An unknown id is reported as "false", an unsupported chip
  // type as "0".
  EXPECT_QIT_ASSERT(e0.fieldWidth(347), "false");
}

TEST(L2ModFifoEntry, theEmbeddedEntryMovesInOneCopy) {
  U8 record[40];
  // All ones, so bits of the record beyond the embedded entry would show up if they leaked into
  // the copy.
  std::memset(record, 0xff, sizeof record);
  L2ModFifoEntry r0(0, record, 28, true, 0);
  Raw256 const entry = r0.l2Entry();
  EXPECT_EQ(entry.words[0], 0xffffffffu);
  EXPECT_EQ(entry.words[2], 0xffffffffu);
  // The entry is 108 bits long on chip type 0: three full words and 12 bits of the fourth. The
  // rest of the returned image is cleared.
  EXPECT_EQ(entry.words[3], 0x00000fffu);  // bits 96..107
  for (int w = 4; w < 8; ++w) EXPECT_EQ(entry.words[w], 0u);

  U8 image[40] = {};
  L2ModFifoEntry w0(0, image, 28, false, 0);
  Raw256 ones;
  for (U32& word : ones.words) word = 0xffffffffu;
  // The source has 256 bits set but 108 may be copied. The loop checks the record's whole 28
  // bytes, so the fields behind the entry must still be zero.
  w0.l2EntryIs(ones);
  for (int n = 0; n < 224; ++n) ASSERT_EQ((image[n / 8] >> (n % 8)) & 1, n < 108 ? 1 : 0) << n;

  U8 wide[40] = {};
  // On chip type 3 the entry starts at record bit 3, so the copy has to shift and does not fall on
  // byte borders.
  L2ModFifoEntry w3(3, wide, 40, false, 2);
  Raw256 entry3{};
  entry3.words[0] = 0x1;         // entry bit 0 -> record bit 3
  entry3.words[6] = 0x00100000;  // entry bit 212 -> record bit 215
  entry3.words[7] = 0xffffffff;  // beyond the 213 bits: not copied
  w3.l2EntryIs(entry3);
  EXPECT_EQ(wide[0], 0x08);
  // Entry bit 212 plus the shift of 3 is bit 215, the top bit of byte 26. The bytes after it must
  // stay zero although word 7 of the source was all ones.
  EXPECT_EQ(wide[26], 0x80);
  for (int b = 27; b < 40; ++b) EXPECT_EQ(wide[b], 0) << b;
  // Reading shifts back by 3, so the bit returns to its place at 212, which is bit 20 of word 6.
  EXPECT_EQ(w3.l2Entry().words[6], 0x00100000u);
  EXPECT_EQ(w3.l2Entry().words[7], 0u);
  EXPECT_EQ(w3.fieldWidth(152), 213);
  EXPECT_EQ(w3.fieldOffset(152), 3);
  // 213 bits do not fit a U64, so the entry moves through l2Entry and l2EntryIs and is refused by
  // id.
  EXPECT_QIT_ASSERT(w3.getField64(152), "false");
  EXPECT_QIT_ASSERT(w3.setField64(152, 0), "false");
  // With an unknown chip type the read stops at the chip type, before it gets to refuse the id.
  EXPECT_QIT_ASSERT(L2ModFifoEntry(5, wide, 40, true, 0).getField64(152), "0");
}

TEST(L2ModFifoEntry, checksRunChipTypeLengthValue) {
  U8 record[40] = {};
  L2ModFifoEntry r1(1, record, 28, true, 0);
  // Chip type 1 has no entryWidth: validity and lengths say so quietly, while its offset and value
  // assert.
  EXPECT_FALSE(r1.isEntryWidthValid());
  EXPECT_EQ(r1.entryWidthLen(), 0);
  EXPECT_EQ(r1.fieldWidth(86), 0);
  EXPECT_QIT_ASSERT(r1.entryWidthOffset(), "0");
  EXPECT_QIT_ASSERT(r1.entryWidth(), "0");
  EXPECT_QIT_ASSERT(r1.fieldOffset(86), "0");
  EXPECT_QIT_ASSERT(r1.operationIs(16), "operation <= 0xf");
  // The by-id path keeps the low byte, 0x02, where operationIs(16) was refused for exceeding four
  // bits.
  r1.setField64(197, 0x102);
  EXPECT_EQ(r1.operation(), 2);
  // The largest 20-bit address is accepted and the next value refused. Chip type 3 has 21 bits,
  // which moves its limit to 0x1fffff.
  r1.entryAdrIs(0xfffff);
  EXPECT_QIT_ASSERT(r1.entryAdrIs(0x100000), "entryAdr <= 0xfffff");
  // 39 bytes are enough for entryAdr on chip type 3, which ends in byte 38, but not for operation,
  // which runs on into byte 39.
  L2ModFifoEntry r3(3, record, 39, true, 0);
  r3.entryAdrIs(0x1fffff);
  EXPECT_QIT_ASSERT(r3.entryAdrIs(0x200000), "entryAdr <= 0x1fffff");
  EXPECT_QIT_ASSERT(r3.operation(), "len_ >= 40");
  EXPECT_QIT_ASSERT(r3.entryWidthIs(2), "entryWidth <= 0x1");
  // A call together with a length too short for it, and the check that must stop it.
  struct Need {
    U8 chipType;
    U16 len;
    std::function<void(L2ModFifoEntry&)> op;
    char const* text;
  };
  // The lengths follow from each field's last byte. On chip type 0 operation takes bits 190 to
  // 193, so it reaches byte 24 and needs 25 bytes. getAllFields wants 40 even on chip type 0,
  // where a record is used with 28 elsewhere in these tests.
  Need const needs[] = {
      {0, 23, [](L2ModFifoEntry& r) { (void)r.entryAdr(); }, "len_ >= 24"},
      {0, 24, [](L2ModFifoEntry& r) { r.operationIs(1); }, "len_ >= 25"},
      {4, 13, [](L2ModFifoEntry& r) { (void)r.l2Entry(); }, "len_ >= 14"},
      {3, 38, [](L2ModFifoEntry& r) { (void)r.entryAdr(); }, "len_ >= 39"},
      {3, 26, [](L2ModFifoEntry& r) { r.l2EntryIs(Raw256{}); }, "len_ >= 27"},
      {3, 26,
       [](L2ModFifoEntry& r) {
         // This form fills an image owned by the caller instead of returning one; it is held to
         // the same length check.
         Raw256 image;
         r.l2EntryInto(image);
       },
       "len_ >= 27"},
      {3, 0, [](L2ModFifoEntry& r) { (void)r.entryWidth(); }, "len_ >= 1"},
      {2, 39, [](L2ModFifoEntry& r) { (void)r.getAllFields(); }, "len_ >= 40"},
      {0, 28, [](L2ModFifoEntry& r) { (void)r.getAllFields(); }, "len_ >= 40"},
  };
  for (Need const& n : needs) {
    // Always 40 bytes, whatever length the view is told, so a missing check would fail the test
    // rather than run off the array.
    U8 bytes[40] = {};
    L2ModFifoEntry r(n.chipType, bytes, n.len, false, 0);
    EXPECT_QIT_ASSERT(n.op(r), n.text);
    // A refused setter must stop before it changes a byte.
    for (U8 b : bytes) EXPECT_EQ(b, 0);
  }
  EXPECT_QIT_ASSERT(r1.getField64(999), "false");
  // The variant changes nothing.
  U8 a[28];
  // Mixed bits, because all ones would read the same at any offset and could hide a variant that
  // moved the field.
  std::memset(a, 0x5a, sizeof a);
  EXPECT_EQ(L2ModFifoEntry(2, a, 28, true, 0).entryAdr(), L2ModFifoEntry(2, a, 28, true, 2).entryAdr());
}

// Reads a record of all ones, so what remains is the set of field bits of the chip type.
TEST(L2ModFifoEntry, getAllFieldsKeepsTheRecordsFieldBits) {
  U8 ones[40];
  std::memset(ones, 0xff, sizeof ones);
  Raw512 const low = L2ModFifoEntry(0, ones, 40, true, 0).getAllFields();
  Raw512 const three = L2ModFifoEntry(3, ones, 40, true, 0).getAllFields();
  // Words 0 to 3 hold the 108 entry bits. Word 5 from bit 10 and the two low bits of word 6 are
  // bits 170 to 193: 20 of entryAdr, then 4 of operation.
  U32 const lowMask[10] = {0xffffffff, 0xffffffff, 0xffffffff, 0x00000fff, 0,
                           0xfffffc00, 0x00000003, 0,          0,          0};
  // Word 0 starts at bit 2 with entryWidth, followed by the entry up to bit 215, which ends word 6
  // at 0x00ffffff. Word 9 holds bits 290 to 314, that is 21 of entryAdr and 4 of operation.
  U32 const threeMask[10] = {0xfffffffc, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
                             0xffffffff, 0x00ffffff, 0,          0,          0x07fffffc};
  // The result has 16 words, the record ten; the remaining six must be zero.
  for (int w = 0; w < 16; ++w) {
    EXPECT_EQ(low.words[w], w < 10 ? lowMask[w] : 0u) << w;
    EXPECT_EQ(three.words[w], w < 10 ? threeMask[w] : 0u) << w;
  }
  EXPECT_STREQ(l2ModOpName(2), "L2MOD_OP_LEARN");
  EXPECT_STREQ(l2ModOpName(8), "L2MOD_OP_BULK_AGE");
  // A number without a name gives a fixed text and does not assert.
  EXPECT_STREQ(l2ModOpName(9), "UNKNOWN");
}

TEST(L2ModFifoEnableReg, fieldsPerChipTypeAndVariant) {
  U8 r[4] = {};
  // Which enable field exists depends on the chip type: type 0 has l2ModFifoEnableLearn, types 2
  // and 3 have l2Learn instead, and type 3 adds internalL2Entry. Callers ask the validity methods
  // first, as the loop in the next test does.
  L2ModFifoEnableReg t0(0, r, 4, false, 0);
  EXPECT_TRUE(t0.isL2ModFifoEnableLearnValid());
  EXPECT_FALSE(t0.isL2LearnValid());
  EXPECT_FALSE(t0.isInternalL2EntryValid());
  L2ModFifoEnableReg t3(3, r, 4, false, 0);
  EXPECT_FALSE(t3.isL2ModFifoEnableLearnValid());
  EXPECT_TRUE(t3.isL2LearnValid());
  EXPECT_TRUE(t3.isInternalL2EntryValid());
  L2ModFifoEnableReg t2(2, r, 4, false, 0);
  EXPECT_TRUE(t2.isL2LearnValid());
  EXPECT_FALSE(t2.isInternalL2EntryValid());
  EXPECT_QIT_ASSERT(t2.l2LearnIs(2), "l2Learn <= 0x1");
  // Leaves 0x02 in the register. The read through chip type 0 further down depends on this value.
  t2.setField64(156, 0x101);
  EXPECT_EQ(r[0], 0x02);

  // On chip type 1 the register exists for variant 0 alone. With variant 1 the lengths are 0, and
  // offset or access stops at the variant check.
  L2ModFifoEnableReg v1(1, r, 4, true, 1);
  EXPECT_EQ(v1.l2LearnLen(), 0);
  EXPECT_FALSE(v1.isL2LearnValid());
  EXPECT_EQ(v1.fieldWidth(156), 0);
  EXPECT_QIT_ASSERT(v1.l2LearnOffset(), "variant_ == 0");
  EXPECT_QIT_ASSERT(v1.l2Learn(), "variant_ == 0");
  EXPECT_QIT_ASSERT(v1.fieldOffset(156), "variant_ == 0");
  EXPECT_QIT_ASSERT(v1.getAllFields(), "variant_ == 0");
  // Fails on the chip type, not the variant: chip type 1 lacks this field under variant 0 too.
  EXPECT_QIT_ASSERT(v1.l2ModFifoEnableLearn(), "0");
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg(3, r, 4, true, 2).internalL2EntryIs(1), "variant_ == 0");
  // Chip type 0 ignores the variant. It reads the bit written above as l2Learn, since both fields
  // are bit 1 of the register.
  EXPECT_EQ(L2ModFifoEnableReg(0, r, 4, true, 1).l2ModFifoEnableLearn(), 1);
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg(0, r, 0, true, 0).l2ModFifoEnableLearn(), "len_ >= 1");
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg(0, r, 3, true, 0).getAllFields(), "len_ >= 4");
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg(5, r, 4, true, 0).getAllFields(), "0");
}

// Enabling FIFO events: every enable bit the chip type has, on a register built from zero.
TEST(L2ModFifoEnableReg, enablingLearnEventsGivesTheRegisterValue) {
  for (U8 chipType = 0; chipType < 5; ++chipType) {
    U32 value = 0;
    // The view writes the bytes of value in place. Comparing it as a number below takes byte 0 as
    // the lowest, so it assumes a little-endian host.
    L2ModFifoEnableReg reg(chipType, reinterpret_cast<U8*>(&value), 4, false, 0);
    if (reg.isL2LearnValid()) reg.l2LearnIs(1);
    if (reg.isL2ModFifoEnableLearnValid()) reg.l2ModFifoEnableLearnIs(1);
    if (reg.isInternalL2EntryValid()) reg.internalL2EntryIs(1);
    // Chip type 3 sets bit 1 and bit 5, 0x02 + 0x20 = 0x22; the others have a single enable at bit
    // 1.
    EXPECT_EQ(value, chipType == 3 ? 0x22u : 0x2u) << int(chipType);
    U32 ones = 0xffffffffu;
    // The enables are one bit wide, so setting them all equals the mask of the register's fields.
    // A field missing from either side would break the match.
    EXPECT_EQ(L2ModFifoEnableReg(chipType, reinterpret_cast<U8*>(&ones), 4, true, 0).getAllFields(), value);
  }
}

TEST(L2HwAgingReg, ageValueAndEnable) {
  U8 r[4] = {};
  L2HwAgingReg a(4, r, 4, false, 0);
  a.ageValIs(0xfffff);
  // The age is 20 bits wide and ends in the low half of byte 2. The enable is the next bit, 0x10,
  // and has to leave the age alone: 0x0f becomes 0x1f.
  EXPECT_EQ(r[2], 0x0f);
  EXPECT_QIT_ASSERT(a.ageValIs(0x100000), "ageVal <= 0xfffff");
  a.ageEnaIs(1);
  EXPECT_EQ(r[2], 0x1f);
  EXPECT_QIT_ASSERT(a.ageEnaIs(2), "ageEna <= 0x1");
  // Two bytes are too few for both fields: the age runs into byte 2 and the enable lies there, so
  // each needs three.
  L2HwAgingReg two(0, r, 2, false, 0);
  EXPECT_QIT_ASSERT(two.ageEnaIs(1), "len_ >= 3");
  EXPECT_QIT_ASSERT(two.ageVal(), "len_ >= 3");
  L2HwAgingReg t1(1, r, 4, false, 0);
  EXPECT_FALSE(t1.isAgeEnaValid());
  EXPECT_FALSE(t1.isAgeValValid());
  EXPECT_EQ(t1.fieldWidth(1), 0);
  EXPECT_EQ(t1.fieldWidth(2), 0);
  EXPECT_QIT_ASSERT(t1.ageEnaOffset(), "0");
  EXPECT_QIT_ASSERT(t1.fieldOffset(2), "0");
  EXPECT_QIT_ASSERT(t1.getAllFields(), "0");
  U32 ones = 0xffffffffu;
  // 20 age bits plus the enable at bit 20 give 21 ones.
  EXPECT_EQ(L2HwAgingReg(0, reinterpret_cast<U8*>(&ones), 4, true, 0).getAllFields(), 0x001fffffu);
  // A register has no table behind it, so table() is 0 and asking for a number of entries asserts.
  EXPECT_EQ(a.table(), 0);
  EXPECT_QIT_ASSERT(a.entries(), "0 && \"Number of entries does not make sense for registers\"");
  // The width is one word, and the variant 9 is not refused here.
  EXPECT_EQ(L2HwAgingReg::regWidth(0, 9), 1);
}

TEST(L2EntryEcc, dataEccAndParity) {
  U8 e[16] = {};
  // Chip type 0 has no such table, so even the width of the data field is 0 and its offset
  // asserts.
  L2EntryEcc t0(0, e, 16, false, 0);
  EXPECT_EQ(t0.eccDataLen(), 0);
  EXPECT_FALSE(t0.isEccDataValid());
  EXPECT_QIT_ASSERT(t0.eccDataOffset(), "0");
  EXPECT_EQ(t0.fieldWidth(73), 0);
  EXPECT_QIT_ASSERT(t0.fieldOffset(73), "0");
  EXPECT_QIT_ASSERT(t0.getAllFields(), "0");

  L2EntryEcc t1(1, e, 16, false, 1);
  Raw128 ones;
  for (U32& w : ones.words) w = 0xffffffffu;
  // The data is 105 bits, so of the 128 set bits the top 23 must be dropped; writing them would
  // overrun ecc and parity.
  t1.eccDataIs(ones);
  EXPECT_EQ(e[13], 0x01);  // bit 104 only; bits 105..127 untouched
  EXPECT_EQ(e[14], 0x00);
  // The seven bits from 105 to 111 are 0xfe in byte 13. Together with data bit 104 the byte
  // becomes 0xff, so the data survived.
  t1.eccIs(0x7f);
  EXPECT_EQ(e[13], 0xff);
  EXPECT_QIT_ASSERT(t1.eccIs(0x80), "ecc <= 0x7f");
  // By id, 0x101 is cut to 1 and accepted, while 2 keeps its value and is refused.
  t1.setField64(203, 0x101);
  EXPECT_EQ(t1.parity(), 1);
  EXPECT_QIT_ASSERT(t1.setField64(203, 2), "parity <= 0x1");
  // The data field is known but too wide for a U64, so it is refused by id both ways.
  EXPECT_QIT_ASSERT(t1.setField64(73, 0), "false");
  EXPECT_QIT_ASSERT(t1.getField64(73), "false");
  EXPECT_QIT_ASSERT(L2EntryEcc(3, e, 16, true, 0).getField64(73), "0");
  EXPECT_QIT_ASSERT(L2EntryEcc(4, e, 13, true, 0).ecc(), "len_ >= 14");
  // Reads what eccIs stored above: chip types 1 and 4 keep ecc at the same bits. It ends in byte
  // 13, so 14 bytes are enough; parity in byte 14 needs one more.
  EXPECT_EQ(L2EntryEcc(4, e, 14, true, 0).ecc(), 0x7f);
  EXPECT_QIT_ASSERT(L2EntryEcc(4, e, 14, true, 0).parity(), "len_ >= 15");
  EXPECT_QIT_ASSERT(L2EntryEcc(4, e, 15, true, 0).getAllFields(), "len_ >= 16");

  U8 all[16];
  std::memset(all, 0xff, sizeof all);
  Raw128 const data = L2EntryEcc(2, all, 16, true, 0).eccData();
  EXPECT_EQ(data, (Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0x000001ff}}));
  // Word 3 is 0x1ff for the data, then seven ecc bits and the parity at bit 112, which makes 17
  // ones.
  EXPECT_EQ(L2EntryEcc(2, all, 16, true, 0).getAllFields(),
            (Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0x0001ffff}}));
}

TEST(HitBits, chipTypesWithoutTheTableAndWordMasks) {
  U8 w[4] = {};
  // Chip type 3 has no hit-bit table: the length is 0 and the offset asserts.
  L2HitdaOnly da3(3, w, 4, false, 0);
  EXPECT_EQ(da3.hitda0Len(), 0);
  EXPECT_FALSE(da3.isHitda0Valid());
  EXPECT_QIT_ASSERT(da3.hitda0Offset(), "0");
  // The combined view exists on chip types 0 and 1. The X view has the field on type 0 but not on
  // type 1, so a width of 0 does not mean that the combined view lacks it too.
  EXPECT_EQ(L2HitdaOnly(0, w, 4, false, 0).fieldWidth(117), 1);
  EXPECT_EQ(L2HitdaOnlyX(0, w, 4, false, 0).fieldWidth(117), 1);
  EXPECT_EQ(L2HitdaOnlyX(1, w, 4, false, 0).fieldWidth(117), 0);
  EXPECT_EQ(L2HitdaOnly(1, w, 4, false, 0).fieldOffset(117), 1);
  EXPECT_QIT_ASSERT(L2HitdaOnlyY(2, w, 4, false, 0).fieldOffset(117), "0");
  EXPECT_QIT_ASSERT(L2HitdaOnly(0, w, 4, false, 0).hitda2Is(2), "hitda2 <= 0x1");
  // The message names hitda3, so the by-id setter applies that field's own range check.
  EXPECT_QIT_ASSERT(L2HitdaOnly(0, w, 4, false, 0).setField64(119, 2), "hitda3 <= 0x1");
  EXPECT_QIT_ASSERT(L2HitdaOnly(0, w, 4, false, 0).setField64(5, 0), "false");

  L2HitSaOnly sa0(0, w, 4, false, 0);
  // The hitsa bits are 0 to 3 and the localSa bits 4 to 7, so localSa2 is bit 6, 0x40.
  sa0.localSa2Is(1);
  EXPECT_EQ(w[0], 0x40);
  EXPECT_QIT_ASSERT(sa0.localSa2Is(2), "localSa2 <= 0x1");
  // The low byte is 0, so this clears the bit and passes; 2 for field 122 below keeps its value
  // and is refused.
  sa0.setField64(174, 0x100);
  EXPECT_EQ(sa0.localSa3(), 0);
  sa0.setField64(174, 0x101);
  EXPECT_EQ(sa0.localSa3(), 1);
  EXPECT_QIT_ASSERT(sa0.setField64(122, 2), "hitsa0 <= 0x1");
  EXPECT_EQ(sa0.fieldOffset(125), 3);
  EXPECT_EQ(sa0.fieldOffset(174), 7);
  // 126 and 170 lie just outside the two id ranges, 122 to 125 and 171 to 174, so they test the
  // borders.
  EXPECT_QIT_ASSERT(sa0.fieldWidth(126), "false");
  EXPECT_QIT_ASSERT(sa0.fieldWidth(170), "false");
  EXPECT_EQ(L2HitSaOnly(1, w, 4, false, 0).fieldOffset(171), 4);
  EXPECT_QIT_ASSERT(L2HitSaOnlyX(1, w, 4, false, 0).fieldOffset(171), "0");
  EXPECT_QIT_ASSERT(L2HitSaOnly(3, w, 4, false, 0).getField64(125), "0");
  EXPECT_EQ(L2HitSaOnlyY(3, w, 4, false, 0).localSa0Len(), 0);
  EXPECT_QIT_ASSERT(L2HitSaOnly(0, w, 0, false, 0).hitsa1(), "len_ >= 1");
  EXPECT_QIT_ASSERT(L2HitSaOnly(0, w, 3, false, 0).getAllFields(), "len_ >= 4");
  // Both the chip type and the length are wrong here. The message is "0", which shows that the
  // chip type is checked first.
  EXPECT_QIT_ASSERT(L2HitSaOnly(3, w, 3, false, 0).getAllFields(), "0");
  U32 ones = 0xffffffffu;
  // Eight field bits for the source address view, hitsa and localSa, against the four of the hitda
  // view.
  EXPECT_EQ(L2HitSaOnlyX(4, reinterpret_cast<U8*>(&ones), 4, true, 0).getAllFields(), 0xffu);
  EXPECT_EQ(L2HitdaOnlyY(4, reinterpret_cast<U8*>(&ones), 4, true, 0).getAllFields(), 0xfu);
}

TEST(Views, tracesAndAssertionsNameTheirClass) {
  // Tracing is off unless the mask is set, and the sink has to exist before the calls so that it
  // can collect their records.
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0x3ff);
  Qit::CapturingTraceSink sink;
  U8 r[40] = {};
  // The chip type and variant appear in the text as raw characters, so a 0 is a NUL byte. It is
  // appended as a char because a string literal would be cut short at it.
  std::string const tail = std::string(" chipType: ") + '\x00' + " variant: " + '\x00';
  (void)L2ModFifoEntry(0, r, 40, true, 0).getAllFields();
  (void)L2ModFifoEnableReg(0, r, 4, true, 0).getAllFields();
  (void)L2HitSaOnlyX(0, r, 4, true, 0).localSa3();
  (void)L2EntryEcc(1, r, 16, true, 0).eccData();
  // Cleared before the checks: the ASSERT below can leave the test early, and tracing would then
  // stay on for later tests.
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  // One record for each of the four calls. The lines below index into the vector, so a wrong count
  // must end the test.
  ASSERT_EQ(sink.records.size(), 4u);
  EXPECT_EQ(sink.records[0].text, "getAllFields Raw512 KeldaL2::L2ModFifoEntry::getAllFields() const" + tail);
  EXPECT_EQ(sink.records[1].text,
            "getAllFields U32 KeldaL2::L2ModFifoEnableReg::getAllFields() const" + tail);
  // The trace names L2HitSaOnlyX, so the X view runs a method of its own class and not one of the
  // combined view.
  EXPECT_EQ(sink.records[2].text, "localSa3 U8 KeldaL2::L2HitSaOnlyX::localSa3() const" + tail);
  // Chip type 1 shows up as the byte 0x01, so the text reports the view's actual chip type.
  EXPECT_EQ(sink.records[3].text, std::string("eccData Raw128 KeldaL2::L2EntryEcc::eccData() const") +
                                      " chipType: " + '\x01' + " variant: " + '\x00');
}

TEST(Views, geometryOfTheFamily) {
  U32 address = 0;
  U8 accType = 0;
  U8 dstBlk = 0;
  // A chip type without the X table returns false, with no assertion.
  EXPECT_FALSE(L2HitSaOnlyX::getSchanAddress(1, 0, address, accType, dstBlk, 0, 0, 0));
  // The address is the table's start plus the entry, 0x18100000 + 9. The X, Y and combined tables
  // of a chip type start at the same address, so accType tells them apart; 2 selects Y.
  EXPECT_TRUE(L2HitSaOnlyY::getSchanAddress(0, 0, address, accType, dstBlk, 0, 9, 0));
  EXPECT_EQ(address, 0x18100000u + 9);
  EXPECT_EQ(accType, 2);
  // A variant the register does not have on chip type 2 gives false here, while width and
  // arrayElements assert on it.
  EXPECT_FALSE(L2ModFifoEnableReg::getSchanAddress(2, 1, address, accType, dstBlk, 0, 0, 0));
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg::width(2, 1), "variant == 0");
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg::arrayElements(3, 1), "variant == 0");
  // Chip type 0 takes any variant, as its fields did in the register test.
  EXPECT_EQ(L2ModFifoEnableReg::width(0, 7), 1);
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg::width(5, 0), "0");
  // A register has one entry and one identifier, so 0 is the only index accepted for each.
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg::getSchanAddress(0, 0, address, accType, dstBlk, 0, 1, 0),
                    "tableEntry == 0");
  EXPECT_QIT_ASSERT(L2ModFifoEnableReg::getSchanAddress(0, 0, address, accType, dstBlk, 1, 0, 0),
                    "identifier < 1");
  // Ten words are the 40 bytes a chip type 3 record needs, the last of them holding the end of
  // operation.
  EXPECT_EQ(L2ModFifoEntry::width(3, 0), 10);
  // The valid entries are 0 to 127, which is why 128 is refused below.
  EXPECT_EQ(L2ModFifoEntry::entries(1, 0), 128u);
  EXPECT_QIT_ASSERT(L2ModFifoEntry::getSchanAddress(0, 0, address, accType, dstBlk, 0, 128, 0),
                    "tableEntry < 128");
  EXPECT_EQ(L2EntryEcc::entries(4, 0), 557056u);
  EXPECT_QIT_ASSERT(L2EntryEcc::entries(0, 0), "0");
  // Two words, or eight bytes, match the shorter layout on chip type 3, whose last field is in
  // byte 6.
  EXPECT_EQ(IngVtapEntry::width(3, 0), 2);
  // 63 is the last of 64 entries. The outputs still hold values from the earlier lookup, so the
  // checks below show that they were replaced.
  EXPECT_TRUE(IngVtapEntry::getSchanAddress(1, 0, address, accType, dstBlk, 0, 63, 0));
  EXPECT_EQ(address, 0x30240000u + 63);
  EXPECT_EQ(accType, 9);
  EXPECT_QIT_ASSERT(IngVtapEntry::getSchanAddress(1, 0, address, accType, dstBlk, 0, 64, 0),
                    "tableEntry < 64");
  U8 w[4] = {};
  // Asked through an object, the geometry uses the view's own chip type: 139264 is the size for
  // chip type 4, whereas chip type 0 has 73728 in the catalogue.
  L2HitdaOnlyX x(4, w, 4, false, 0);
  EXPECT_EQ(x.entries(), 139264u);
  EXPECT_EQ(x.index_min(), 0u);
  EXPECT_EQ(x.arrayElements(), 1u);
}

}  // namespace
