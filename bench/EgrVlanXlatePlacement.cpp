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

#include <memory>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "tests/src/cmdring/helpers/CmdRingWorld.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kSlots = 16384;

// The manager over the command ring and simulated chips of the test worlds (CmdRingTest::World).
struct World {
  explicit World(std::vector<std::uint32_t> const& modules) : ring(kModel, 8) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaL2::defaultEvtapEntryId = 2;
    for (std::uint32_t m : modules) {
      ring.chip(m);
      ring.insert(m, static_cast<std::uint16_t>(m));
      fcsd->modInfoCacheIs(KeldaCentral::ModId(m), ring.module(m));
    }
    mgr = KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
        fcsd, kSlots, 1, nullptr, new KeldaL2::EgrVlanXlateVxlanVfiStatusDir(Qit::Name("vfiStatus")), nullptr,
        config, status, new KeldaL2::EgrVxlanVlanXlateStatusDir(Qit::Name("dvpStatus")), nullptr,
        new KeldaL2::EgrVlanXlateDvpVlanStatusDir(Qit::Name("flags")),
        new Kelda::KeldaPortToPgId(Qit::Name("egrPortToPgId")), nullptr,
        new KeldaL2::VlanSvpStatusDir(Qit::Name("vlanSvpStatus")), false);
    for (std::uint32_t m : modules) mgr->handleModule(ring.module(m), true);
  }
  ~World() {
    mgr = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
  void run() { ring.run(); }

  CmdRingTest::World ring;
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
      if (w->status->egrPortVlanXlateStatus(r.portVlanKey()).hwProgramStatus() != KeldaL2::vlanXlateSuccess_)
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
