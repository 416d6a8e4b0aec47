// The SVP manager: reserved indexes and default entries, the four kinds of request on a simulated chip,
// the VTEP counters and the QoS profiles, a full table, the usage report and the self-check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KeldaCentral/SvpShim.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "cmdring/KeldaL2VxlanTableDownload.h"
#include "src/vfi/helpers/VxlanTableWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "svpmgr/KeldaL2SvpManagerReactors.h"

namespace {

using KeldaCentral::PortVlanKey;
using KeldaCentral::RemoteVtepKey;
using VxlanTableTest::StderrCapture;

// The key made here serves on both sides of a test: it files the request in the config and later
// finds the result in the status and in the shim, so both must be built from the same port and
// VLAN.
PortVlanKey edgeKey(char const* port, std::uint16_t vlan) {
  return PortVlanKey(Nexo::IntfId(port), Bridging::VlanId(vlan));
}
// A request with fixed fields, so tests can expect exact values in the table: flags 8, class 1 (3
// for a peer link), source module 1, source port 3, IPv4 on and IPv6 off. The constructor takes no
// trust, so it is set in a second step; the DSCP profile 5 seen in the table entry comes from
// there.
KeldaL2::EdgeVportConfigEntry edge(char const* port, std::uint16_t vlan, bool peerLink = false) {
  KeldaL2::EdgeVportConfigEntry e(edgeKey(port, vlan), 8, peerLink ? 3 : 1, 1, 3, peerLink, true, false);
  e.trustStatusIs(KeldaCommon::Qos::PortTrustStatus(1, 5, 6, 0));
  return e;
}
// With the defaults the key is a single VTEP. Kind 2 with a group number gives the sort of key
// that the usage report counts under VTEP_GROUPs instead of VTEPs.
RemoteVtepKey vtep(char const* addr, Qit::U8 kind = 1, Qit::U32 group = 0) {
  return RemoteVtepKey(kind, Nexo::IpAddr::fromString(addr), Ozo::SwTunnelGroupId(group));
}

// One manager on a simulated chip, together with the inputs it reads and the results it writes. A
// test changes `config`, `qos` or `vtepCounters` and then looks at `status`, `shim`, the shadow
// table or the chip. The manager reacts within the setter's own call, so its result can be read on
// the next line.
struct World : VxlanTableTest::ChipWorld {
  // A table size of 0 means the size that goes with the forwarding mode: 8192 entries with VFI
  // forwarding, 16384 without. The profiles are set before the manager is made because start-up
  // copies them into the default entries; set afterwards, they would arrive as changes and test
  // another path.
  explicit World(bool vfiForwarding = false, Qit::U32 tableSize = 0) : ChipWorld(2, vfiForwarding) {
    qos->dscpTableProfileIs(3);
    qos->defDscpProfileIs(4);
    qos->globalCosProfileIs(5);
    make(tableSize ? tableSize : (vfiForwarding ? 8192 : 16384));
  }
  // A destructor's body runs before members and base are torn down, so this reference to the
  // manager is dropped while the simulated chip and the manager's inputs still exist.
  ~World() { mgr = nullptr; }
  // Kept apart from the constructor so that a test can drop the manager, change its inputs and
  // build a second one on the same chip, as the warm restart does. It passes whatever the members
  // hold at that moment, so a replaced `status` must be in place before the call.
  void make(Qit::U32 size) {
    mgr = KeldaL2::SvpManager::SvpManagerIs(size, config, status, shim, qos, vtepCounters, fcsd);
  }
  // The shadow table belongs to the global command ring manager and not to the SVP manager. It
  // therefore keeps its entries when `mgr` is dropped, which the warm restart test depends on.
  static KeldaL2::SourceVpShadowTable& table() { return *KeldaL2::cmdRingManager->sourceVpTable(); }
  // Returns a copy of the record: one taken before a change keeps its old values, so a test has to
  // read the entry again after each step.
  KeldaL2::SourceVpParam entry(std::uint32_t i) { return table().getParam(i); }
  // The result is 65535 when the request holds no index. Test for that before using the value as a
  // table index, since it lies beyond every table size used here.
  Qit::U16 edgeSvp(PortVlanKey const& k) { return status->edgeVportStatus(k).virtualPort().vpIndex(); }
  // The report is written to a file descriptor, so a temporary file stands in for the socket and
  // is read back into a string.
  std::string show() {
    std::FILE* f = std::tmpfile();
    mgr->showVirtualPorts(static_cast<Qit::U32>(fileno(f)), false);
    // The descriptor and the stream share one file position, which the report has left at the end
    // of its text; without going back, the loop would read nothing.
    std::rewind(f);
    std::string out;
    // `c` is an int because fgetc returns EOF outside the range of a byte; kept in a char, EOF
    // could be confused with a real byte.
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
  }

