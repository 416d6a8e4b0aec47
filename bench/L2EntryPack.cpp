// Packing and unpacking a whole MAC entry into a chip-type-0 L2 entry image through the L2Entry view,
// beside a hand-written pack of the same layout, in the same run, in turns; reports the ratio view /
// hand-written: the fixed view of the hot roads (withView, goal: at most 1.5) and the runtime view (the
// same goal). Both sides start from and end in the same MAC entry record (the address
// as six bytes), and the hand-written side converts the address with the same byte swap as the view; the chip
// type reaches the view through an opaque read, as a caller has it at run time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "bench/BenchSupport.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using KeldaBench::runtimeChipType;
constexpr int kEntries = 256;
constexpr double kGoal = 1.5;

struct Mac {
  Nexo::EthAddr mac;
  U16 vlan;
  U8 port;
  U8 module;
  U8 isStatic;
  U16 classId;
  U8 destType;
  U8 valid;
  friend bool operator==(Mac const&, Mac const&) = default;
};

std::vector<Mac> macs() {
  std::vector<Mac> v;
  for (int i = 0; i < kEntries; ++i) {
    v.push_back(Mac{Nexo::EthAddr(0x00, 0x1c, 0x73, U8(i >> 8), U8(i), U8(i * 7)), U16(1 + i % 4094),
                    U8(i % 128), U8(i % 64), U8(i & 1), U16(i % 64), U8(i % 3), 1});
  }
  return v;
}

// The address as the 48-bit number of the image (first byte most significant), and back.
inline U64 macNumber(Nexo::EthAddr const& a) {
  U64 n = 0;
  std::memcpy(&n, a.bytes().data(), 6);
  return __builtin_bswap64(n) >> 16;
}
inline Nexo::EthAddr macOfNumber(U64 n) {
  U64 const s = __builtin_bswap64(n << 16);
  return Nexo::EthAddr(U8(s), U8(s >> 8), U8(s >> 16), U8(s >> 24), U8(s >> 32), U8(s >> 40));
}

// The chip-type-0 layout by hand: valid 1, keyType 2..5, vlanId 6..17, macAddr 20..67, portNum 70..76,
// moduleId 77..84, destType 85..86, classId 87..92, staticBit 104.
__attribute__((noinline)) void handPack(U8* e, Mac const& m) {
  U64 const mac = macNumber(m.mac);
  U64 lo = (U64(1) << 1) | (U64(m.vlan & 0xfff) << 6) | ((mac & 0xfffffffffffull) << 20);
  U64 hi = (mac >> 44) | (U64(m.port & 0x7f) << 6) | (U64(m.module) << 13) | (U64(m.destType & 3) << 21) |
           (U64(m.classId & 0x3f) << 23) | (U64(m.isStatic & 1) << 40);
  std::memcpy(e, &lo, 8);
  std::memcpy(e + 8, &hi, 8);
}

__attribute__((noinline)) void handUnpack(U8 const* e, Mac& m) {
  U64 lo, hi;
  std::memcpy(&lo, e, 8);
  std::memcpy(&hi, e + 8, 8);
  m.mac = macOfNumber((lo >> 20) | ((hi & 0xf) << 44));
  m.vlan = static_cast<U16>((lo >> 6) & 0xfff);
  m.port = static_cast<U8>((hi >> 6) & 0x7f);
  m.module = static_cast<U8>((hi >> 13) & 0xff);
  m.destType = static_cast<U8>((hi >> 21) & 3);
  m.classId = static_cast<U16>((hi >> 23) & 0x3f);
  m.isStatic = static_cast<U8>((hi >> 40) & 1);
  m.valid = static_cast<U8>((lo >> 1) & 1);
}

