// MAC add and delete commands through batches, two modules' command rings and their simulated chips'
// L2 tables, beside the ring-only floor: batches of one-word memory writes through the same rings and
// chips (the chip-simulator benchmark's measurement), in the same benchmark, in turns.
//
// Reported: each side's time per command ("floor_ns", "mac_ns"), the MAC commands per second, the MAC
// command's time as a multiple of the floor's ("ratio"), and its time against the learn road's budget
// ("ratio_budget": the time of one learned MAC's commands, one per module, over 1 us; goal at most 1).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/SchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "bench/BenchSupport.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2SchanAccel.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMsg.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kCmds = 1024;  // per batch
constexpr int kModules = 2;

// The programmer's share of the work, as the MAC table programmer will do it: the key into the image.
class BenchProgrammer : public KeldaL2::KeldaSchanMacProgrammerIf {
 public:
  explicit BenchProgrammer(KeldaCentral::ChipInfo chip) : chip_(std::move(chip)) {}
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip_; }
  std::uint32_t schanHver() const override { return hver_.hver(); }
  void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                       KeldaL2::L2EntryFields const& fields) const override {
    KeldaL2::L2Entry e(KeldaCentral::getChipType(static_cast<std::uint32_t>(chipModel)),
                       static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(entryBytes), false,
                       static_cast<std::uint8_t>(version));
    e.macAddrIs(fields.mac);
    e.vlanIdIs(static_cast<std::uint16_t>(fields.vlanId));
  }
  void setEntryCommonFields(int, std::uint8_t*, int, KeldaL2::PortType, KeldaCentral::KeldaPortId const&,
                            KeldaCentral::KeldaLag) const override {}
  KeldaL2::MacEntry populateMacEntry(std::uint8_t*, int) const override { return KeldaL2::MacEntry(); }
  void handleReplacedEntry(int, KeldaL2::MacEntry const&) override {}
  void handleCmdResponse(std::uint64_t const&, std::uint32_t, Ozo::MacProgramStatus status) override {
    ++answered;
    if (status != Ozo::macProgramSuccess) ++failed;
  }
  void clearL2xEntries(std::uint32_t, std::uint32_t, std::uint32_t, bool) override {}
  std::uint64_t answered = 0;
  std::uint64_t failed = 0;

 private:
  KeldaCentral::ChipInfo chip_;
  KeldaL2::KeldaSchanHverReader hver_{chip_};
};

struct Module {
  explicit Module(std::uint32_t modId)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(kModel, "bench" + std::to_string(modId)), 1,
             modId + 1),
        chip(ChipSim::catalogueChipConfig(modId, kModel, 4)),
        table(chip),
        programmer(info.chipInfo),
        mask(std::uint64_t(1) << modId) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
    accel = KeldaL2::KeldaL2SchanAccelSmIs(
        info, SchanAccel::Coprocessor("benchcop" + std::to_string(modId), modId, mask),
        KeldaL2::macAccelIndex, KeldaL2::macAccelPrefix, nullptr);
    accel->initializeCmdRing();
  }
  ~Module() { accel->cleanup(); }
  KeldaCentral::ModuleInfo info;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  BenchProgrammer programmer;
  SchanAccel::Fapmask mask;
  Qit::Ptr<KeldaL2::KeldaL2SchanAccelSm> accel;
};

