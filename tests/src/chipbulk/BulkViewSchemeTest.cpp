// What the bulk views share beyond their layouts: overlays read through every name, raw fields move whole,
// access by field id refuses a value too wide for the field, traces and assertions name the operation, and
// each view answers its memory's geometry.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "BulkViews.h"
#include "Qit/Trace.h"
#include "support/ExpectAssert.h"

namespace {

using namespace bulktest;
using KeldaL2::L2BulkControlReg;
using KeldaL2::L2BulkEntry;
using KeldaL2::Raw128;
using KeldaL2::Raw256;

template <class V>
class BulkImage : public ::testing::Test {};
using ImageViews = ::testing::Types<KeldaL2::L2BulkMatchDataEntry, KeldaL2::L2BulkMatchMaskEntry,
                                    KeldaL2::L2BulkReplaceDataEntry, KeldaL2::L2BulkReplaceMaskEntry>;
TYPED_TEST_SUITE(BulkImage, ImageViews);

TYPED_TEST(BulkImage, namesOfSharedBitsReadEachOthersWrites) {
  using V = TypeParam;
  for (U8 chip : {0, 4}) {
    SCOPED_TRACE(int(chip));
    auto fresh = [&](U8* image) { return V(chip, image, 16, false, 0); };
    U8 a[16] = {};
    V v = fresh(a);
    v.vfiIs(0x1fff);
    EXPECT_EQ(v.ovid(), 0xfff);
    EXPECT_EQ(v.vlanId(), 0xfff);
    EXPECT_EQ(v.ivid(), 1);
    U8 b[16] = {};
    V w = fresh(b);
    w.tgid1Is(0x3ff);
    EXPECT_EQ(w.portNum1(), 127);
    EXPECT_EQ(w.moduleId1(), 7);
    w.moduleId1Is(1);
    EXPECT_EQ(w.destination1(), 0x80 | 0x7f);
    U8 c[16] = {};
    V x = fresh(c);
    x.moduleIdIs(255);  // 77..84: byte 9 bits 5..7, byte 10 bits 0..4
    EXPECT_EQ(c[9], 0xe0);
    EXPECT_EQ(c[10], 0x1f);
    EXPECT_EQ(x.remoteTrunk(), 1);
    EXPECT_EQ(x.rsvdVpg(), 1);
    EXPECT_EQ(x.trillNetworkReceiversPresent(), chip == 0 ? 1 : 0);
    U8 d[16] = {};
    V y = fresh(d);
    y.macAddrIs(0xffffffffffff);
    EXPECT_EQ(y.destination1(), 0x7fff);
    EXPECT_EQ(y.moduleId1(), 255);
    EXPECT_EQ(y.remoteTrunk1(), 1);
    EXPECT_EQ(y.t1(), 0);  // bit 68 lies above the address
    U8 e[16] = {};
    V z = fresh(e);
    z.tIs(1);
    EXPECT_EQ(z.destType(), 1);
    z.dummyIndexIs(1);
    EXPECT_EQ(z.classId(), 0x20);
    EXPECT_EQ(z.macBlockIndex(), 0);
    U8 f[16] = {};
    f[11] = 0xc0;  // pri, 94..97, across a byte boundary
    f[12] = 0x03;
    EXPECT_EQ(fresh(f).pri(), 15);
  }
}

TYPED_TEST(BulkImage, theFourFieldsThatChipTypeFourPlacesDifferently) {
  using V = TypeParam;
  U8 t0[16] = {};
  V v0(0, t0, 16, false, 0);
  v0.dataIs(1);  // bit 70, the low bit of the destination group
  EXPECT_EQ(t0[8], 0x40);
  EXPECT_EQ(v0.portNum(), 1);
  EXPECT_EQ(v0.tgid(), 1);
  EXPECT_EQ(v0.vpg(), 1);
  EXPECT_EQ(v0.l2McPtr(), 1);
  EXPECT_EQ(v0.destination(), 1);
  EXPECT_EQ(v0.vpgType1(), 0);
  EXPECT_QIT_ASSERT(v0.associatedDataIs(0xfffffffff), "associatedData <= 0x7ffffffff");
  EXPECT_QIT_ASSERT(v0.l2McPtrIs(0x4000), "l2McPtr <= 0x3fff");
  EXPECT_QIT_ASSERT(v0.reservedEPIs(0), "0");
  EXPECT_FALSE(v0.isReservedEPValid());
  EXPECT_EQ(v0.trillNetworkReceiversPresentOffset(), 84);

  U8 t4[16] = {};
  V v4(4, t4, 16, false, 0);
  v4.dataIs(1);  // bit 69
  EXPECT_EQ(t4[8], 0x20);
  EXPECT_EQ(v4.vpgType1(), 1);
  EXPECT_EQ(v4.trillNetworkReceiversPresent(), 1);
  EXPECT_EQ(v4.destType1(), 2);
  EXPECT_EQ(v4.associatedData(), 1u);
  v4.associatedDataIs(0xfffffffff);
  EXPECT_EQ(v4.data(), 0xfffffffffu);
  U8 m4[16] = {};
  V l4(4, m4, 16, false, 0);
  l4.l2McPtrIs(0x4000);  // bit 84, the top bit of moduleId
  EXPECT_EQ(l4.moduleId(), 0x80);
  U8 e4[1] = {};
  V r4(4, e4, 1, false, 0);
  r4.reservedEPIs(1);
  EXPECT_EQ(e4[0], 0x01);
  U8 s[10] = {};
  V short4(4, s, 9, false, 0);
  short4.trillNetworkReceiversPresentIs(1);  // bit 69: 9 bytes suffice on chip type 4
  EXPECT_EQ(s[8], 0x20);
  EXPECT_QIT_ASSERT(V(0, s, 10, false, 0).trillNetworkReceiversPresentIs(1), "len_ >= 11");
}

TYPED_TEST(BulkImage, theKeyMovesWholeAsSixtySixBits) {
  using V = TypeParam;
  U8 image[16] = {};
  V v(4, image, 16, false, 0);
  v.macAddrIs(0x123456789abc);
  Raw128 const k = v.key();
  U64 const low = k.words[0] | (U64(k.words[1]) << 32);
  EXPECT_EQ(low, U64(0x123456789abc) << 18);
  EXPECT_EQ(k.words[2], U32(0x123456789abcull >> 46));
  EXPECT_EQ(k.words[3], 0u);
  std::memset(image, 0, sizeof image);
  v.keyIs(Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}});  // only bits 0..65 are stored
  for (int n = 0; n < 128; ++n) EXPECT_EQ(bitOf(image, n), n >= 2 && n <= 67) << n;
  Raw128 const all = v.key();
  EXPECT_EQ(all, (Raw128{{0xffffffff, 0xffffffff, 0x3, 0}}));
  EXPECT_EQ(v.keyLen(), 66);
  EXPECT_EQ(v.keyOffset(), 2);
  EXPECT_QIT_ASSERT(V(0, image, 8, false, 0).key(), "len_ >= 9");
  EXPECT_QIT_ASSERT(V(1, image, 16, false, 0).keyIs(Raw128{}), "0");
  EXPECT_QIT_ASSERT(v.getField64(143), "false");
  EXPECT_QIT_ASSERT(V(1, image, 16, false, 0).getField64(143), "0");
}

