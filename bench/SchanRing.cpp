// Batches of 2048 one-word memory writes through a command ring and a simulated chip, beside a plain
// memcpy of the same message words: the floor the stand-in accelerator puts under every road above it.
//
// Both in the same benchmark, in turns. Reported: each side's time per command ("memcpy_ns", "ring_ns"),
// the ring's commands per second, and its time as a multiple of the copy's ("ratio").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/SchanAccelSmBaseBcast.h"
#include "KeldaCentral/SchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "bench/BenchSupport.h"
#include "chipsim/Chip.h"

namespace {

constexpr std::uint32_t kCmds = 2048;
constexpr std::uint32_t kL2 = 0x1000000;

class CountingStatusSm : public KeldaCentral::CmdRingStatusSmBase {
 public:
  CountingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& c, Qit::Ptr<SchanAccel::CmdRingStatus> const& s)
      : CmdRingStatusSmBase(c, s) {}
  void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const&) override { ++done; }
  std::uint64_t done = 0;
};

class BenchAccel : public KeldaCentral::SchanAccelSmBaseBcast {
 public:
  BenchAccel() : SchanAccelSmBaseBcast("BenchAccel", 5, KeldaCentral::ChipInfo(2, "chip")) {}
  Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> createCmdRingStatusSm() override {
    sm = new CountingStatusSm(cmdRingConfig(), cmdRingStatus());
    return sm;
  }
  std::uint32_t cmdRingSize() const override { return 0x100000; }
  Qit::Ptr<CountingStatusSm> sm;
};

void BM_RingBesideMemcpy(benchmark::State& state) {
  Qit::ManualClockScope clock;
  ChipSim::ChipConfig config;
  config.modId = 0;
  config.chipModel = 2;
  config.layout.memories = {{"TABLE", 1, 4, kL2, kCmds, 1}};
  ChipSim::Chip chip(config);
  Qit::Ptr<BenchAccel> accel = new BenchAccel;
  accel->coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor("cop0", 0, SchanAccel::Fapmask(1)));
  accel->initializeCmdRing();
  KeldaCentral::SchanCmdParam const param{SchanAccel::Fapmask(1)};
  std::uint32_t value = 0;
  // Each command is three words on the wire (header, address, data word).
  std::vector<std::uint32_t> src(3 * kCmds), dst(3 * kCmds);
  for (std::uint32_t i = 0; i < src.size(); ++i) src[i] = i;
  KeldaBench::SideBySide sides;
  for (auto _ : state) {
    sides.step(
        [&] {
          ++src[0];
          std::memcpy(dst.data(), src.data(), src.size() * 4);
          benchmark::DoNotOptimize(dst.data());
          benchmark::ClobberMemory();
        },
        [&] {
          Qit::Ptr<KeldaCentral::SchanCmds> batch = KeldaCentral::schanCmdsFactory();
          for (std::uint32_t i = 0; i < kCmds; ++i) {
            auto cmd = KeldaCentral::writeMemSchanCmdFactory(0, param, 4, 1, kL2 + i);
            ++value;
            for (std::uint32_t b = 0; b < 4; ++b) cmd->dataIs(b, static_cast<std::uint8_t>(value >> (8 * b)));
            batch->cmdEnq(cmd);
          }
          accel->cmdBatchEnqIs(batch);
          Qit::activityManager()->runOnce();
        });
  }
  if (accel->sm->done != sides.steps()) state.SkipWithError("a batch did not complete");
  sides.report(state, kCmds, "memcpy", "ring");
  state.counters["ring_cmds/s"] = double(sides.steps() * kCmds) / (sides.measuredNs() * 1e-9);
  accel->cleanup();
}
BENCHMARK(BM_RingBesideMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
