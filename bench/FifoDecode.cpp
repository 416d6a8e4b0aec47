// Decoding one full 40964-byte FIFO read buffer into MAC events (one default event per record, filled by
// convertFromL2Mod), beside a hand-written shift-and-mask decode of the same fields into a plain struct.
//
// Both run in the same benchmark, in turns over the same buffer. Reported per chip model (2: 1463 records
// of 28 bytes; 7: 1024 records of 40 bytes): the time per record of each ("hand_ns", "decode_ns"), the
// decode's records per second, and its time as a multiple of the hand-written one ("ratio"; goal: at most
// 1.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSupport.h"
#include "types/KeldaL2MacEvent.h"

namespace {

constexpr std::size_t kBufferBytes = 40964;
constexpr double kGoal = 1.5;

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

Plain handDecode(std::uint8_t const* p, bool t3) {
  unsigned const e = t3 ? 3 : 0;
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
  return r;
}

// Whether the event holds what the hand-written decode read.
bool same(KeldaL2::MacEvent const& ev, Plain const& r) {
  bool ok = ev.host().macAddr().toU64() == r.mac && ev.host().vlanId().value() == r.vlan &&
            ev.operation() == r.op && std::uint32_t(ev.tblIndex()) == r.index && ev.valid() == r.valid &&
            ev.trunk() == r.trunk;
  if (r.trunk) return ok && ev.trunkId() == r.trunkId;
  return ok && ev.modId().value() == r.modId && ev.portId() == r.portId;
}

// One step decodes the whole buffer both ways; the two sides take turns.
void BM_FifoDecode(benchmark::State& state) {
  std::uint32_t const model = std::uint32_t(state.range(0));
  bool const t3 = model == 7;
  std::uint32_t const bytes = KeldaL2::MacEvent().fifoEntryBytes(model);
  std::vector<std::uint8_t> const buf = buffer(model, bytes);
  std::size_t const records = buf.size() / bytes;
  bool agree = true;
  for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes) {
    KeldaL2::MacEvent event;
    agree = agree && event.convertFromL2Mod(model, buf.data() + at, std::int32_t(bytes)) &&
            same(event, handDecode(buf.data() + at, t3));
  }
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes)
            benchmark::DoNotOptimize(handDecode(buf.data() + at, t3));
        },
        [&] {
          for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes) {
            KeldaL2::MacEvent event;
            agree = event.convertFromL2Mod(model, buf.data() + at, std::int32_t(bytes)) && agree;
            benchmark::DoNotOptimize(event);
          }
        });
  }
  if (!agree) state.SkipWithError("a record was not decoded, or not as the hand-written decode reads it");
  sides.report(state, double(records), "hand", "decode", kGoal);
  state.counters["records/s"] =
      benchmark::Counter(double(records) * double(sides.steps()) / (sides.measuredNs() * 1e-9));
}
BENCHMARK(BM_FifoDecode)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
