// Decoding one full 40964-byte FIFO read buffer into MAC events as the FIFO intake does (a decoder made for
// the buffer's chip model, then one event for the buffer that each record is decoded into), beside
// hand-written decodes of the same records into a plain struct.
//
// The hand-written decode that the goal is against reads the record a 64-bit word at a time, each field one
// shift and mask at a position known at compile time, and fills what the event gets (every field the decode
// reads, with its choice of destination form); a second one, kept for comparison with earlier figures, reads
// nine of those fields a byte at a time. All three run in the same benchmark, in turns over the same buffer.
// Reported per chip model (2: 1463 records of 28 bytes; 7: 1024 records of 40 bytes): the time per record of
// each ("hand_ns", "hand_bytes_ns", "decode_ns"), the decode's records per second, its time as a multiple of
// the word-wise hand decode ("ratio"; goal: at most 1.5) and of the byte-wise one ("ratio_bytes").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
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

// Nine of the fields, read by hand a byte at a time.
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

// Every field the event gets, read by hand a word at a time.
struct Full {
  std::uint64_t mac;
  std::uint16_t vlan, trunkId, portId, vfi, vpg;
  std::uint8_t modId, op, keyType, destType, localSA, hitSA;
  std::uint32_t index;
  bool decoded, valid, trunk, staticEntry, stale, confirmed, srcDiscard, dstDiscard, wide;
};

// Bits Lo .. Lo + Width - 1 of a record of Bytes bytes: one unaligned 64-bit load at the field's first byte,
// or at the record's last 8 bytes for a field near its end (every field here is at most 48 bits wide).
template <unsigned Bytes, unsigned Lo, unsigned Width>
inline std::uint64_t word(std::uint8_t const* p) {
  constexpr unsigned kBase = Lo / 8 < Bytes - 8 ? Lo / 8 : Bytes - 8;
  static_assert(Lo - 8 * kBase + Width <= 64);
  std::uint64_t w;
  std::memcpy(&w, p + kBase, 8);
  return (w >> (Lo - 8 * kBase)) & ((std::uint64_t(1) << Width) - 1);
}

// The two layouts: model 2 (chip type 0, the entry at record bit 0) and model 7 (chip type 3, the
// single-wide entry at record bit 3; a double-wide record is not decoded here, and the buffer has none).
template <bool T3>
__attribute__((noinline)) Full handDecodeWords(std::uint8_t const* p) {
  constexpr unsigned B = T3 ? 40 : 28;
  constexpr unsigned E = T3 ? 3 : 0;
  Full r{};
  r.modId = 64;  // no module, as on a fresh event
  if constexpr (T3) {
    r.wide = word<B, 2, 1>(p) != 0;
    if (r.wide) return r;
    r.op = std::uint8_t(word<B, 311, 4>(p));
    r.index = std::uint32_t(word<B, 290, 21>(p));
  } else {
    r.op = std::uint8_t(word<B, 190, 4>(p));
    r.index = std::uint32_t(word<B, 170, 20>(p));
  }
  r.decoded = true;
  r.mac = word<B, E + 20, 48>(p);
  r.vlan = std::uint16_t(word<B, E + 6, 12>(p));
  r.staticEntry = word<B, E + 104, 1>(p) != 0;
  r.stale = word<B, E + (T3 ? 102 : 68), 1>(p) != 0;
  r.valid = word<B, E + 1, 1>(p) != 0;
  r.localSA = std::uint8_t(word<B, E + 107, 1>(p));
  r.hitSA = std::uint8_t(word<B, E + 106, 1>(p));
  r.confirmed = word<B, E + (T3 ? 89 : 69), 1>(p) != 0;
  if constexpr (!T3) {
    r.srcDiscard = word<B, 101, 1>(p) != 0;
    r.dstDiscard = word<B, 99, 1>(p) != 0;
  }
  r.keyType = std::uint8_t(word<B, E + 2, 4>(p));
  r.destType = std::uint8_t(word<B, E + (T3 ? 84 : 85), 2>(p));
  if ((!T3 && word<B, 85, 1>(p) == 1) || r.destType == 1) {
    r.trunk = true;
    r.trunkId = std::uint16_t(word<B, E + (T3 ? 68 : 70), 10>(p));
  } else if (r.keyType == 3) {
    r.vfi = std::uint16_t(word < B, E + 6, T3 ? 12 : 13 > (p));
    if constexpr (!T3) r.vpg = std::uint16_t(word<B, 70, 14>(p));
  } else {
    std::uint8_t const moduleId = std::uint8_t(word<B, E + (T3 ? 75 : 77), 8>(p));
    r.modId = moduleId <= 63 ? moduleId : 64;
    r.portId = std::uint16_t(word<B, E + (T3 ? 68 : 70), 7>(p));
  }
  return r;
}

Full handDecodeWords(std::uint8_t const* p, bool t3) {
  return t3 ? handDecodeWords<true>(p) : handDecodeWords<false>(p);
}