template <class V>
class BulkMatchImage : public ::testing::Test {};
using MatchViews = ::testing::Types<KeldaL2::L2BulkMatchDataEntry, KeldaL2::L2BulkMatchMaskEntry>;
TYPED_TEST_SUITE(BulkMatchImage, MatchViews);

template <class V>
class BulkReplaceImage : public ::testing::Test {};
using ReplaceViews = ::testing::Types<KeldaL2::L2BulkReplaceDataEntry, KeldaL2::L2BulkReplaceMaskEntry>;
TYPED_TEST_SUITE(BulkReplaceImage, ReplaceViews);

// By field id a match image narrows the value to the field's value type first (its high bits dropped);
// the field's setter then checks what is left.
TYPED_TEST(BulkMatchImage, byIdAValueIsNarrowedToTheFieldsTypeBeforeItsSetter) {
  using V = TypeParam;
  struct Case {
    U8 chip;
    U32 id;
    U64 value;
    char const* error;  // "": written, and read back by id as `stored`
    U64 stored;
  };
  Case const cases[] = {
      {0, 263, 0x100, "", 0},  // rsvdVpg1, a U8: the low 8 bits are 0
      {0, 263, 2, "rsvdVpg1 <= 0x1", 0},
      {0, 361, 0x100, "", 0},  // vpgType
      {0, 361, 0x101, "", 1},
      {0, 170, 0x101, "", 1},                 // localSa
      {0, 359, 0x14000, "vpg <= 0x3fff", 0},  // a U16: 0x4000 reaches the setter
      {0, 350, 0x10000, "", 0},               // vfi
      {0, 350, 0x12000, "vfi <= 0x1fff", 0},  // 0x2000 reaches the setter
      {0, 149, 0x14000, "l2McPtr <= 0x3fff", 0},
      {4, 149, 0x14000, "", 0x4000},  // 15 bits on chip type 4
      {0, 179, 0x1ff, "", 0xff},      // moduleId: 0xff fits its 8 bits
      {0, 176, 0xffffffffffff, "", 0xffffffffffff},
      {0, 176, U64(1) << 48, "macAddr <= 0xffffffffffff", 0},  // a U64 field: the whole value
      {4, 3, 0xfffffffff, "", 0xfffffffff},
      {4, 250, 0x100, "", 0},  // reservedEP
      {0, 250, 0x100, "0", 0},
      {2, 350, 0x10000, "0", 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.chip) + " " + std::to_string(c.id) + " " + std::to_string(c.value));
    U8 image[16];
    std::memset(image, 0xa5, sizeof image);
    U8 before[16];
    std::memcpy(before, image, sizeof image);
    V v(c.chip, image, 16, true, 0);
    if (*c.error) {
      EXPECT_QIT_ASSERT(v.setField64(c.id, c.value), c.error);
      EXPECT_EQ(std::memcmp(image, before, sizeof image), 0);
    } else {
      v.setField64(c.id, c.value);
      EXPECT_EQ(v.getField64(c.id), c.stored);
    }
  }
  // The setter's length check still comes first.
  U8 image[16] = {};
  EXPECT_QIT_ASSERT(V(0, image, 2, true, 0).setField64(350, 0x10000), "len_ >= 3");
}

