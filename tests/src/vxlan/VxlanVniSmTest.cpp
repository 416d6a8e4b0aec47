// The per-VLAN member machine: what each kind of member gets, members and port-channels leaving, the port-id
// and LAG-id replays, the static MAC rewrite, the clean-up, and the input it ignores or cannot act on.
#include <gtest/gtest.h>

#include <algorithm>

#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "src/vxlan/helpers/MemberWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using vnismtest::Calls;
using vnismtest::intf;
using vnismtest::key;
using vnismtest::MemberWorld;

// Looks for a call anywhere in the record and says nothing about its position or about additional
// calls. Tests that depend on those compare the whole list or its first element.
bool has(Calls const& calls, std::string const& c) {
  return std::find(calls.begin(), calls.end(), c) != calls.end();
}

TEST(VxlanVniSmMembers, eachKindOfMemberGetsItsEdgeEntriesTranslationUntaggedMembershipAndMacs) {
  // A row describes one member and the records expected after it is reported. The port and the
  // interface it is a member through differ only for port-channel members; where they are equal,
  // the port asks for its own SVP if it is programmed.
  struct Case {
    char const* name;
    char const* port;
    char const* through;  // the interface it is a member through
    bool tagged;
    bool native;             // the VLAN is the port's trunk native VLAN
    bool programmed;         // edge map and virtual-port list entry
    char const* xlateOwner;  // whose (interface, VLAN) translation entry exists; null: none
    Qit::U16 tgid;
    bool untagged;  // untagged membership with the SVP
    bool reformat;  // the port's static host is rewritten
    bool inLag;     // recorded as a member of its port-channel
  };
  // From the tunnel row on nothing is programmed, for differing reasons, and the expected records
  // are empty. The last row is the exception: its port is still entered in the member list of its
  // port-channel.
  Case const cases[] = {
      {"plain tagged", "Ethernet1", "Ethernet1", true, false, true, "Ethernet1", 0, false, true, false},
      {"plain untagged native", "Ethernet1", "Ethernet1", false, true, true, "Ethernet1", 0, true, true,
       false},
      {"plain untagged", "Ethernet1", "Ethernet1", false, false, true, nullptr, 0, true, true, false},
      {"lag tagged", "Ethernet2", "Port-Channel1", true, false, true, "Port-Channel1", 7, false, false, true},
      {"lag untagged native", "Ethernet2", "Port-Channel1", false, true, true, "Port-Channel1", 7, true,
       false, true},
      // The port-channel's trunk entry, written by its configuration, is taken away.
      {"lag untagged", "Ethernet2", "Port-Channel1", false, false, true, nullptr, 0, true, false, true},
      {"tunnel", "Vxlan1", "Vxlan1", true, false, false, nullptr, 0, false, false, false},
      {"cpu", "Cpu", "Cpu", true, false, false, nullptr, 0, false, false, false},
      {"mlag peer", "PeerEthernet1", "PeerEthernet1", true, false, false, nullptr, 0, false, false, false},
      {"no port id", "Ethernet9", "Ethernet9", true, false, false, nullptr, 0, false, false, false},
      {"lag without lag id", "Ethernet3", "Port-Channel2", true, false, false, nullptr, 0, false, false,
       false},
      // Port-Channel3 has a LAG id but no configuration, so no SVP: only its member list.
      {"lag without svp", "Ethernet3", "Port-Channel3", true, false, false, nullptr, 0, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row keeps the counts below exact, since they are totals over the whole
    // record and not differences.
    MemberWorld m;
    bool const viaPortChannel1 = std::string(c.through) == "Port-Channel1";
    // The port-channel is configured before make(), so it already has its own request and edge map
    // entry when the member arrives.
    if (viaPortChannel1) m.config->intfIs(intf("Port-Channel1"), true);
    if (c.native) m.native(c.port);
    m.host(1, c.port, 4);
    KeldaL2::VxlanVniSm& sm = m.make();
    // These entries are added to the expected totals. A tagged Ethernet2 in Port-Channel1 thus
    // gives 1 + 1 = 2 edge map entries but only one SVP request, the port-channel's.
    std::size_t const lagEntries = viaPortChannel1 ? 1 : 0;  // the port-channel's own request and edge map
    // Starting the machine already makes MAC calls, such as the flush of the VLAN, so they are
    // dropped to leave only those caused by the member.
    m.macCalls.clear();
    m.member(c.port, c.through, c.tagged);

    // The SVP belongs to the interface the member goes through, so Ethernet2 in Port-Channel1 uses
    // the port-channel's. In rows where nothing is programmed this value is not compared with
    // anything.
    Qit::U16 const svp = m.svpOf(key(c.through));
    EXPECT_EQ(m.w.state->port2EdgeSvpLists(), lagEntries + c.programmed);
    EXPECT_EQ(m.w.vpList->virtualPortLists(), lagEntries + c.programmed);
    if (c.programmed) {
      // The tag follows the way the port carries the VLAN, while the interface stored is the one
      // it is a member through: the entry keyed by Ethernet2 names Port-Channel1.
      EXPECT_EQ(m.w.state->port2EdgeSvpList(key(c.port)),
                KeldaCentral::VirtualPortInfo(svp, c.tagged ? 1 : 0, intf(c.through)));
      EXPECT_EQ(m.w.l3Config->virtualPortList(key(c.port)), m.w.state->port2EdgeSvpList(key(c.port)));
      EXPECT_EQ(m.w.state->edgeSvp2PortList(svp), intf(c.through));
    }
    // A member of a port-channel asks no SVP of its own.
    EXPECT_EQ(m.w.svpConfig->edgeVportConfigs(),
              lagEntries + (c.programmed && std::string(c.port) == c.through ? 1 : 0));
    // A translation entry is expected for a tagged member or for the native VLAN, and it belongs
    // to the interface the member goes through. The native untagged Ethernet2 gives one entry
    // keyed by Port-Channel1 with tgid 7; without the native VLAN there is none, not even the
    // port-channel's own.
    EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfigSize(), c.xlateOwner ? 1u : 0u);
    if (c.xlateOwner) {
      EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfig(key(c.xlateOwner)),
                KeldaL2::VlanXlateSvpConfig(key(c.xlateOwner), svp, c.tgid));
    }
    // Here 0 means no untagged membership, unlike a missing virtual port, which reads as 65535.
    EXPECT_EQ(m.untagged(c.port), c.untagged ? svp : 0u);
    // Only hosts of programmed plain members are rewritten. In the port-channel rows the host sits
    // on Ethernet2 itself and must be left alone.
    EXPECT_EQ(has(m.macCalls, "remove 1/10 4"), c.reformat);
    if (c.reformat) {
      // The add has to carry the SVP the member just got; the old form of the entry would still
      // lack it.
      EXPECT_TRUE(has(m.macCalls, "add 1/10 " + std::string(c.port) + " 0 0 4 edge " + std::to_string(svp)));
    }
    // The two directions of the membership are separate records and are checked separately. The
    // row without an SVP shows that being listed here does not depend on having one.
    EXPECT_EQ(sm.portToLag(intf(c.port)), c.inLag ? intf(c.through) : Nexo::IntfId());
    EXPECT_EQ(sm.lagToPort(intf(c.through)).intf(intf(c.port)), c.inLag);
  }
}

