// The VLAN translation managers' key road through an entry view against a hand-written shift-and-mask of
// the same fields, in the same run: a zeroed scratch entry, the key fields of a port-and-VLAN VLAN_XLATE
// key (and of an EGR_VLAN_XLATE port-group key), then the packed key read back for hashing. Each
// benchmark times both in turns and reports the ratio view / hand-written: the fixed view of the hot roads
// (withView, goal: at most 1.5) and the runtime view (the same goal). The chip type
// is read at run time, as the managers have it; the hand-written code knows the chip-type-0 positions at
// compile time.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchSupport.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"

namespace {

using KeldaBench::runtimeChipType;
constexpr int kKeys = 256;
constexpr double kGoal = 1.5;

inline U64 load64(U8 const* p) {
  U64 v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(U8* p, U64 v) { std::memcpy(p, &v, 8); }

// VLAN_XLATE, chip type 0: valid bit 0, keyType 1..5, sourceType 6..7, portNum 8..14, moduleId 15..22,
// ovid 24..35; the key is bits 1..59.
__attribute__((noinline)) U64 handIngressKey(U32 port, U32 module, U32 vlan) {
  U8 e[16] = {};
  U64 w = load64(e);
  w |= 1;
  w = (w & ~(U64(0x7f) << 8)) | (U64(port & 0x7f) << 8);
  w = (w & ~(U64(0xff) << 15)) | (U64(module & 0xff) << 15);
  w = (w & ~(U64(0x3) << 6)) | (U64(1) << 6);
  w = (w & ~(U64(0xfff) << 24)) | (U64(vlan & 0xfff) << 24);
  w = (w & ~(U64(0x1f) << 1)) | (U64(4) << 1);
  store64(e, w);
  return (load64(e) >> 1) & ((U64(1) << 59) - 1);
}

struct IngressKey {
  template <class View>
  [[gnu::always_inline]] U64 operator()(View& v, U32 port, U32 module, U32 vlan) const {
    v.portNumIs(static_cast<U8>(port & 0x7f));
    v.moduleIdIs(static_cast<U8>(module));
    v.sourceTypeIs(1);
    v.ovidIs(static_cast<U16>(vlan & 0xfff));
    v.keyTypeIs(4);
    return v.key();
  }
};

// EGR_VLAN_XLATE, chip type 0: valid bit 0, entryType 1..4, ovid 5..16, portGroupId 17..23, ivid 32..43;
// the key is bits 1..55.
__attribute__((noinline)) U64 handEgressKey(U32 group, U32 vlan, U32 inner) {
  U8 e[16] = {};
  U64 w = load64(e);
  w |= 1;
  w &= ~(U64(0xf) << 1);
  w = (w & ~(U64(0x7f) << 17)) | (U64(group & 0x7f) << 17);
  w = (w & ~(U64(0xfff) << 5)) | (U64(vlan & 0xfff) << 5);
  w = (w & ~(U64(0xfff) << 32)) | (U64(inner & 0xfff) << 32);
  store64(e, w);
  return (load64(e) >> 1) & ((U64(1) << 55) - 1);
}

struct EgressKey {
  template <class View>
  [[gnu::always_inline]] U64 operator()(View& v, U32 group, U32 vlan, U32 inner) const {
    v.entryTypeIs(0);
    v.portGroupIdIs(static_cast<U8>(group & 0x7f));
    v.ovidIs(static_cast<U16>(vlan & 0xfff));
    v.ividIs(static_cast<U16>(inner & 0xfff));
    return v.key();
  }
};

// A key (IngressKey or EgressKey) built in a zeroed scratch entry through the runtime view, or through
// withView's fixed view.
template <class View, class Key>
__attribute__((noinline)) U64 runtimeViewKey(ChipType_ chipType, U32 a, U32 b, U32 c) {
  U8 e[16] = {};
  View v(chipType, e, 16, false, 0);
  return Key{}(v, a, b, c);
}

template <class View, class Key>
__attribute__((noinline)) U64 fixedViewKey(ChipType_ chipType, U32 a, U32 b, U32 c) {
  U8 e[16] = {};
  return KeldaL2::withView<View>(chipType, e, 16, false, 0,
                                 [=](auto& v) KELDA_VIEW_LAMBDA { return Key{}(v, a, b, c); });
}

// Each timed loop works on its own copy of its side's function object (the view's holds the chip type), as
// a caller keeps the chip type in a local, instead of reading it through the closure after every
// DoNotOptimize.
template <class Hand, class View>
void measure(benchmark::State& state, Hand hand, View view, double goal) {
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          Hand const h = hand;
          for (U32 i = 0; i < kKeys; ++i) benchmark::DoNotOptimize(h(i));
        },
        [&] {
          View const v = view;
          for (U32 i = 0; i < kKeys; ++i) benchmark::DoNotOptimize(v(i));
        });
  }
  // Both sides build the same keys.
  for (U32 i = 0; i < kKeys; ++i) {
    if (hand(i) != view(i)) {
      state.SkipWithError("the view and the hand-written key disagree");
      break;
    }
  }
  sides.report(state, kKeys, "hand", "view", goal);
}

void BM_IngressPortVlanKey(benchmark::State& state) {
  ChipType_ const chipType = runtimeChipType();
  measure(
      state, [](U32 i) { return handIngressKey(i, i >> 3, i * 7); },
      [chipType](U32 i) {
        return fixedViewKey<KeldaL2::VlanXlateEntry, IngressKey>(chipType, i, i >> 3, i * 7);
      },
      kGoal);
}
BENCHMARK(BM_IngressPortVlanKey);

void BM_IngressPortVlanKeyRuntimeView(benchmark::State& state) {
  ChipType_ const chipType = runtimeChipType();
  measure(
      state, [](U32 i) { return handIngressKey(i, i >> 3, i * 7); },
      [chipType](U32 i) {
        return runtimeViewKey<KeldaL2::VlanXlateEntry, IngressKey>(chipType, i, i >> 3, i * 7);
      },
      kGoal);
}
BENCHMARK(BM_IngressPortVlanKeyRuntimeView);

void BM_EgressPortGroupKey(benchmark::State& state) {
  ChipType_ const chipType = runtimeChipType();
  measure(
      state, [](U32 i) { return handEgressKey(i, i * 7, i * 3); },
      [chipType](U32 i) {
        return fixedViewKey<KeldaL2::EgrVlanXlateEntry, EgressKey>(chipType, i, i * 7, i * 3);
      },
      kGoal);
}
BENCHMARK(BM_EgressPortGroupKey);

void BM_EgressPortGroupKeyRuntimeView(benchmark::State& state) {
  ChipType_ const chipType = runtimeChipType();
  measure(
      state, [](U32 i) { return handEgressKey(i, i * 7, i * 3); },
      [chipType](U32 i) {
        return runtimeViewKey<KeldaL2::EgrVlanXlateEntry, EgressKey>(chipType, i, i * 7, i * 3);
      },
      kGoal);
}
BENCHMARK(BM_EgressPortGroupKeyRuntimeView);

}  // namespace
