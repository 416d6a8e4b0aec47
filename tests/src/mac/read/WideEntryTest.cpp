// Double-wide L2 entries of chip type 3 (model 7), laid out by the chip with the second half from bit 128:
// recovered once, as one entry; halves that disagree or an odd start cleared, never an assertion; and the
// difference report compares them in the form recovery stores them.
#include "ReadWorld.h"
#include "mac/read/KeldaL2L2TableReadWide.h"

using namespace ReadTest;
using KeldaL2::L2TableReadReq;

namespace {

class WideEntryTest : public ReadWorld {
 protected:
  static constexpr std::uint32_t kModel = 7;

  // Writes a double-wide port entry at slots `slot` and `slot` + 1 in the chip's own layout.
  void putWide(Module& m, std::uint32_t slot, std::uint64_t n, std::uint8_t port, bool halvesAgree = true) {
    auto const d = KeldaL2::L2MemRegInfo::memRegParam(kModel, KeldaL2::l2EntryDwide);
    std::vector<std::uint32_t> img(8, 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(kModel), reinterpret_cast<std::uint8_t*>(img.data()),
                       static_cast<std::uint16_t>(4 * d->entryWords()), false,
                       static_cast<std::uint8_t>(d->version()));
    v.valid0Is(1);
    v.valid1Is(halvesAgree ? 1 : 0);
    v.wide0Is(1);
    v.wide1Is(1);
    v.keyType0Is(1);
    v.keyType1Is(1);
    v.macAddrIs(mac(n));
    v.vlanIdIs(10);
    v.portNumIs(port);
    v.moduleIdIs(3);
    v.confirmedIs(1);
    // The chip's layout: bits from 105 up move to 128 up.
    std::vector<std::uint32_t> native(8, 0);
    for (std::uint32_t b = 0; b < 8 * 32; ++b) {
      bool const on = (img[b / 32] >> (b % 32)) & 1;
      if (!on) continue;
      std::uint32_t const to = b < 105 ? b : b + 23;
      if (to < 256) native[to / 32] |= 1u << (to % 32);
    }
    m.chip.entryIs("l2Entry", slot, {native[0], native[1], native[2], native[3]});
    m.chip.entryIs("l2Entry", slot + 1, {native[4], native[5], native[6], native[7]});
  }
};

TEST_F(WideEntryTest, RecoveryStoresAConsistentPairOnceAndClearsBadPairs) {
  Module& a = insert(3, kModel);
  putWide(a, 4, 1, 5);
  putWide(a, 8, 2, 6, false);  // valid halves disagree
  putWide(a, 13, 3, 7);        // starts at an odd slot
  fifoEnabledIs(a, true);
  candidate(3);
  run(1.0);
  ASSERT_EQ(stage(3), KeldaL2::StagedModId::initialized);
  auto e = shadowEntry(1);
  EXPECT_EQ(e.valid(), 1);
  EXPECT_EQ(e.keyType(), 1);
  EXPECT_EQ(e.port(), 5);
  EXPECT_EQ(e.modId(), 3);
  EXPECT_EQ(e.learningBitmap(), bit(3));
  EXPECT_EQ(helper->macTblShadow()->tbl()->macEntrySize(), 1u);
  EXPECT_FALSE(zero(a, 4));
  EXPECT_FALSE(zero(a, 5));
  EXPECT_TRUE(zero(a, 8));
  EXPECT_TRUE(zero(a, 9));
  EXPECT_TRUE(zero(a, 13));
}

TEST_F(WideEntryTest, TheDifferenceReportComparesAPairAsRecoveryStoresItAndCountsBadPairs) {
  Module& a = insert(3, kModel);
  putWide(a, 4, 1, 5);
  fifoEnabledIs(a, true);
  candidate(3);
  run(1.0);
  ASSERT_EQ(shadowEntry(1).valid(), 1);
  // The state machine's reconciliation gives the entry its interface.
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(3, 5), Nexo::IntfId("Ethernet5"));
  auto e = shadowEntry(1);
  e.intfIdIs(Nexo::IntfId("Ethernet5"));
  helper->macTblShadow()->tbl()->macEntryIs(e);
  putWide(a, 8, 2, 6, false);

  Pair p;
  L2TableReadReq r(L2TableReadReq::showMacTblDiff, 3, reader().createTransactionId());
  r.socketIs(p.near());
  reader().newReqIs(r);
  L2TableReadReq close(L2TableReadReq::showMacTblDiff, 64, reader().createTransactionId());
  close.socketIs(p.near());
  reader().newReqIs(close);
  run(1.0);
  EXPECT_EQ(p.readAll(), "[\n]\n");
  EXPECT_EQ(reader().inconsistentWideEntries(), 1u);
  EXPECT_EQ(reader().tblIndexSize(), 1u);
}

}  // namespace