TEST(VxlanVniSmMembers, aFailedAllocationLeavesOnlyTheRequest) {
  MemberWorld m;
  // This is set before make(), so no request is granted an SVP at any time in this test.
  m.answer->full = true;
  m.make();
  m.member("Ethernet1", "Ethernet1", true);
  // The request stays although it was not granted, while the records that would name an SVP stay
  // empty. Writing them anyway would enter 65535 as if it were a real port.
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs(), 1u);
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.state->edgeSvp2PortLists() + m.w.vpList->virtualPortLists() +
                m.w.xlateSvp->vlanXlateSvpConfigSize(),
            0u);
  // The flush belongs to the sweep at start-up, and the failed member adds no MAC call to it.
  EXPECT_EQ(m.macCalls, Calls{"flush 10"});
}

TEST(VxlanVniSmMembers, aReportedMemberIsTakenDownAndSetUpAgainAndEverySweepFlushesTheVlan) {
  MemberWorld m;
  // The member is reported before make(), so the machine finds it in its first sweep and not
  // through a notification.
  m.member("Ethernet1", "Ethernet1", false);
  KeldaL2::VxlanVniSm& sm = m.make();
  Qit::U16 const svp = m.svpOf(key("Ethernet1"));
  // The test stops here on a mismatch, because the later check for 0 would prove nothing if there
  // had been no membership to take away.
  ASSERT_EQ(m.untagged("Ethernet1"), svp);
  // The same member reported tagged: its untagged membership goes, a translation entry comes.
  m.member("Ethernet1", "Ethernet1", true);
  EXPECT_EQ(m.untagged("Ethernet1"), 0u);
  EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfig(key("Ethernet1")).svp(), m.svpOf(key("Ethernet1")));
  // Rebinding to another status sweeps: a flush, then every member again.
  m.macCalls.clear();
  // The new status is for the same VLAN 10, so it is the change of object alone that causes the
  // sweep.
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> other =
      new VlanPhyIntfStatusLib::VlanPhyIntfStatus(Bridging::VlanId(10));
  other->intfIs(intf("Ethernet2"), VlanPhyIntfStatusLib::VlanPhyIntf(intf("Ethernet2"), 2));
  sm.vlanPhyIntfStatusIs(other);
  // Calling front() on an empty vector is undefined, so an empty list has to end the test first.
  ASSERT_FALSE(m.macCalls.empty());
  EXPECT_EQ(m.macCalls.front(), "flush 10");
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Ethernet2")));
}