  // These inputs and results have initializers and so exist before the constructor's body runs,
  // which is what lets it set the profiles and call `make`.
  Qit::Ptr<KeldaL2::SvpConfig> config = KeldaL2::svpConfigFactory();
  Qit::Ptr<KeldaL2::SvpStatus> status = KeldaL2::svpStatusFactory();
  Qit::Ptr<KeldaCentral::SvpShimStatus> shim = new KeldaCentral::SvpShimStatus(Qit::Name("shimstatus"));
  Qit::Ptr<KeldaCommon::Qos::TrustStatus> qos = new KeldaCommon::Qos::TrustStatus(Qit::Name("trust"));
  Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> vtepCounters =
      new Ozo::FlexCounter::VtepFlexCounterStatus(Qit::Name("vtepCounters"));
  // Declared last, after everything that `make` passes to it. It stays null until then, and again
  // between the two managers of a warm restart.
  Qit::Ptr<KeldaL2::SvpManager> mgr;
};

// Runs start-up once in each forwarding mode. Indexes 0, 1 and 3 are reserved in both; index 2 is
// reserved, and its entry posted, with VFI forwarding alone. That gives 3 bits set in the first
// case and 4 in the second.
TEST(SvpManager, StartUpReservesIndexesAndPostsTheDefaultEntries) {
  struct Case {
    bool vfiForwarding;
    Qit::U32 size;
    std::uint32_t bits;
    bool entry2;
  };
  for (Case const& c : {Case{false, 16384, 3, false}, Case{true, 8192, 4, true}}) {
    World w(c.vfiForwarding);
    EXPECT_EQ(w.mgr->svpTableSize(), c.size);
    EXPECT_EQ(w.mgr->svpBitmap()->numBitsInSetState(), c.bits);
    for (std::uint32_t i : {0u, 1u, 3u}) EXPECT_TRUE(w.mgr->svpBitmap()->isBitSet(i)) << i;
    EXPECT_EQ(w.mgr->svpBitmap()->isBitSet(2), c.entry2);
    // Index 0 is reserved without having an entry: its bit is set in the bitmap, yet nothing is
    // valid at it in the table. A set bit alone therefore doesn't promise a valid entry.
    EXPECT_FALSE(w.table().isEntryValid(0));
    EXPECT_TRUE(w.table().isEntryValid(1));
    EXPECT_EQ(w.table().isEntryValid(2), c.entry2);
    EXPECT_TRUE(w.table().isEntryValid(3));
    KeldaL2::SourceVpParam const e1 = w.entry(1);
    EXPECT_TRUE(e1.networkPort());
    EXPECT_EQ(e1.classId(), 2);
    EXPECT_EQ(e1.tpidEnable(), 8);
    EXPECT_TRUE(e1.disableVlanChecks());
    EXPECT_TRUE(e1.trustDscp());
    // The two profiles come from differently named settings: the entry's DSCP profile is the
    // `dscpTableProfile` (3), while its CoS profile is the `defDscpProfile` (4).
    EXPECT_EQ(e1.trustDscpProfile(), 3);
    EXPECT_EQ(e1.trustCosProfile(), 4);
    EXPECT_EQ(e1.ipv4Enabled(), c.vfiForwarding);
    if (c.entry2) {
      EXPECT_FALSE(w.entry(2).networkPort());
      EXPECT_EQ(w.entry(2).classId(), 1);
      EXPECT_EQ(w.entry(2).tpidEnable(), 9);
      // Entry 2 takes its CoS profile from `globalCosProfile`, here 5, unlike entry 1, which has 4
      // from `defDscpProfile`. Three distinct values in the World keep the sources apart.
      EXPECT_EQ(w.entry(2).trustCosProfile(), 5);
    }
    w.expectChipHoldsShadow("sourceVp", w.table(), 3);
    // No allocation hands out a reserved index.
    Qit::U16 const first = w.mgr->allocSvpIndex();
    // The lowest free index is handed out. With 0, 1 and 3 taken that is 2; with 2 reserved as
    // well, the search passes 0 to 3 and gives 4.
    EXPECT_EQ(first, c.entry2 ? 4 : 2);
  }
}

// Follows one edge request through its life: allocation, posting, a change in place and the
// withdrawal. The index stays the same as long as the request stays, and the status, the shim, the
// bitmap and the shadow must agree at each stage.
TEST(SvpManager, AnEdgeRequestGetsAnSvpOnTheChipAndItsWithdrawalLeavesTheShadowAlone) {
  World w;
  PortVlanKey const k = edgeKey("Ethernet3", 10);
  w.config->edgeVportConfigIs(edge("Ethernet3", 10));
  Qit::U16 const s = w.edgeSvp(k);
  // Fatal on failure, because `s` is used as a table index from here on and 65535 is outside the
  // 16384 entries.
  ASSERT_NE(s, 65535);
  EXPECT_TRUE(w.mgr->svpBitmap()->isBitSet(s));
  KeldaL2::SourceVpParam const e = w.entry(s);
  // The VFI of a plain edge entry is the VLAN of its key, here 10.
  EXPECT_EQ(e.vfi(), 10u);
  EXPECT_EQ(e.tpidEnable(), 1);
  EXPECT_TRUE(e.disableVlanChecks());
  EXPECT_FALSE(e.networkPort());
  EXPECT_EQ(e.cmlFlagsNew(), 8);
  EXPECT_EQ(e.trustDscpProfile(), 5);
  // The shim gets its own record of the result, with the same index and the request's two address
  // family flags.
  EXPECT_EQ(w.shim->edgeVportStatus(k), KeldaCentral::EdgeVportStatusEntry(k, s, true, false));
  w.expectChipHoldsShadow("sourceVp", w.table(), s);
  // The entry's words on the chip before the change, kept to show later that the change really got
  // there.
  std::vector<std::uint32_t> const onChip = w.ring.chip(0).entry("sourceVp", s);

  // A changed request re-posts the same index.
  KeldaL2::EdgeVportConfigEntry changed = edge("Ethernet3", 10);
  changed.ipv6EnabledIs(true);
  w.config->edgeVportConfigIs(changed);
  // The flag changed but the index did not. The allocation count below is still 1, so the manager
  // reused the index in the existing result and did not free it and take another.
  EXPECT_EQ(w.edgeSvp(k), s);
  EXPECT_TRUE(w.entry(s).ipv6Enabled());
  EXPECT_EQ(w.mgr->svpAllocRequests(), 1u);
  // The posted change has to be carried to the chip before its words are read for the comparison.
  w.ring.run();
  std::vector<std::uint32_t> const changedOnChip = w.ring.chip(0).entry("sourceVp", s);

  // The two snapshots must differ. If they were equal, the later check that the chip keeps the
  // changed entry would prove nothing about which version it holds.
  EXPECT_NE(onChip, changedOnChip);

  // The withdrawal clears the entry in the shadow alone: no write, the chip keeps it, nothing waits for it.
  std::uint64_t const writes = w.chipWrites();
  w.config->edgeVportConfigDel(k);
  // Running the ring after the withdrawal gives a write that had been queued the chance to show up
  // in the count and in the chip's entry.
  w.ring.run();
  EXPECT_EQ(w.chipWrites(), writes);
  EXPECT_FALSE(w.table().isEntryValid(s));
  // A mask of 0 means no forwarding chip is still awaited for this entry; a withdrawal that is not
  // sent must not leave the entry marked as outstanding.
  EXPECT_EQ(w.table().pendingFapmask(s), 0u);
  EXPECT_EQ(w.ring.chip(0).entry("sourceVp", s), changedOnChip);
  EXPECT_EQ(w.status->edgeVportStatuss(), 0u);
  EXPECT_EQ(w.shim->edgeVportStatusSize(), 0u);
  // The index is free again although the chip still holds its old entry. This works because the
  // next request that gets the index posts a full entry over it.
  EXPECT_FALSE(w.mgr->svpBitmap()->isBitSet(s));
  EXPECT_EQ(w.mgr->svpFreeRequests(), 1u);
  // 65535 is no index: released, it counts nothing.
  w.mgr->freeSvpIndex(65535);
  EXPECT_EQ(w.mgr->svpFreeRequests(), 1u);
}

// The request built here does carry trust (1, 5, 6, 0). The zeros in the entry therefore show that
// the manager leaves trust out for a peer link, and not that there was none to copy.
TEST(SvpManager, APeerLinkEdgeIsANetworkPortWithoutTrust) {
  World w;
  w.config->edgeVportConfigIs(edge("Port-Channel9", 10, true));
  KeldaL2::SourceVpParam const e = w.entry(w.edgeSvp(edgeKey("Port-Channel9", 10)));
  EXPECT_TRUE(e.networkPort());
  EXPECT_FALSE(e.trustDscp());
  EXPECT_EQ(e.trustDscpProfile(), 0);
  EXPECT_EQ(e.trustCosProfile(), 0);
}

// A failed allocation still leaves a result for the request, with 65535 as its index, in both the
// status and the shim. Success and failure are counted separately, and one log message tells the
// operator which request was left out.
TEST(SvpManager, AFullTableLogsTheRequestAndHoldsNoIndex) {
  Qit::CapturingLogSink logs;
  // Of the indexes 0 to 5, start-up reserves 0, 1 and 3. The three requests that follow take all
  // that is left, so the fourth is the first to fail.
  World w(false, 6);  // indexes 2, 4 and 5 can be handed out
  for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet4"}) w.config->edgeVportConfigIs(edge(p, 10));
  EXPECT_EQ(w.mgr->svpAllocFailures(), 0u);
  w.config->edgeVportConfigIs(edge("Ethernet3", 10));
  EXPECT_EQ(w.edgeSvp(edgeKey("Ethernet3", 10)), 65535);
  EXPECT_EQ(w.shim->edgeVportStatus(edgeKey("Ethernet3", 10)).virtualPort().vpIndex(), 65535);
  EXPECT_EQ(w.mgr->svpAllocFailures(), 1u);
  // Four requests were made but 3 are counted: an attempt that finds no free index raises the
  // failure count and leaves this one alone.
  EXPECT_EQ(w.mgr->svpAllocRequests(), 3u);
  // Fatal on failure, since the next lines read the first record. A count of exactly 1 also shows
  // that start-up and the three successful requests logged nothing.
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDA_VIRTUALPORT_RESOURCE_FULL");
  EXPECT_EQ(
      logs.records[0].text,
      "Hardware resources are insufficient to add virtual port for vxlan edge port: 'Ethernet3', vlan: 10");
  // The failed request is not retried while it stays; its withdrawal releases nothing.
  KeldaL2::EdgeVportConfigEntry again = edge("Ethernet3", 10);
  // A flag is altered so that the config receives a request different from the one it holds. The
  // failure count staying at 1 then means the manager saw the recorded 65535 and did not try to
  // allocate again.
  again.ipv4EnabledIs(false);
  w.config->edgeVportConfigIs(again);
  EXPECT_EQ(w.mgr->svpAllocFailures(), 1u);
  w.config->edgeVportConfigDel(edgeKey("Ethernet3", 10));
  EXPECT_EQ(w.mgr->svpFreeRequests(), 0u);

  // A name from configuration longer than the message's room is cut at 127 characters.
  std::string const longName = "Ethernet" + std::string(300, '7');
  // The table is still full, because the withdrawal above had no index to give back, so this
  // request fails and logs as well.
  w.config->edgeVportConfigIs(edge(longName.c_str(), 20));
  ASSERT_EQ(logs.records.size(), 2u);
  std::string const prefix = "Hardware resources are insufficient to add virtual port for ";
  // The limit applies to the part that describes the request, not to the fixed sentence before it.
  // The words "vxlan edge port: '" take 18 characters, which leaves 109 for the name: "Ethernet"
  // and 101 sevens. The closing quote and the VLAN are lost.
  EXPECT_EQ(logs.records[1].text, prefix + ("vxlan edge port: '" + longName).substr(0, 127));
}

// These requests bring their own index, so the manager neither allocates nor frees one for them;
// it posts the entry at the given index and records the result. The bitmap therefore says nothing
// about such an index.
TEST(SvpManager, VfiEdgeRequestsProgramTheIndexTheyCarry) {
  World w(true);
  KeldaL2::PortTagKey const k(Nexo::IntfId("Ethernet3"), true);
  KeldaL2::VfiEdgeVportConfigEntry req(k, 100, 8, 1, 0, 0, false, true, true);
  w.config->vfiEdgeVportConfigIs(req);
  EXPECT_EQ(w.status->vfiEdgeVportStatus(k), KeldaL2::VfiEdgeVportStatusEntry(k, 100, true, true));
  EXPECT_TRUE(w.table().isEntryValid(100));
  // In contrast to a plain edge entry, VLAN checks stay on and the VFI is 0, as the key has a port
  // and a tag flag but no VLAN number.
  EXPECT_FALSE(w.entry(100).disableVlanChecks());
  EXPECT_EQ(w.entry(100).vfi(), 0u);
  // Index 100 is in use in the table while its bit is clear, since the bitmap tracks what this
  // manager allocated or reserved.
  EXPECT_FALSE(w.mgr->svpBitmap()->isBitSet(100));
  // One carrying 65535 posts nothing and records 65535.
  std::uint64_t const writes = w.chipWrites();
  KeldaL2::PortTagKey const k2(Nexo::IntfId("Ethernet4"), false);
  w.config->vfiEdgeVportConfigIs(KeldaL2::VfiEdgeVportConfigEntry(k2, 65535, 8, 1, 0, 0, false, true, true));
  EXPECT_EQ(w.chipWrites(), writes);
  EXPECT_EQ(w.status->vfiEdgeVportStatus(k2).virtualPort().vpIndex(), 65535);
  // A withdrawal removes only the result.
  w.config->vfiEdgeVportConfigDel(k);
  // The result left over is that of `k2`, the request with index 65535. Entry 100 stays valid in
  // the shadow, whereas withdrawing a plain edge request would have cleared it.
  EXPECT_EQ(w.status->vfiEdgeVportStatuss(), 1u);
  EXPECT_TRUE(w.table().isEntryValid(100));
  // An empty port is a broken invariant.
  EXPECT_QIT_ASSERT(w.mgr->handleVfiEdgeVport(KeldaL2::PortTagKey()), "!!portTagKey.port()");
}

// Counter data and VTEP requests arrive separately but share one table entry. When either changes,
// the whole entry is posted again, so the fields owned by the other side have to be filled in each
// time. The checks after each step look at both groups of fields.
TEST(SvpManager, VtepCountersRideOnTheVtepsEntry) {
  World w;
  RemoteVtepKey const k = vtep("10.1.1.1");
  // The VTEP's SVP is 100 (a result present before its request).
  w.status->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(k, 100));
  w.config->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(k, 8, 0, 3, 4));
  // Starts at 0 so that the 100 checked below can only have been written by the lookup. The return
  // value tells whether the address was found, and must be checked before the index is used.
  Qit::U16 svp = 0;
  EXPECT_TRUE(w.mgr->remoteVtepSvp(k.vtepAddr(), svp));
  EXPECT_EQ(svp, 100);
  EXPECT_FALSE(w.mgr->remoteVtepSvp(Nexo::IpAddr::fromString("10.9.9.9"), svp));
  KeldaL2::SourceVpParam e = w.entry(100);
  EXPECT_TRUE(e.networkPort());
  EXPECT_EQ(e.tpidEnable(), 8);
  EXPECT_FALSE(e.ipv4Enabled());
  EXPECT_EQ(e.flexCtrPoolId(), 0);

  // The helper's arguments are the pool, the offset mode and the base index: 2, 1 and 512 reach
  // the entry in those fields.
  w.vtepCounters->vtepCounterInfoIs(k.vtepAddr(), VxlanTableTest::counter(2, 1, 512));
  e = w.entry(100);
  EXPECT_EQ(e.flexCtrPoolId(), 2);
  EXPECT_EQ(e.flexCtrOffsetMode(), 1);
  EXPECT_EQ(e.flexCtrBaseCounterIdx(), 512);
  // From here to the CoS profile the values come from the VTEP's request, not from the counter.
  // Class 0, profiles 3 and 4 must survive a post that was caused by the counter alone.
  EXPECT_EQ(e.classId(), 0);
  EXPECT_TRUE(e.trustDscp());
  EXPECT_EQ(e.trustDscpProfile(), 3);
  EXPECT_EQ(e.trustCosProfile(), 4);
  EXPECT_TRUE(e.programHw());
  w.expectChipHoldsShadow("sourceVp", w.table(), 100);

  // Removing the counter sets the counter fields back to 0 and keeps the entry itself, as the
  // flags of 8 from the request show.
  w.vtepCounters->vtepCounterInfoDel(k.vtepAddr());
  e = w.entry(100);
  EXPECT_EQ(e.flexCtrPoolId(), 0);
  EXPECT_EQ(e.flexCtrBaseCounterIdx(), 0);
  EXPECT_EQ(e.cmlFlagsNew(), 8);

  // The default VTEP's counter goes to entry 1.
  w.vtepCounters->vtepCounterInfoIs(Nexo::IpAddr(), VxlanTableTest::counter(4, 0, 16));
  EXPECT_EQ(w.entry(1).flexCtrPoolId(), 4);
  EXPECT_EQ(w.entry(1).classId(), 2);
  w.vtepCounters->vtepCounterInfoDel(Nexo::IpAddr());
  EXPECT_EQ(w.entry(1).flexCtrPoolId(), 0);

  // The VTEP going clears its entry in the shadow alone: the chip keeps it, and nothing waits for the chip.
  w.ring.run();
  std::vector<std::uint32_t> const onChip = w.ring.chip(0).entry("sourceVp", 100);
  std::uint64_t const writes = w.chipWrites();
  w.config->remoteVtepConfigDel(k);
  w.ring.run();
  EXPECT_EQ(w.chipWrites(), writes);
  EXPECT_FALSE(w.table().isEntryValid(100));
  EXPECT_EQ(w.table().pendingFapmaskCount(), 0u);
  EXPECT_EQ(w.ring.chip(0).entry("sourceVp", 100), onChip);
  // Rules out an entry of all zeros, for which the equality above would also hold if the chip had
  // never been given the entry.
  EXPECT_NE(onChip, std::vector<std::uint32_t>(onChip.size(), 0));
  EXPECT_EQ(w.status->remoteVtepStatuss(), 0u);
}