// Whether the event holds what the hand-written decodes read.
bool same(KeldaL2::MacEvent const& ev, Plain const& r) {
  bool ok = ev.host().macAddr().toU64() == r.mac && ev.host().vlanId().value() == r.vlan &&
            ev.operation() == r.op && std::uint32_t(ev.tblIndex()) == r.index && ev.valid() == r.valid &&
            ev.trunk() == r.trunk;
  if (r.trunk) return ok && ev.trunkId() == r.trunkId;
  return ok && ev.modId().value() == r.modId && ev.portId() == r.portId;
}

bool same(KeldaL2::MacEvent const& ev, Full const& r) {
  return r.decoded && ev.host().macAddr().toU64() == r.mac && ev.host().vlanId().value() == r.vlan &&
         ev.operation() == r.op && std::uint32_t(ev.tblIndex()) == r.index && ev.valid() == r.valid &&
         ev.trunk() == r.trunk && ev.trunkId() == r.trunkId && ev.modId().value() == r.modId &&
         ev.portId() == r.portId && ev.vfi() == r.vfi && ev.vpg() == r.vpg && ev.keyType() == r.keyType &&
         ev.destType() == r.destType && ev.localSA() == r.localSA && ev.hitSA() == r.hitSA &&
         ev.staticEntry() == r.staticEntry && ev.stale() == r.stale && ev.confirmed() == r.confirmed &&
         ev.srcDiscard() == r.srcDiscard && ev.dstDiscard() == r.dstDiscard && ev.wide() == r.wide;
}

// One step decodes the whole buffer each way; the word-wise hand decode and the decode take turns, and so
// do the byte-wise one and the decode.
void BM_FifoDecode(benchmark::State& state) {
  std::uint32_t const model = std::uint32_t(state.range(0));
  bool const t3 = model == 7;
  std::uint32_t const bytes = KeldaL2::MacEvent().fifoEntryBytes(model);
  std::vector<std::uint8_t> const buf = buffer(model, bytes);
  std::size_t const records = buf.size() / bytes;
  bool agree = true;
  KeldaL2::MacEvent::FifoDecoder const checking = KeldaL2::MacEvent::fifoDecoder(model);
  KeldaL2::MacEvent held;
  for (std::size_t at = 0; at + bytes <= buf.size(); at += bytes) {
    KeldaL2::MacEvent event;
    agree = agree && event.convertFromL2Mod(model, buf.data() + at, std::int32_t(bytes)) &&
            same(event, handDecode(buf.data() + at, t3)) &&
            same(event, handDecodeWords(buf.data() + at, t3)) && checking.decodeInto(held, buf.data() + at) &&
            held == event;
  }
  // Each timed loop keeps the buffer's address, its end and the record size in locals, as a caller has them,
  // instead of reading them through the closure after every DoNotOptimize.
  std::uint8_t const* const first = buf.data();
  std::uint8_t const* const end = first + records * bytes;
  // The decode is the intake's: a decoder made for the buffer, then one event each record is decoded into.
  auto const decode = [&] {
    KeldaL2::MacEvent::FifoDecoder const decoder = KeldaL2::MacEvent::fifoDecoder(model);
    std::uint32_t const n = decoder.recordBytes();
    bool ok = n == bytes;
    KeldaL2::MacEvent event;
    for (std::uint8_t const* p = first; p != end; p += n) {
      ok = decoder.decodeInto(event, p) && ok;
      benchmark::DoNotOptimize(event);
    }
    agree = agree && ok;
  };
  KeldaBench::SideBySide sides, byteSides;
  for (auto _ : state) {
    sides.step(
        [&] {
          std::uint32_t const n = bytes;
          bool const three = t3;
          for (std::uint8_t const* p = first; p != end; p += n)
            benchmark::DoNotOptimize(handDecodeWords(p, three));
        },
        decode);
    byteSides.step(
        [&] {
          std::uint32_t const n = bytes;
          bool const three = t3;
          for (std::uint8_t const* p = first; p != end; p += n)
            benchmark::DoNotOptimize(handDecode(p, three));
        },
        decode);
  }
  if (!agree) state.SkipWithError("a record was not decoded, or not as the hand-written decodes read it");
  sides.report(state, double(records), "hand", "decode", kGoal);
  double const n = double(records) * double(byteSides.steps());
  if (n > 0 && byteSides.baseNs() > 0) {
    state.counters["hand_bytes_ns"] = byteSides.baseNs() / n;
    state.counters["ratio_bytes"] = byteSides.measuredNs() / byteSides.baseNs();
  }
  state.counters["records/s"] =
      benchmark::Counter(double(records) * double(sides.steps() + byteSides.steps()) /
                         ((sides.measuredNs() + byteSides.measuredNs()) * 1e-9));
}
BENCHMARK(BM_FifoDecode)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
