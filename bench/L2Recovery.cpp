// Warm-restart recovery of a full MAC table on two modules (294,912 entries each, chip model 2): from the
// staging machine naming both modules candidates to both reported `initialized`, through the staging status
// machine's FIFO register reads, the reader's two DMA table reads over the simulated chips, the rebuild of
// the shadow from the reference module and the comparison of the other. Counters: CPU seconds per recovery of
// the process (the simulated chips' S-channel and DMA work included), the goal (0.05 s), and entries per
// second.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"

namespace {

constexpr double kGoalS = 0.05;  // CPU seconds per recovery

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Module {
  Module(std::uint32_t modId, std::uint32_t chipModel)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(std::uint64_t(1) << modId)),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, 4), ChipSim::hostDma()) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> programmer;
};

constexpr std::uint32_t kModel = 2;

// Fills every slot of a module's table with a valid, confirmed dynamic entry: 64 ports of module 1, 64
// VLANs, distinct MAC addresses.
void fill(Module& m, std::uint32_t entries) {
  auto const rec = KeldaL2::L2MemRegInfo::memRegParam(kModel, KeldaL2::l2Entry);
  std::vector<std::uint32_t> w(rec->entryWords());
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::fill(w.begin(), w.end(), 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(kModel), reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(w.size() * 4), true,
                       static_cast<std::uint8_t>(rec->version()));
    v.validIs(1);
    v.macAddrIs(Nexo::EthAddr::fromU64(0x001c73000000ull + i));
    v.vlanIdIs(static_cast<std::uint16_t>(1 + i % 64));
    v.portNumIs(static_cast<std::uint8_t>(1 + (i / 64) % 64));
    v.moduleIdIs(1);
    v.confirmedIs(1);
    m.chip.entryIs("l2Entry", i, w);
  }
}

void BM_WarmRestartRecoveryTwoModules(benchmark::State& state) {
  Qit::ManualClockScope clock;
  double cpu = 0;
  std::uint32_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KeldaBench::DmaNamespaceScope const dma("l2recovery");
    auto wheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
        new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
    auto record = KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
    auto staging = KeldaL2::l2xStagingConfigFactory();
    auto status = KeldaL2::l2StagingStatusFactory();
    Qit::Ptr<Bridging::Config> bridgingConfig = new Bridging::Config(Qit::Name("config"));
    Qit::Ptr<KeldaL2::MacAddrSm> helper = KeldaL2::keldaL2MacAddrSmHelperFactory(
        Qit::Name("macHelper"), wheel, fcsd, 0, staging, Qit::Ptr<KeldaL2::L2StagingStatus const>(status),
        nullptr, bridgingConfig);
    helper->macTblShadowIs(kModel, record);
    entries = helper->macTblShadow()->macTblSize();
    std::vector<std::unique_ptr<Module>> modules;
    for (std::uint32_t id : {1u, 2u}) {
      auto m = std::make_unique<Module>(id, kModel);
      m->programmer = KeldaL2::macProgrammerFactory(kModel, false)(
          wheel, m->info, m->cop, fcsd, helper->macTblShadow().ptr(), &helper->ifs());
      helper->macProgrammerIs(m->programmer);
      fill(*m, entries);
      m->chip.regIs("l2FifoEnableReg", 0x2);
      modules.push_back(std::move(m));
    }
    state.ResumeTiming();

    double const t0 = cpuSeconds();
    for (std::uint32_t id : {1u, 2u}) status->l2xCandidateModIdIs(KeldaCentral::ModId(id), true);
    auto done = [&] {
      for (std::uint32_t id : {1u, 2u})
        if (staging->stagedModId(KeldaCentral::ModId(id)).stage() != KeldaL2::StagedModId::initialized)
          return false;
      return true;
    };
    for (int step = 0; step < 1000 && !done(); ++step) Qit::activityManager()->runFor(0.01);
    cpu += cpuSeconds() - t0;
    if (!done() || helper->macTblShadow()->tbl()->macEntrySize() != entries)
      state.SkipWithError("not recovered");

    state.PauseTiming();
    for (auto& m : modules) m->programmer->cleanup();
    helper->macProgrammerDelAll();
    helper = nullptr;
    modules.clear();
    KeldaCentral::keldaAttributes()->reset();
    state.ResumeTiming();
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / n;
  state.counters["ratio_goal"] = cpu / n / kGoalS;
  state.counters["goal_goal"] = 1;
  if (cpu / n > kGoalS) state.SetLabel("over the 0.05 s goal");
  state.counters["entries_per_s"] = 2.0 * entries * n / cpu;
}
BENCHMARK(BM_WarmRestartRecoveryTwoModules)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
