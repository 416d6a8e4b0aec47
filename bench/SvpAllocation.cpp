// The SVP manager at its full size (16,384 indexes, no VFI forwarding) on the command ring of one simulated
// model-2 chip: edge requests stored one at a time until every one of the 16,381 free indexes is taken, each
// allocated and posted to the SOURCE_VP shadow and the ring; then one whole self-check at that size.
// Reported: "requests/s" (a request stored with its allocation, post and result), "entries_verified/s" (the
// self-check's requests, each checked against its result, its bit and its shadow entry).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "tests/src/cmdring/helpers/CmdRingWorld.h"

namespace {

constexpr Qit::U32 kTable = 16384;
constexpr Qit::U32 kFree = kTable - 3;

struct World {
  World() : ring(2, 8) {
    KeldaCentral::keldaAttributes()->reset();
    ring.chip(0);
    ring.insert(0, 0);
    ring.run();
    for (Qit::U32 i = 0; i < kFree; ++i) {
      KeldaCentral::PortVlanKey const key(Nexo::IntfId("Ethernet" + std::to_string(1 + i % 64)),
                                          Bridging::VlanId(1 + i / 64));
      requests.emplace_back(key, 8, 1, 0, static_cast<Qit::U8>(i % 64), false, true, false);
    }
  }
  void make() {
    config = KeldaL2::svpConfigFactory();
    status = KeldaL2::svpStatusFactory();
    mgr = KeldaL2::SvpManager::SvpManagerIs(kTable, config, status, nullptr, qos, nullptr, nullptr);
  }
  CmdRingTest::World ring;
  std::vector<KeldaL2::EdgeVportConfigEntry> requests;
  Qit::Ptr<KeldaCommon::Qos::TrustStatus> qos = new KeldaCommon::Qos::TrustStatus(Qit::Name("trust"));
  Qit::Ptr<KeldaL2::SvpConfig> config;
  Qit::Ptr<KeldaL2::SvpStatus> status;
  Qit::Ptr<KeldaL2::SvpManager> mgr;
};

void BM_AllocateAndPostEverySvp(benchmark::State& state) {
  World w;
  double stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.mgr = nullptr;
    w.make();
    state.ResumeTiming();
    for (auto const& r : w.requests) w.config->edgeVportConfigIs(r);
    stored += double(w.requests.size());
    state.PauseTiming();
    if (w.mgr->svpAllocFailures() != 0) state.SkipWithError("an allocation failed");
    w.ring.run();
    state.ResumeTiming();
  }
  state.counters["requests/s"] = benchmark::Counter(stored, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllocateAndPostEverySvp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyStateAtFullSize(benchmark::State& state) {
  World w;
  w.make();
  for (auto const& r : w.requests) w.config->edgeVportConfigIs(r);
  w.ring.run();
  // The headings go to standard error; keep them out of the report.
  std::FILE* const null = std::freopen("/dev/null", "w", stderr);
  double checked = 0;
  for (auto _ : state) {
    w.mgr->verifyState();
    checked += double(w.requests.size());
  }
  if (null) std::fflush(stderr);
  state.counters["entries_verified/s"] = benchmark::Counter(checked, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyStateAtFullSize)->Unit(benchmark::kMillisecond);

}  // namespace