// A value through setField64 on a replace image is bounded whole: the high bits are not dropped before the
// check.
TYPED_TEST(BulkReplaceImage, byIdAValueTooWideForTheFieldStopsWithItsBound) {
  using V = TypeParam;
  U8 image[16];
  std::memset(image, 0xa5, sizeof image);
  U8 const before0 = image[0];
  V v(0, image, 16, true, 0);
  EXPECT_QIT_ASSERT(v.setField64(350, 0x10000), "vfi <= 0x1fff");
  EXPECT_QIT_ASSERT(v.setField64(350, 0x12000), "vfi <= 0x1fff");
  EXPECT_QIT_ASSERT(v.setField64(361, 0x100), "vpgType <= 0x1");
  EXPECT_QIT_ASSERT(v.setField64(170, 0x101), "localSa <= 0x1");
  EXPECT_QIT_ASSERT(v.setField64(149, 0x14000), "l2McPtr <= 0x3fff");
  EXPECT_QIT_ASSERT(v.setField64(179, 0x1ff), "moduleId <= 0xff");  // takes any U8 by name
  EXPECT_QIT_ASSERT(v.setField64(176, U64(1) << 48), "macAddr <= 0xffffffffffff");
  EXPECT_EQ(image[0], before0);
  // The setter's other checks still come first.
  EXPECT_QIT_ASSERT(V(0, image, 2, true, 0).setField64(350, 0x10000), "len_ >= 3");
  EXPECT_QIT_ASSERT(V(2, image, 16, true, 0).setField64(350, 0x10000), "0");
  EXPECT_QIT_ASSERT(V(0, image, 16, true, 0).setField64(250, 0x100), "0");
  EXPECT_QIT_ASSERT(V(4, image, 16, true, 0).setField64(250, 0x100), "reservedEP <= 0x1");
  // Values that fit go through the setter as ever.
  U8 fresh[16] = {};
  V w(4, fresh, 16, false, 0);
  w.setField64(149, 0x4000);
  EXPECT_EQ(w.l2McPtr(), 0x4000);
  w.setField64(179, 0xff);
  EXPECT_EQ(w.moduleId(), 0xff);
  w.setField64(176, 0xffffffffffff);
  EXPECT_EQ(w.getField64(176), 0xffffffffffffu);
  w.setField64(3, 0xfffffffff);
  EXPECT_EQ(w.getField64(19), 0xfffffffffu);
}

