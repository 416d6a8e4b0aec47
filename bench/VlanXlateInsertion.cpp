// A chip module inserted into a system whose VLAN translations are configured already: the ingress and
// egress VLAN translation managers replay every configured key onto the new module (each key hashed and
// placed in the module's table, its entry posted through the command ring and written by the simulated
// model-2 chip). The keys are on front-panel ports of the inserted module (module 2; module 1 is in
// throughout), so the insertion places them on it alone. Each iteration takes module 2 out (untimed) and
// inserts it again, timed from the insertion until the ring is idle; its chip keeps what it held, and the
// insertion writes every entry again.
//
// BM_FullTableToNewModule: as many ingress translations as module 2's 16,384-slot VLAN_XLATE table holds.
// Counters: "cpu_s" (the thread's CPU time per insertion, the chips' share included), "agent_cpu_s" (less
// the chips' time), "entries" (entries the new module holds), "entries/s", "heap_B/entry" and
// "shadow_B/entry" (per entry: what the insertion added to the heap in use, the module's hash table, entry
// ids and posted parameters; and the bytes of the module's VLAN_XLATE shadow image in DMA memory).
//
// BM_InsertionReplays: 4,000 port mappings in each direction (40 ports x 100 VLANs), 1,000 VFIs mapped to
// VNIs (the VNI entries going to every module) and 500 remote VTEPs, each with its SOURCE_VP entry from the
// SVP manager. Besides the two replays the insertion downloads the VXLAN tables a module joining a running
// system is given whole (VFI, EGR_VFI, SOURCE_VP and the tag-action profiles), which carries the VTEPs'
// entries. The remote-VTEP requests are written as the VNI helper writes them (hardware learning, class id
// 2). Counters: "cpu_s", "agent_cpu_s", "entries" (VLAN_XLATE and EGR_VLAN_XLATE entries the new module
// holds), "vtep_svps" (remote VTEPs whose SOURCE_VP entry the new module's chip holds as the shadow does,
// checked after the first insertion).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KeldaCentral/RemoteVtep.h"
#include "KeldaCentral/SvpShim.h"
#include "KeldaCommon/QosTrust.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Qit/ActivityManager.h"
#include "chipsim/ChipClock.h"
#include "cmdring/KeldaL2VxlanTableDownload.h"
#include "mcast/KeldaL2McastTypes.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "tests/src/vlanxlatemgr/helpers/TranslationWorld.h"

