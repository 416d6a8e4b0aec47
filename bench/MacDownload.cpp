// The download of a full MAC table, 294,912 entries (chip model 2), to a newly inserted module.
//
// Set-up of each iteration, not timed: module 1's simulated table is filled to its last slot with dynamic
// entries placed as the chip's own hash places them (so the same keys fit another chip of the model
// exactly); the MAC address state machine recovers it into the shadow as a warm restart does (module 1 a
// staging candidate, read back and rebuilt); each entry is then made what the reconciliation leaves of a
// learned host that stays (no longer stale, on its interface), and start-up ends. Timed: module 2, same
// model, empty,
// inserted through the state machine's `handleModule` (its programmer, hardware initialisation, the read
// of new entries and the download of the whole software table), and the loop run until every entry is on
// module 2 and in its shadow bitmap: queue manager, programmer, batches, command ring and the simulated
// chip's S-channel inserts (their share is included).
//
// Counters: "cpu_s" (CPU seconds of the thread per download), "ratio_goal" (over the 0.1 s goal; above 1
// misses it), "goal_goal" (1), "entries/s"; beside them, per download, "agent_cpu_s" (less the simulated
// chips' share; a real chip inserts in hardware), "chip_ms" (the chips' share) and "kernel_s" (the system's
// share of the thread's CPU time: mostly the pages made resident for the MAC commands, one per entry, which
// the download makes in one walk and holds until each is answered; the queue sends them in slices, so the
// chip messages and batches of only one slice are alive at a time). The chips' clock (ChipSim::ChipClock)
// costs a few percent of the download: it runs in every other download only, which gives the chips' share of
// the time; "cpu_s" is the mean of the others, and the agent's and the chips' figures are that mean split by
// the share. Beside them, of those same downloads: "first_cpu_s" and "first_kernel_s", the process's first
// download, which also makes the commands' pages resident, and "later_cpu_s", the mean of the later ones,
// which find those pages in place. A run that misses the goal says so in its label.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/ChipClock.h"
#include "chipsim/HostDma.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2Table.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kPorts = 64;
constexpr double kGoalS = 0.1;

// Profiling of the timed part alone: with $KELDAL2_PERF_CTL naming a perf control FIFO (perf record
// --control fifo:<ctl> -D -1), the timed part is bracketed by "enable" and "disable".
void perfControl(char const* what) {
  static FILE* const ctl = [] {
    char const* path = std::getenv("KELDAL2_PERF_CTL");
    return path ? std::fopen(path, "w") : nullptr;
  }();
  if (!ctl) return;
  std::fputs(what, ctl);
  std::fflush(ctl);
  // perf takes the command a moment later: wait, so that no untimed work is sampled.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

using KeldaBench::threadCpuNs;

// The system's share of the calling thread's CPU time, in nanoseconds.
double threadKernelNs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_stime.tv_sec) * 1e9 + double(u.ru_stime.tv_usec) * 1e3;
}

// The times of the timed part, in nanoseconds: the thread's CPU time, the chips' share of it and the
// system's.
struct Times {
  double cpu = 0;
  double chip = 0;
  double kernel = 0;
  Times& operator+=(Times const& o) {
    cpu += o.cpu;
    chip += o.chip;
    kernel += o.kernel;
    return *this;
  }
};

// One step of the timed part. Not inlined, so that a profiler can take the timed part alone (perf through
// $KELDAL2_PERF_CTL; valgrind --tool=callgrind --toggle-collect='*timedStep*').
template <class F>
[[gnu::noinline]] Times timedStep(F&& f) {
  perfControl("enable\n");
  double const t0 = threadCpuNs();
  double const k0 = threadKernelNs();
  double const c0 = ChipSim::ChipClock::ns();
  f();
  Times const t{threadCpuNs() - t0, ChipSim::ChipClock::ns() - c0, threadKernelNs() - k0};
  perfControl("disable\n");
  return t;
}