TEST(BulkImageById, theRefusalIsTheSettersAndIsTracedAsOne) {
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0x3ff);
  Qit::CapturingTraceSink sink;
  U8 image[16] = {};
  KeldaL2::L2BulkReplaceDataEntry v(4, image, 16, false, 0);
  try {
    v.setField64(350, 0x10000);
    ADD_FAILURE() << "no assertion";
  } catch (Qit::AssertionFailure const& f) {
    EXPECT_EQ(f.expression(), "vfi <= 0x1fff");
    EXPECT_EQ(f.file(), "KeldaL2MetaInfo");
    EXPECT_EQ(f.function(), "void KeldaL2::L2BulkReplaceDataEntry::vfiIs(U16)");
  }
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  std::string const tail = std::string(" chipType: ") + '\x04' + " variant: " + '\x00';
  std::vector<std::string> const expected = {
      "virtual void KeldaL2::L2BulkReplaceDataEntry::setField64(U32, U64)" + tail,
      "void KeldaL2::L2BulkReplaceDataEntry::vfiIs(U16)" + tail};
  EXPECT_EQ(sink.messages("KeldaL2MetaInfo"), expected);
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].level, 0);
  EXPECT_EQ(sink.records[1].level, 8);
  EXPECT_EQ(sink.records[1].function, "vfiIs");
}

TEST(BulkEntryView, chipTypesOneAndTwoNameTheL2EntryBits) {
  for (U8 chip : {1, 2}) {
    SCOPED_TRACE(int(chip));
    U8 a[16] = {};
    L2BulkEntry e(chip, a, 16, false, 0);
    e.vlanIdIs(5);
    EXPECT_EQ(e.ovid(), 5);
    EXPECT_EQ(e.vfi(), 5);
    e.remoteTrunkIs(1);
    EXPECT_EQ(e.trillNetworkReceiversPresent(), 1);
    EXPECT_EQ(e.moduleId(), 0x80);
    EXPECT_EQ(e.destination(), 0x8000);
    e.destTypeIs(2);
    e.tIs(1);
    EXPECT_EQ(e.destType(), 3);
    e.classIdIs(0x3f);
    EXPECT_EQ(e.macBlockIndex(), 0x1f);
    EXPECT_EQ(e.dummyIndex(), 1);
    e.moduleId1Is(0xff);  // 8 bits: no bound
    EXPECT_EQ(e.remoteTrunk1(), 1);
    EXPECT_QIT_ASSERT(e.priIs(0x10), "pri <= 0xf");
    EXPECT_QIT_ASSERT(e.macAddrIs(U64(1) << 48), "macAddr <= 0xffffffffffff");

    // data is a Raw256 here too: 35 bits from bit 70, the same as associatedData.
    U8 b[16] = {};
    L2BulkEntry d(chip, b, 16, false, 0);
    d.dataIs(Raw256{
        {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}});
    for (int n = 0; n < 128; ++n) ASSERT_EQ(bitOf(b, n), n >= 70 && n <= 104) << n;
    EXPECT_EQ(d.associatedData(), 0x7ffffffffu);
    EXPECT_EQ(d.data(), (Raw256{{0xffffffff, 0x7, 0, 0, 0, 0, 0, 0}}));
    EXPECT_QIT_ASSERT(d.getField64(19), "false");
    EXPECT_QIT_ASSERT(d.associatedDataIs(0x800000000), "associatedData <= 0x7ffffffff");

    // 14 bytes serve every field of these chip types; 13 do not serve the last byte's.
    U8 c[14] = {};
    L2BulkEntry s13(chip, c, 13, false, 0);
    s13.scpIs(1);
    EXPECT_QIT_ASSERT(s13.localSa(), "len_ >= 14");
    EXPECT_QIT_ASSERT(s13.l2Entry1(), "0");
  }
  // By id the value is narrowed to the field's type first, as the scheme has it for this memory.
  U8 n[16] = {};
  L2BulkEntry e(1, n, 16, false, 0);
  e.setField64(356, 0x10005);
  EXPECT_EQ(e.vlanId(), 5);
  e.setField64(347, 0x100);
  EXPECT_EQ(e.valid(), 0);
  EXPECT_QIT_ASSERT(e.setField64(261, 2), "rsvdVfi <= 0x1");
}

