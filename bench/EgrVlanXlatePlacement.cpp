// The egress VLAN translation manager over the command ring and simulated model-2 chips.
//
// BM_EgrPlaceUntilFull: timed, egress translation requests of distinct (port, VLAN) pairs written one at a
// time into the request collection of a manager with one module, until the first request the module's
// 16,384-slot table has no room for (its status says vlanXlateFailure). Each write runs the manager's
// placement, the status handler and the post to the module's DMA shadow (the hardware-ready flag is off, as
// during start-up, so no command goes to the chip). Counters: "placements/s" and "fill_ratio" (placed
// entries over the slots at the first resource-full).
// BM_EgrRestartWalk: timed, the warm-restart walk (`reconstructFromShadow`) over four modules whose egress
// shadows hold 16,384 valid entries each: every entry traced off, marked and its deletion posted. Counter:
// "entries/s".
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kSlots = 16384;

struct World {
  explicit World(std::vector<std::uint32_t> const& modules) : clock(100.0) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaL2::CmdRingShadowTableFactories f;
    f.sourceVp = &KeldaL2::sourceVpHwTableFactory;
    f.vfi = &KeldaL2::vfiHwTableFactory;
    f.egrVfi = &KeldaL2::egrVfiHwTableFactory;
    f.vlanXlate = &KeldaL2::vlanXlateHwTableFactory;
    f.vlanXlateEcc = &KeldaL2::vlanXlateEccHwTableFactory;
    f.egrVlanXlate = &KeldaL2::egrVlanXlateHwTableFactory;
    f.ivtap = &KeldaL2::ingVlanTagActionProfileHwTableFactory;
    f.evtap = &KeldaL2::egrVlanTagActionProfileHwTableFactory;
    KeldaL2::cmdRingShadowTableFactoriesIs(f);
    KeldaL2::attachedFapmaskIs(0);
    KeldaCentral::ChipInfo const chipInfo(kModel, "chip");
    ring = KeldaL2::l2CmdRingManagerFactory(chipInfo, 8, 0, 1);
    KeldaL2::cmdRingManager = ring;
    KeldaL2::defaultEvtapEntryId = 2;
    for (std::uint32_t m : modules) {
      chips[m] = std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, kModel, 1));
      KeldaCentral::ModuleInfo const info(KeldaCentral::ModId(m), chipInfo, 1, m + 1);
      ring->handleModule(info,
                         SchanAccel::Coprocessor("cop", 100 + m, SchanAccel::Fapmask(std::uint64_t(1) << m)),
                         true, static_cast<std::uint16_t>(m));
      fcsd->modInfoCacheIs(KeldaCentral::ModId(m), info);
      infos.push_back(info);
    }
    mgr = KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
        fcsd, kSlots, 1, nullptr, new KeldaL2::EgrVlanXlateVxlanVfiStatusDir(Qit::Name("vfiStatus")), nullptr,
        config, status, new KeldaL2::EgrVxlanVlanXlateStatusDir(Qit::Name("dvpStatus")), nullptr,
        new KeldaL2::EgrVlanXlateDvpVlanStatusDir(Qit::Name("flags")),
        new Kelda::KeldaPortToPgId(Qit::Name("egrPortToPgId")), nullptr,
        new KeldaL2::VlanSvpStatusDir(Qit::Name("vlanSvpStatus")), false);
    for (auto const& info : infos) mgr->handleModule(info, true);
  }
  ~World() {
    mgr = nullptr;
    for (auto const& info : infos) {
      std::uint32_t const m = info.modId().value();
      ring->handleModule(info,
                         SchanAccel::Coprocessor("cop", 100 + m, SchanAccel::Fapmask(std::uint64_t(1) << m)),
                         false, 0);
    }
    KeldaL2::cmdRingManager = nullptr;
    ring = nullptr;
    chips.clear();
    KeldaL2::attachedFapmaskIs(0);
    KeldaCentral::keldaAttributes()->reset();
  }
  void run() { Qit::activityManager()->runUntilIdle(); }

  Qit::ManualClockScope clock;
  Qit::Ptr<KeldaL2::L2CmdRingManager> ring;
  std::map<std::uint32_t, std::unique_ptr<ChipSim::Chip>> chips;
  std::vector<KeldaCentral::ModuleInfo> infos;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> config =
      new KeldaL2::EgrPortVlanXlateConfigDir(Qit::Name("config"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> status =
      new KeldaL2::EgrPortVlanXlateStatusDir(Qit::Name("status"));
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> mgr;
};

void BM_EgrPlaceUntilFull(benchmark::State& state) {
  double placed = 0;
  double fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>(std::vector<std::uint32_t>{0});
    for (std::uint16_t p = 0; p < 128; ++p) {
      w->fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet0/" + std::to_string(p)),
                                   KeldaCentral::KeldaPortId(0, p));
    }
    std::vector<KeldaL2::EgrPortVlanXlateConfig> requests;
    requests.reserve(kSlots);
    for (std::uint32_t i = 0; i < kSlots; ++i) {
      KeldaCentral::PortVlanKey const k(Nexo::IntfId("Ethernet0/" + std::to_string(i % 128)),
                                        Bridging::VlanId(1 + i / 128));
      requests.emplace_back(k, Bridging::VlanId(4000), false);
    }
    state.ResumeTiming();
    std::uint32_t n = 0;
    for (auto const& r : requests) {
      w->config->egrPortVlanXlateConfigIs(r);
      if (w->status->egrPortVlanXlateStatus(r.portVlanKey()).hwProgramStatus() != KeldaL2::vlanXlateSuccess)
        break;
      ++n;
    }
    state.PauseTiming();
    placed += n;
    auto const table = w->mgr->hashTable(KeldaCentral::ModId(0));
    fill = double(table->occupied()) / table->size();
    w->run();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["placements/s"] = benchmark::Counter(placed, benchmark::Counter::kIsRate);
  state.counters["fill_ratio"] = fill;
}
BENCHMARK(BM_EgrPlaceUntilFull)->Unit(benchmark::kMillisecond);

void BM_EgrRestartWalk(benchmark::State& state) {
  std::vector<std::uint32_t> const modules = {0, 1, 2, 3};
  World w(modules);
  double walked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::uint32_t m : modules) {
      for (std::uint32_t id = 0; id < kSlots; ++id) {
        KeldaL2::EgrVlanXlateVxlanVfiParam p;
        p.moduleIdIs(m);
        p.entryIdIs(id);
        p.entryTypeIs(KeldaL2::vxlanVfi);
        p.programHwIs(true);
        p.vfiIs(1 + id % 4094);
        p.vniIs(Vxlan::Vni(id));
        KeldaL2::cmdRingManager->postEgrVlanXlateVxlanVfiCommand(p);
      }
    }
    w.run();
    state.ResumeTiming();
    w.mgr->reconstructFromShadow();
    state.PauseTiming();
    w.run();
    walked += double(kSlots) * modules.size();
    state.ResumeTiming();
  }
  state.counters["entries/s"] = benchmark::Counter(walked, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EgrRestartWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
