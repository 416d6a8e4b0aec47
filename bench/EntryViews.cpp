// Field get and set through an entry view against a hand-written shift-and-mask of the same fields, in the
// same run: the fixed view that the hot roads use (withView, goal: at most 1.5 times the hand-written code)
// and the runtime view kept for access by name and debugging (the same goal). Each benchmark times one of
// them and the hand-written code over the same images, in turns, and reports the ratio view / hand-written.
// The chip type is read at run time through an opaque read, as a caller has it; the hand-written code knows
// the chip-type-0 positions at compile time. The values to set come from records in memory, as a caller's do,
// so that the view's bound checks run as they do for a caller.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using KeldaBench::runtimeChipType;
constexpr int kImages = 256;
constexpr double kGoal = 1.5;  // a view at most 1.5 times the hand-written code

struct Images {
  std::vector<U8> bytes = std::vector<U8>(kImages * 16);
  Images() {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<U8>(i * 131 + 7);
  }
  U8* at(int i) { return bytes.data() + 16 * i; }
};

// Hand-written reads of the chip-type-0 layout.
inline U64 load64(U8 const* p) {
  U64 v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(U8* p, U64 v) { std::memcpy(p, &v, 8); }

// Both sides are called as functions, the way a caller decoding one entry uses them.
__attribute__((noinline)) U32 handGet(U8 const* e) {
  U64 const lo = load64(e);
  U64 const hi = load64(e + 8);
  U32 const vlanId = static_cast<U32>(lo >> 6) & 0xfff;    // bits 6..17
  U32 const portNum = static_cast<U32>(hi >> 6) & 0x7f;    // bits 70..76
  U32 const moduleId = static_cast<U32>(hi >> 13) & 0xff;  // bits 77..84
  U32 const staticBit = static_cast<U32>(hi >> 40) & 1;    // bit 104
  return vlanId + portNum + moduleId + staticBit;
}

__attribute__((noinline)) U32 viewGet(ChipType_ chipType, U8* e) {
  KeldaL2::L2Entry v(chipType, e, 16, true, 0);
  return v.vlanId() + v.portNum() + v.moduleId() + v.staticBit();
}

__attribute__((noinline)) U32 fixedGet(ChipType_ chipType, U8* e) {
  return KeldaL2::withView<KeldaL2::L2Entry>(chipType, e, 16, true, 0, [](auto& v) KELDA_VIEW_LAMBDA {
    return U32(v.vlanId() + v.portNum() + v.moduleId() + v.staticBit());
  });
}

// The values of one set, each within its field.
struct Values {
  U16 vlanId;
  U8 portNum;
  U8 moduleId;
  U8 staticBit;
};

__attribute__((noinline)) void handSet(U8* e, Values const& x) {
  U64 lo = load64(e);
  U64 hi = load64(e + 8);
  lo = (lo & ~(U64(0xfff) << 6)) | (U64(x.vlanId & 0xfff) << 6);
  hi = (hi & ~(U64(0x7f) << 6)) | (U64(x.portNum & 0x7f) << 6);
  hi = (hi & ~(U64(0xff) << 13)) | (U64(x.moduleId) << 13);
  hi = (hi & ~(U64(1) << 40)) | (U64(x.staticBit & 1) << 40);
  store64(e, lo);
  store64(e + 8, hi);
}

__attribute__((noinline)) void viewSet(ChipType_ chipType, U8* e, Values const& x) {
  KeldaL2::L2Entry v(chipType, e, 16, false, 0);
  v.vlanIdIs(x.vlanId);
  v.portNumIs(x.portNum);
  v.moduleIdIs(x.moduleId);
  v.staticBitIs(x.staticBit);
}

__attribute__((noinline)) void fixedSet(ChipType_ chipType, U8* e, Values const& x) {
  KeldaL2::withView<KeldaL2::L2Entry>(chipType, e, 16, false, 0, [&](auto& v) KELDA_VIEW_LAMBDA {
    v.vlanIdIs(x.vlanId);
    v.portNumIs(x.portNum);
    v.moduleIdIs(x.moduleId);
    v.staticBitIs(x.staticBit);
  });
}

using GetFn = U32 (*)(ChipType_, U8*);
using SetFn = void (*)(ChipType_, U8*, Values const&);

// The function under test is a template argument, so that both sides are direct calls; each timed loop
// keeps the images' address and the chip type in locals, as a caller has them, instead of reading them
// through the closure after every DoNotOptimize.
template <GetFn view>
void fieldGet(benchmark::State& state, double goal) {
  Images images;
  ChipType_ const chipType = runtimeChipType();
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          U8* const e = images.at(0);
          for (int i = 0; i < kImages; ++i) benchmark::DoNotOptimize(handGet(e + 16 * i));
        },
        [&] {
          U8* const e = images.at(0);
          ChipType_ const t = chipType;
          for (int i = 0; i < kImages; ++i) benchmark::DoNotOptimize(view(t, e + 16 * i));
        });
  }
  for (int i = 0; i < kImages; ++i) {
    if (handGet(images.at(i)) != view(chipType, images.at(i))) {
      state.SkipWithError("the view and the hand-written get disagree");
      break;
    }
  }
  sides.report(state, kImages, "hand", "view", goal);
}
void BM_FieldGet(benchmark::State& state) { fieldGet<fixedGet>(state, kGoal); }
BENCHMARK(BM_FieldGet);
void BM_FieldGetRuntimeView(benchmark::State& state) { fieldGet<viewGet>(state, kGoal); }
BENCHMARK(BM_FieldGetRuntimeView);

template <SetFn view>
void fieldSet(benchmark::State& state, double goal) {
  Images images;
  ChipType_ const chipType = runtimeChipType();
  std::vector<Values> values(kImages + 64);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = Values{U16(i * 37 % 4096), U8(i % 128), U8(i * 5), U8(i & 1)};
  }
  KeldaBench::SideBySide sides;
  int round = 0;
  for (auto _ : state) {
    Values const* x = values.data() + round;
    sides.step(
        [&] {
          U8* const e = images.at(0);
          for (int i = 0; i < kImages; ++i) handSet(e + 16 * i, x[i]);
          benchmark::ClobberMemory();
        },
        [&] {
          U8* const e = images.at(0);
          ChipType_ const t = chipType;
          for (int i = 0; i < kImages; ++i) view(t, e + 16 * i, x[i]);
          benchmark::ClobberMemory();
        });
    round = (round + 1) % 64;
  }
  // Both sides leave the same images.
  Images a, b;
  for (int i = 0; i < kImages; ++i) {
    handSet(a.at(i), values[i]);
    view(chipType, b.at(i), values[i]);
  }
  if (a.bytes != b.bytes) state.SkipWithError("the view and the hand-written set disagree");
  sides.report(state, kImages, "hand", "view", goal);
}
void BM_FieldSet(benchmark::State& state) { fieldSet<fixedSet>(state, kGoal); }
BENCHMARK(BM_FieldSet);
void BM_FieldSetRuntimeView(benchmark::State& state) { fieldSet<viewSet>(state, kGoal); }
BENCHMARK(BM_FieldSetRuntimeView);

}  // namespace