TEST(BulkEntryView, chipTypeThreeHasOnlyWholeImages) {
  U8 image[32];
  std::memset(image, 0xff, sizeof image);
  L2BulkEntry e(3, image, 28, true, 0);
  Raw256 const two = e.l2Entry2();
  for (int w = 0; w < 6; ++w) EXPECT_EQ(two.words[w], 0xffffffffu);
  EXPECT_EQ(two.words[6], 0x001fffffu);  // bits 0..212, zero above
  EXPECT_EQ(two.words[7], 0u);
  EXPECT_EQ(e.data(), two);
  EXPECT_EQ(e.l2Entry1(), (Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0x00000fff}}));
  EXPECT_EQ(e.extL2Entry1(), (Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0x0000003f}}));
  Raw256 const ext2 = e.extL2Entry2();
  EXPECT_EQ(ext2.words[4], 0x000001ffu);  // bits 0..136
  EXPECT_EQ(ext2.words[5], 0u);

  U8 w[32] = {};
  L2BulkEntry fresh(3, w, 28, false, 0);
  fresh.l2Entry1Is(Raw128{{0x04030201, 0x08070605, 0x0c0b0a09, 0xffffff0d}});
  EXPECT_EQ(w[0], 0x01);  // byte j of the value is byte j of the entry
  EXPECT_EQ(w[12], 0x0d);
  EXPECT_EQ(w[13], 0x0f);  // up to bit 107 only
  EXPECT_EQ(w[14], 0x00);
  EXPECT_QIT_ASSERT(L2BulkEntry(3, w, 26, false, 0).l2Entry2Is(Raw256{}), "len_ >= 27");
  EXPECT_QIT_ASSERT(L2BulkEntry(1, w, 28, false, 0).l2Entry2Is(Raw256{}), "0");
  EXPECT_EQ(fresh.l2Entry2Len(), 213);
  EXPECT_EQ(L2BulkEntry(2, w, 28, false, 0).l2Entry2Len(), 0);
  EXPECT_QIT_ASSERT(fresh.priIs(0x10), "0");  // the chip type decides before the value
  EXPECT_QIT_ASSERT(fresh.getField64(154), "false");
  EXPECT_QIT_ASSERT(L2BulkEntry(1, w, 28, false, 0).getField64(154), "0");
  EXPECT_QIT_ASSERT(fresh.getField64(176), "0");
  EXPECT_EQ(fresh.fieldWidth(19), 213);
  EXPECT_EQ(fresh.fieldOffset(19), 0);
}