TEST(VxlanVniSmMembers, theMlagPeerLinkAsksAPeerLinkSvpWhileMlagIsActive) {
  // Two conditions must hold together: the state is 3 or 4, and the peer link is the member
  // itself. The last two rows break one each, first with state 2 and then with Ethernet2 as the
  // link.
  struct Case {
    Qit::U32 state;
    char const* peerLink;
    bool peer;
  } const cases[] = {
      {3, "Ethernet1", true}, {4, "Ethernet1", true}, {2, "Ethernet1", false}, {3, "Ethernet2", false}};
  for (Case const& c : cases) {
    MemberWorld m;
    // State and link are set before the member is reported and the machine is made, so the request
    // has to be right when it is first asked.
    m.w.mlag->mlagStateIs(c.state);
    m.w.mlag->peerLinkIntfIs(intf(c.peerLink));
    m.member("Ethernet1", "Ethernet1", true);
    m.make();
    KeldaL2::EdgeVportConfigEntry const e = m.w.svpConfig->edgeVportConfig(key("Ethernet1"));
    EXPECT_EQ(e.peerLinkSvp(), c.peer) << c.state << " " << c.peerLink;
    EXPECT_EQ(e.classId(), c.peer ? 3 : 1);
  }
}

TEST(VxlanVniSmMembers, theMachineIsReachedByName) {
  MemberWorld m;
  m.member("Ethernet1", "Ethernet1", true);
  m.make();
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(m.sm);
  for (char const* name :
       {"vlanId", "vlanPhyIntfStatus", "fcsd", "vlanConfig", "portToLag", "lagToPort", "initialized",
        "addIntfConfig", "deleteAllLagsInVlan", "doCleanup", "reformatMacs"})
    EXPECT_GE(g->attributeId(name), 0) << name;
  // Each handler's argument under its own name; the whole-collection forms take none.
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  // This value and the VLAN below serve in turn as the right and the wrong argument: an interface
  // where a VLAN is expected, and the reverse.
  Qit::Ptr<Qit::GenericIf> const port = v(intf("Ethernet1"));
  Qit::Ptr<Qit::GenericIf> const vlan = v(Bridging::VlanId(10));
  // The result is the text callByName gives: done, or the message of the refusal. A missing
  // argument is reported as a type mismatch under its own name, so reformatMacs with only a VLAN
  // and true complains about intfId, while one argument too many is called unexpected.
  struct Call {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string result;
  } const calls[] = {
      {"handleIntf", {vlan}, "type mismatch: intfId"},
      {"handleIntf", {port, port}, "unexpected argument for handleIntf"},
      {"handleIntfConfig", {vlan}, "type mismatch: intfId"},
      {"addIntf", {}, "type mismatch: intfId"},
      {"addIntfConfig", {vlan}, "type mismatch: intfId"},
      {"requestEdgeVport", {port}, "type mismatch: portVlanKey"},
      {"removeIntf", {}, "type mismatch: intfId"},
      {"deleteLagFromVlan", {vlan}, "type mismatch: lagIntf"},
      {"handleKeldaIntfToPortId", {vlan}, "type mismatch: intf"},
      {"handleKeldaIntfToLag", {vlan}, "type mismatch: intf"},
      {"reformatMacs", {port}, "type mismatch: vlan"},
      {"reformatMacs", {vlan, v(true)}, "type mismatch: intfId"},
      {"reformatMacs", {vlan, port, port}, "type mismatch: vxlan"},
      {"reformatMacs", {vlan, v(true), port, port}, "unexpected argument for reformatMacs"},
      {"handleKeldaIntfToPortId", {}, "done"},
      {"handleKeldaIntfToLag", {}, "done"},
      {"removeIntf", {port}, "done"},
  };
  // The order of the rows matters. The last one takes Ethernet1 out, which is why the counts after
  // the loop are 0; a replay placed behind it could add the port again, since the VLAN's status
  // still lists it.
  for (Call const& c : calls)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.result) << c.op << " of " << c.args.size();
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.svpConfig->edgeVportConfigs(), 0u);
}

