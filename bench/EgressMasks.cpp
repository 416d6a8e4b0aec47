// The MLAG egress masks of one module (chip model 2, 8192 entries): the full-table bulk write and single
// writes.
//
// BM_EgressMaskBulkWrite: timed, `programAllEgrMasks` (the DMA shadow rebuilt from zero with the peer-link
// entries of the other module, the batch of four 2048-entry runs queued) and the loop run until the
// simulated chip has taken the batch and the completion has updated the software copy. Counters: "cpu_s"
// (thread CPU seconds per bulk write) and "entries/s".
// BM_EgressMaskSingleWrites: timed, 256 peer-link indexes joined at once and the loop run until every one
// is written and acknowledged (one pass, 256 batches of one command each). Counter: "writes/s".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kPorts = 128;

using KeldaBench::threadCpuNs;

// One running helper with module 0 on a simulated chip; module 1's ports 0 to 255 are in the common data.
struct World {
  World()
      : info(KeldaCentral::ModId(0), KeldaCentral::ChipInfo(kModel, "chip0"), 1, 1),
        cop("cop0", 0, SchanAccel::Fapmask(1)),
        chip(ChipSim::catalogueChipConfig(0, kModel, 0), ChipSim::hostDma()) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(0);
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    fcsd = new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
    for (std::uint16_t p = 0; p < kPorts; ++p) {
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet1" + std::to_string(p)),
                                KeldaCentral::KeldaPortId(1, p));
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet2" + std::to_string(p)),
                                KeldaCentral::KeldaPortId(2, p));
    }
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet0"), KeldaCentral::KeldaPortId(0, 3));
    helper = KeldaL2::mlagHelperFactory(wheel);
    helper->fcsdIs(fcsd);
    helper->chipModelIs(kModel);
    helper->maxPortsPerModuleIs(kPorts);
    helper->handleModule(info, cop, true);
    helper->setMlagIntfDropOnPort(Nexo::IntfId("Ethernet0"));
    helper->processModuleComplete();
    Qit::activityManager()->runUntilIdle();
  }
  ~World() {
    if (auto p = helper->egrMaskProgrammer(KeldaCentral::ModId(0)); p && p->egrMaskSchanSm())
      p->egrMaskSchanSm()->cleanup();
    helper = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<KeldaL2::MlagHelper> helper;
};

void BM_EgressMaskBulkWrite(benchmark::State& state) {
  Qit::ManualClockScope clock;
  KeldaBench::DmaNamespaceScope const dma("egressmasks");
  World w;
  for (std::uint16_t p = 0; p < kPorts; ++p)
    w.helper->joinPeerLink(Nexo::IntfId("Ethernet1" + std::to_string(p)));
  Qit::activityManager()->runUntilIdle();
  double cpuNs = 0;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    double const t0 = threadCpuNs();
    w.helper->syncAllEgrMasksToModule(KeldaCentral::ModId(0));
    Qit::activityManager()->runUntilIdle();
    cpuNs += threadCpuNs() - t0;
    ++writes;
  }
  if (writes == 0) return;
  state.counters["cpu_s"] = cpuNs / double(writes) / 1e9;
  state.counters["entries/s"] = 8192.0 * double(writes) / (cpuNs / 1e9);
}
BENCHMARK(BM_EgressMaskBulkWrite)->Unit(benchmark::kMillisecond);

void BM_EgressMaskSingleWrites(benchmark::State& state) {
  Qit::ManualClockScope clock;
  KeldaBench::DmaNamespaceScope const dma("egressmasks");
  World w;
  double cpuNs = 0;
  std::uint64_t writes = 0;
  bool join = true;
  for (auto _ : state) {
    double const t0 = threadCpuNs();
    for (std::uint16_t p = 0; p < kPorts; ++p) {
      for (char const* prefix : {"Ethernet1", "Ethernet2"}) {
        Nexo::IntfId const intf(prefix + std::to_string(p));
        if (join)
          w.helper->joinPeerLink(intf);
        else
          w.helper->leavePeerLink(intf);
      }
    }
    Qit::activityManager()->runUntilIdle();
    cpuNs += threadCpuNs() - t0;
    writes += 2 * kPorts;
    join = !join;
  }
  if (cpuNs <= 0) return;
  state.counters["writes/s"] = double(writes) / (cpuNs / 1e9);
}
BENCHMARK(BM_EgressMaskSingleWrites)->Unit(benchmark::kMillisecond);

}  // namespace