// Every operation traces its signature, the chip type and the variant as raw characters; a validity test
// traces twice, and by-id access traces its own line before the field's.
TEST(BulkViewTraces, linesNameTheClassAndTheOperation) {
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0x3ff);
  Qit::CapturingTraceSink sink;
  U8 image[28] = {};
  L2BulkEntry e(3, image, 28, false, 7);
  (void)e.l2Entry1();
  EXPECT_FALSE(e.isVfiValid());
  U32 word = 0;
  L2BulkControlReg r(1, reinterpret_cast<U8*>(&word), 4, false, 0);
  (void)r.getField64(195);
  (void)r.getAllFields();
  KeldaL2::L2BulkMatchMaskEntry m(0, image, 16, false, 0);
  (void)m.fieldWidth(143);
  (void)m.macAddr();
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  std::string const t3 = std::string(" chipType: ") + '\x03' + " variant: " + '\x07';
  std::string const t1 = std::string(" chipType: ") + '\x01' + " variant: " + '\x00';
  std::string const t0 = std::string(" chipType: ") + '\x00' + " variant: " + '\x00';
  std::vector<std::string> const expected = {
      "Raw128 KeldaL2::L2BulkEntry::l2Entry1() const" + t3,
      "bool KeldaL2::L2BulkEntry::isVfiValid() const" + t3,
      "U16 KeldaL2::L2BulkEntry::vfiLen() const" + t3,
      "virtual U64 KeldaL2::L2BulkControlReg::getField64(U32) const" + t1 + " chipField: 195",
      "U32 KeldaL2::L2BulkControlReg::numEntries() const" + t1,
      "U32 KeldaL2::L2BulkControlReg::getAllFields() const" + t1,
      "virtual U16 KeldaL2::L2BulkMatchMaskEntry::fieldWidth(U32) const" + t0,
      "U64 KeldaL2::L2BulkMatchMaskEntry::macAddr() const" + t0,
  };
  EXPECT_EQ(sink.messages("KeldaL2MetaInfo"), expected);
  ASSERT_EQ(sink.records.size(), expected.size());
  EXPECT_EQ(sink.records[1].function, "isVfiValid");
  EXPECT_EQ(sink.records[5].function, "getAllFields");
  for (Qit::TraceRecord const& rec : sink.records) {
    EXPECT_EQ(rec.level, 8);
    EXPECT_EQ(rec.file, "KeldaL2MetaInfo");
  }
}

// With the levels off and the facility's coverage on, the lines are still built, and handed over as
// coverage-only lines (counted, not written).
TEST(BulkViewTraces, coverageBuildsTheLinesWithTheLevelOff) {
  Qit::TraceHandle& h = KeldaL2::MetaInfo::_defaultTraceHandle();
  Qit::CapturingTraceSink sink;
  U8 image[16] = {};
  KeldaL2::L2BulkMatchDataEntry v(0, image, 16, false, 0);
  std::uint64_t const before = Qit::traceCoverageCount();
  (void)v.isVfiValid();
  EXPECT_EQ(Qit::traceCoverageCount(), before);
  h.coverageIs(true);
  // A view looks at the facility when it is made: the one made after coverage went on builds the lines.
  KeldaL2::L2BulkMatchDataEntry w(0, image, 16, false, 0);
  (void)w.isVfiValid();
  w.setField64(350, 1);
  h.coverageIs(false);
  EXPECT_EQ(Qit::traceCoverageCount(), before + 4);
  EXPECT_TRUE(sink.records.empty());
}

