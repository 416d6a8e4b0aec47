// The framework's attribute road beside plain C++ in the same run:
//   - a generated setter with one attached reactor against a plain member store (both values change on
//     every step, so every generated set runs a notification pass);
//   - a hash collection attribute (insert, lookup, delete of 4096 keys) against std::unordered_map.
//
// Each pair in one benchmark, in turns. Reported: each side's time per operation and the ratio (goal for
// the collections: at most 2).
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "bench/BenchSupport.h"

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

constexpr Qit::U32 kSets = 1024;  // per step

// kSets changes of a generated attribute with one attached reactor, beside kSets plain member stores.
void BM_SetterBesidePlainStore(benchmark::State& state) {
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Watcher> w = new Watcher(rec);
  Plain p;
  Qit::U32 v = 0, pv = 0;
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          for (Qit::U32 i = 0; i < kSets; ++i) {
            p.value = ++pv;
            benchmark::DoNotOptimize(p.value);
            benchmark::ClobberMemory();
          }
        },
        [&] {
          for (Qit::U32 i = 0; i < kSets; ++i) {
            rec->valueIs(++v);
            benchmark::DoNotOptimize(rec->value());
          }
        });
  }
  if (w->seen != v) state.SkipWithError("a change was not notified");
  sides.report(state, kSets, "plain", "setter");
}
BENCHMARK(BM_SetterBesidePlainStore);

// One step of each side: insert every key, look every key up, delete every key (3 * kKeys operations).
void BM_CollectionBesideUnorderedMap(benchmark::State& state) {
  Qit::Ptr<Rec> rec = new Rec;
  std::unordered_map<Qit::U32, Qit::U64> m;
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          for (Qit::U32 k = 0; k < kKeys; ++k) m[k * 7919u] = k + 1;
          Qit::U64 sum = 0;
          for (Qit::U32 k = 0; k < kKeys; ++k) {
            auto it = m.find(k * 7919u);
            sum += it == m.end() ? 0 : it->second;
          }
          benchmark::DoNotOptimize(sum);
          for (Qit::U32 k = 0; k < kKeys; ++k) m.erase(k * 7919u);
        },
        [&] {
          for (Qit::U32 k = 0; k < kKeys; ++k) rec->entryIs(k * 7919u, k + 1);
          Qit::U64 sum = 0;
          for (Qit::U32 k = 0; k < kKeys; ++k) sum += rec->entry(k * 7919u);
          benchmark::DoNotOptimize(sum);
          for (Qit::U32 k = 0; k < kKeys; ++k) rec->entryDel(k * 7919u);
        });
  }
  sides.report(state, 3.0 * kKeys, "std", "attribute", 2.0);
}
BENCHMARK(BM_CollectionBesideUnorderedMap);

}  // namespace
