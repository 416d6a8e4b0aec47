// The MAC table shadow's memory per entry and the CPU time of a flush by port through the flush worker.
//
// Memory: the resident size of the process grows, per MAC entry, by the shadow record, its two module
// bitmaps and its place in the flush indexes; measured at 294,912 entries (a full chip model 2 table: 64
// front-panel interfaces, 64 VLANs) against the same process with an empty shadow; the heap in use split
// between the record collection alone (filled with the same entries in the same run) and the indexes.
// Counters: resident and heap bytes per entry, the records' and the indexes' heap bytes per entry, and the
// ratio of the resident figure to the goal of 128 bytes per entry.
//
// Flush: 100,000 learned entries on one port (among 20,000 on another), flushed by port through FlushSm on
// the manual clock (every slice runs to the end of the walk's keys), the CPU time of all its slices
// together; beside, in the same iterations, the floor: the same keys, in the same order, handed straight to
// the state machine's removal. Counters: milliseconds per flush, the floor's, their ratio, and the ratio to
// the goal of 50 ms.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

namespace {

using KeldaL2::MacEntry;
using KeldaL2::MacTblShadow;

// The state machine's part: a removal marks the entry for deletion (the delete command is not modelled).
class Helper : public KeldaL2::MacShadowHelperIf, public KeldaL2::MacQueueMgrIf {
 public:
  MacTblShadow* shadow = nullptr;
  std::uint64_t removals = 0;
  void hitbitDmaAddrIs(std::uint32_t) override {}
  void removeHost(Bridging::MacVlanPair const& k, Bridging::EntryType) override {
    ++removals;
    shadow->markForDeletion(k);
  }
  KeldaL2::MacQueueMgrIf* macQueueMgr() override { return this; }
  void handleAddrOp(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void handleFlushOpCompleted() override {}
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType, Ozo::MacEntryKey const&,
                                                       Nexo::IntfId const&, Bridging::EntryType, std::int64_t,
                                                       std::uint32_t, std::uint64_t,
                                                       KeldaL2::VxlanInfo) override {
    return nullptr;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const&,
                                                              Nexo::IntfId const&) override {
    return nullptr;
  }
  bool getKeldaPort(Nexo::IntfId const&, KeldaL2::PortType&, KeldaCentral::KeldaPortId&,
                    KeldaCentral::KeldaLag&) const override {
    return false;
  }
  std::uint16_t edgeSvp(Nexo::IntfId const&, Bridging::VlanId) const override { return 0xffff; }
  bool isRemoteVtepSvp(std::uint16_t) const override { return false; }
  Nexo::IntfId edgeSvpPort(std::uint16_t) const override { return Nexo::IntfId(); }
  bool vlanHasVxlanMapping(Bridging::VlanId) const override { return false; }
  std::uint16_t vlanSvp(Bridging::VlanId) const override { return 0xffff; }
  bool switchIntfNativeVlan(Nexo::IntfId const&, Bridging::VlanId*) const override { return false; }
  void flushVlanPort(std::int32_t, Nexo::IntfId const&) override {}
  void flushVlanLag(std::int32_t, Nexo::IntfId const&) override {}
  void addHost(Bridging::MacVlanPair const&, Nexo::IntfId const&, std::uint16_t, bool,
               Bridging::EntryType) override {}
  Qit::Ptr<Bridging::Status const> bridgingStatus() const override { return nullptr; }
  Qit::Ptr<KeldaL2::ModMcIdToPortBitmapDir const> modMcIdToPortBitmaps() const override { return nullptr; }
};

struct World {
  World() {
    fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
    tbl = KeldaL2::macAddrTblShadowFactory("macAddrTblShadow");
    shadow = new MacTblShadow(0, fcsd, &helper, 2, tbl);
    helper.shadow = shadow.ptr();
    shadow->resetToCleanState();
  }
  // A learned entry as a completed add leaves it (programmed and learned on module 0).
  void learn(std::uint32_t n, std::uint16_t vlan, Nexo::IntfId const& intf, std::uint16_t port) {
    Nexo::EthAddr mac(0, 0x1c, 0x73, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n));
    shadow->addEntry(0x1, -1, mac, vlan, Bridging::EntryType(0), KeldaL2::PortType::fpPort,
                     KeldaCentral::KeldaPortId(0, port), KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo(), -1,
                     0, true, false, true, intf);
  }
  // First, so that it goes last: the shadow's blocks are dropped after the shadow.
  KeldaBench::DmaNamespaceScope const dma{"macshadow"};
  Qit::ManualClockScope clock;
  Helper helper;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl;
  Qit::Ptr<MacTblShadow> shadow;
};

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Bytes of heap in use.
double heapBytes() { return double(mallinfo2().uordblks); }

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr std::uint32_t kTableEntries = 294912;

