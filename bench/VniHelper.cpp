// The VNI bridging helper's two walks over everything it holds: its start-up replays with 1,000 mapped
// VLANs (each with its layer-3 flood index) and 4,000 edge SVP requests, and one port's learn-status change
// on a chip that does not forward through VFIs, which rewrites that port's requests after walking every
// edge request. Reported: "replays/s" (whole start-ups), "learnChanges/s".
#include <benchmark/benchmark.h>

#include <string>

#include "tests/src/vxlan/helpers/VniWorld.h"

namespace {

constexpr unsigned kVlans = 1000;
constexpr unsigned kEdgeRequests = 4000;

// A world of kVlans mapped VLANs and kEdgeRequests edge requests on four ports per VLAN.
struct BigWorld : vxlantest::VniWorld {
  BigWorld() {
    for (unsigned p = 0; p < 4; ++p)
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet" + std::to_string(p + 1)),
                                KeldaCentral::KeldaPortId(1, p));
    make();
    for (unsigned v = 1; v <= kVlans; ++v) {
      vlanUp(v);
      l3Entry(v, 4096 + v, 10000 + v);
      mapVni(v, 10000 + v);
    }
    for (unsigned i = 0; i < kEdgeRequests; ++i) {
      Nexo::IntfId const port("Ethernet" + std::to_string(i % 4 + 1));
      KeldaL2::doProgramEdgeSvp(port, Bridging::VlanId(i / 4 + 1), false, svpConfig, fcsd, vlanRouting, h);
    }
  }
};

void BM_StartUpReplays(benchmark::State& state) {
  BigWorld w;
  double runs = 0;
  for (auto _ : state) {
    w.h->handleInitialized();
    ++runs;
  }
  state.counters["replays/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StartUpReplays)->Unit(benchmark::kMillisecond);

void BM_LearnStatusChange(benchmark::State& state) {
  BigWorld w;
  Nexo::IntfId const port("Ethernet1");
  double changes = 0;
  bool disabled = false;
  for (auto _ : state) {
    disabled = !disabled;
    w.learn->learnStatusIs(port,
                           disabled ? KeldaCentral::learnStatusDisabled : KeldaCentral::learnStatusEnabled);
    ++changes;
  }
  state.counters["learnChanges/s"] = benchmark::Counter(changes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LearnStatusChange)->Unit(benchmark::kMicrosecond);

}  // namespace
