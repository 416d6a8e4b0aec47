// Parity repair end to end: an error injected into a simulated chip's L2 table reaches the module's
// programmer as the host's parity event; the programmer zeroes the entry through the S-channel (which
// heals it on the chip) and has the module's MAC table downloaded again one second later.
#include <gtest/gtest.h>

#include "chipsim/L2Parity.h"
#include "helpers/MacWorld.h"

using namespace MacWorldTest;

namespace {

class ParityRoadTest : public MacWorld {
 protected:
  // The MAC helper's parity hook as the host's parity machinery drives it: the L2 table's events and its
  // ECC-only view's go to the module's programmer with the memory they name.
  void report(Ozo::ParityEvent::Key const& key) {
    reports.push_back(key);
    auto p = helper.macProgrammer(KeldaCentral::ModId(key.modId));
    if (!p) return;
    std::uint32_t const memory =
        key.tableId == ChipSim::L2Parity::eccTableId ? KeldaL2::l2EntryEccOnly : KeldaL2::l2Entry;
    p->correctL2EntryParityError(key.entryIndex, memory);
  }
  ChipSim::L2Parity& parityOf(Module& m) {
    auto& p = parity[m.chip.modId()];
    if (!p) p = std::make_unique<ChipSim::L2Parity>(m.chip, [this](auto const& k) { report(k); });
    return *p;
  }
  void fill(Module& m, char const* memory, std::uint32_t index) {
    m.chip.entryIs(memory, index, std::vector<std::uint32_t>(m.chip.memory(memory)->entryWords, 0x5a5a5a5a));
  }
  bool zero(Module& m, char const* memory, std::uint32_t index) {
    for (std::uint32_t w : m.chip.entry(memory, index))
      if (w != 0) return false;
    return true;
  }

  std::vector<Ozo::ParityEvent::Key> reports;
  std::map<std::uint32_t, std::unique_ptr<ChipSim::L2Parity>> parity;
};

TEST_F(ParityRoadTest, TwoErrorsWithinOneSecondZeroEachEntryOnTheChipAndResyncOnce) {
  Module& m = insert(3, 2);
  helper.syncs.clear();
  for (std::uint32_t i : {10u, 11u, 12u}) fill(m, "l2Entry", i);
  double const t0 = Qit::now();
  ASSERT_TRUE(parityOf(m).injectIs("l2Entry", 10));
  run(0.05);
  EXPECT_TRUE(zero(m, "l2Entry", 10));
  EXPECT_FALSE(parityOf(m).damaged("l2Entry", 10));  // the zeroing write healed it
  Qit::activityManager()->advanceTo(t0 + 0.5);
  ASSERT_TRUE(parityOf(m).injectIs("l2Entry", 11));
  Qit::activityManager()->advanceTo(t0 + 0.99);
  EXPECT_TRUE(zero(m, "l2Entry", 11));
  EXPECT_FALSE(parityOf(m).damaged("l2Entry", 11));
  EXPECT_FALSE(zero(m, "l2Entry", 12));
  EXPECT_TRUE(helper.syncs.empty());
  Qit::activityManager()->advanceTo(t0 + 3);
  EXPECT_EQ(helper.syncs, (std::vector<std::pair<std::uint64_t, bool>>{{bit(3), true}}));
  EXPECT_EQ(helper.cleared, 2u);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ParityRoadTest, DoubleWideChipZeroesThePairAndEccErrorsZeroTheirOwnTable) {
  // Model 7 (double-wide entries): the pair the damaged entry belongs to.
  Module& hx4 = insert(7, 7);
  for (std::uint32_t i = 4; i <= 7; ++i) fill(hx4, "l2Entry", i);
  ASSERT_TRUE(parityOf(hx4).injectIs("l2Entry", 5));
  run();
  EXPECT_TRUE(zero(hx4, "l2Entry", 4));
  EXPECT_TRUE(zero(hx4, "l2Entry", 5));
  EXPECT_FALSE(zero(hx4, "l2Entry", 6));
  EXPECT_FALSE(parityOf(hx4).damaged("l2Entry", 5));

  // Model 8 has an ECC-only view: its entry is zeroed there, the L2 table's is left alone.
  Module& torrent = insert(8, 8);
  fill(torrent, "l2Entry", 9);
  fill(torrent, "l2EntryEccOnly", 9);
  ASSERT_TRUE(parityOf(torrent).injectIs("l2EntryEccOnly", 9, 112));
  run();
  EXPECT_TRUE(zero(torrent, "l2EntryEccOnly", 9));
  EXPECT_FALSE(parityOf(torrent).damaged("l2EntryEccOnly", 9));
  EXPECT_FALSE(zero(torrent, "l2Entry", 9));
  run(1.1);
  EXPECT_EQ(helper.syncs.back(), std::make_pair(bit(8), true));
}

TEST_F(ParityRoadTest, ReportsTheCatalogueCannotPlaceNeverStopTheAgent) {
  Module& m = insert(3, 2);
  helper.syncs.clear();
  fill(m, "l2Entry", 9);
  // An ECC-only report from a chip type without that view: the L2 table's own entry is zeroed.
  report({3, ChipSim::L2Parity::eccTableId, 9});
  run();
  EXPECT_TRUE(zero(m, "l2Entry", 9));
  // An index past the table zeroes nothing (it would address the memory after the table).
  std::uint32_t const entries = m.chip.memory("l2Entry")->entries;
  std::uint32_t const cleared = helper.cleared;
  std::uint64_t const messages = m.chip.messages();
  report({3, ChipSim::L2Parity::l2TableId, entries});
  m.programmer->clearL2xEntries(KeldaL2::l2Entry, entries - 1, 2, false);
  run();
  EXPECT_EQ(helper.cleared, cleared);
  EXPECT_EQ(m.chip.messages(), messages);
  run(1.1);
  EXPECT_EQ(helper.syncs.size(), 1u);  // one resync for the whole second
}

}  // namespace
