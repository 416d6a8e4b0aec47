// Decoding one full 40964-byte FIFO read buffer into MAC events (one default event per record, filled by
// convertFromL2Mod), beside a hand-written shift-and-mask decode of the same fields into a plain struct.
//
// Reported: records per second of each, per chip model (2: 1463 records of 28 bytes; 7: 1024 records of 40
// bytes), and the decode's time per record as a multiple of the hand-written one ("ratio", printed at the
// end).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "types/KeldaL2MacEvent.h"

namespace {

constexpr std::size_t kBufferBytes = 40964;

double decodeNs[2] = {0, 0};
double baselineNs[2] = {0, 0};

void put(std::vector<std::uint8_t>& b, std::size_t at, unsigned lo, unsigned width, std::uint64_t v) {
  for (unsigned i = 0; i < width; ++i) {
    if ((v >> i) & 1) b[at + (lo + i) / 8] |= std::uint8_t(1u << ((lo + i) % 8));
  }
}

// A buffer of learn records with varied MACs, VLANs, modules and ports; every eighth one a trunk.
std::vector<std::uint8_t> buffer(std::uint32_t model, std::uint32_t recordBytes) {
  std::vector<std::uint8_t> b(kBufferBytes, 0);
  bool const t3 = model == 7;
  unsigned const e = t3 ? 3 : 0;
  for (std::size_t r = 0, at = 0; at + recordBytes <= b.size(); ++r, at += recordBytes) {
    put(b, at, e + 1, 1, 1);                        // valid
    put(b, at, e + 6, 12, 1 + r % 4094);            // vlanId
    put(b, at, e + 20, 48, 0x001c73000000ull + r);  // macAddr
    if (r % 8 == 7) {
      put(b, at, e + (t3 ? 84 : 85), t3 ? 2 : 1, 1);  // destType 1 / t
      put(b, at, e + (t3 ? 68 : 70), 10, r % 1024);   // tgid
    } else {
      put(b, at, e + (t3 ? 75 : 77), 8, r % 64);   // moduleId
      put(b, at, e + (t3 ? 68 : 70), 7, r % 128);  // portNum
    }
    put(b, at, t3 ? 290 : 170, t3 ? 21 : 20, r);  // entryAdr
    put(b, at, t3 ? 311 : 190, 4, 2);             // operation: learn
  }
  return b;
}

void BM_ConvertFromL2Mod(benchmark::State& state) {
  std::uint32_t const model = std::uint32_t(state.range(0));
  std::uint32_t const bytes = KeldaL2::MacEvent().fifoEntryBytes(model);
  std::vector<std::uint8_t> const buf = buffer(model, bytes);
  std::size_t records = 0;
  auto const start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes) {
      KeldaL2::MacEvent event;
      bool ok = event.convertFromL2Mod(model, buf.data() + at, std::int32_t(bytes));
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(event);
      ++records;
    }
  }
  auto const ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  decodeNs[model == 7] = ns / double(records);
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertFromL2Mod)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

// The same fields, read by hand with shifts and masks.
struct Plain {
  std::uint64_t mac;
  std::uint16_t vlan, trunkId, portId;
  std::uint8_t modId, op;
  std::uint32_t index;
  bool valid, trunk;
};

std::uint64_t bits(std::uint8_t const* p, unsigned lo, unsigned width) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < width; i += 8 - ((lo + i) % 8)) {
    unsigned const bit = lo + i, take = std::min(8 - bit % 8, width - i);
    v |= std::uint64_t((p[bit / 8] >> (bit % 8)) & ((1u << take) - 1)) << i;
  }
  return v;
}

void BM_HandWrittenDecode(benchmark::State& state) {
  std::uint32_t const model = std::uint32_t(state.range(0));
  bool const t3 = model == 7;
  std::uint32_t const bytes = t3 ? 40 : 28;
  unsigned const e = t3 ? 3 : 0;
  std::vector<std::uint8_t> const buf = buffer(model, bytes);
  std::size_t records = 0;
  auto const start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes) {
      std::uint8_t const* p = buf.data() + at;
      Plain r{};
      r.op = std::uint8_t(bits(p, t3 ? 311 : 190, 4));
      r.index = std::uint32_t(bits(p, t3 ? 290 : 170, t3 ? 21 : 20));
      r.valid = bits(p, e + 1, 1) != 0;
      r.vlan = std::uint16_t(bits(p, e + 6, 12));
      r.mac = bits(p, e + 20, 48);
      r.trunk = t3 ? bits(p, e + 84, 2) == 1 : bits(p, e + 85, 1) == 1;
      if (r.trunk) {
        r.trunkId = std::uint16_t(bits(p, e + (t3 ? 68 : 70), 10));
      } else {
        r.modId = std::uint8_t(bits(p, e + (t3 ? 75 : 77), 8));
        r.portId = std::uint16_t(bits(p, e + (t3 ? 68 : 70), 7));
      }
      benchmark::DoNotOptimize(r);
      ++records;
    }
  }
  auto const ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  baselineNs[t3] = ns / double(records);
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandWrittenDecode)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int i = 0; i < 2; ++i) {
    if (decodeNs[i] > 0 && baselineNs[i] > 0) {
      std::printf(
          "model %d: decode %.1f ns per record (%.2f M records/s); hand-written %.1f ns; ratio %.1fx\n",
          i ? 7 : 2, decodeNs[i], 1e3 / decodeNs[i], baselineNs[i], decodeNs[i] / baselineNs[i]);
    }
  }
  return 0;
}
