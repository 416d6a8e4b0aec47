// The FIFO intake end to end: one full FIFO read buffer of learn records through the reader's checks, the
// record decode, the event filter (port resolution, counters) and the per-module batcher, drained to a
// counting state machine; beside it, in the same iterations (interleaved), the decode alone of the same
// buffer into default events, the floor under any intake.
//
// Reported per chip model (2: 1462 records of 28 bytes; 7: 1024 records of 40 bytes): "events/s" of the whole
// intake, "decode/s" of the decode alone, "ratio" (intake time per event over decode time per event, no
// goal) and "ratio_goal" (the goal of 5,000,000 events per second per core over events/s; at most its
// "goal_goal" of 1 meets it, as the report reads every ratio). Both sides are timed in CPU time of the
// running thread.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"

namespace {

constexpr double goalEventsPerSecond = 5e6;

// CPU time of this thread for one call of f, in nanoseconds: the machine is shared, and the goal is per core.
template <class F>
double cpuNs(F&& f) {
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  return double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec);
}

struct Shadow : KeldaL2::MacTblShadowIf {
  std::uint32_t macTblSize() const override { return 1u << 20; }
  std::uint64_t modInserted() const override { return 0; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return nullptr; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryReplaced(KeldaCentral::ModId, int, KeldaL2::MacEntry const&) override {}
  void handleModuleInitialized(KeldaCentral::ModId) override {}
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const&) override {
    return Ozo::MacProgramStatus(0);
  }
};

struct CountingSink : KeldaL2::MacEventSinkIf {
  void newMacEventIs(KeldaCentral::ModId, KeldaL2::MacEvent const& event) override {
    batcher->newMacEventIs(event);
  }
  void removeHost(Bridging::MacVlanPair const&, Bridging::EntryType) override {}
  KeldaL2::KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId) const override { return nullptr; }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override { return shadow; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return nullptr; }
  void handleLearningEvent(KeldaL2::MacEvent const&) override { ++events; }
  void handleAgingEvent(KeldaL2::MacEvent const&) override { ++events; }

  Qit::Ptr<KeldaL2::L2ModEventSm> batcher;
  Qit::Ptr<Shadow> shadow = new Shadow;
  std::uint64_t events = 0;
};

// A whole buffer of learn records of unit 1 with distinct MACs over 16 ports, every eighth one a trunk.
std::vector<std::uint8_t> buffer(std::uint32_t model) {
  std::uint32_t const bytes = KeldaL2::MacEvent().fifoEntryBytes(model);
  std::uint32_t const records = (KeldaL2::l2ModFifoBufferBytes - 4) / bytes;
  std::vector<std::uint8_t> b(4 + records * bytes, 0);
  b[0] = 1;
  ChipType_ const chipType = KeldaCentral::getChipType(model);
  for (std::uint32_t r = 0; r < records; ++r) {
    KeldaL2::Raw256 image{};
    KeldaL2::L2Entry entry(chipType, reinterpret_cast<std::uint8_t*>(image.words), 32, false,
                           model == 7 ? 2 : 0);
    entry.validIs(1);
    entry.vlanIdIs(std::uint16_t(1 + r % 100));
    entry.macAddrIs(Nexo::EthAddr::fromU64(0x001c73000000ull + r));
    if (r % 8 == 7) {
      entry.destTypeIs(1);
      entry.tgidIs(std::uint16_t(r % 4));
    } else {
      entry.moduleIdIs(1);
      entry.portNumIs(std::uint8_t(r % 16));
    }
    entry.localSaIs(1);
    KeldaL2::L2ModFifoEntry view(chipType, b.data() + 4 + r * bytes, std::uint16_t(bytes), false, 0);
    view.l2EntryIs(image);
    view.entryAdrIs(r);
    view.operationIs(KeldaL2::L2MOD_OP_LEARN);
  }
  return b;
}

void BM_FifoIntake(benchmark::State& state) {
  std::uint32_t const model = std::uint32_t(state.range(0));
  Qit::ManualClockScope clock;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  for (std::uint16_t p = 0; p < 16; ++p) {
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, p),
                                     Nexo::IntfId("Ethernet" + std::to_string(p)));
  }
  for (std::int32_t t = 0; t < 4; ++t) {
    fcsd->keldaLagToIntfIs(KeldaCentral::KeldaLag(t), Nexo::IntfId("Port-Channel" + std::to_string(t)));
  }
  Qit::Ptr<Kest::TimerWheel> wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  CountingSink sink;
  sink.batcher = KeldaL2::L2ModEventSm::L2ModEventSmIs(&sink, wheel);
  sink.batcher->drainSliceIs(1u << 20);
  sink.batcher->initializedIs(true);
  Qit::Ptr<KeldaL2::L2ModFifoIntake> intake = new KeldaL2::L2ModFifoIntake(&sink, fcsd);
  intake->clearModuleInfo();
  intake->handleModuleInfo(
      KeldaCentral::ModuleInfo(KeldaCentral::ModId(1), KeldaCentral::ChipInfo(model, "c"), 1, 1), true);
  std::vector<std::uint8_t> const buf = buffer(model);
  std::uint32_t const bytes = KeldaL2::MacEvent().fifoEntryBytes(model);

  double intakeNs = 0, decodeNs = 0;
  std::uint64_t decoded = 0;
  std::uint64_t const before = sink.events;
  for (auto _ : state) {
    intakeNs += cpuNs([&] {
      intake->handleBuffer(buf.data(), std::uint32_t(buf.size()));
      sink.batcher->handleMacEvent();
    });
    decodeNs += cpuNs([&] {
      for (std::uint32_t at = 4; at + bytes <= buf.size(); at += bytes) {
        KeldaL2::MacEvent event;
        bool ok = event.convertFromL2Mod(model, buf.data() + at, std::int32_t(bytes));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(event);
        ++decoded;
      }
    });
  }
  std::uint64_t const events = sink.events - before;
  if (events != decoded) state.SkipWithError("the intake lost events");
  double const eventsPerSecond = double(events) / (intakeNs * 1e-9);
  state.counters["events/s"] = eventsPerSecond;
  state.counters["decode/s"] = double(decoded) / (decodeNs * 1e-9);
  state.counters["ratio"] = (intakeNs / double(events)) / (decodeNs / double(decoded));
  state.counters["ratio_goal"] = goalEventsPerSecond / eventsPerSecond;
  state.counters["goal_goal"] = 1;
}
BENCHMARK(BM_FifoIntake)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