namespace {

constexpr std::uint32_t kModel = 2;
constexpr std::uint32_t kTable = 16384;
constexpr std::uint32_t kRemoteVteps = 500;

using KeldaBench::threadCpuNs;

double heapBytes() {
  struct mallinfo2 const m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

Nexo::IntfId port(std::uint32_t m, std::uint32_t p) {
  return Nexo::IntfId("Ethernet" + std::to_string(m) + "/" + std::to_string(p));
}

// The translation world over model-2 chips with both managers, the SVP manager beside them (over its request
// and result records), module 1 inserted.
struct World : XlateTest::TranslationWorld {
  World() : TranslationWorld(kModel, 16) {
    ingressProfilesAtStart();
    egressProfilesAtStart();
    ingress = makeIngress(kTable);
    egress = makeEgress(kTable, 1);
    egress->handleInitialized();
    svp = KeldaL2::SvpManager::SvpManagerIs(16384, svpRequests, svpResults, shimStatus, trust, vtepCounters,
                                            fcsd);
    insert(1);
    ingress->subIntfHwReadyIs(true);
    egress->subIntfHwReadyIs(true);
    ring.run();
  }
  ~World() {
    svp = nullptr;
    ingress = nullptr;
    egress = nullptr;
  }
  // The module's insertion as the unicast agent plays it: the two managers' replays, then (`vxlanTables`)
  // the VXLAN tables a module joining a running system is given whole.
  void insert(std::uint32_t m, bool vxlanTables = false) {
    ring.insert(m, static_cast<std::uint16_t>(m));
    KeldaCentral::ModuleInfo info = ring.module(m);
    info.switchId = 1;
    moduleInfoIs(info);
    ingress->handleModule(info, true);
    egress->handleModule(info, true);
    if (vxlanTables) KeldaL2::bulkDownloadVxlanTables(*KeldaL2::cmdRingManager, m);
  }
  void remove(std::uint32_t m) {
    KeldaCentral::ModuleInfo const info = ring.module(m);
    ingress->handleModule(info, false);
    egress->handleModule(info, false);
    ring.remove(m);
    ring.run();
  }
  std::size_t validEntries(KeldaCentral::HwTableBase const& t) const {
    std::size_t n = 0;
    for (std::uint32_t id = 0; id < kTable; ++id) n += t.isEntryValid(id);
    return n;
  }
  std::size_t ingressEntries(std::uint32_t m) const {
    return validEntries(*KeldaL2::cmdRingManager->vlanXlateTable(m));
  }
  std::size_t egressEntries(std::uint32_t m) const {
    return validEntries(*KeldaL2::cmdRingManager->egrVlanXlateTable(m));
  }
  // The remote VTEPs whose SOURCE_VP entry module m's chip holds as the shadow does.
  std::size_t vtepSvpsOnChip(std::uint32_t m) {
    auto const& table = *KeldaL2::cmdRingManager->sourceVpTable();
    std::size_t n = 0;
    for (auto it = svpResults->remoteVtepStatusIteratorConst(); it; ++it) {
      Qit::U16 const i = it.value().virtualPort().vpIndex();
      if (i == KeldaL2::SvpManager::kInvalidSvp || !table.isEntryValid(i)) continue;
      n += ring.chip(m).entry("sourceVp", i) == CmdRingTest::World::shadowEntry(table, i);
    }
    return n;
  }

  Qit::Ptr<KeldaL2::SvpConfig> svpRequests = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> svpResults = new KeldaL2::SvpStatus();
  Qit::Ptr<KeldaCentral::SvpShimStatus> shimStatus = new KeldaCentral::SvpShimStatus(Qit::Name("shimStatus"));
  Qit::Ptr<KeldaCommon::Qos::TrustStatus> trust = new KeldaCommon::Qos::TrustStatus(Qit::Name("trust"));
  Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> vtepCounters =
      new Ozo::FlexCounter::VtepFlexCounterStatus(Qit::Name("vtepCounters"));
  Qit::Ptr<KeldaL2::VlanXlateManager> ingress;
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> egress;
  Qit::Ptr<KeldaL2::SvpManager> svp;
};

struct Insertion {
  double cpuNs = 0;
  double chipNs = 0;
  double heap = 0;
};

// Module m inserted (its simulated chip made first, untimed) and the ring run until idle.
Insertion insertTimed(World& w, std::uint32_t m, bool vxlanTables = false) {
  w.ring.chip(m);
  Insertion r;
  double const heap0 = heapBytes();
  ChipSim::ChipClock::nsReset();
  double const t0 = threadCpuNs();
  w.insert(m, vxlanTables);
  w.ring.run();
  r.cpuNs = threadCpuNs() - t0;
  r.chipNs = ChipSim::ChipClock::ns();
  r.heap = heapBytes() - heap0;
  return r;
}

// Module 2's ports known to the common data (its module information too), before the module is inserted.
void portsOfModule2(World& w, std::uint16_t ports) {
  KeldaCentral::ModuleInfo info = w.ring.module(2);
  info.switchId = 1;
  w.moduleInfoIs(info);
  for (std::uint16_t p = 1; p <= ports; ++p)
    w.fcsd->keldaIntfToPortIdIs(port(2, p), KeldaCentral::KeldaPortId(2, p));
}

void BM_FullTableToNewModule(benchmark::State& state) {
  World w;
  // Keys on 64 ports of module 2, offered with the module in until the first it cannot place (dropped
  // again, with the rest); the module then taken out and inserted again once, and a key the replay did not
  // place dropped too, so that every iteration downloads a table the module holds whole.
  portsOfModule2(w, 64);
  w.ring.chip(2);
  w.insert(2);
  w.ring.run();
  for (std::uint32_t i = 0; i < kTable; ++i) {
    KeldaCentral::PortVlanKey const key(port(2, 1 + i % 64), Bridging::VlanId(1 + i / 64));
    w.config->portVlanXlateConfigIs(KeldaL2::PortVlanXlateConfig(key, Bridging::VlanId(4000), false));
    if (!w.status->portVlanXlateStatus(key).hwProgramStatus()) {
      w.config->portVlanXlateConfigDel(key);
      break;
    }
  }
  w.ring.run();
  w.remove(2);
  w.insert(2);
  w.ring.run();
  std::vector<KeldaCentral::PortVlanKey> unplaced;
  for (auto it = w.config->portVlanXlateConfigIteratorConst(); it; ++it) {
    if (!w.status->portVlanXlateStatus(it.key()).hwProgramStatus()) unplaced.push_back(it.key());
  }
  for (auto const& key : unplaced) w.config->portVlanXlateConfigDel(key);
  w.ring.run();
  double const configured = double(w.config->portVlanXlateConfigSize());
  ChipSim::ChipClock::onIs(true);
  Insertion sum;
  double entries = 0;
  for (auto _ : state) {
    // Taken out (untimed); its chip keeps what it held, and the insertion writes every entry again.
    w.remove(2);
    Insertion const r = insertTimed(w, 2);
    sum.cpuNs += r.cpuNs;
    sum.chipNs += r.chipNs;
    sum.heap += r.heap;
    entries += double(w.ingressEntries(2));
  }
  ChipSim::ChipClock::onIs(false);
  double const n = double(state.iterations());
  state.counters["cpu_s"] = sum.cpuNs / n * 1e-9;
  state.counters["agent_cpu_s"] = (sum.cpuNs - sum.chipNs) / n * 1e-9;
  state.counters["entries"] = entries / n;
  state.counters["entries/s"] = entries / (sum.cpuNs * 1e-9);
  state.counters["heap_B/entry"] = sum.heap / entries;
  KeldaCentral::HwTableBase const& shadow = *KeldaL2::cmdRingManager->vlanXlateTable(2);
  state.counters["shadow_B/entry"] =
      double(shadow.entrySzWords()) * 4.0 * double(shadow.maxEntries()) / (entries / n);
  if (entries / n < configured) state.SetLabel("the new module took fewer entries than are configured");
}
BENCHMARK(BM_FullTableToNewModule)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InsertionReplays(benchmark::State& state) {
  World w;
  // Mappings in both directions on 40 ports of module 2 (not inserted yet) x 100 VLANs.
  portsOfModule2(w, 40);
  for (std::uint32_t i = 0; i < 4000; ++i) {
    KeldaCentral::PortVlanKey const key(port(2, 1 + i % 40), Bridging::VlanId(1 + i / 40));
    Bridging::VlanId const to(2000 + i / 40);
    w.config->portVlanXlateConfigIs(KeldaL2::PortVlanXlateConfig(key, to, false));
    w.egrConfig->egrPortVlanXlateConfigIs(KeldaL2::EgrPortVlanXlateConfig(key, to, false));
  }
  for (std::uint32_t vfi = 1; vfi <= 1000; ++vfi)
    w.vfiConfig->egrVlanXlateVxlanVfiConfigIs(
        KeldaL2::EgrVlanXlateVxlanVfiConfig(vfi, Vxlan::Vni(10000 + vfi)));
  for (std::uint32_t i = 0; i < kRemoteVteps; ++i) {
    KeldaCentral::RemoteVtepKey const k =
        KeldaCentral::RemoteVtepKey::single(Nexo::IpAddr::fromHostOrder(0x0a000100 + i));
    w.svpRequests->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(k, KeldaL2::cmlHwLearn, 2, 0, 0));
  }
  w.ring.run();
  ChipSim::ChipClock::onIs(true);
  Insertion sum;
  double entries = 0;
  double vtepSvps = 0;
  bool inserted = false;
  for (auto _ : state) {
    // Module 2 taken out again (untimed) after the first insertion; its chip keeps what it held, and the
    // insertion writes every entry again.
    if (inserted) w.remove(2);
    Insertion const r = insertTimed(w, 2, true);
    if (!inserted) vtepSvps = double(w.vtepSvpsOnChip(2));
    inserted = true;
    sum.cpuNs += r.cpuNs;
    sum.chipNs += r.chipNs;
    entries += double(w.ingressEntries(2) + w.egressEntries(2));
  }
  ChipSim::ChipClock::onIs(false);
  double const n = double(state.iterations());
  state.counters["cpu_s"] = sum.cpuNs / n * 1e-9;
  state.counters["agent_cpu_s"] = (sum.cpuNs - sum.chipNs) / n * 1e-9;
  state.counters["entries"] = entries / n;
  state.counters["vtep_svps"] = vtepSvps;
  if (entries / n < 9000) state.SetLabel("the new module took fewer than the 9,000 configured entries");
  if (vtepSvps < kRemoteVteps) state.SetLabel("the new module's chip lacks remote-VTEP SOURCE_VP entries");
}
BENCHMARK(BM_InsertionReplays)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
