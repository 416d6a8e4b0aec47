// A flush by port of 100,000 entries on a full 294,912-entry L2 table (chip model 2), through the real
// module programmer, the simulated chip's bulk engine and modification FIFO, and the FIFO intake.
//
// Each iteration refills the table's 100,000 entries of the flushed port (the other 194,912 entries name
// other ports and stay), then times, in CPU time of the running thread, the software side only:
//   - the flush: match images, the bulk batch, its queueing and sending, the polls of L2_BULK_CONTROL and
//     the command's answer through the queue manager;
//   - the FIFO records the walk gave: every buffer the FIFO driver would deliver (4-byte unit header, whole
//     records) through the intake's checks, the record decode, the event filter and the batcher, drained
//     to a counting state machine.
// The chip's own work (the walk over the table, packing the records) is timed apart and not counted.
//
// Counters: "software_ms" (software CPU per flush), "chip_ms", "fifo_records/s" (records through the
// intake per second of its CPU time), "ratio_budget" (software CPU over the 50 ms budget) and
// "goal_budget" (1). A run over the budget says so in its label.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2ModFifo.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2L2ModFifo.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kModId = 1;
constexpr std::uint8_t kPort = 7;
constexpr std::uint32_t kFlushed = 100000;
constexpr double kBudgetNs = 50e6;

template <class F>
double cpuNs(F&& f) {
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  return double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec);
}

class Shadow : public KeldaL2::MacTblShadowIf {
 public:
  std::uint32_t macTblSize() const override { return 294912; }
  std::uint64_t modInserted() const override { return std::uint64_t(1) << kModId; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return nullptr; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryReplaced(KeldaCentral::ModId, int, KeldaL2::MacEntry const&) override {}
  void handleModuleInitialized(KeldaCentral::ModId) override {}
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const&) override {
    return Ozo::macProgramSuccess;
  }
};

// The MAC helper for the programmer and the state machine for the intake: counts what reaches them.
class Helper : public KeldaL2::KeldaL2MacAddrSmHelperIf, public KeldaL2::MacEventSinkIf {
 public:
  bool restarting() const override { return false; }
  void syncMacTbl(std::uint64_t, bool) override {}
  KeldaL2::KeldaL2MacQueueMgr* macQueueMgr() const override { return queueMgr.ptr(); }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override { return shadow; }
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> macProgrammer(KeldaCentral::ModId m) const override {
    return m.value() == kModId ? programmer : nullptr;
  }
  std::uint32_t hitbitDmaAddr() const override { return 0; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return nullptr; }
  void numClearMacEntriesInc(std::uint32_t) override {}
  void numMacProgramParityErrorInc(std::uint32_t n) override { failures += n; }
  void numMacProgramBusyInc(std::uint32_t n) override { failures += n; }
  void numMacProgramFullInc(std::uint32_t n) override { failures += n; }
  void numMacProgramFailedInc(std::uint32_t n) override { failures += n; }
  bool isVxlanStaticRouterMac(Nexo::EthAddr const&, std::uint32_t, Nexo::IntfId const&) const override {
    return false;
  }

  void newMacEventIs(KeldaCentral::ModId, KeldaL2::MacEvent const& event) override {
    batcher->newMacEventIs(event);
  }
  void removeHost(Bridging::MacVlanPair const&, Bridging::EntryType) override {}
  KeldaL2::KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId) const override { return nullptr; }
  void handleLearningEvent(KeldaL2::MacEvent const&) override { ++others; }
  void handleAgingEvent(KeldaL2::MacEvent const& event) override {
    if (event.eventType() == Ozo::OzoEvent::ozoEventMacDelete) ++deletes;
  }

  Qit::Ptr<KeldaL2::KeldaL2MacQueueMgr> queueMgr;
  Qit::Ptr<Shadow> shadow = new Shadow;
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> programmer;
  Qit::Ptr<KeldaL2::L2ModEventSm> batcher;
  std::uint64_t failures = 0, deletes = 0, others = 0;
};

// The image of an entry of the table: the flushed port's, or one of the other ports'.
std::vector<std::uint32_t> entryImage(std::uint32_t slot, bool flushed) {
  std::vector<std::uint32_t> w(4, 0);
  KeldaL2::L2Entry e(KeldaCentral::getChipType(kModel), reinterpret_cast<std::uint8_t*>(w.data()), 16, false,
                     0);
  e.validIs(1);
  e.keyTypeIs(0);
  e.vlanIdIs(static_cast<std::uint16_t>(1 + slot % 100));
  e.macAddrIs(Nexo::EthAddr::fromU64(0x001c73000000ull + slot));
  e.moduleIdIs(kModId);
  e.portNumIs(flushed ? kPort : static_cast<std::uint8_t>(kPort + 1 + slot % 16));
  e.localSaIs(1);
  e.confirmedIs(1);
  return w;
}