// ---- leaving ----

TEST(VxlanVniSmRemoval, aPlainMemberLeavingWithdrawsEverythingAndReformatsItsMacsLast) {
  MemberWorld m;
  // An untagged member is used so that there is also an untagged membership to withdraw, beside
  // the edge records.
  m.member("Ethernet1", "Ethernet1", false);
  m.host(1, "Ethernet1", 6);
  m.make();
  // The SVP is read while the request still exists, because the reverse lookup after the removal
  // needs the old number.
  Qit::U16 const svp = m.svpOf(key("Ethernet1"));
  // From here the list holds only the calls made by the leaving member. It is compared as a whole,
  // so an additional flush or a wrong order would fail too.
  m.macCalls.clear();
  m.leave("Ethernet1");
  EXPECT_EQ(m.untagged("Ethernet1"), 0u);
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.state->edgeSvp2PortLists() + m.w.vpList->virtualPortLists() +
                m.w.svpConfig->edgeVportConfigs() + m.w.xlateSvp->vlanXlateSvpConfigSize(),
            0u);
  EXPECT_EQ(m.w.state->edgeSvp2PortList(svp), Nexo::IntfId());
  // The host comes back in its plain form: no edge SVP is left when it is added.
  EXPECT_EQ(m.macCalls, (Calls{"remove 1/10 6", "add 1/10 Ethernet1 0 0 6 edge 65535"}));
}

TEST(VxlanVniSmRemoval, lagMembersLeaveAloneAndThePortChannelGoesWithItsOwnEntriesLast) {
  MemberWorld m;
  // The configuration gives the port-channel entries of its own, apart from those of its members,
  // and this is why they outlast both members below.
  m.config->intfIs(intf("Port-Channel1"), false);
  m.member("Ethernet2", "Port-Channel1", false);
  m.member("Ethernet3", "Port-Channel1", false);
  m.host(1, "Port-Channel1", 4);
  KeldaL2::VxlanVniSm& sm = m.make();
  Qit::U16 const svp = m.svpOf(key("Port-Channel1"));
  // The untagged membership of the port carries the port-channel's SVP, not one of its own.
  EXPECT_EQ(m.untagged("Ethernet2"), svp);

  // Both members leave: their own records go, the port-channel keeps its request, edge map and entry.
  m.leave("Ethernet2");
  m.leave("Ethernet3");
  EXPECT_EQ(m.untagged("Ethernet2"), 0u);
  // Membership of the key is tested because portToLag() answers an absent port with an empty
  // interface, so a read alone would not show whether the entry is gone.
  EXPECT_FALSE(sm.portToLagIteratorConst().isMemberOf(intf("Ethernet2")));
  EXPECT_TRUE(sm.lagToPortIteratorConst().isMemberOf(intf("Port-Channel1")));
  // The key is still there with an empty member list: a port-channel without members is not the
  // same as one that was withdrawn.
  EXPECT_TRUE(sm.lagToPort(intf("Port-Channel1")).entries().empty());
  EXPECT_EQ(m.w.state->port2EdgeSvpLists(), 1u);
  EXPECT_EQ(m.w.state->edgeSvp2PortList(svp), intf("Port-Channel1"));
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs(), 1u);
  EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfigSize(), 0u);  // untagged members took it away

  // A member back, then the port-channel withdrawn: the member first, the port-channel's MACs last.
  m.member("Ethernet2", "Port-Channel1", true);
  m.macCalls.clear();
  sm.deleteLagFromVlan(intf("Port-Channel1"));
  // Seven sizes are summed, the two membership maps included, so a single record left behind in
  // one of them makes the check fail.
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.state->edgeSvp2PortLists() + m.w.vpList->virtualPortLists() +
                m.w.svpConfig->edgeVportConfigs() + m.w.xlateSvp->vlanXlateSvpConfigSize() +
                sm.lagToPortSize() + sm.portToLagSize(),
            0u);
  // One remove and one add are all that is expected, so the member's own withdrawal rewrites
  // nothing. The add shows 65535 because the port-channel's SVP is already gone when its host is
  // written again.
  EXPECT_EQ(m.macCalls, (Calls{"remove 1/10 4", "add 1/10 Port-Channel1 0 0 4 edge 65535"}));
  // An interface that is no port-channel of the machine changes nothing.
  m.macCalls.clear();
  sm.deleteLagFromVlan(intf("Ethernet1"));
  EXPECT_TRUE(m.macCalls.empty());
}

