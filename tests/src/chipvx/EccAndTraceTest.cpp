// The ECC views' wide data field and their overlaid check bits, the bounds where a value type is wider
// than its field, and the trace lines of the views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Qit/Trace.h"
#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

bool bitOf(U8 const* image, int n) { return (image[n / 8] >> (n % 8)) & 1; }

TEST(VxEcc, eccDataMovesItsWholeWidthInOnePieceAndNothingMore) {
  struct Case {
    char const* what;
    U32 chipType;
    bool egress;
    int width;  // data bits
    int entryBits;
  };
  Case const cases[] = {
      {"VLAN_XLATE ECC, chip type 1", 1, false, 140, 160},
      {"VLAN_XLATE ECC, chip type 4", 4, false, 183, 192},
      {"EGR_VLAN_XLATE ECC, chip type 2", 2, true, 105, 128},
      {"EGR_VLAN_XLATE ECC, chip type 4", 4, true, 140, 160},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Raw256 ones;
    for (U32& w : ones.words) w = 0xffffffff;
    U8 image[32] = {};
    auto write = [&](U8* b, U16 len, Raw256 v) {
      if (c.egress) {
        EgrVlanXlateEccEntry(c.chipType, b, len, false, 0).eccDataIs(v);
      } else {
        VlanXlateEccEntry(c.chipType, b, len, false, 0).eccDataIs(v);
      }
    };
    auto read = [&](U8* b, U16 len) {
      return c.egress ? EgrVlanXlateEccEntry(c.chipType, b, len, true, 0).eccData()
                      : VlanXlateEccEntry(c.chipType, b, len, true, 0).eccData();
    };
    write(image, 24, ones);
    for (int n = 0; n < 256; ++n) ASSERT_EQ(bitOf(image, n), n < c.width) << "bit " << n;
    // The getter is zero above the field, whatever the image holds there.
    std::memset(image, 0xff, sizeof image);
    Raw256 const got = read(image, 24);
    for (int n = 0; n < 256; ++n)
      ASSERT_EQ((got.words[n / 32] >> (n % 32)) & 1, n < c.width ? 1u : 0u) << "bit " << n;
    // Clearing the data leaves the check bits and the bits above them.
    write(image, 24, Raw256{});
    for (int n = 0; n < 256; ++n) ASSERT_EQ(bitOf(image, n), n >= c.width) << "bit " << n;
    // The data needs the bytes of its last bit, no more.
    U16 const need = static_cast<U16>((c.width + 7) / 8);
    EXPECT_NO_THROW(read(image, need));
    EXPECT_QIT_ASSERT(read(image, need - 1), "len_ >= " + std::to_string(need));
    EXPECT_QIT_ASSERT(write(image, need - 1, ones), "len_ >= " + std::to_string(need));
    (void)c.entryBits;
  }
}

TEST(VxEcc, eccpIsTheCheckBitsAndTheParityBitAsOneValue) {
  U8 image[24] = {};
  VlanXlateEccEntry v1(1, image, 24, false, 0);
  v1.eccpIs(0x1ff);
  EXPECT_EQ(v1.ecc(), 0xff);
  EXPECT_EQ(v1.parity(), 1);
  v1.eccpIs(0);
  v1.eccIs(0xab);
  v1.parityIs(1);
  EXPECT_EQ(v1.eccp(), 0x1ab);
  EXPECT_QIT_ASSERT(v1.parityIs(2), "parity <= 0x1");

  U8 e4[24] = {};
  VlanXlateEccEntry v4(4, e4, 24, false, 0);
  v4.eccIs(0xff);
  EXPECT_FALSE(bitOf(e4, 191));
  EXPECT_TRUE(bitOf(e4, 183) && bitOf(e4, 190));

  U8 g1[16] = {};
  EgrVlanXlateEccEntry egr1(1, g1, 16, false, 0);
  egr1.eccpIs(0xff);
  EXPECT_EQ(egr1.ecc(), 0x7f);
  EXPECT_EQ(egr1.parity(), 1);
  egr1.eccpIs(0);
  egr1.eccIs(0x55);
  egr1.parityIs(1);
  EXPECT_EQ(egr1.eccp(), 0xd5);
  U8 g4[20] = {};
  EgrVlanXlateEccEntry egr4(4, g4, 20, false, 0);
  egr4.eccIs(0x55);
  egr4.parityIs(1);
  EXPECT_EQ(egr4.eccp(), 0x155);
  EXPECT_QIT_ASSERT(egr4.eccpIs(0x200), "eccp <= 0x1ff");
}

