// The placement of VLAN_XLATE keys into one module's multi-hash table (2 banks x 2048 buckets x 4 ways,
// 16,384 slots, as the ingress manager builds it): keys of distinct (port, VLAN) pairs, hashed as the manager
// hashes them on a model-2 chip, configured one at a time until the table first answers no slot.
// Reported: "placements/s" (configIs with its answer), "fill_ratio" (placed keys over the slots when the
// first key found no room).
#include <benchmark/benchmark.h>

#include "KeldaCentral/MultiHash.h"
#include "chip/KeldaL2VlanXlateHashKey.h"

namespace {

void BM_PlaceUntilFull(benchmark::State& state) {
  double placed = 0;
  double fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto config = KeldaCentral::hashEntryConfigFactory();
    auto status = KeldaCentral::hashEntryStatusFactory();
    auto table = KeldaCentral::multiHashTableFactory(2, 2048, 4, config, status);
    table->hashSelectIs(0, 2);
    table->hashSelectIs(1, 1);
    std::vector<KeldaCentral::HashEntryKey> keys;
    keys.reserve(16384);
    for (std::uint32_t i = 0; i < 16384; ++i) {
      std::uint64_t const key = KeldaL2::vlanXlatePortKey(0, 3, static_cast<std::uint8_t>(i % 128),
                                                          static_cast<std::uint16_t>(1 + i / 128));
      KeldaL2::VlanXlateHashInput const in = KeldaL2::vlanXlateHashInput(2, key);
      keys.emplace_back(KeldaCentral::getCrc16(in.buf.data(), in.bits),
                        KeldaCentral::getCrc32(in.buf.data(), in.bits), KeldaCentral::ModId(3));
    }
    state.ResumeTiming();
    std::uint32_t n = 0;
    for (auto const& k : keys) {
      config->configIs(k, true);
      if (status->status(k) == KeldaCentral::noEntryId) break;
      ++n;
    }
    placed += n;
    fill = double(table->occupied()) / table->size();
  }
  state.counters["placements/s"] = benchmark::Counter(placed, benchmark::Counter::kIsRate);
  state.counters["fill_ratio"] = fill;
}
BENCHMARK(BM_PlaceUntilFull)->Unit(benchmark::kMillisecond);

}  // namespace