void BM_ShadowMemoryPerEntry(benchmark::State& state) {
  std::vector<Nexo::IntfId> intfs;
  for (int i = 1; i <= 64; ++i) intfs.emplace_back("Ethernet" + std::to_string(i));
  double residentPerEntry = 0, heapPerEntry = 0, recordHeapPerEntry = 0;
  for (auto _ : state) {
    {
      // The whole shadow, from the resident size (first, while the heap has no freed memory to reuse) and
      // from the heap in use.
      World w;
      long resident = residentBytes();
      double heap = heapBytes();
      for (std::uint32_t n = 0; n < kTableEntries; ++n)
        w.learn(n, std::uint16_t(1 + n % 64), intfs[(n / 64) % 64], std::uint16_t(1 + (n / 64) % 64));
      residentPerEntry = double(residentBytes() - resident) / kTableEntries;
      heapPerEntry = (heapBytes() - heap) / kTableEntries;
      benchmark::DoNotOptimize(w.tbl->macEntrySize());
    }
    {
      // The record collection alone, with the same entries (heap in use: the freed memory is reused).
      World w;
      double heap = heapBytes();
      for (std::uint32_t n = 0; n < kTableEntries; ++n) {
        MacEntry e(Bridging::MacVlanPair(
            Nexo::EthAddr(0, 0x1c, 0x73, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)),
            Bridging::VlanId(1 + n % 64)));
        e.intfIdIs(intfs[(n / 64) % 64]);
        e.validIs(1);
        e.bitmapIs(1);
        e.learningBitmapIs(1);
        w.tbl->macEntryIs(e);
      }
      recordHeapPerEntry = (heapBytes() - heap) / kTableEntries;
    }
  }
  state.counters["residentBytesPerEntry"] = residentPerEntry;
  state.counters["heapBytesPerEntry"] = heapPerEntry;
  state.counters["recordHeapBytesPerEntry"] = recordHeapPerEntry;
  state.counters["indexHeapBytesPerEntry"] = heapPerEntry - recordHeapPerEntry;
  state.counters["ratio_goal128"] = residentPerEntry / 128.0;
  state.counters["goal_goal128"] = 1;
  if (residentPerEntry > 128.0) state.SetLabel("over the 128 bytes per entry goal");
}
BENCHMARK(BM_ShadowMemoryPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FlushByPort(benchmark::State& state) {
  World w;
  Nexo::IntfId port("Ethernet1"), other("Ethernet2");
  std::vector<Bridging::MacVlanPair> keys;
  for (std::uint32_t n = 0; n < 100000; ++n) {
    w.learn(n, std::uint16_t(1 + n % 100), port, 1);
    keys.emplace_back(
        Nexo::EthAddr(0, 0x1c, 0x73, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)),
        Bridging::VlanId(1 + n % 100));
  }
  for (std::uint32_t n = 100000; n < 120000; ++n) w.learn(n, std::uint16_t(1 + n % 100), other, 2);
  // The floor visits the keys in the order the port's index lists them (VLAN, then MAC), so that both sides
  // touch the table in the same order.
  std::sort(keys.begin(), keys.end(), [](Bridging::MacVlanPair const& a, Bridging::MacVlanPair const& b) {
    return KeldaL2::packMacVlanKey(a) < KeldaL2::packMacVlanKey(b);
  });
  auto unmark = [&] {
    for (auto const& k : keys) {
      MacEntry e = w.shadow->macEntry(k);
      e.markedForDeletionIs(0);
      w.shadow->macEntryIs(e);
    }
  };
  double flushSec = 0, floorSec = 0;
  std::uint64_t txn = 1, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    unmark();
    state.ResumeTiming();
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(
        Ozo::macCmdFlushPort, Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId::unchecked(0)), port,
        Bridging::EntryType(0), -1, ++txn, 0, KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 1),
        KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
    double t0 = cpuSeconds();
    w.shadow->flush(Qit::Ptr<Ozo::IndirectAccessMacCmd>(cmd.ptr()));
    Qit::activityManager()->runUntilIdle();
    flushSec += cpuSeconds() - t0;
    state.PauseTiming();
    unmark();
    state.ResumeTiming();
    double t1 = cpuSeconds();
    for (auto const& k : keys) {
      MacEntry e = w.shadow->macEntry(k);
      if (!e.markedForDeletion() && !e.staticEntry()) w.helper.removeHost(k, Bridging::EntryType(0));
    }
    floorSec += cpuSeconds() - t1;
    ++runs;
  }
  state.counters["flushMs"] = flushSec * 1e3 / double(runs);
  state.counters["floorMs"] = floorSec * 1e3 / double(runs);
  state.counters["ratio_floor"] = flushSec / floorSec;
  state.counters["ratio_goal50ms"] = flushSec * 1e3 / double(runs) / 50.0;
  state.counters["goal_goal50ms"] = 1;
  if (flushSec * 1e3 / double(runs) > 50.0) state.SetLabel("over the 50 ms goal");
}
BENCHMARK(BM_FlushByPort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
