// The VXLAN L2 control machine's learning disable and enable: each rewrites every remote-VTEP SVP request
// (4,096, the remote-VTEP limit) with its new learning flags. Reported: "requests/s" (rewritten requests).
#include <benchmark/benchmark.h>

#include "tests/src/vxlan/helpers/VniWorld.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"

namespace {

constexpr unsigned kRemoteVteps = 4096;

void BM_LearningDisableEnable(benchmark::State& state) {
  vxlantest::VniWorld w;
  Qit::Ptr<KeldaL2::VxlanHelperVtep> helper =
      new KeldaL2::VxlanHelperVtep("vtepHelper", w.svpConfig, w.svpStatus, w.fcsd);
  w.vtep = helper;
  w.make();
  for (unsigned i = 0; i < kRemoteVteps; ++i) {
    KeldaCentral::RemoteVtepKey const k =
        KeldaCentral::RemoteVtepKey::single(Nexo::IpAddr::fromHostOrder(0x0a000000 + i + 2));
    w.svpConfig->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(k, KeldaL2::cmlHwLearn, 2, 0, 0));
  }
  Qit::Ptr<KeldaL2::VxlanL2Sm> sm = KeldaL2::VxlanL2Sm::VxlanL2SmIs(
      helper, w.slice, new KeldaCentral::VxlanSliceStatus("sliceStatus"), w.mlag, nullptr, w.h.ptr());
  sm->vxlanL2StateIs(w.state);
  sm->svpConfigIs(w.svpConfig);
  double requests = 0;
  for (auto _ : state) {
    helper->dataPathLearningDisableConfigInc();
    helper->dataPathLearningEnableConfigInc();
    requests += 2 * kRemoteVteps;
  }
  state.counters["requests/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LearningDisableEnable)->Unit(benchmark::kMillisecond);

}  // namespace