// The VTEP counter operations by name: "vtep" and "add", each under its own name.
TEST(SvpManager, VtepCounterOperationsByNameTakeTheirNamedArguments) {
  World w;
  // Wraps a plain value for a call by name. The wrapped type is that of the argument, so the cases
  // must spell out widths such as `Qit::U32` to get a match or a mismatch on purpose.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  Nexo::IpAddr const addr = Nexo::IpAddr::fromString("10.1.1.1");
  struct Case {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  };
  // A missing argument and one of the wrong type give the same answer, naming the parameter
  // concerned, while a surplus argument is answered with the name of the operation. Arguments are
  // checked in order: with a valid address, the default SVP's operation goes on to miss "add".
  Case const cases[] = {
      {g, "hasFlexCounter", {v(addr)}, "value"},
      {g, "hasFlexCounter", {}, "type mismatch: vtep"},
      {g, "hasFlexCounter", {v(Qit::U32(1))}, "type mismatch: vtep"},
      {g, "handleDefaultNetworkSvpFlexCounter", {v(addr)}, "type mismatch: add"},
      {g, "addVtepFlexCounter", {}, "type mismatch: vtep"},
      {g, "removeVtepFlexCounter", {v(true)}, "type mismatch: vtep"},
      {g, "handleVtepFlexCounter", {v(addr)}, "done"},
      {g, "handleVtepFlexCounter", {v(addr), v(addr)}, "unexpected argument for handleVtepFlexCounter"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(c.on, c.op, c.args), c.want) << c.op << " of " << c.args.size();
}

// Every member of the manager by name, in its declared order: the attributes read (the counters and
// `initialized` also set, the table size refused), and each operation with its parameters' names, a
// missing, a mistyped and a surplus argument; the eighteen-argument build and post each field in its place.
TEST(SvpManager, EveryMemberByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  // Turns each attribute operation into a string: "value" if it returned something, "done" if it
  // returned nothing, and otherwise the text of the exception. Both paths build a std::string
  // because a lambda's deduced return type must be the same in each.
  auto attr = [&](char const* name, unsigned op, Qit::Ptr<Qit::GenericIf> const& value) {
    try {
      return std::string(g->attributeOp(Op(g->attributeId(name), op), nullptr, value) ? "value" : "done");
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
  };
  std::vector<Qit::Member> members;
  KeldaL2::SvpManager::qitMembers(members);
  std::vector<std::string> names;
  for (Qit::Member const& m : members) names.push_back(m.name);
  // The comparison covers order as well as content, so a member added, renamed or moved in the
  // declaration has to be changed here too.
  EXPECT_EQ(names, (std::vector<std::string>{"svpTableSize",
                                             "svpBitmap",
                                             "svpConfig",
                                             "svpStatus",
                                             "svpShimStatus",
                                             "qosTrustStatus",
                                             "handleDefaultSvps",
                                             "vtepFlxCntStatus",
                                             "fcsd",
                                             "svpAllocRequests",
                                             "svpFreeRequests",
                                             "svpAllocFailures",
                                             "handleEdgeVport",
                                             "handleVfiEdgeVport",
                                             "handleRemoteVtep",
                                             "handleVlanVport",
                                             "verifyRemoteVirtualPort",
                                             "hasFlexCounter",
                                             "handleDefaultNetworkSvpFlexCounter",
                                             "addVtepFlexCounter",
                                             "removeVtepFlexCounter",
                                             "handleVtepFlexCounter",
                                             "allocSvpIndex",
                                             "freeSvpIndex",
                                             "buildSvpParam",
                                             "postSourceVpCommand",
                                             "reconstructFromShadow",
                                             "handleInitialized",
                                             "showVirtualPorts",
                                             "showEdgeVports",
                                             "showRemoteVteps",
                                             "verifyState",
                                             "initialized"}));
  // One operation on one attribute with its expected answer. A read passes no value.
  struct Attr {
    char const* name;
    unsigned op;
    Qit::Ptr<Qit::GenericIf> value;
    std::string want;
  } const attrs[] = {
      {"svpTableSize", Op::read, nullptr, "value"},
      {"svpTableSize", Op::set, v(Qit::U32(5)), "operation 128 not supported by attribute svpTableSize"},
      {"svpBitmap", Op::read, nullptr, "value"},
      {"svpConfig", Op::read, nullptr, "value"},
      {"svpConfig", Op::set, v(Qit::U32(5)), "type mismatch: svpConfig"},
      {"svpStatus", Op::read, nullptr, "value"},
      {"svpShimStatus", Op::read, nullptr, "value"},
      {"qosTrustStatus", Op::read, nullptr, "value"},
      {"vtepFlxCntStatus", Op::read, nullptr, "value"},
      {"fcsd", Op::read, nullptr, "value"},
      {"svpAllocRequests", Op::set, v(Qit::U32(7)), "done"},
      {"svpFreeRequests", Op::set, v(Qit::U32(8)), "done"},
      {"svpAllocFailures", Op::set, v(Qit::U32(9)), "done"},
      {"svpAllocFailures", Op::set, v(true), "type mismatch: svpAllocFailures"},
      {"initialized", Op::set, v(true), "done"},
  };
  for (Attr const& a : attrs) EXPECT_EQ(attr(a.name, a.op, a.value), a.want) << a.name << " " << a.op;
  // Three different numbers were set by name; reading them through the typed accessors shows that
  // each name reaches its own counter.
  EXPECT_EQ(w.mgr->svpAllocRequests(), 7u);
  EXPECT_EQ(w.mgr->svpFreeRequests(), 8u);
  EXPECT_EQ(w.mgr->svpAllocFailures(), 9u);

  // The eighteen arguments of the build and the post, each distinct where its type allows.
  KeldaCommon::Qos::PortTrustStatus const trust(1, 11, 12, 13);
  // Neighbouring flags differ where they could be swapped unnoticed: IPv4 is true next to IPv6
  // false, and `deletion` is false between two trues. The wrapped widths matter as much as the
  // values, since arguments are matched by exact type.
  Items const full = {v(Qit::U32(40)), v(Qit::U16(41)), v(Qit::U8(2)), v(Qit::U8(3)), v(true),
                      v(Qit::U16(42)), v(Qit::U8(4)),   v(Qit::U8(5)), v(Qit::U8(6)), v(true),
                      v(false),        v(trust),        v(true),       v(false),      v(true),
                      v(Qit::U8(7)),   v(Qit::U16(43)), v(Qit::U8(1))};
  // Copies the full list and replaces one argument, counted from 0, so a refusal can be traced to
  // that position: 1 is `vfi`, 11 is `trustStatus`, 16 is `flexCtrBaseCounterIdx`.
  auto with = [&](std::size_t i, Qit::Ptr<Qit::GenericIf> const& x) {
    Items items = full;
    items[i] = x;
    return items;
  };
  // Without its last argument the list ends before `flexCtrOffsetMode`, the name that the refusal
  // must then give.
  Items shorter(full.begin(), full.end() - 1);
  Items longer = full;
  longer.push_back(v(true));
  PortVlanKey const key = edgeKey("Ethernet1", 10);
  // The cases run in order on one manager. The keys used have no request in the config, so the
  // handlers that answer "done" also show that they accept a key with nothing behind it. A value
  // that would fit is still refused in the wrong width, such as 41 as a U32 for the 16-bit `vfi`.
  struct Case {
    char const* op;
    Items args;
    std::string want;
  } const cases[] = {
      {"handleEdgeVport", {}, "type mismatch: key"},
      {"handleEdgeVport", {v(Bridging::VlanId(10))}, "type mismatch: key"},
      {"handleEdgeVport", {v(key), v(true)}, "unexpected argument for handleEdgeVport"},
      {"handleEdgeVport", {v(key)}, "done"},
      {"handleVfiEdgeVport", {v(key)}, "type mismatch: key"},
      {"handleVfiEdgeVport",
       {v(KeldaL2::PortTagKey(Nexo::IntfId("Ethernet3"), true)), v(true)},
       "unexpected argument for handleVfiEdgeVport"},
      {"handleVfiEdgeVport", {v(KeldaL2::PortTagKey(Nexo::IntfId("Ethernet3"), true))}, "done"},
      {"handleRemoteVtep", {}, "type mismatch: key"},
      {"handleRemoteVtep", {v(key)}, "type mismatch: key"},
      {"handleRemoteVtep", {v(vtep("10.1.1.1")), v(true)}, "unexpected argument for handleRemoteVtep"},
      {"handleRemoteVtep", {v(vtep("10.1.1.1"))}, "done"},
      {"handleVlanVport", {}, "type mismatch: vlan"},
      {"handleVlanVport", {v(Qit::U16(10))}, "type mismatch: vlan"},
      {"handleVlanVport", {v(Bridging::VlanId(10)), v(true)}, "unexpected argument for handleVlanVport"},
      {"handleVlanVport", {v(Bridging::VlanId(10))}, "done"},
      // Its parameter has no name of its own: the operation is named.
      {"verifyRemoteVirtualPort", {}, "type mismatch: verifyRemoteVirtualPort"},
      {"verifyRemoteVirtualPort", {v(KeldaCentral::RemoteVirtualPort())}, "done"},
      {"verifyRemoteVirtualPort",
       {v(KeldaCentral::RemoteVirtualPort()), v(true)},
       "unexpected argument for verifyRemoteVirtualPort"},
      {"handleDefaultSvps", {v(true)}, "unexpected argument for handleDefaultSvps"},
      {"allocSvpIndex", {v(true)}, "unexpected argument for allocSvpIndex"},
      {"freeSvpIndex", {}, "type mismatch: svpIndex"},
      {"freeSvpIndex", {v(Qit::U32(65535))}, "type mismatch: svpIndex"},
      {"freeSvpIndex", {v(Qit::U16(65535)), v(true)}, "unexpected argument for freeSvpIndex"},
      {"freeSvpIndex", {v(Qit::U16(65535))}, "done"},
      {"buildSvpParam", {}, "type mismatch: entryId"},
      {"buildSvpParam", shorter, "type mismatch: flexCtrOffsetMode"},
      {"buildSvpParam", with(1, v(Qit::U32(41))), "type mismatch: vfi"},
      {"buildSvpParam", with(11, v(Qit::U32(1))), "type mismatch: trustStatus"},
      {"buildSvpParam", with(16, v(Qit::U8(43))), "type mismatch: flexCtrBaseCounterIdx"},
      {"buildSvpParam", longer, "unexpected argument for buildSvpParam"},
      {"postSourceVpCommand", with(0, v(Qit::U16(40))), "type mismatch: entryId"},
      {"postSourceVpCommand", with(12, v(Qit::U8(1))), "type mismatch: disableVlanChecks"},
      {"postSourceVpCommand", shorter, "type mismatch: flexCtrOffsetMode"},
      {"postSourceVpCommand", longer, "unexpected argument for postSourceVpCommand"},
      {"showVirtualPorts", {}, "type mismatch: socket"},
      {"showEdgeVports", {v(Qit::U32(1))}, "type mismatch: detail"},
      {"showRemoteVteps", {v(true), v(true)}, "type mismatch: socket"},
      {"showRemoteVteps", {v(Qit::U32(1)), v(true), v(true)}, "unexpected argument for showRemoteVteps"},
      {"showEdgeVports", {v(Qit::U32(1)), v(true)}, "done"},
      {"reconstructFromShadow", {v(true)}, "unexpected argument for reconstructFromShadow"},
      {"handleInitialized", {v(true)}, "unexpected argument for handleInitialized"},
      {"verifyState", {v(true)}, "unexpected argument for verifyState"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.want) << c.op << " of " << c.args.size();
  EXPECT_EQ(w.mgr->svpFreeRequests(), 8u);  // 65535 is not a release

  // The build answers the record of those fields; the post puts it in the shadow at its entry.
  KeldaL2::SourceVpParam const want = KeldaL2::sourceVpParam({.entryId = 40,
                                                              .vfi = 41,
                                                              .cmlFlagsNew = 2,
                                                              .cmlFlagsMove = 3,
                                                              .networkPort = true,
                                                              .classId = 42,
                                                              .tpidEnable = 4,
                                                              .srcModid = 5,
                                                              .srcPort = 6,
                                                              .ipv4Enabled = true,
                                                              .ipv6Enabled = false,
                                                              .trustStatus = trust,
                                                              .disableVlanChecks = true,
                                                              .deletion = false,
                                                              .programHw = true,
                                                              .flexCtrPoolId = 7,
                                                              .flexCtrBaseCounterIdx = 43,
                                                              .flexCtrOffsetMode = 1});
  // A member function is called through the read operation with a list of arguments, in contrast
  // to an attribute, which is read with none.
  Qit::Ptr<Qit::GenericIf> const built =
      g->attributeOp(Op(g->attributeId("buildSvpParam"), Op::read), nullptr, new Qit::GenericIf::List(full));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->valueAs<KeldaL2::SourceVpParam>(), want);
  EXPECT_EQ(TestSupport::callByName(g, "postSourceVpCommand", full), "done");
  KeldaL2::SourceVpParam readBack = want;  // the shadow's read-back gives no remap profile
  readBack.remapProfileIs(0);
  // The post went straight to entry 40 without an allocation: the entry is the caller's choice,
  // and the bitmap plays no part.
  EXPECT_EQ(w.entry(40), readBack);
  // Index 3 has had its bit set since start-up, so the clearing can be observed, and the count
  // goes from the 8 set by name to 9.
  EXPECT_EQ(TestSupport::callByName(g, "freeSvpIndex", {v(Qit::U16(3))}), "done");
  EXPECT_EQ(w.mgr->svpFreeRequests(), 9u);
  EXPECT_FALSE(w.mgr->svpBitmap()->isBitSet(3));
}

// VFI forwarding is on so that entry 2 exists. The global CoS profile reaches entry 2, the default
// DSCP profile goes into the CoS field of entries 1 and 3, and the DSCP table profile goes into
// all three entries.
TEST(SvpManager, QosProfileChangesRepostTheDefaultEntries) {
  World w(true);
  w.qos->globalCosProfileIs(7);
  EXPECT_EQ(w.entry(2).trustCosProfile(), 7);
  w.qos->defDscpProfileIs(8);
  EXPECT_EQ(w.entry(1).trustCosProfile(), 8);
  EXPECT_EQ(w.entry(3).trustCosProfile(), 8);
  w.qos->dscpTableProfileIs(9);
  for (std::uint32_t i : {1u, 2u, 3u}) EXPECT_EQ(w.entry(i).trustDscpProfile(), 9) << i;
}

// A VLAN request has its VLAN as the VFI and gets an index from the same bitmap as the edges.
// Calling the handler again while a result exists posts nothing, so repeated notifications cause
// no chip writes.
TEST(SvpManager, VlanRequestsAllocateOnceAndTheirWithdrawalLeavesTheChipEntry) {
  World w;
  w.config->vlanVportConfigIs(Bridging::VlanId(30), true);
  Qit::U16 const s = w.status->vlanVportStatus(Bridging::VlanId(30)).vpIndex();
  ASSERT_NE(s, 65535);
  EXPECT_EQ(w.entry(s).vfi(), 30u);
  EXPECT_EQ(w.entry(s).classId(), 1);
  EXPECT_EQ(w.entry(s).tpidEnable(), 9);
  std::uint64_t const writes = w.chipWrites();
  w.mgr->handleVlanVport(Bridging::VlanId(30));
  EXPECT_EQ(w.chipWrites(), writes);
  w.ring.run();
  // Taken after the ring has run, so it holds the posted entry that the withdrawal must leave on
  // the chip.
  std::vector<std::uint32_t> const onChip = w.ring.chip(0).entry("sourceVp", s);
  w.config->vlanVportConfigDel(Bridging::VlanId(30));
  w.ring.run();
  EXPECT_EQ(w.chipWrites(), writes);
  EXPECT_FALSE(w.table().isEntryValid(s));
  EXPECT_EQ(w.status->vlanVportStatus(Bridging::VlanId(30)).vpIndex(), 65535);
  EXPECT_EQ(w.ring.chip(0).entry("sourceVp", s), onChip);
  EXPECT_EQ(w.table().pendingFapmask(s), 0u);
  // The next request given the index overwrites the kept entry on the chip.
  w.config->vlanVportConfigIs(Bridging::VlanId(40), true);
  // The freed index is the lowest free one again, so VLAN 40 gets it. The check is fatal because
  // the overwriting tested below needs the same index.
  ASSERT_EQ(w.status->vlanVportStatus(Bridging::VlanId(40)).vpIndex(), s);
  w.ring.run();
  EXPECT_EQ(w.entry(s).vfi(), 40u);
  w.expectChipHoldsShadow("sourceVp", w.table(), s);
}

// The total is made up of the 3 reserved indexes, 2 edges, 3 VTEPs and 1 group, which is 9.
// Allocations count all requests ever served, 3 edges and 4 VTEPs or groups, so they stay at 7
// after the one release.
TEST(SvpManager, UsageReportOfTheExample) {
  World w;
  w.config->edgeVportConfigIs(edge("Ethernet1", 10));
  w.config->edgeVportConfigIs(edge("Ethernet2", 10));
  w.config->edgeVportConfigIs(edge("Ethernet5", 10));
  w.config->edgeVportConfigDel(edgeKey("Ethernet5", 10));
  for (char const* a : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
    w.config->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(vtep(a), 8, 2, 3, 4));
  w.config->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(vtep("10.0.0.9", 2, 7), 8, 2, 3, 4));
  EXPECT_EQ(w.show(),
            "Usage statistics\n"
            "----------------\n"
            "SVP table size: 16384\n"
            "  Edge SVPs: 2\n"
            "  VTEPs: 3\n"
            "  VTEP_GROUPs: 1\n"
            "  Routable VLANs: 0\n"
            "  Reserved: 3\n"
            "Total used: 9\n"
            "\nAlloc statistics\n"
            "----------------\n"
            "SVP alloc requests: 7\n"
            "SVP free requests: 1\n"
            "SVP alloc failures: 0\n");
  // A result whose bit is clear shows as a mismatch.
  w.mgr->svpBitmap()->clearBit(w.edgeSvp(edgeKey("Ethernet1", 10)));
  // The bitmap is changed behind the manager's back. "Actual" counts the bits, now 8, and
  // "presumed" adds up the results and the reserved indexes, still 9.
  EXPECT_NE(w.show().find("SVP usage mismatch: Actual 8, presumed 9\n"), std::string::npos);
}

// Checks the self-check three times: on a consistent state, with one result removed, and with
// failures made fatal.
TEST(SvpManager, VerifyStateChecksRequestsResultsBitmapAndShadow) {
  World w;
  // The port's trust as the QoS side publishes it (the VXLAN side copies it into the request).
  w.qos->portTrustStatusIs(Nexo::IntfId("Ethernet1"), KeldaCommon::Qos::PortTrustStatus(1, 5, 6, 0));
  w.config->edgeVportConfigIs(edge("Ethernet1", 10));
  w.config->remoteVtepConfigIs(KeldaL2::RemoteVtepConfigEntry(vtep("10.0.0.1"), 8, 2, 3, 4));
  w.config->vlanVportConfigIs(Bridging::VlanId(30), true);
  {
    StderrCapture err;
    w.mgr->verifyState();
    // The five headings alone mean that no check failed, because each failure would add a line of
    // its own.
    EXPECT_EQ(err.lines(), (std::vector<std::string>{
                               "Verify Source_VP manager state", "  Verify Source_VP edgeVportConfig",
                               "  Verify Source_VP vfiEdgeVportConfig", "  Verify Source_VP remoteVtepConfig",
                               "  Verify Source_VP vlanVportConfig"}));
  }
  // A VTEP request without a result: its checks report it and read nothing at the missing index.
  w.status->remoteVtepStatusDel(vtep("10.0.0.1"));
  {
    StderrCapture err;
    w.mgr->verifyState();
    std::vector<std::string> const lines = err.lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "Failed(vtepCnt != svpStatus()->remoteVtepStatuss() ), ( 1 != 0 )");
    EXPECT_EQ(lines[5], "Failed(!!rvs != true ), ( 0 != 1 )");
    // The missing result reads as index 65535, whose bit is not set, so this check fails along
    // with the other two.
    EXPECT_EQ(lines[6], "Failed(svpBitmap()->isBitSet( rvs.virtualPort().vpIndex() ) != true ), ( 0 != 1 )");
  }
  // The failures are also collected for the command line's verify output, one item for each of the
  // three lines printed.
  EXPECT_EQ(w.fcsd->verifyData()->cliVerifyOutput().size(), 3u);
  // In simulation the first failure ends the check.
  setenv("SIMULATION_VMID", "1", 1);
  StderrCapture err;
  // The VTEP's result is still missing, so the first failing check raises the exception before
  // later sections are reached.
  EXPECT_THROW(w.mgr->verifyState(), Qit::InternalException);
  err.lines();
}

}  // namespace