template <class View>
[[gnu::always_inline]] inline void packInto(View& v, Mac const& m) {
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
template <class View>
[[gnu::always_inline]] inline void unpackFrom(View const& v, Mac& m) {
  m.mac = v.macAddr();
  m.vlan = v.vlanId();
  m.port = v.portNum();
  m.module = v.moduleId();
  m.destType = v.destType();
  m.classId = v.classId();
  m.isStatic = v.staticBit();
  m.valid = v.valid();
}

__attribute__((noinline)) void fixedPack(ChipType_ chipType, U8* e, Mac const& m) {
  std::memset(e, 0, 16);
  KeldaL2::withView<KeldaL2::L2Entry>(chipType, e, 16, false, 0,
                                      [&](auto& v) KELDA_VIEW_LAMBDA { packInto(v, m); });
}

__attribute__((noinline)) void fixedUnpack(ChipType_ chipType, U8* e, Mac& m) {
  KeldaL2::withView<KeldaL2::L2Entry>(chipType, e, 16, true, 0,
                                      [&](auto const& v) KELDA_VIEW_LAMBDA { unpackFrom(v, m); });
}

__attribute__((noinline)) void viewPack(ChipType_ chipType, U8* e, Mac const& m) {
  std::memset(e, 0, 16);
  KeldaL2::L2Entry v(chipType, e, 16, false, 0);
  packInto(v, m);
}

__attribute__((noinline)) void viewUnpack(ChipType_ chipType, U8* e, Mac& m) {
  KeldaL2::L2Entry v(chipType, e, 16, true, 0);
  unpackFrom(v, m);
}

// The decoded records of the unpack benchmark, half a page from the images modulo the page size. A load
// whose address has the low 12 bits of an earlier store still in flight waits until the processor has told
// the two apart; allocated back to back (the allocator's usual layout), record i lay where image i + 1 lies
// modulo 4096, so every call's loads met the previous call's stores (the views' loads, which come
// between their stores, more than the hand-written code's), and a run's figure hung on that layout.
constexpr std::size_t kPage = 4096;
std::span<Mac> recordsApartFrom(std::vector<Mac>& store, U8 const* images) {
  std::size_t const gap =
      (reinterpret_cast<std::uintptr_t>(store.data()) - reinterpret_cast<std::uintptr_t>(images)) % kPage;
  std::size_t const shift = (kPage / 2 + kPage - gap) % kPage / sizeof(Mac);
  return std::span<Mac>(store.data() + shift, kEntries);
}

using PackFn = void (*)(ChipType_, U8*, Mac const&);
using UnpackFn = void (*)(ChipType_, U8*, Mac&);

// The function under test is a template argument, so that both sides are direct calls; each timed loop
// keeps the images' address and the chip type in locals, as a caller has them.
template <PackFn view>
void packMacEntry(benchmark::State& state, double goal) {
  std::vector<Mac> const m = macs();
  std::vector<U8> images(16 * kEntries);
  ChipType_ const chipType = runtimeChipType();
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          U8* const e = images.data();
          Mac const* const x = m.data();
          for (int i = 0; i < kEntries; ++i) handPack(e + 16 * i, x[i]);
          benchmark::ClobberMemory();
        },
        [&] {
          U8* const e = images.data();
          Mac const* const x = m.data();
          ChipType_ const t = chipType;
          for (int i = 0; i < kEntries; ++i) view(t, e + 16 * i, x[i]);
          benchmark::ClobberMemory();
        });
  }
  sides.report(state, kEntries, "hand", "view", goal);
}
void BM_PackMacEntry(benchmark::State& state) { packMacEntry<fixedPack>(state, kGoal); }
BENCHMARK(BM_PackMacEntry);
void BM_PackMacEntryRuntimeView(benchmark::State& state) { packMacEntry<viewPack>(state, kGoal); }
BENCHMARK(BM_PackMacEntryRuntimeView);

template <PackFn pack, UnpackFn view>
void unpackMacEntry(benchmark::State& state, double goal) {
  std::vector<Mac> const m = macs();
  std::vector<U8> images(16 * kEntries);
  for (int i = 0; i < kEntries; ++i) handPack(images.data() + 16 * i, m[i]);
  ChipType_ const chipType = runtimeChipType();
  std::vector<Mac> outStore(kEntries + kPage / sizeof(Mac));
  std::span<Mac> const out = recordsApartFrom(outStore, images.data());
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          U8* const e = images.data();
          Mac* const y = out.data();
          for (int i = 0; i < kEntries; ++i) handUnpack(e + 16 * i, y[i]);
          benchmark::ClobberMemory();
        },
        [&] {
          U8* const e = images.data();
          Mac* const y = out.data();
          ChipType_ const t = chipType;
          for (int i = 0; i < kEntries; ++i) view(t, e + 16 * i, y[i]);
          benchmark::ClobberMemory();
        });
  }
  // Both sides decode every image to the record it was packed from.
  bool agree = true;
  for (int i = 0; i < kEntries; ++i) {
    Mac h{}, v{};
    handUnpack(images.data() + 16 * i, h);
    view(chipType, images.data() + 16 * i, v);
    agree = agree && h == m[i] && v == m[i];
  }
  // Packing through the view gives the hand-written image.
  std::vector<U8> viewImage(16), handImage(16);
  for (int i = 0; i < kEntries; ++i) {
    handPack(handImage.data(), m[i]);
    pack(chipType, viewImage.data(), m[i]);
    agree = agree && handImage == viewImage;
  }
  if (!agree) state.SkipWithError("the view and the hand-written code disagree");
  sides.report(state, kEntries, "hand", "view", goal);
}
void BM_UnpackMacEntry(benchmark::State& state) { unpackMacEntry<fixedPack, fixedUnpack>(state, kGoal); }
BENCHMARK(BM_UnpackMacEntry);
void BM_UnpackMacEntryRuntimeView(benchmark::State& state) {
  unpackMacEntry<viewPack, viewUnpack>(state, kGoal);
}
BENCHMARK(BM_UnpackMacEntryRuntimeView);

}  // namespace