TEST(VxlanVniSmRemoval, deleteAllLagsWithdrawsOnlyThisVlansPortChannels) {
  MemberWorld m;
  m.config->intfIs(intf("Port-Channel1"), true);
  m.member("Ethernet1", "Ethernet1", true);
  KeldaL2::VxlanVniSm& sm = m.make();
  // Another VLAN's port-channel in the shared edge map.
  m.w.state->port2EdgeSvpListIs(key("Port-Channel1", 20), KeldaCentral::VirtualPortInfo(900, 1, intf("x")));
  // The edge map is keyed by interface and VLAN and holds Port-Channel1 twice here. Matching the
  // interface alone would also take the entry for VLAN 20, and matching the VLAN alone would take
  // Ethernet1's.
  sm.deleteAllLagsInVlan();
  EXPECT_FALSE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Port-Channel1")));
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Port-Channel1", 20)));
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Ethernet1")));
}

TEST(VxlanVniSmRemoval, tunnelCpuAndPeerMembersAreIgnoredAndARemovalWithoutTheVlansStatusIsTraced) {
  MemberWorld m;
  KeldaL2::VxlanVniSm& sm = m.make();
  Qit::CapturingTraceSink traces;
  // The levels are raised after make(), which keeps start-up traces out of the capture. They are
  // lowered again before the comparison, so that later tests in the same process do not inherit
  // them.
  for (int level : {1, 3}) Qit::TraceHandle::levelIs("L2VxlanSm", level, true);
  for (char const* port : {"Vxlan1", "Cpu", "PeerEthernet1"}) m.member(port, port, true);
  // The status is unbound first, since the removal then ends at its missing-status trace. The
  // three members had to be reported earlier, while the machine was still listening to that
  // status.
  sm.vlanPhyIntfStatusIs(nullptr);
  sm.removeIntf(intf("Ethernet1"));
  for (int level : {1, 3}) Qit::TraceHandle::levelIs("L2VxlanSm", level, false);
  EXPECT_EQ(traces.messages("L2VxlanSm"), (Calls{"handleIntf Ignoring Vxlan1", "handleIntf Ignoring Cpu",
                                                 "handleIntf Ignoring PeerEthernet1",
                                                 "removeIntf no vlan status for intf: Ethernet1, vlan: 10"}));
  // Ignored members must not leave even a request behind.
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs() + m.w.state->port2EdgeSvpLists(), 0u);
}

TEST(VxlanVniSmRemoval, removeIntfWithoutTheVlansStatusReturnsAndChangesNothing) {
  MemberWorld m;
  m.config->intfIs(intf("Port-Channel1"), true);
  m.member("Ethernet2", "Port-Channel1", true);
  KeldaL2::VxlanVniSm& sm = m.make();
  // Unbinding the status does not withdraw what was built, as the checks below show; a member that
  // should go has to be removed while the status is still bound.
  sm.vlanPhyIntfStatusIs(nullptr);
  sm.removeIntf(intf("Ethernet2"));
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Ethernet2")));
  EXPECT_EQ(sm.portToLag(intf("Ethernet2")), intf("Port-Channel1"));
  // The port-channel still goes; its member stays recorded under it.
  sm.deleteLagFromVlan(intf("Port-Channel1"));
  // The port-channel's own entry goes without the status, but the member's withdrawal depends on
  // it. One call therefore ends with the first entry gone and the second still present.
  EXPECT_FALSE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Port-Channel1")));
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Ethernet2")));
}