struct Module {
  Module(std::uint32_t modId, ChipSim::L2ModFifo& fifo)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(kModel, "chip" + std::to_string(modId)), 1,
             modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(std::uint64_t(1) << modId)),
        chip(ChipSim::catalogueChipConfig(modId, kModel, 4), ChipSim::hostDma()),
        table(chip),
        engine(chip, &fifo) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
    chip.regIs("l2FifoEnableReg", 0x2);
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  ChipSim::L2BulkEngine engine;
};

// Fills every slot of the module's table: keys taken in turn (runs of 4,608 consecutive MACs per VLAN, 64
// VLANs, 64 ports of module 1) and kept where their bucket still has room, until no slot is free. (Keys
// whose VLAN changes with the MAC's low bits would share the software table's hash, the MAC's hash
// exclusive-or the VLAN id, and make every lookup walk a chain.)
void fill(Module& m) {
  auto const rec = KeldaL2::L2MemRegInfo::memRegParam(kModel, KeldaL2::l2Entry);
  std::vector<std::uint32_t> w(rec->entryWords());
  std::vector<std::uint8_t> used(m.table.buckets(), 0);
  std::uint32_t placed = 0;
  for (std::uint64_t k = 0; placed < m.table.slots(); ++k) {
    ChipSim::L2Table::Key const key{0, static_cast<std::uint16_t>(1 + (k / 4608) % 64), 0x001c73000000ull + k,
                                    false};
    std::uint32_t const b = m.table.bucketOf(key);
    if (used[b] == ChipSim::L2Table::bucketSlots) continue;
    std::fill(w.begin(), w.end(), 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(kModel), reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(w.size() * 4), true,
                       static_cast<std::uint8_t>(rec->version()));
    v.validIs(1);
    v.macAddrIs(Nexo::EthAddr::fromU64(key.mac));
    v.vlanIdIs(key.vlanOrVfi);
    v.portNumIs(static_cast<std::uint8_t>(1 + (k / 64) % kPorts));
    v.moduleIdIs(1);
    v.confirmedIs(1);
    std::uint32_t slot = 0;
    if (m.table.place(w.data(), false, &slot) != ChipSim::L2Table::Placed::inserted) continue;
    ++used[b];
    ++placed;
  }
}