void BM_FlushByPort(benchmark::State& state) {
  Qit::ManualClockScope clock;
  auto wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  KeldaCentral::ModuleInfo const info(KeldaCentral::ModId(kModId), KeldaCentral::ChipInfo(kModel, "bench1"),
                                      1, kModId + 1);
  KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  for (std::uint16_t p = 0; p < 32; ++p) {
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(kModId, p),
                                     Nexo::IntfId("Ethernet" + std::to_string(p)));
  }
  {
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(kModId, kModel, 4));
    ChipSim::L2ModFifo fifo("kelda-bench-unbound-fifo");
    ChipSim::L2BulkEngine engine(chip, &fifo);
    ChipSim::MemoryRegion const& table = *chip.memory("l2Entry");
    Helper helper;
    helper.queueMgr = KeldaL2::KeldaL2MacQueueMgr::KeldaL2MacQueueMgrIs(wheel, &helper);
    helper.batcher = KeldaL2::L2ModEventSm::L2ModEventSmIs(&helper, wheel);
    helper.batcher->drainSliceIs(1u << 20);
    helper.batcher->initializedIs(true);
    Qit::Ptr<KeldaL2::L2ModFifoIntake> intake = new KeldaL2::L2ModFifoIntake(&helper, fcsd);
    intake->clearModuleInfo();
    intake->handleModuleInfo(info, true);
    helper.programmer = KeldaL2::keldaT2SchanMacProgrammerFactory(
        wheel, info,
        SchanAccel::Coprocessor("benchcop1", kModId, SchanAccel::Fapmask(std::uint64_t(1) << kModId)), fcsd,
        helper.shadow, &helper);

    // The table, full: the flushed port's entries spread evenly over it.
    std::vector<std::uint32_t> flushedSlots(kFlushed);
    for (std::uint32_t k = 0; k < kFlushed; ++k)
      flushedSlots[k] = static_cast<std::uint32_t>(std::uint64_t(k) * table.entries / kFlushed);
    for (std::uint32_t s = 0, k = 0; s < table.entries; ++s) {
      bool const flushed = k < kFlushed && flushedSlots[k] == s;
      if (flushed) ++k;
      chip.storeEntry(table, s, entryImage(s, flushed).data(), 4);
    }
    std::vector<std::vector<std::uint32_t>> flushedImages;
    for (std::uint32_t s : flushedSlots) flushedImages.push_back(entryImage(s, true));

    // The new-entry read of the start-up, on a table without unconfirmed entries.
    helper.programmer->hwInit();
    Qit::activityManager()->runFor(0.01);
    engine.finish();
    Qit::activityManager()->runFor(0.05);
    fifo.pendingDel(kModId);

    std::uint64_t txn = 1000;
    double softwareNs = 0, intakeNs = 0, chipNs = 0;
    std::uint64_t records = 0, flushes = 0;
    bool answered = true;
    for (auto _ : state) {
      for (std::uint32_t k = 0; k < kFlushed; ++k)
        chip.storeEntry(table, flushedSlots[k], flushedImages[k].data(), 4);
      std::uint64_t const deletesBefore = helper.deletes;
      auto cmd = KeldaL2::keldaMacAddrCmdFactory(
          Ozo::macCmdFlushPort, Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId::unchecked(20), 0),
          Nexo::IntfId("Ethernet7"), Bridging::learnedDynamicMac, -1, ++txn, 0, KeldaL2::PortType::fpPort,
          KeldaCentral::KeldaPortId(kModId, kPort), KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
      cmd->reqBitmapIs(std::uint64_t(1) << kModId);
      // The flush's batch reaches the chip, which starts its walk.
      double ns = cpuNs([&] {
        helper.queueMgr->inProgMacOpIs(cmd);
        cmd->statusIs(Ozo::macProgramInProgress);
        helper.programmer->writeToHw(cmd);
        Qit::activityManager()->runFor(0.002);
      });
      chipNs += cpuNs([&] { engine.finish(); });
      // The polls find the walk complete and the command is answered.
      ns += cpuNs([&] { Qit::activityManager()->runFor(0.02); });
      // What the FIFO driver delivers, buffer by buffer.
      std::vector<std::uint8_t> const pending = fifo.pendingRecords(kModId);
      fifo.pendingDel(kModId);
      std::uint32_t const bytes = ChipSim::L2ModFifo::recordBytes(kModel);
      std::uint32_t const perBuffer =
          (ChipSim::L2ModFifo::bufferBytes - ChipSim::L2ModFifo::headerBytes) / bytes;
      std::vector<std::vector<std::uint8_t>> buffers;
      for (std::size_t at = 0; at < pending.size(); at += std::size_t(perBuffer) * bytes) {
        std::size_t const n = std::min<std::size_t>(pending.size() - at, std::size_t(perBuffer) * bytes);
        std::vector<std::uint8_t> b(ChipSim::L2ModFifo::headerBytes + n, 0);
        b[0] = static_cast<std::uint8_t>(kModId);
        std::copy(pending.begin() + std::ptrdiff_t(at), pending.begin() + std::ptrdiff_t(at + n),
                  b.begin() + ChipSim::L2ModFifo::headerBytes);
        buffers.push_back(std::move(b));
      }
      double const in = cpuNs([&] {
        for (auto const& b : buffers) intake->handleBuffer(b.data(), std::uint32_t(b.size()));
        helper.batcher->handleMacEvent();
      });
      intakeNs += in;
      ns += in;
      softwareNs += ns;
      records += pending.size() / bytes;
      ++flushes;
      state.SetIterationTime(ns * 1e-9);
      if (cmd->status() != Ozo::macProgramSuccess || helper.deletes - deletesBefore != kFlushed ||
          pending.size() / bytes != kFlushed)
        answered = false;
    }
    if (!answered || helper.failures != 0)
      state.SkipWithError("the flush did not delete and report exactly the port's entries");
    double const perFlush = softwareNs / double(flushes);
    state.counters["software_ms"] = perFlush * 1e-6;
    state.counters["chip_ms"] = chipNs / double(flushes) * 1e-6;
    state.counters["fifo_records/s"] = double(records) / (intakeNs * 1e-9);
    state.counters["ratio_budget"] = perFlush / kBudgetNs;
    state.counters["goal_budget"] = 1;
    if (perFlush > kBudgetNs) state.SetLabel("over the 50 ms software budget");
    helper.programmer->cleanup();
    helper.programmer = nullptr;
    helper.queueMgr = nullptr;
  }
  KeldaCentral::keldaAttributes()->reset();
}
BENCHMARK(BM_FlushByPort)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