// ---- port ids and LAG ids ----

TEST(VxlanVniSmReplays, aPortIdOrLagIdArrivingLateAddsTheMembersThatWaited) {
  MemberWorld m;
  m.config->intfIs(intf("Port-Channel2"), true);
  m.w.bridging->switchIntfConfigIs(intf("Port-Channel2"),
                                   Bridging::SwitchIntfConfig(intf("Port-Channel2"), Bridging::VlanId(1),
                                                              Bridging::SwitchportMode::trunk));
  m.member("Ethernet9", "Ethernet9", true);
  m.member("Ethernet3", "Port-Channel2", true);
  m.member("PeerEthernet3", "Port-Channel2", true);
  m.make();
  // Members without a port id or LAG id wait without leaving even a request, so everything found
  // below comes from the ids written afterwards.
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.svpConfig->edgeVportConfigs(), 0u);

  // The member is not reported again; the arrival of its port id alone must make the machine go
  // back to it.
  m.w.fcsd->keldaIntfToPortIdIs(intf("Ethernet9"), KeldaCentral::KeldaPortId(2, 9));
  EXPECT_TRUE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("Ethernet9")));
  // The LAG id: the port-channel, then its members other than the peer's.
  m.w.fcsd->keldaIntfToLagIs(intf("Port-Channel2"), KeldaCentral::KeldaLag(9));
  Qit::U16 const svp = m.svpOf(key("Port-Channel2"));
  // An absent edge map entry reads as 65535 as well, so without this stop the comparison for
  // Ethernet3 could succeed with nothing programmed.
  ASSERT_NE(svp, 0xffff);
  EXPECT_EQ(m.w.state->port2EdgeSvpList(key("Ethernet3")).virtualPort().vpIndex(), svp);
  EXPECT_FALSE(m.w.state->port2EdgeSvpListIteratorConst().isMemberOf(key("PeerEthernet3")));
  // The entry is keyed by the port-channel even though Ethernet3 is the member, and its tgid is
  // the LAG id 9.
  EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfig(key("Port-Channel2")),
            KeldaL2::VlanXlateSvpConfig(key("Port-Channel2"), svp, 9));

  // A new LAG id rewrites only the tgid; a LAG id withdrawn changes nothing.
  std::size_t const requests = m.w.svpConfig->edgeVportConfigs();
  // The id is wider than the 16-bit tgid, which keeps the low bits: 0x1000b & 0xffff = 0xb.
  m.w.fcsd->keldaIntfToLagIs(intf("Port-Channel2"), KeldaCentral::KeldaLag(0x1000b));
  EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfig(key("Port-Channel2")),
            KeldaL2::VlanXlateSvpConfig(key("Port-Channel2"), svp, 0xb));
  m.w.fcsd->keldaIntfToLagDel(intf("Port-Channel2"));
  // After the LAG id is withdrawn the entry keeps the last tgid it was given; it is neither
  // cleared nor removed.
  EXPECT_EQ(m.w.xlateSvp->vlanXlateSvpConfig(key("Port-Channel2")).tgid(), 0xb);
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs(), requests);
}

// ---- static MACs ----