TEST(BulkViewGeometry, eachViewAnswersItsMemory) {
  U32 address = 7;
  U8 accType = 7;
  U8 dstBlk = 7;
  // The bulk memory: four entries, addressed entry by entry.
  EXPECT_EQ(L2BulkEntry::entries(1, 0), 4u);
  EXPECT_EQ(L2BulkEntry::width(2, 0), 4);
  EXPECT_EQ(L2BulkEntry::tableWidth(3, 9), 7);
  EXPECT_QIT_ASSERT(L2BulkEntry::entries(0, 0), "0");
  EXPECT_QIT_ASSERT(L2BulkEntry::width(4, 0), "0");
  EXPECT_FALSE(L2BulkEntry::getSchanAddress(4, 0, address, accType, dstBlk, 0, 0, 0));
  EXPECT_EQ(address, 7u);
  EXPECT_TRUE(L2BulkEntry::getSchanAddress(1, 0, address, accType, dstBlk, 0, 3, 0));
  EXPECT_EQ(address, 0x60040003u);
  EXPECT_EQ(accType, 14);
  EXPECT_EQ(dstBlk, 1);
  EXPECT_TRUE(L2BulkEntry::getSchanAddress(3, 0, address, accType, dstBlk, 0, 2, 0));
  EXPECT_EQ(address, 0x4c000002u);
  EXPECT_EQ(accType, 0);
  EXPECT_EQ(dstBlk, 16);
  EXPECT_QIT_ASSERT(L2BulkEntry::getSchanAddress(1, 0, address, accType, dstBlk, 0, 4, 0), "tableEntry < 4");
  EXPECT_QIT_ASSERT(L2BulkEntry::getSchanAddress(1, 0, address, accType, dstBlk, 0, 0, 1), "arrayIndex == 0");
  EXPECT_QIT_ASSERT(L2BulkEntry::getSchanAddress(1, 0, address, accType, dstBlk, 1, 0, 0), "identifier <= 0");

  // The register: one word, no entry count.
  U32 word = 0;
  L2BulkControlReg reg(3, reinterpret_cast<U8*>(&word), 4, false, 0);
  EXPECT_EQ(reg.table(), 0);
  EXPECT_EQ(L2BulkControlReg::regWidth(0, 0), 1);
  EXPECT_EQ(reg.width(), 1);
  EXPECT_QIT_ASSERT(reg.entries(), "0 && \"Number of entries does not make sense for registers\"");
  EXPECT_QIT_ASSERT(L2BulkControlReg::width(5, 0), "0");
  struct RegCase {
    U8 chip;
    U32 address;
    U8 dstBlk;
  };
  for (RegCase c : {RegCase{0, 0x77050000, 1},
                    {4, 0x77050000, 1},
                    {1, 0x62000200, 1},
                    {2, 0x62000200, 1},
                    {3, 0xfe000200, 16}}) {
    EXPECT_TRUE(L2BulkControlReg::getSchanAddress(c.chip, 0, address, accType, dstBlk, 0, 0, 0));
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(accType, 1);
    EXPECT_EQ(dstBlk, c.dstBlk);
  }
  EXPECT_FALSE(L2BulkControlReg::getSchanAddress(5, 0, address, accType, dstBlk, 0, 0, 0));
  EXPECT_QIT_ASSERT(L2BulkControlReg::getSchanAddress(0, 0, address, accType, dstBlk, 0, 1, 0),
                    "tableEntry == 0");
  EXPECT_QIT_ASSERT(L2BulkControlReg::getSchanAddress(0, 0, address, accType, dstBlk, 1, 0, 0),
                    "identifier < 1");

  // The four images of chip types 0 and 4: one entry of four words each, at their own addresses.
  struct ImageCase {
    bool (*schan)(U32, U8, U32&, U8&, U8&, U16, U32, U16);
    U16 (*width)(U32, U8);
    U32 (*entries)(U32, U8);
    U32 address;
  };
  using namespace KeldaL2;
  ImageCase const images[] = {
      {&L2BulkMatchDataEntry::getSchanAddress, &L2BulkMatchDataEntry::width, &L2BulkMatchDataEntry::entries,
       0x18340000},
      {&L2BulkMatchMaskEntry::getSchanAddress, &L2BulkMatchMaskEntry::width, &L2BulkMatchMaskEntry::entries,
       0x18300000},
      {&L2BulkReplaceDataEntry::getSchanAddress, &L2BulkReplaceDataEntry::width,
       &L2BulkReplaceDataEntry::entries, 0x183c0000},
      {&L2BulkReplaceMaskEntry::getSchanAddress, &L2BulkReplaceMaskEntry::width,
       &L2BulkReplaceMaskEntry::entries, 0x18380000},
  };
  for (ImageCase const& c : images) {
    for (U8 chip : {0, 4}) {
      EXPECT_EQ(c.width(chip, 3), 4);
      EXPECT_EQ(c.entries(chip, 0), 1u);
      EXPECT_TRUE(c.schan(chip, 0, address, accType, dstBlk, 0, 0, 0));
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(accType, 3);
      EXPECT_EQ(dstBlk, 1);
      EXPECT_QIT_ASSERT(c.schan(chip, 0, address, accType, dstBlk, 0, 1, 0), "tableEntry < 1");
    }
    for (U8 chip : {1, 2, 3, 5}) {
      address = 7;
      EXPECT_FALSE(c.schan(chip, 0, address, accType, dstBlk, 0, 0, 0));
      EXPECT_EQ(address, 7u);
      EXPECT_QIT_ASSERT(c.width(chip, 0), "0");
    }
  }
  U8 image[16] = {};
  KeldaL2::L2BulkReplaceMaskEntry mask(4, image, 16, true, 0);
  EXPECT_EQ(mask.table(), 1);
  EXPECT_TRUE(mask.getSchanAddress(address, accType, dstBlk, 0, 0, 0));
  EXPECT_EQ(address, 0x18380000u);
}

}  // namespace
