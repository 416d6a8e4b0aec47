// Packing and unpacking a whole MAC entry into a chip-type-0 L2 entry image through the L2Entry view,
// beside a hand-written pack of the same layout, in the same run; reports the ratio view / hand-written
// (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "chip/KeldaL2L2Entry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 256;

struct Mac {
  Nexo::EthAddr mac;
  U16 vlan;
  U8 port;
  U8 module;
  U8 isStatic;
  U16 classId;
  U8 destType;
};

std::vector<Mac> macs() {
  std::vector<Mac> v;
  for (int i = 0; i < kEntries; ++i) {
    v.push_back(Mac{Nexo::EthAddr(0x00, 0x1c, 0x73, U8(i >> 8), U8(i), U8(i * 7)), U16(1 + i % 4094), U8(i % 128),
                    U8(i % 64), U8(i & 1), U16(i % 64), U8(i % 3)});
  }
  return v;
}

inline U64 macNumber(Nexo::EthAddr const& a) {
  U64 n = 0;
  for (int i = 0; i < 6; ++i) n = (n << 8) | a[i];
  return n;
}

// The chip-type-0 layout by hand: valid 1, keyType 2..5, vlanId 6..17, macAddr 20..67, portNum 70..76,
// moduleId 77..84, destType 85..86, classId 87..92, staticBit 104.
__attribute__((noinline)) void handPack(U8* e, Mac const& m) {
  U64 const mac = macNumber(m.mac);
  U64 lo = (U64(1) << 1) | (U64(m.vlan & 0xfff) << 6) | ((mac & 0xfffffffffull) << 20);
  U64 hi = (mac >> 44) | (U64(m.port & 0x7f) << 6) | (U64(m.module) << 13) | (U64(m.destType & 3) << 21) |
           (U64(m.classId & 0x3f) << 23) | (U64(m.isStatic & 1) << 40);
  std::memcpy(e, &lo, 8);
  std::memcpy(e + 8, &hi, 8);
}

__attribute__((noinline)) U64 handUnpack(U8 const* e) {
  U64 lo, hi;
  std::memcpy(&lo, e, 8);
  std::memcpy(&hi, e + 8, 8);
  U64 const mac = (lo >> 20) | ((hi & 0xf) << 44);
  U32 const vlan = (lo >> 6) & 0xfff;
  U32 const port = (hi >> 6) & 0x7f;
  U32 const module = (hi >> 13) & 0xff;
  U32 const destType = (hi >> 21) & 3;
  U32 const classId = (hi >> 23) & 0x3f;
  U32 const isStatic = (hi >> 40) & 1;
  U32 const valid = (lo >> 1) & 1;
  return mac + vlan + port + module + destType + classId + isStatic + valid;
}

__attribute__((noinline)) void viewPack(ChipType_ chipType, U8* e, Mac const& m) {
  std::memset(e, 0, 16);
  KeldaL2::L2Entry v(chipType, e, 16, false, 0);
  v.validIs(1);
  v.keyTypeIs(0);
  v.vlanIdIs(m.vlan);
  v.macAddrIs(m.mac);
  v.portNumIs(m.port);
  v.moduleIdIs(m.module);
  v.destTypeIs(m.destType);
  v.classIdIs(m.classId);
  v.staticBitIs(m.isStatic);
}

__attribute__((noinline)) U64 viewUnpack(ChipType_ chipType, U8* e) {
  KeldaL2::L2Entry v(chipType, e, 16, true, 0);
  return macNumber(v.macAddr()) + v.vlanId() + v.portNum() + v.moduleId() + v.destType() + v.classId() +
         v.staticBit() + v.valid();
}

template <class F>
double timeNs(F&& f) {
  auto const t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void BM_PackMacEntry(benchmark::State& state) {
  std::vector<Mac> const m = macs();
  std::vector<U8> images(16 * kEntries);
  ChipType_ chipType = 0;
  benchmark::DoNotOptimize(chipType);
  double hand = 0, view = 0;
  for (auto _ : state) {
    hand += timeNs([&] {
      for (int i = 0; i < kEntries; ++i) handPack(images.data() + 16 * i, m[i]);
      benchmark::ClobberMemory();
    });
    view += timeNs([&] {
      for (int i = 0; i < kEntries; ++i) viewPack(chipType, images.data() + 16 * i, m[i]);
      benchmark::ClobberMemory();
    });
  }
  state.counters["hand_ns_per_entry"] = hand / (double(state.iterations()) * kEntries);
  state.counters["view_ns_per_entry"] = view / (double(state.iterations()) * kEntries);
  state.counters["ratio"] = view / hand;
}
BENCHMARK(BM_PackMacEntry);

void BM_UnpackMacEntry(benchmark::State& state) {
  std::vector<Mac> const m = macs();
  std::vector<U8> images(16 * kEntries);
  for (int i = 0; i < kEntries; ++i) handPack(images.data() + 16 * i, m[i]);
  ChipType_ chipType = 0;
  benchmark::DoNotOptimize(chipType);
  double hand = 0, view = 0;
  U64 check = 0;
  for (auto _ : state) {
    hand += timeNs([&] {
      for (int i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(handUnpack(images.data() + 16 * i));
    });
    view += timeNs([&] {
      for (int i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(viewUnpack(chipType, images.data() + 16 * i));
    });
  }
  for (int i = 0; i < kEntries; ++i) check += handUnpack(images.data() + 16 * i) - viewUnpack(0, images.data() + 16 * i);
  if (check != 0) state.SkipWithError("the view and the hand-written unpack disagree");
  state.counters["hand_ns_per_entry"] = hand / (double(state.iterations()) * kEntries);
  state.counters["view_ns_per_entry"] = view / (double(state.iterations()) * kEntries);
  state.counters["ratio"] = view / hand;
}
BENCHMARK(BM_UnpackMacEntry);

}  // namespace

BENCHMARK_MAIN();