TEST(VxlanVniSmMacs, onlyTheInterfacesStaticHostsAreRemovedAndAddedWithTheirOwnType) {
  MemberWorld m;
  // No member is reported on this VLAN, so Ethernet1 has no SVP, and the adds below carry 65535.
  KeldaL2::VxlanVniSm& sm = m.make();
  // The host number is the type plus 1, so types 0, 2, 4, 5 and 6 become hosts 1, 3, 5, 6 and 7.
  // Only hosts 5 and 7 may be rewritten, that is types 4 and 6; type 5 lies between them and is
  // left out, so a range check on the type would be wrong.
  for (std::uint32_t type : {0u, 2u, 4u, 5u, 6u}) m.host(type + 1, "Ethernet1", type);
  m.host(10, "Ethernet2", 4);
  m.host(11, "Port-Channel1", 4);
  // The flag makes no difference here because the interface has no SVP on the VLAN: both passes
  // must give the same four calls.
  for (bool vxlan : {true, false}) {
    m.macCalls.clear();
    sm.reformatMacs(Bridging::VlanId(10), vxlan, intf("Ethernet1"));
    // The order in which hosts are visited is not part of the check, so a sorted copy is compared.
    // The loop below then uses the unsorted list, where positions 0 and 2 of the four calls must
    // be removals.
    Calls sorted = m.macCalls;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Calls{"add 5/10 Ethernet1 0 0 4 edge 65535", "add 7/10 Ethernet1 0 0 6 edge 65535",
                             "remove 5/10 4", "remove 7/10 6"}));
    // Each host is removed before it is added again.
    for (std::size_t i = 0; i + 1 < m.macCalls.size(); i += 2)
      EXPECT_EQ(m.macCalls[i].substr(0, 6), "remove");
  }
  m.macCalls.clear();
  sm.reformatMacs(Bridging::VlanId(20), true, intf("Ethernet1"));  // no forwarding database: nothing
  // VLAN 10 does have matching hosts, so it is the cleared flag that keeps the next call from
  // rewriting them.
  sm.initializedIs(false);
  sm.reformatMacs(Bridging::VlanId(10), true, intf("Ethernet1"));
  EXPECT_TRUE(m.macCalls.empty());
}

// ---- clean-up ----

TEST(VxlanVniSmCleanup, theCleanupFlushesFirstSkipsPeerPortsAndLeavesNothing) {
  MemberWorld m;
  m.config->intfIs(intf("Port-Channel1"), true);
  // The three members cover an untagged port, a port in a port-channel and a peer port. The
  // clean-up has to withdraw the first two and pass over the third, which was never programmed.
  m.member("Ethernet1", "Ethernet1", false);
  m.member("Ethernet2", "Port-Channel1", true);
  m.member("PeerEthernet1", "PeerEthernet1", true);
  m.host(1, "Ethernet1", 4);
  KeldaL2::VxlanVniSm& sm = m.make();
  m.macCalls.clear();
  sm.doCleanup();
  ASSERT_FALSE(m.macCalls.empty());
  // The flush has to come first, ahead of the calls that the withdrawal of members makes for their
  // static hosts; a later flush would come after those hosts had been added again.
  EXPECT_EQ(m.macCalls.front(), "flush 10");
  // The clean-up also clears this flag, and a machine without it no longer reacts to its inputs.
  EXPECT_FALSE(sm.initialized());
  EXPECT_EQ(m.w.state->port2EdgeSvpLists() + m.w.state->edgeSvp2PortLists() + m.w.vpList->virtualPortLists() +
                m.w.svpConfig->edgeVportConfigs() + m.w.xlateSvp->vlanXlateSvpConfigSize(),
            0u);
  EXPECT_EQ(m.untagged("Ethernet1"), 0u);
  // A second clean-up, and the reactors of a machine not initialised, do nothing.
  m.macCalls.clear();
  sm.doCleanup();
  // The machine still exists and the status still changes, yet this new member must not lead to a
  // request.
  m.member("Ethernet3", "Ethernet3", true);
  EXPECT_TRUE(m.macCalls.empty());
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs(), 0u);
}

TEST(VxlanVniSmCleanup, droppingTheMachineCleansUpAndLeavesNoReactor) {
  MemberWorld m;
  m.member("Ethernet1", "Ethernet1", true);
  m.make();
  // This shows that there is something to withdraw; without it the zeros after the drop would
  // prove nothing.
  ASSERT_EQ(m.w.svpConfig->edgeVportConfigs(), 1u);
  // The clean-up is not called explicitly here: releasing the handle has to be enough to withdraw
  // the entries.
  m.sm = nullptr;
  EXPECT_EQ(m.w.svpConfig->edgeVportConfigs() + m.w.state->port2EdgeSvpLists(), 0u);
  // The status object outlives the machine, so a reactor still registered with it would be called
  // on a destroyed object.
  EXPECT_EQ(m.status->notifieeCount(), 0u);
}

