// The framework's attribute road beside plain C++ in the same run:
//   - a generated setter with one attached reactor against a plain member store (both values change on
//     every step, so every generated set runs a notification pass);
//   - a hash collection attribute (insert, lookup, delete of 4096 keys) against std::unordered_map.
//
// Reported: time per operation of each and the ratios, printed at the end of the run (the aim for the
// collections is at most 2x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

#include "Qit/Attributes.h"
#include "Qit/HashMap.h"

namespace {

class Rec : public Qit::PtrInterface {
 public:
#define BENCH_REC_ATTRS(A)             \
  A(SCALAR, value, Value, Qit::U32, 0) \
  A(COLL, entry, Entry, Qit::HashMap, Qit::U32, Qit::U64)
  QIT_DECLARE(Rec, Qit::PtrInterface, "Bench::Rec", BENCH_REC_ATTRS)
};

class Watcher : public Rec::NotifieeConst {
 public:
  explicit Watcher(Qit::Ptr<Rec const> const& r) { notifierIs(r); }
  void onValue() override { ++seen; }
  Qit::U64 seen = 0;
};

struct Plain {
  Qit::U32 value = 0;
};

constexpr Qit::U32 kKeys = 4096;

double nsPer(std::chrono::steady_clock::time_point start, benchmark::State const& state,
             double perIteration) {
  auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return ns / (static_cast<double>(state.iterations()) * perIteration);
}

double setWithReactorNs = 0, plainStoreNs = 0, qitCollNs = 0, stdCollNs = 0;

void BM_SetterWithOneReactor(benchmark::State& state) {
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Watcher> w = new Watcher(rec);
  Qit::U32 v = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rec->valueIs(++v);
    benchmark::DoNotOptimize(rec->value());
  }
  setWithReactorNs = nsPer(start, state, 1);
  if (w->seen != v) state.SkipWithError("a change was not notified");
}
BENCHMARK(BM_SetterWithOneReactor);

void BM_PlainMemberStore(benchmark::State& state) {
  Plain p;
  Qit::U32 v = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    p.value = ++v;
    benchmark::DoNotOptimize(p.value);
    benchmark::ClobberMemory();
  }
  plainStoreNs = nsPer(start, state, 1);
}
BENCHMARK(BM_PlainMemberStore);

// One step: insert every key, look every key up, delete every key (3 * kKeys operations).
void BM_CollectionAttribute(benchmark::State& state) {
  Qit::Ptr<Rec> rec = new Rec;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (Qit::U32 k = 0; k < kKeys; ++k) rec->entryIs(k * 7919u, k + 1);
    Qit::U64 sum = 0;
    for (Qit::U32 k = 0; k < kKeys; ++k) sum += rec->entry(k * 7919u);
    benchmark::DoNotOptimize(sum);
    for (Qit::U32 k = 0; k < kKeys; ++k) rec->entryDel(k * 7919u);
  }
  qitCollNs = nsPer(start, state, 3.0 * kKeys);
}
BENCHMARK(BM_CollectionAttribute);

void BM_StdUnorderedMap(benchmark::State& state) {
  std::unordered_map<Qit::U32, Qit::U64> m;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (Qit::U32 k = 0; k < kKeys; ++k) m[k * 7919u] = k + 1;
    Qit::U64 sum = 0;
    for (Qit::U32 k = 0; k < kKeys; ++k) {
      auto it = m.find(k * 7919u);
      sum += it == m.end() ? 0 : it->second;
    }
    benchmark::DoNotOptimize(sum);
    for (Qit::U32 k = 0; k < kKeys; ++k) m.erase(k * 7919u);
  }
  stdCollNs = nsPer(start, state, 3.0 * kKeys);
}
BENCHMARK(BM_StdUnorderedMap);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (setWithReactorNs > 0 && plainStoreNs > 0)
    std::printf("setter with one reactor: %.2f ns; plain store: %.2f ns; ratio %.1fx\n", setWithReactorNs,
                plainStoreNs, setWithReactorNs / plainStoreNs);
  if (qitCollNs > 0 && stdCollNs > 0)
    std::printf("collection attribute: %.2f ns per operation; std::unordered_map: %.2f ns; ratio %.2fx\n",
                qitCollNs, stdCollNs, qitCollNs / stdCollNs);
  return 0;
}