// A value that does not fit its field is refused, also where the field is narrower than its value type
// but a whole number of bytes wide: storing only its low bits would program a different entry.
TEST(VxEcc, aValueWiderThanItsFieldIsRefusedNotTruncated) {
  U8 image[24] = {};
  VlanXlateEntry vx(0, image, 24, false, 0);
  EXPECT_QIT_ASSERT(vx.sourceFieldIs(0x1ffff), "sourceField <= 0xffff");
  EXPECT_EQ(vx.sourceField(), 0u);
  vx.sourceFieldIs(0xffff);
  EXPECT_EQ(vx.sourceField(), 0xffffu);

  U8 egr[16] = {};
  EgrVlanXlateEccEntry ecc(2, egr, 16, false, 0);
  EXPECT_QIT_ASSERT(ecc.eccpIs(0x1ff), "eccp <= 0xff");
  EXPECT_QIT_ASSERT(ecc.eccpIs(0x100), "eccp <= 0xff");
  EXPECT_EQ(ecc.eccp(), 0);
  // Where the field fills its value type there is nothing to test.
  U8 svp[20] = {};
  SourceVpEntry(2, svp, 20, false, 0).srcPortIs(0xff);
  EXPECT_EQ(SourceVpEntry(2, svp, 20, true, 0).srcPort(), 0xff);
  EXPECT_QIT_ASSERT(SourceVpEntry(0, svp, 20, false, 0).srcPortIs(0x80), "srcPort <= 0x7f");
}

TEST(VxTrace, everyOperationTracesItsSignatureAndThePredicatesTheirChipTypeInDecimal) {
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0x3ff);
  Qit::CapturingTraceSink sink;
  U8 image[24] = {};
  VlanXlateEntry vx(4, image, 24, false, 0);
  (void)vx.isValidValid();
  vx.setField64(202, 7);
  (void)vx.getField64(143);
  (void)SourceVpEntry::isSourceVpEntry(3, image, 20, 0);
  (void)EgrVlanXlateEccEntry(1, image, 24, false, 2).eccData();
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  // A line reaches the sink as the operation's short name, then its text.
  std::string const t4 = " chipType: \x04 variant: ";
  std::vector<std::pair<std::string, int>> const expected = {
      {"isValidValid bool KeldaL2::VlanXlateEntry::isValidValid() const" + t4 + std::string(1, '\0'), 8},
      {"validLen U16 KeldaL2::VlanXlateEntry::validLen() const" + t4 + std::string(1, '\0'), 8},
      {"setField64 virtual void KeldaL2::VlanXlateEntry::setField64(U32, U64)" + t4 + std::string(1, '\0'),
       0},
      {"ovidIs void KeldaL2::VlanXlateEntry::ovidIs(U16)" + t4 + std::string(1, '\0'), 8},
      {"getField64 virtual U64 KeldaL2::VlanXlateEntry::getField64(U32) const" + t4 + std::string(1, '\0') +
           " chipField: 143",
       8},
      {"key U64 KeldaL2::VlanXlateEntry::key() const" + t4 + std::string(1, '\0'), 8},
      {"isSourceVpEntry static bool KeldaL2::SourceVpEntry::isSourceVpEntry(ChipType, const U8*, U16, U8) "
       "chipType: 3",
       8},
      {"eccData Raw256 KeldaL2::EgrVlanXlateEccEntry::eccData() const chipType: \x01 variant: \x02", 8},
  };
  ASSERT_EQ(sink.records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sink.records[i].facility, "KeldaL2MetaInfo");
    EXPECT_EQ(sink.records[i].text, expected[i].first) << i;
    EXPECT_EQ(sink.records[i].level, expected[i].second) << i;
  }
}

}  // namespace

namespace {

// With the levels off and coverage on, a predicate's line is still built and counted, not written.
TEST(VxTrace, aPredicateTracesForCoverageWithTheLevelOff) {
  Qit::TraceHandle& h = KeldaL2::MetaInfo::_defaultTraceHandle();
  Qit::CapturingTraceSink sink;
  U8 image[24] = {};
  std::uint64_t const before = Qit::traceCoverageCount();
  (void)KeldaL2::VlanXlateEntry::isVlanXlateEntry(0, image, 24, 0);
  EXPECT_EQ(Qit::traceCoverageCount(), before);
  h.coverageIs(true);
  (void)KeldaL2::VlanXlateEntry::isVlanXlateEntry(0, image, 24, 0);
  h.coverageIs(false);
  EXPECT_EQ(Qit::traceCoverageCount(), before + 1);
  EXPECT_TRUE(sink.records.empty());
}

}  // namespace