void BM_FullTableDownloadToNewModule(benchmark::State& state) {
  Qit::ManualClockScope clock;
  Times plain, clocked;
  std::uint64_t clockedDownloads = 0;
  // The process's first download also makes its commands' memory resident (every command is held at once);
  // the later ones find those pages in place.
  static bool firstOfProcess = true;
  Times firstDownload, later;
  std::uint64_t laterDownloads = 0;
  std::uint32_t entries = 0;
  std::uint64_t downloads = 0;
  std::string failure;
  for (auto _ : state) {
    KeldaBench::DmaNamespaceScope const dma("macdownload");
    auto wheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
        new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
    for (std::uint32_t mod : {1u, 2u}) {
      for (std::uint16_t p = 1; p <= kPorts; ++p) {
        Nexo::IntfId const intf("Ethernet" + std::to_string(mod) + "/" + std::to_string(p));
        fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(mod, p), intf);
        fcsd->keldaIntfToPortIdIs(intf, KeldaCentral::KeldaPortId(mod, p));
      }
    }
    auto record = KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
    auto staging = KeldaL2::l2xStagingConfigFactory();
    auto status = KeldaL2::l2StagingStatusFactory();
    Qit::Ptr<Bridging::Config> bridgingConfig = new Bridging::Config(Qit::Name("config"));
    Qit::Ptr<KeldaL2::MacAddrSm> helper = KeldaL2::keldaL2MacAddrSmHelperFactory(
        Qit::Name("macHelper"), wheel, fcsd, 0, staging, Qit::Ptr<KeldaL2::L2StagingStatus const>(status),
        nullptr, bridgingConfig);
    helper->macAddrTblShadowIs(record);
    {
      ChipSim::L2ModFifo fifo("kelda-bench-unbound-fifo");
      auto first = std::make_unique<Module>(1, fifo);
      fill(*first);
      // The warm restart: module 1 recovered into the shadow, then the end of start-up.
      helper->handleModule(first->info, first->cop, true);
      status->l2xCandidateModIdIs(KeldaCentral::ModId(1), true);
      auto initialized = [&] {
        return staging->stagedModId(KeldaCentral::ModId(1)).stage() == KeldaL2::StagedModId::initialized;
      };
      for (int step = 0; step < 1000 && !initialized(); ++step) Qit::activityManager()->runFor(0.01);
      // What the reconciliation leaves of a learned host that stays: no longer stale, on its interface.
      for (auto it = helper->macTblShadow()->tbl()->macEntryIteratorConst(); it; ++it) {
        KeldaL2::MacEntry e = it.value();
        e.staleIs(0);
        e.entryTypeIs(Bridging::learnedDynamicMac);
        e.intfIdIs(fcsd->keldaLogicalPortIdToIntf(KeldaCentral::KeldaModPort(e.modId(), e.port())));
        helper->macTblShadow()->tbl()->macEntryIs(e);
      }
      helper->processModuleComplete();
      Qit::activityManager()->runFor(0.5);
      entries = helper->macTblShadow() ? helper->macTblShadow()->tbl()->macEntrySize() : 0;
      if (!initialized() || entries != first->table.slots()) {
        failure = "module 1 was not recovered whole";
      } else {
        auto second = std::make_unique<Module>(2, fifo);
        bool const clockOn = downloads % 2 == 1;
        ChipSim::ChipClock::onIs(clockOn);
        Times t = timedStep([&] { helper->handleModule(second->info, second->cop, true); });
        // The loop runs in slices; the count of the chip's entries between them is not timed.
        for (int step = 0; step < 2000 && second->table.count() < entries; ++step)
          t += timedStep([] { Qit::activityManager()->runFor(0.01); });
        std::uint64_t const bit2 = std::uint64_t(1) << 2;
        std::uint32_t held = 0;
        for (auto it = helper->macTblShadow()->tbl()->macEntryIteratorConst(); it; ++it)
          if (it.value().bitmap() & bit2) ++held;
        if (second->table.count() != entries || held != entries) {
          failure = "the download left entries off module 2 (" + std::to_string(second->table.count()) +
                    " on the chip, " + std::to_string(held) + " in the shadow bitmap)";
        } else {
          (clockOn ? clocked : plain) += t;
          if (clockOn) ++clockedDownloads;
          if (!clockOn && firstOfProcess) {
            firstDownload = t;
            firstOfProcess = false;
          } else if (!clockOn) {
            later += t;
            ++laterDownloads;
          }
          ++downloads;
          state.SetIterationTime(t.cpu * 1e-9);
        }
        ChipSim::ChipClock::onIs(false);
        helper->handleModule(second->info, second->cop, false);
      }
      helper->handleModule(first->info, first->cop, false);
      helper = nullptr;
    }
    KeldaCentral::keldaAttributes()->reset();
    if (!failure.empty()) break;
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double const perDownload = plain.cpu / double(downloads - clockedDownloads) * 1e-9;
  double const chipShare = clocked.cpu > 0 ? clocked.chip / clocked.cpu : 0;
  state.counters["cpu_s"] = perDownload;
  state.counters["ratio_goal"] = perDownload / kGoalS;
  state.counters["goal_goal"] = 1;
  state.counters["entries/s"] = double(entries) / perDownload;
  state.counters["agent_cpu_s"] = perDownload * (1 - chipShare);
  state.counters["chip_ms"] = perDownload * chipShare * 1e3;
  state.counters["kernel_s"] = (plain.kernel + clocked.kernel) / double(downloads) * 1e-9;
  if (firstDownload.cpu > 0) {
    state.counters["first_cpu_s"] = firstDownload.cpu * 1e-9;
    state.counters["first_kernel_s"] = firstDownload.kernel * 1e-9;
  }
  if (laterDownloads > 0) state.counters["later_cpu_s"] = later.cpu / double(laterDownloads) * 1e-9;
  if (perDownload > kGoalS) state.SetLabel("over the 0.1 s goal");
}
BENCHMARK(BM_FullTableDownloadToNewModule)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