TEST(VxlanVniSmCleanup, everyOperationRefusesAVfiForwardingChip) {
  MemberWorld m;
  // The attribute is changed after the world is built, so it is make() that meets the forwarding
  // chip, and the expected text is the condition that failed.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  EXPECT_QIT_ASSERT(m.make(), "!aggrChipAttributes->vfiForwarding()");
  // The attributes are shared by the whole process, so the value is put back before the world is
  // torn down and before another test reads it.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

}  // namespace

// ---- the helper's verification of what the member machines built ----

namespace {

// Runs the helper's verification and returns what it wrote to stderr. The capture ends with each
// call, so a test can call this repeatedly and compare reports; the environment variable is
// removed for the rest of the process and not put back.
std::string verified(MemberWorld& m) {
  unsetenv("SIMULATION_VMID");
  testing::internal::CaptureStderr();
  m.w.h->verifyL2VxlanState();
  return testing::internal::GetCapturedStderr();
}

TEST(VxlanVniSmVerify, theMembersEdgeSvpsAreCheckedAndTheVfiManagerVerifiesLast) {
  MemberWorld m;
  m.config->intfIs(intf("Port-Channel1"), true);
  m.member("Ethernet1", "Ethernet1", true);
  m.member("Ethernet2", "Port-Channel1", false);
  m.member("Vxlan1", "Vxlan1", true);
  m.make();
  // The test made this machine itself, so it hands it to the helper under VLAN 10, the VLAN of its
  // members.
  m.w.h->vniSmIs(Bridging::VlanId(10), m.sm);
  // The verifier is a single process-wide function, so the previous one is saved here and put back
  // once both reports are taken. The replacement writes a marker line to stderr, where the same
  // capture picks it up.
  KeldaL2::VfiStateVerifier const before = KeldaL2::vfiStateVerifier();
  KeldaL2::vfiStateVerifierIs([] { std::cerr << "vfi manager\n"; });
  std::string const good = verified(m);
  // What the machine built agrees; only the VLAN's missing flood index and VFI configuration are reported.
  EXPECT_EQ(good.find("pvKey"), std::string::npos) << good;
  // The checks search for fragments of particular failure lines because the report is not empty
  // even in the good case.
  EXPECT_EQ(good.find("svp )"), std::string::npos) << good;
  EXPECT_EQ(good.find("vpis"), std::string::npos) << good;
  EXPECT_EQ(good.find("tag != false"), std::string::npos) << good;
  // The marker with its newline is 12 characters long, so comparing the last 12 proves that
  // nothing is reported after the VFI manager's turn.
  EXPECT_EQ(good.substr(good.size() - 12), "vfi manager\n");

  Qit::U16 const svp = m.svpOf(key("Ethernet1"));
  // With the entry gone, its SVP reads as the default 0, which produces the expected failure of 0
  // against the real SVP.
  m.w.xlateSvp->vlanXlateSvpConfigDel(key("Ethernet1"));
  // Ethernet1 is a tagged member, so a native VLAN port carrying its SVP contradicts what the
  // machine built.
  m.w.slice->portNativeVlanVpIs(key("Ethernet1"), svp);
  m.w.state->port2EdgeSvpListIs(key("Ethernet5", 30),
                                KeldaCentral::VirtualPortInfo(900, 1, intf("Ethernet5")));
  // The reverse map now names Ethernet8 for an SVP whose forward entry is Ethernet1, so the two
  // directions disagree and both names appear in the failure line.
  m.w.state->edgeSvp2PortListIs(svp, intf("Ethernet8"));
  std::string const bad = verified(m);
  KeldaL2::vfiStateVerifierIs(before);
  // The expected lines are searched for one by one, so their order and other failures between them
  // do not matter; on a miss the whole report is printed after the line.
  for (std::string const& line :
       {"Failed(vlanXlateSvpConfigDir()->vlanXlateSvpConfig( pvKey ).svp() != svp ), ( 0 != " +
            std::to_string(svp) + " )\n",
        // Interfaces are written in their text form, quoted.
        std::string("Failed(vxlanL2State()->edgeSvp2PortList( svp ) != intfIter.key() ), ( 'Ethernet8' != "
                    "'Ethernet1' )\n"),
        std::string("Failed(vpis != NULL != true ), ( 0 != 1 )\n"),
        std::string("Failed(tag != false ), ( 1 != 0 )\n")})
    EXPECT_NE(bad.find(line), std::string::npos) << line << bad;
}

}  // namespace