// One MAC step: a batch of adds on each module, a pass of the loop, a batch of deletes of the same keys,
// another pass. One floor step: two rounds of a batch of one-word writes on each module, each followed by
// a pass. Each side's step carries 2 * kModules * kCmds commands.
void macStep(std::vector<std::unique_ptr<Module>>& mods, std::uint64_t& txn) {
  for (bool add : {true, false}) {
    for (auto& m : mods) {
      auto batch = KeldaL2::keldaL2SchanCmdsFactory(++txn);
      for (std::uint32_t i = 0; i < kCmds; ++i) {
        Nexo::EthAddr const mac = Nexo::EthAddr::fromU64(0x001c73000000ull + i);
        Qit::Ptr<KeldaL2::KeldaMacSchanCmd> cmd;
        if (add) {
          cmd = KeldaL2::keldaMacAddSchanCmdFactory(
              4, mac, 10, Bridging::learnedDynamicMac, -1, 0, m->mask, KeldaL2::PortType::fpPort,
              KeldaCentral::KeldaPortId(0, 1), KeldaCentral::KeldaLag(), KeldaL2::l2Entry, {});
        } else {
          cmd = KeldaL2::keldaMacDelSchanCmdFactory(4, mac, 10, Bridging::learnedDynamicMac, m->mask,
                                                    KeldaL2::l2Entry, {});
        }
        cmd->transactionIdIs(txn);
        cmd->programmerIs(&m->programmer);
        cmd->modIdIs(m->info.modId().value());
        batch->cmdEnq(cmd);
      }
      m->accel->cmdBatchEnqIs(batch);
    }
    Qit::activityManager()->runOnce();
  }
}

// The floor writes the multicast table, so that its words never meet the MAC side's hash buckets.
void floorStep(std::vector<std::unique_ptr<Module>>& mods, std::uint32_t& value) {
  auto const mc = KeldaL2::L2MemRegInfo::memRegParam(kModel, KeldaL2::l2Mc);
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& m : mods) {
      KeldaCentral::SchanCmdParam const param{m->mask};
      Qit::Ptr<KeldaL2::KeldaL2SchanCmdsBase> batch = KeldaL2::keldaL2SchanCmdsBaseFactory();
      for (std::uint32_t i = 0; i < kCmds; ++i) {
        auto cmd =
            KeldaCentral::writeMemSchanCmdFactory(4, param, mc->accType(), mc->dstBlk(), mc->startAddr() + i);
        ++value;
        for (std::uint32_t b = 0; b < 4; ++b) cmd->dataIs(b, static_cast<std::uint8_t>(value >> (8 * b)));
        batch->cmdEnq(cmd);
      }
      m->accel->cmdBatchEnqIs(batch);
    }
    Qit::activityManager()->runOnce();
  }
}

void BM_MacCommandsBesideRingFloor(benchmark::State& state) {
  Qit::ManualClockScope clock;
  std::vector<std::unique_ptr<Module>> mods;
  for (int m = 0; m < kModules; ++m) mods.push_back(std::make_unique<Module>(m));
  std::uint64_t txn = 0;
  std::uint32_t value = 0;
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step([&] { floorStep(mods, value); }, [&] { macStep(mods, txn); });
  }
  std::uint64_t const perSide = sides.steps() * 2 * kModules * kCmds;
  std::uint64_t answered = 0, failed = 0, written = 0;
  for (auto& m : mods) {
    answered += m->programmer.answered;
    failed += m->programmer.failed;
    written += m->accel->cmdRingStatus()->totalCmds();
  }
  if (answered != perSide || failed != 0) state.SkipWithError("a MAC command was not answered with success");
  if (written != 2 * perSide) state.SkipWithError("a batch did not complete");
  double const cmds = double(2 * kModules * kCmds);
  sides.report(state, cmds, "floor", "mac");
  // The learn road's budget: a learned MAC is one add on each of the two modules; at 1,000,000 learned
  // MACs per second per core that leaves 1 us for kModules commands.
  double const nsPerCmd = sides.measuredNs() / (double(sides.steps()) * cmds);
  state.counters["mac_cmds/s"] = 1e9 / nsPerCmd;
  state.counters["ratio_budget"] = nsPerCmd * kModules / 1000.0;
  state.counters["goal_budget"] = 1.0;
  mods.clear();
  KeldaCentral::keldaAttributes()->reset();
}
BENCHMARK(BM_MacCommandsBesideRingFloor)->Unit(benchmark::kMillisecond);

}  // namespace
