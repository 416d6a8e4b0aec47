// MAC add and delete commands through the MAC command queue manager, the module programmers (one per
// module, each with its command queue, queue timer and accelerator) and the simulated chips' L2 tables of
// 2 and 8 modules, beside the batch-and-ring road of the MAC S-channel benchmark (the same inserts and
// deletes, batched by hand straight onto the same rings), both in each iteration, in turns. Each side is
// timed by the CPU time of the thread (the only one): the rates are per core, as the learn road's are, and
// do not fall when other programs share the machine.
//
// Counters: macCmdsPerSec (MAC commands, each reaching every module, through the queue manager),
// moduleCmdsPerSec (the module commands they made), ringCmdsPerSec (the batch-and-ring road's module
// commands) and ratio (the queue road's time per module command over the ring road's); on two modules
// "ratio_goal" (2,000,000 MAC commands per second over macCmdsPerSec: above 1 misses the goal) and
// "goal_goal" (1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2xConversionUtil.h"

namespace {

constexpr double kGoalMacCmdsPerS = 2e6;

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kMacs = 1024;  // MAC commands of each kind per iteration

std::uint64_t bit(unsigned m) { return std::uint64_t(1) << m; }
Nexo::EthAddr macOf(std::uint32_t i) { return Nexo::EthAddr::fromU64(0x001c73000000ull + i); }

class Shadow : public KeldaL2::MacTblShadowIf {
 public:
  std::uint32_t macTblSize() const override { return 294912; }
  std::uint64_t modInserted() const override { return inserted; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return nullptr; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override { ++adds; }
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override { ++dels; }
  void entryReplaced(KeldaCentral::ModId, int, KeldaL2::MacEntry const&) override {}
  void handleModuleInitialized(KeldaCentral::ModId) override {}
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const&) override {
    return Ozo::macProgramSuccess;
  }
  std::uint64_t inserted = 0, adds = 0, dels = 0;
};

class Helper : public KeldaL2::KeldaL2MacAddrSmHelperIf {
 public:
  bool restarting() const override { return true; }
  void syncMacTbl(std::uint64_t, bool) override {}
  KeldaL2::KeldaL2MacQueueMgr* macQueueMgr() const override { return queueMgr.ptr(); }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override { return shadow; }
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> macProgrammer(KeldaCentral::ModId m) const override {
    return macProgrammerPtr(m);
  }
  // Without a counted copy, as the agent's helper answers the queue manager per command and module.
  KeldaL2::MacTblShadowIf* macTblShadowPtr() const override { return shadow.ptr(); }
  KeldaL2::KeldaSchanMacProgrammer* macProgrammerPtr(KeldaCentral::ModId m) const override {
    return m.value() < programmers.size() ? programmers[m.value()].ptr() : nullptr;
  }
  std::uint32_t hitbitDmaAddr() const override { return 0; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return nullptr; }
  void numClearMacEntriesInc(std::uint32_t) override {}
  void numMacProgramParityErrorInc(std::uint32_t n) override { failures += n; }
  void numMacProgramBusyInc(std::uint32_t n) override { failures += n; }
  void numMacProgramFullInc(std::uint32_t n) override { failures += n; }
  void numMacProgramFailedInc(std::uint32_t n) override { failures += n; }
  bool isVxlanStaticRouterMac(Nexo::EthAddr const&, std::uint32_t, Nexo::IntfId const&) const override {
    return false;
  }
  Qit::Ptr<KeldaL2::KeldaL2MacQueueMgr> queueMgr;
  Qit::Ptr<Shadow> shadow = new Shadow;
  std::vector<Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer>> programmers;
  std::uint64_t failures = 0;
};

// What the batch-and-ring road reports to: counts only.
class RingProgrammer : public KeldaL2::KeldaSchanMacProgrammerIf {
 public:
  explicit RingProgrammer(KeldaCentral::ChipInfo chip) : chip_(std::move(chip)) {}
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip_; }
  std::uint32_t schanHver() const override { return hver_.hver(); }
  void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                       KeldaL2::L2EntryFields const& fields) const override {
    KeldaL2::populateL2Entry(chipModel, version, entry, entryBytes, fields);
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
  std::uint64_t answered = 0, failed = 0;

 private:
  KeldaCentral::ChipInfo chip_;
  KeldaL2::KeldaSchanHverReader hver_{chip_};
};

struct Module {
  Module(std::uint32_t modId, Qit::Ptr<Kest::TimerWheel> const& wheel, Helper& helper)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(kModel, "bench" + std::to_string(modId)), 1,
             modId + 1),
        chip(ChipSim::catalogueChipConfig(modId, kModel, 4)),
        table(chip),
        ring(info.chipInfo) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
    programmer = KeldaL2::keldaT2SchanMacProgrammerFactory(
        wheel, info,
        SchanAccel::Coprocessor("benchcop" + std::to_string(modId), modId, SchanAccel::Fapmask(bit(modId))),
        nullptr, helper.shadow, &helper);
    helper.programmers.push_back(programmer.ptr());
    helper.shadow->inserted |= bit(modId);
  }
  ~Module() { programmer->cleanup(); }
  KeldaCentral::ModuleInfo info;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  Qit::Ptr<KeldaL2::KeldaT2SchanMacProgrammer> programmer;
  RingProgrammer ring;
};

