// Parity repair of the MAC table through the state machine's hook: the L2 table's events (and its ECC-only
// view's) reach the module's programmer, which zeroes the damaged entry on the chip; the correction is
// logged when the host's record asks for it; other tables and modules without a programmer do nothing.
#include <memory>
#include <string>
#include <vector>

#include "Qit/LogHandle.h"
#include "chipsim/L2Parity.h"
#include "src/mac/machine/sm/MacSmWorld.h"

using namespace MacSmTest;

namespace {

class ParityWorld : public MacSmWorld {
 protected:
  ParityWorld() {
    insert(3);
    run();
    parity = std::make_unique<ChipSim::L2Parity>(
        modules[3]->chip, [this](Ozo::ParityEvent::Key const& k) { sm->handleParityEvent(k); });
  }
  ~ParityWorld() override { parity.reset(); }
  std::uint32_t corrected() const {
    std::uint32_t n = 0;
    for (auto const& r : logs.records)
      if (r.name == "HARDWARE_PERR_CORRECTED") ++n;
    return n;
  }

  // The host's record of an event whose correction is to be logged.
  void logged(Ozo::ParityEvent::Key const& k) {
    Ozo::ParityEvent e;
    e.key = k;
    e.logCorrection = true;
    fcsd->parityEventIs(k, e);
  }

  Qit::CapturingLogSink logs;
  std::unique_ptr<ChipSim::L2Parity> parity;
};

TEST_F(ParityWorld, AnInjectedL2TableErrorIsRepairedOnTheChipAndLoggedOnlyWhenTheRecordSaysSo) {
  ChipSim::Chip& chip = modules[3]->chip;
  std::uint32_t const words = chip.memory("l2Entry")->entryWords;
  for (std::uint32_t index : {10u, 20u})
    chip.entryIs("l2Entry", index, std::vector<std::uint32_t>(words, 0x5a5a5a5a));
  logged({3, ChipSim::L2Parity::l2TableId, 20});

  ASSERT_TRUE(parity->injectIs("l2Entry", 10));
  run(0.05);
  EXPECT_FALSE(parity->damaged("l2Entry", 10));
  EXPECT_EQ(chip.entry("l2Entry", 10), std::vector<std::uint32_t>(words, 0));
  EXPECT_EQ(corrected(), 0u);

  ASSERT_TRUE(parity->injectIs("l2Entry", 20));
  run(0.05);
  EXPECT_FALSE(parity->damaged("l2Entry", 20));
  ASSERT_EQ(corrected(), 1u);
  EXPECT_EQ(
      logs.records.back().text,
      "Parity error detected in a Kelda switching ASIC (chip: chip3, table: 3807, index: 20) is corrected.");
}

TEST_F(ParityWorld, EveryL2TableNumberRepairsAndOtherTablesOrModulesDoNothing) {
  ChipSim::Chip& chip = modules[3]->chip;
  std::uint32_t const words = chip.memory("l2Entry")->entryWords;
  struct Case {
    std::uint16_t modId;
    std::uint32_t tableId;
    bool repaired;
  };
  std::uint32_t index = 40;
  for (Case const& c : std::vector<Case>{{3, 3807, true},
                                         {3, 3818, true},
                                         {3, 3825, true},  // through the ECC-only view, or the table itself
                                         {3, 3819, false},
                                         {3, 1, false},
                                         {5, 3807, false},  // no programmer
                                         {64, 3807, false}}) {
    ++index;
    chip.entryIs("l2Entry", index, std::vector<std::uint32_t>(words, 0x5a5a5a5a));
    if (chip.memory("l2EntryEccOnly") != nullptr)
      chip.entryIs("l2EntryEccOnly", index,
                   std::vector<std::uint32_t>(chip.memory("l2EntryEccOnly")->entryWords, 0x5a5a5a5a));
    logged({c.modId, c.tableId, index});
    std::size_t const logged = corrected();
    sm->handleParityEvent({c.modId, c.tableId, index});
    run(0.05);
    char const* memory =
        c.tableId == 3825 && chip.memory("l2EntryEccOnly") != nullptr ? "l2EntryEccOnly" : "l2Entry";
    bool const zero =
        chip.entry(memory, index) == std::vector<std::uint32_t>(chip.memory(memory)->entryWords, 0);
    EXPECT_EQ(zero, c.repaired) << c.modId << " " << c.tableId;
    EXPECT_EQ(corrected() - logged, c.repaired ? 1u : 0u) << c.modId << " " << c.tableId;
    Qit::activityManager()->runFor(2.0);  // past the rate limit and the module's resync
  }
}

}  // namespace
