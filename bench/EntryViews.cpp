// Field get and set through an entry view against a hand-written shift-and-mask of the same fields, in the
// same run. Each benchmark times both over the same images and reports the ratio view / hand-written
// (goal: at most 1.5). The chip type is read at run time, as a caller has it; the hand-written code knows
// the chip-type-0 positions at compile time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "chip/KeldaL2L2Entry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kImages = 256;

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
  U32 const vlanId = static_cast<U32>(lo >> 6) & 0xfff;   // bits 6..17
  U32 const portNum = static_cast<U32>(hi >> 6) & 0x7f;   // bits 70..76
  U32 const moduleId = static_cast<U32>(hi >> 13) & 0xff; // bits 77..84
  U32 const staticBit = static_cast<U32>(hi >> 40) & 1;   // bit 104
  return vlanId + portNum + moduleId + staticBit;
}

__attribute__((noinline)) U32 viewGet(ChipType_ chipType, U8* e) {
  KeldaL2::L2Entry v(chipType, e, 16, true, 0);
  return v.vlanId() + v.portNum() + v.moduleId() + v.staticBit();
}

__attribute__((noinline)) void handSet(U8* e, U32 x) {
  U64 lo = load64(e);
  U64 hi = load64(e + 8);
  lo = (lo & ~(U64(0xfff) << 6)) | (U64(x & 0xfff) << 6);
  hi = (hi & ~(U64(0x7f) << 6)) | (U64(x & 0x7f) << 6);
  hi = (hi & ~(U64(0xff) << 13)) | (U64(x & 0xff) << 13);
  hi = (hi & ~(U64(1) << 40)) | (U64(x & 1) << 40);
  store64(e, lo);
  store64(e + 8, hi);
}

__attribute__((noinline)) void viewSet(ChipType_ chipType, U8* e, U32 x) {
  KeldaL2::L2Entry v(chipType, e, 16, false, 0);
  v.vlanIdIs(static_cast<U16>(x & 0xfff));
  v.portNumIs(static_cast<U8>(x & 0x7f));
  v.moduleIdIs(static_cast<U8>(x & 0xff));
  v.staticBitIs(static_cast<U8>(x & 1));
}

template <class F>
double timeNs(F&& f) {
  auto const t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void BM_FieldGet(benchmark::State& state) {
  Images images;
  ChipType_ chipType = 0;
  benchmark::DoNotOptimize(chipType);
  double hand = 0, view = 0;
  for (auto _ : state) {
    hand += timeNs([&] {
      for (int i = 0; i < kImages; ++i) benchmark::DoNotOptimize(handGet(images.at(i)));
    });
    view += timeNs([&] {
      for (int i = 0; i < kImages; ++i) benchmark::DoNotOptimize(viewGet(chipType, images.at(i)));
    });
  }
  state.counters["hand_ns_per_entry"] = hand / (double(state.iterations()) * kImages);
  state.counters["view_ns_per_entry"] = view / (double(state.iterations()) * kImages);
  state.counters["ratio"] = view / hand;
}
BENCHMARK(BM_FieldGet);

void BM_FieldSet(benchmark::State& state) {
  Images images;
  ChipType_ chipType = 0;
  benchmark::DoNotOptimize(chipType);
  double hand = 0, view = 0;
  U32 x = 1;
  for (auto _ : state) {
    hand += timeNs([&] {
      for (int i = 0; i < kImages; ++i) handSet(images.at(i), x + i);
      benchmark::ClobberMemory();
    });
    view += timeNs([&] {
      for (int i = 0; i < kImages; ++i) viewSet(chipType, images.at(i), x + i);
      benchmark::ClobberMemory();
    });
    ++x;
  }
  state.counters["hand_ns_per_entry"] = hand / (double(state.iterations()) * kImages);
  state.counters["view_ns_per_entry"] = view / (double(state.iterations()) * kImages);
  state.counters["ratio"] = view / hand;
}
BENCHMARK(BM_FieldSet);

}  // namespace

BENCHMARK_MAIN();