void BM_MacCommandsThroughQueueManagerAndProgrammers(benchmark::State& state) {
  unsigned const modules = static_cast<unsigned>(state.range(0));
  Qit::ManualClockScope clock;
  auto wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  Helper helper;
  helper.queueMgr = KeldaL2::KeldaL2MacQueueMgr::KeldaL2MacQueueMgrIs(wheel, &helper);
  std::vector<std::unique_ptr<Module>> mods;
  for (unsigned m = 0; m < modules; ++m) mods.push_back(std::make_unique<Module>(m, wheel, helper));
  Qit::activityManager()->runFor(0.05);
  std::uint64_t const all = modules == 64 ? ~std::uint64_t(0) : bit(modules) - 1;
  std::uint64_t txn = 0;
  // The ring road first in one iteration, the queue road first in the next.
  KeldaBench::SideBySide sides(KeldaBench::SideBySide::Clock::cpu);
  auto queueRoad = [&] {
    for (auto op : {Ozo::macCmdAddUnicast, Ozo::macCmdDelete}) {
      for (std::uint32_t i = 0; i < kMacs; ++i) {
        auto cmd = KeldaL2::keldaMacAddrCmdFactory(
            op, Ozo::MacEntryKey(macOf(i), Bridging::VlanId::unchecked(10)), Nexo::IntfId(),
            Bridging::learnedDynamicMac, -1, ++txn, 0, KeldaL2::PortType::fpPort,
            KeldaCentral::KeldaPortId(0, 1), KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
        cmd->reqBitmapIs(all);
        helper.queueMgr->handleAddrOp(cmd);
      }
      Qit::activityManager()->runFor(0.005);
    }
  };
  auto ringRoad = [&] {
    for (bool add : {true, false}) {
      for (auto& m : mods) {
        auto batch = KeldaL2::keldaL2SchanCmdsFactory(++txn);
        SchanAccel::Fapmask const mask(bit(m->info.modId().value()));
        for (std::uint32_t i = 0; i < kMacs; ++i) {
          Qit::Ptr<KeldaL2::KeldaMacSchanCmd> cmd;
          if (add)
            cmd = KeldaL2::keldaMacAddSchanCmdFactory(
                4, macOf(i), 10, Bridging::learnedDynamicMac, -1, 0, mask, KeldaL2::PortType::fpPort,
                KeldaCentral::KeldaPortId(0, 1), KeldaCentral::KeldaLag(), KeldaL2::l2Entry, {});
          else
            cmd = KeldaL2::keldaMacDelSchanCmdFactory(4, macOf(i), 10, Bridging::learnedDynamicMac, mask,
                                                      KeldaL2::l2Entry, {});
          cmd->transactionIdIs(txn);
          cmd->programmerIs(&m->ring);
          cmd->modIdIs(m->info.modId().value());
          batch->cmdEnq(cmd);
        }
        m->programmer->schanAccelSm()->cmdBatchEnqIs(batch);
      }
      Qit::activityManager()->runOnce();
    }
  };
  for (auto _ : state) sides.step(ringRoad, queueRoad);
  double const queueNs = sides.measuredNs(), ringNs = sides.baseNs();
  std::uint64_t const macCmds = static_cast<std::uint64_t>(state.iterations()) * 2 * kMacs;
  std::uint64_t const moduleCmds = macCmds * modules;
  std::uint64_t ringAnswered = 0, ringFailed = 0;
  for (auto& m : mods) {
    ringAnswered += m->ring.answered;
    ringFailed += m->ring.failed;
  }
  if (helper.shadow->adds + helper.shadow->dels != macCmds || helper.failures != 0 ||
      ringAnswered != moduleCmds || ringFailed != 0)
    state.SkipWithError("a command was not answered with success on every module");
  state.counters["macCmdsPerSec"] = benchmark::Counter(static_cast<double>(macCmds) * 1e9 / queueNs);
  state.counters["moduleCmdsPerSec"] = benchmark::Counter(static_cast<double>(moduleCmds) * 1e9 / queueNs);
  state.counters["ringCmdsPerSec"] = benchmark::Counter(static_cast<double>(moduleCmds) * 1e9 / ringNs);
  state.counters["ratio"] = benchmark::Counter(queueNs / ringNs);
  // The goal on two modules: at least 2,000,000 MAC commands per second through the queue.
  if (modules == 2) {
    double const perS = static_cast<double>(macCmds) * 1e9 / queueNs;
    state.counters["ratio_goal"] = kGoalMacCmdsPerS / perS;
    state.counters["goal_goal"] = 1;
    if (perS < kGoalMacCmdsPerS) state.SetLabel("under the 2,000,000 MAC commands per second goal");
  }
  mods.clear();
  helper.programmers.clear();
  helper.queueMgr = nullptr;
  KeldaCentral::keldaAttributes()->reset();
}
BENCHMARK(BM_MacCommandsThroughQueueManagerAndProgrammers)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
