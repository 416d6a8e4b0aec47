// Batches of 2048 one-word memory writes through a command ring and a simulated chip, beside a plain
// memcpy of the same message words: the floor the stand-in accelerator puts under every road above it.
//
// Both in the same benchmark, in turns. Reported: each side's time per command ("memcpy_ns", "ring_ns"),
// the ring's commands per second, and its time as a multiple of the copy's ("ratio").
//
// Beside it, the simulated chip's own share of the MAC command road: L2 insert and delete messages of
// 50,000 new keys executed by a chip of the learn road's second module (model 8) straight through its
// S-channel device, no ring. Reported: "insert_ns" and "delete_ns" per message, "ratio_goal" (the insert
// over its 300 ns goal; above 1 misses it) and "goal_goal" (1).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/SchanAccelSmBaseBcast.h"
#include "KeldaCentral/SchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "bench/BenchSupport.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "chipsim/SchanHeader.h"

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

constexpr std::uint32_t kChipModel = 8;
constexpr std::uint32_t kKeys = 50000;
constexpr double kInsertGoalNs = 300;

// One L2 message per key, back to back: header, address, entry.
std::vector<std::uint32_t> l2Messages(ChipSim::Chip const& chip, std::uint8_t opcode) {
  auto const rec = KeldaL2::L2MemRegInfo::memRegParam(kChipModel, KeldaL2::l2Entry);
  ChipSim::MemoryRegion const* l2 = chip.memory("l2Entry");
  std::uint32_t const words = rec->entryWords();
  ChipSim::SchanHeader h;
  h.opcode = opcode;
  h.dstBlk = static_cast<std::uint8_t>(l2->dstBlk);
  h.accType = static_cast<std::uint8_t>(l2->accType);
  h.dataBytes = static_cast<std::uint8_t>(4 * words);
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> w(words);
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    std::fill(w.begin(), w.end(), 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(kChipModel), reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(4 * words), false,
                       static_cast<std::uint8_t>(rec->version()));
    v.isValidValid() ? v.validIs(1) : v.valid0Is(1);
    v.vlanIdIs(10);
    v.macAddrIs(Nexo::EthAddr::fromU64(0x001c73100000ull + k));
    v.moduleIdIs(0);
    v.portNumIs(2);
    out.push_back(h.encode(chip.hver()));
    out.push_back(l2->startAddr);
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

void BM_ChipL2InsertDelete(benchmark::State& state) {
  ChipSim::Chip chip(ChipSim::catalogueChipConfig(1, kChipModel, 4));
  ChipSim::L2Table table(chip);
  std::vector<std::uint32_t> const inserts = l2Messages(chip, ChipSim::opL2Insert);
  std::vector<std::uint32_t> const deletes = l2Messages(chip, ChipSim::opL2Delete);
  auto const n = static_cast<std::uint32_t>(inserts.size() / kKeys);
  std::uint32_t resp[16] = {};
  auto const run = [&](std::vector<std::uint32_t> const& messages) {
    for (std::uint32_t k = 0; k < kKeys; ++k) chip.schanExecute(messages.data() + k * n, n, resp, 16);
  };
  double insertNs = 0, deleteNs = 0;
  std::uint64_t rounds = 0;
  for (auto _ : state) {
    insertNs += KeldaBench::timeNs([&] { run(inserts); });
    deleteNs += KeldaBench::timeNs([&] { run(deletes); });
    ++rounds;
  }
  if (table.inserted() != rounds * kKeys || table.deleted() != rounds * kKeys) {
    state.SkipWithError("not every key was inserted and deleted");
    return;
  }
  double const perInsert = insertNs / double(rounds * kKeys);
  state.counters["insert_ns"] = perInsert;
  state.counters["delete_ns"] = deleteNs / double(rounds * kKeys);
  state.counters["ratio_goal"] = perInsert / kInsertGoalNs;
  state.counters["goal_goal"] = 1;
  if (perInsert > kInsertGoalNs) state.SetLabel("over the 300 ns insert goal");
}
BENCHMARK(BM_ChipL2InsertDelete)->Unit(benchmark::kMillisecond);

}  // namespace