namespace {

// Acts out a restart of the agent: the requests and the tables outlast the first manager, the
// results do not. The second manager has to clear the shadow of the old entries and serve the
// remaining requests from an empty allocation.
TEST(SvpManager, AWarmRestartWithdrawsTheShadowOnlyAndHandsOutIndexesAnew) {
  World w;
  w.config->edgeVportConfigIs(edge("Ethernet1", 10));
  w.config->edgeVportConfigIs(edge("Ethernet2", 10));
  w.config->vlanVportConfigIs(Bridging::VlanId(30), true);
  Qit::U16 const before = w.edgeSvp(edgeKey("Ethernet2", 10));
  // Dropped before the config changes, so that no manager is there to react to the withdrawal of
  // Ethernet1; the next one simply doesn't find that request.
  w.mgr = nullptr;
  w.ring.run();
  // The requests stay; the results of the earlier process are gone.
  w.config->edgeVportConfigDel(edgeKey("Ethernet1", 10));
  w.status = KeldaL2::svpStatusFactory();

  // Set before `make`, because the old entries are withdrawn while the second manager is being
  // made.
  KeldaL2::restarting = true;
  std::uint64_t const writes = w.chipWrites();
  w.make(16384);
  // Five valid entries (1, 3, two edges at 2 and 4, the VLAN at 5) withdrawn from the shadow alone; then
  // entries 1 and 3, the remaining edge and the VLAN posted to the chip: four writes in all.
  w.ring.run();
  EXPECT_EQ(w.chipWrites(), writes + 4);
  // The 3 reserved indexes plus one for the remaining edge and one for the VLAN. Bits of the
  // earlier manager are not carried over.
  EXPECT_EQ(w.mgr->svpBitmap()->numBitsInSetState(), 3u + 2u);
  Qit::U16 const now = w.edgeSvp(edgeKey("Ethernet2", 10));
  EXPECT_EQ(now, 2);  // allocated anew, first free index
  EXPECT_NE(now, before);
  EXPECT_EQ(w.entry(before).vfi(), 30u);  // the VLAN's, now
  w.expectChipHoldsShadow("sourceVp", w.table(), now);
  // The VLAN's old entry 5 is in no request now: withdrawn from the shadow alone, the chip keeps it and
  // nothing waits for the chip. The table's download, which the agent's VXLAN start makes, clears it there.
  EXPECT_FALSE(w.table().isEntryValid(5));
  // Shows that chip and shadow really differ at entry 5 before the download, so their equality
  // afterwards is the download's doing.
  EXPECT_NE(w.ring.chip(0).entry("sourceVp", 5), CmdRingTest::World::shadowEntry(w.table(), 5));
  EXPECT_EQ(w.table().pendingFapmaskCount(), 0u);
  KeldaL2::bulkDownloadVxlanTables(*KeldaL2::cmdRingManager, 0);
  for (std::uint32_t i : {1u, 2u, 3u, 4u, 5u}) w.expectChipHoldsShadow("sourceVp", w.table(), i);
  EXPECT_EQ(w.table().pendingFapmaskCount(), 0u);
}

}  // namespace
