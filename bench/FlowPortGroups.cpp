// The flow port-group machine's interface change: 1,000 programmed flows in 8 slices, every port group
// holding the changed interface.
//
// BM_FlowHandleIntf: each step times `handleIntf(Ethernet1)` (every flow's group rewritten under its index
// through the multicast reactor, no new reference) beside a baseline that walks the same slices and flows
// and builds each flow's port list, the look-ups the change needs without the group writes. Counters:
// "walk_ns" and "handleIntf_ns" (per flow) and "ratio".
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "common/KeldaL2Helper.h"
#include "features/KeldaL2FlowMcastHelper.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2McastCopyUpdater.h"
#include "mcast/KeldaL2McastIntfToBitmap.h"

namespace {

constexpr int kSlices = 8;
constexpr int kFlowsPerSlice = 125;

struct World {
  World() {
    fcsd = new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
    for (std::uint16_t p = 1; p <= 64; ++p)
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet" + std::to_string(p)),
                                KeldaCentral::KeldaPortId(0, p));
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    scmd = KeldaL2::keldaL2CommonMulticastDataFactory("mcastCommon", wheel, new KeldaL2::L2mcStagingConfig);
    scmd->commonDataInit(fcsd, KeldaL2::intfToBitmapPositionFactory("KeldaIntfToBitmap", fcsd),
                         new Ozo::MulticastPlatformHelper, KeldaL2::multicastCopyUpdaterFactory(), nullptr);
    dir = new Qit::Dir(Qit::Name("slices"));
    status = new KeldaL2::FlowL2McastStatus(Qit::Name("status"));
    sm = KeldaL2::FlowdexL2McastHelperSm::FlowdexL2McastHelperSmIs(
        Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd), fcsd, dir, status, scmd);
    // Each flow's ports: Ethernet1 and two of the others, so that the port lists are mostly distinct.
    for (int s = 0; s < kSlices; ++s) {
      Qit::Ptr<KeldaL2::FlowL2McastConfig> slice =
          new KeldaL2::FlowL2McastConfig(Qit::Name("slice" + std::to_string(s)));
      for (int f = 0; f < kFlowsPerSlice; ++f) {
        std::string const name = "flow" + std::to_string(f);
        Qit::Ptr<KeldaL2::FlowPortGroupConfig> flow = new KeldaL2::FlowPortGroupConfig(name);
        Qit::Ptr<KeldaL2::FlowPortGroup> group = new KeldaL2::FlowPortGroup();
        group->memberIntfIs(Nexo::IntfId("Ethernet1"), true);
        group->memberIntfIs(Nexo::IntfId("Ethernet" + std::to_string(2 + (s * kFlowsPerSlice + f) % 63)),
                            true);
        group->memberIntfIs(Nexo::IntfId("Ethernet" + std::to_string(2 + (s + f * 7) % 63)), true);
        flow->flowPortGroupIs(group);
        flow->hgClassIdRequiredIs(true);
        flow->cookieIs(1 + f);
        slice->flowPortGroupConfigIs(name, flow);
      }
      dir->entityIs(slice->name(), Qit::Ptr<Qit::Entity>(slice.ptr()));
    }
  }
  ~World() { sm = nullptr; }

  // The baseline: the same walk and port lists, without the group writes.
  std::size_t walk() const {
    std::size_t members = 0;
    Nexo::IntfId const intf("Ethernet1");
    for (auto s = dir->entityIteratorConst(); s; ++s) {
      auto const* slice = dynamic_cast<KeldaL2::FlowL2McastConfig const*>(s.value().ptr());
      for (auto f = slice->flowPortGroupConfigIteratorConst(); f; ++f) {
        if (!f.value()->flowPortGroup()->memberIntfHas(intf)) continue;
        members += sm->buildPortList(f.value()->flowPortGroup(), false).intfSize();
      }
    }
    return members;
  }

  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaL2::KeldaL2CommonMulticastData> scmd;
  Qit::Ptr<Qit::Dir> dir;
  Qit::Ptr<KeldaL2::FlowL2McastStatus> status;
  Qit::Ptr<KeldaL2::FlowdexL2McastHelperSm> sm;
};

void BM_FlowHandleIntf(benchmark::State& state) {
  Qit::ManualClockScope clock;
  KeldaBench::DmaNamespaceScope const dma("flowportgroups");
  static bool const limit = [] {
    KeldaL2::MaxL2MulticastGroupsAllIs(4096);
    return true;
  }();
  (void)limit;
  World w;
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step([&] { benchmark::DoNotOptimize(w.walk()); },
               [&] { w.sm->handleIntf(Nexo::IntfId("Ethernet1")); });
  }
  state.counters["flows"] = double(w.status->flowPortGroupStatusSize());
  sides.report(state, kSlices * kFlowsPerSlice, "walk", "handleIntf");
}
BENCHMARK(BM_FlowHandleIntf)->Unit(benchmark::kMillisecond);

}  // namespace
