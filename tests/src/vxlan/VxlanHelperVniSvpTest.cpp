// The VNI bridging helper's SVP roads: edge requests with their learning and trust, remote tunnel endpoints,
// untagged membership, VXLAN routing with its router MAC entries and recirculation messages, the routing
// debug view and the verification. The SVP manager is played by a small reactor that answers requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "Qit/LogHandle.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaCentral::PortVlanKey;
using KeldaCentral::RemoteVtepKey;
using vxlantest::VniWorld;

Bridging::VlanId const v10(10);
Nexo::IntfId const eth1("Ethernet1");
Nexo::IntfId const eth2("Ethernet2");
Nexo::IntfId const pc1("Port-Channel1");

// Plays the SVP manager: a VLAN SVP request gets `next` (65535 for a full table), a remote VTEP request the
// SVP its key is given in `remote`.
class SvpManagerDouble : public KeldaL2::SvpConfig::NotifieeConst {
 public:
  SvpManagerDouble(Qit::Ptr<KeldaL2::SvpConfig const> const& config, Qit::Ptr<KeldaL2::SvpStatus> status)
      : config_(config), status_(std::move(status)) {
    // Watching starts last, when config_ and status_ are set, because a callback uses both.
    notifierIs(config);
  }
  // The same callback serves adding and deleting, so it looks the key up again: a request that is
  // there is answered, one that is gone has its answer withdrawn.
  void onVlanVportConfig(Bridging::VlanId vlan) override {
    if (config_->vlanVportConfig(vlan))
      status_->vlanVportStatusIs(vlan, next);
    else
      status_->vlanVportStatusDel(vlan);
  }
  // Presence is asked through the iterator's isMemberOf, as the key's being in the collection is
  // what decides between an answer and its withdrawal.
  void onRemoteVtepConfig(RemoteVtepKey const& key) override {
    if (config_->remoteVtepConfigIteratorConst().isMemberOf(key))
      status_->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(key, remote));
    else
      status_->remoteVtepStatusDel(key);
  }
  // The number does not advance by itself, so every VLAN that asks gets the same SVP until a test
  // sets another. A test has to set it before the request it is meant for.
  Qit::U16 next = 40;
  Qit::U16 remote = 50;

 private:
  Qit::Ptr<KeldaL2::SvpConfig const> config_;
  Qit::Ptr<KeldaL2::SvpStatus> status_;
};

struct SvpWorld : VniWorld {
  // Built after the VniWorld base, whose svpConfig and svpStatus it needs, and before a test makes
  // the helper. The helper's requests are thus answered while they are being written.
  Qit::Ptr<SvpManagerDouble> manager = new SvpManagerDouble(svpConfig, svpStatus);
  SvpWorld() {
    // The chip attributes are shared by the whole process, not owned by the world. The flag is put
    // to false here and again in the destructor, so a test that turns it on does not affect the
    // next one.
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
    // The port id is module and port. Ethernet1 is 3 and 17, which come back as srcModid and
    // srcPort in the edge requests and in the trunk map keys below.
    fcsd->keldaIntfToPortIdIs(eth1, KeldaCentral::KeldaPortId(3, 17));
    fcsd->keldaIntfToPortIdIs(eth2, KeldaCentral::KeldaPortId(3, 18));
    fcsd->keldaIntfToLagIs(pc1, KeldaCentral::KeldaLag(5));
    // Ethernet2 is the port-channel's single member, so what a request for Port-Channel1 takes
    // from its first member comes from Ethernet2.
    fcsd->lagToPortIs(pc1, Ozo::OzoPortList{eth2});
  }
  ~SvpWorld() { KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false); }
};

TEST(VxlanHelperVniSmEdge, theLearningActionAndTrustOfEveryKindOfEdgeRequest) {
  struct Case {
    char const* what;
    Nexo::IntfId intf;
    bool peerLink;
    int learn;  // the learn status of Ethernet1 and Ethernet2; -1: none
    Qit::U8 cml;
    Qit::U16 classId;
    Qit::U8 srcModid, srcPort;
    bool trusted;  // carries the trust entry of Ethernet1 / Ethernet2
  };
  // Being a peer link overrides the learn status: status 0 gives cml 8 and class 1 on an ordinary
  // port, but 0 and class 3 on a peer link. A port-channel has source 0/0, or 252/0 as a peer
  // link, in place of a member's module and port.
  Case const cases[] = {
      {"no learn status", eth1, false, -1, 8, 1, 3, 17, true},
      {"learning enabled", eth1, false, 0, 8, 1, 3, 17, true},
      {"set by 802.1X", eth1, false, 2, 1, 1, 3, 17, true},
      {"learning disabled", eth1, false, 1, 0, 1, 3, 17, true},
      {"port-channel: its first member's", pc1, false, 2, 1, 1, 0, 0, true},
      {"peer link: no learning, no trust", eth1, true, 0, 0, 3, 3, 17, false},
      {"port-channel peer link", pc1, true, 0, 0, 3, 252, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SvpWorld w;
    KeldaL2::VxlanHelperVniSm& h = w.make();
    // For -1 nothing is written, so the first row covers a missing record and not a special value.
    if (c.learn >= 0) {
      w.learn->learnStatusIs(eth1, KeldaCentral::LearnStatus(c.learn));
      w.learn->learnStatusIs(eth2, KeldaCentral::LearnStatus(c.learn));
    }
    // A trust entry with values of its own, so that finding it in the request shows it was copied
    // from the port. The peer link rows expect it to be absent.
    KeldaCommon::Qos::PortTrustStatus const trust(1, 7, 0, 0);
    w.trust->portTrustStatusIs(eth1, trust);
    w.trust->portTrustStatusIs(eth2, trust);
    // Learn status and trust are written before the request, so this loop checks what a new
    // request picks up. Later changes to a stored request are covered by the next test.
    KeldaL2::doProgramEdgeSvp(c.intf, v10, c.peerLink, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
    KeldaL2::EdgeVportConfigEntry const e = w.svpConfig->edgeVportConfig(PortVlanKey(c.intf, v10));
    EXPECT_EQ(e.cmlFlags(), c.cml);
    EXPECT_EQ(e.classId(), c.classId);
    EXPECT_EQ(e.srcModid(), c.srcModid);
    EXPECT_EQ(e.srcPort(), c.srcPort);
    EXPECT_EQ(e.peerLinkSvp(), c.peerLink);
    EXPECT_EQ(e.trustStatus() == trust, c.trusted);
    (void)h;
  }
}

TEST(VxlanHelperVniSmEdge, learnAndTrustChangesRewriteTheStoredRequests) {
  SvpWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // The two flags are IPv4 and IPv6 routing. With IPv4 on and IPv6 off, a request that swapped or
  // merged them would fail the two checks below.
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false));
  KeldaL2::doProgramEdgeSvp(eth1, v10, false, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
  KeldaL2::EdgeVportConfigEntry e = w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10));
  EXPECT_TRUE(e.ipv4Enabled());
  EXPECT_FALSE(e.ipv6Enabled());
  // The request is already stored, so the change has to find it and rewrite its cml: 8 becomes 0
  // here and returns to 8 when learning is enabled again.
  w.learn->learnStatusIs(eth1, KeldaCentral::learnStatusDisabled);
  EXPECT_EQ(w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).cmlFlags(), 0);
  w.learn->learnStatusIs(eth1, KeldaCentral::learnStatusEnabled);
  EXPECT_EQ(w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).cmlFlags(), 8);
  KeldaCommon::Qos::PortTrustStatus const trust(1, 9, 0, 0);
  w.trust->portTrustStatusIs(eth1, trust);
  EXPECT_EQ(w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).trustStatus(), trust);
  // A trust entry that goes leaves the requests as they are.
  w.trust->portTrustStatusDel(eth1);
  EXPECT_EQ(w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).trustStatus(), trust);
  // An interface with no chip port gets nothing.
  KeldaL2::doProgramEdgeSvp(Nexo::IntfId("Ethernet9"), v10, false, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
  // The single request left is that of Ethernet1. Ethernet9 has no port id in the world, so its
  // call returns without writing.
  EXPECT_EQ(w.svpConfig->edgeVportConfigSize(), 1u);
  (void)h;
}

TEST(VxlanHelperVniSmEdge, onAVfiChipAssignmentsBecomeVfiEdgeRequestsAndGoWithThem) {
  SvpWorld w;
  // Set before make(), so that the helper starts on a VFI chip; the world's constructor had put
  // the flag to false.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  w.make(1);
  // Each assignment becomes a request of its own, keyed by the interface and whether it is tagged:
  // true holds index 100, false holds 101. The deletion below must therefore remove one and leave
  // the other.
  w.fcsd->keldaIntfToVirtualPortTaggedIs(eth1, 100);
  w.fcsd->keldaIntfToVirtualPortNativeIs(eth1, 101);
  EXPECT_EQ(w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(eth1, true)).virtualPort().vpIndex(), 100);
  EXPECT_EQ(w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(eth1, false)).virtualPort().vpIndex(), 101);
  w.fcsd->keldaIntfToVirtualPortTaggedDel(eth1);
  EXPECT_TRUE(!w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(eth1, true)));
  EXPECT_FALSE(!w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(eth1, false)));
  // The edge request of a VFI chip is the interface's two VFI requests, both routing flags set.
  KeldaL2::doProgramEdgeSvp(eth2, v10, false, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
  KeldaL2::VfiEdgeVportConfigEntry const tagged =
      w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(eth2, true));
  // Ethernet2 was given no virtual port, so its request carries 65535 in place of an index.
  EXPECT_EQ(tagged.virtualPort().vpIndex(), 65535);
  // No routing state was written for VLAN 10. Both flags are set all the same, because a VFI
  // request is not tied to one VLAN.
  EXPECT_TRUE(tagged.ipv4Enabled() && tagged.ipv6Enabled());
  EXPECT_EQ(w.svpConfig->edgeVportConfigSize(), 0u);
}

TEST(VxlanHelperVniSmRemote, aRemoteVtepGetsItsSvpAndAChangedSvpLeavesNoEntryUnderTheOldOne) {
  SvpWorld w;
  w.make();
  RemoteVtepKey const vtep = RemoteVtepKey::single(Nexo::IpAddr::fromString("10.0.0.2"));
  // The table profile is set before the endpoint exists, so the new request has to read the
  // current value, 4, and not wait for a change of profile.
  w.trust->dscpTableProfileIs(4);
  // One write runs the whole round: the helper turns it into a request, the double answers 50, and
  // the helper copies the answer to the shim status and records which endpoint SVP 50 belongs to.
  w.shimConfig->remoteVtepConfigIs(vtep, true);
  KeldaL2::RemoteVtepConfigEntry const req = w.svpConfig->remoteVtepConfig(vtep);
  EXPECT_EQ(req.cmlFlags(), 8);
  EXPECT_EQ(req.classId(), 2);
  EXPECT_EQ(req.dscpTableProfile(), 4u);
  EXPECT_EQ(w.shimStatus->remoteVtepStatus(vtep).virtualPort().vpIndex(), 50);
  EXPECT_EQ(w.state->remoteVtepSvpList(50), vtep);
  // The SVP manager gives the VTEP another SVP.
  w.svpStatus->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(vtep, 60));
  EXPECT_EQ(w.state->remoteVtepSvpList(60), vtep);
  EXPECT_FALSE(w.state->remoteVtepSvpListIteratorConst().isMemberOf(50));
  EXPECT_EQ(w.shimStatus->remoteVtepStatus(vtep).virtualPort().vpIndex(), 60);
  // New DSCP profiles reach the stored request; learning off gives no learning.
  w.state->dataPathLearningDisabledIs(true);
  w.trust->defDscpProfileIs(6);
  EXPECT_EQ(w.svpConfig->remoteVtepConfig(vtep).defDscpProfile(), 6u);
  EXPECT_EQ(w.svpConfig->remoteVtepConfig(vtep).cmlFlags(), 0);
  // Withdrawn: request, result and map entry go.
  w.shimConfig->remoteVtepConfigDel(vtep);
  EXPECT_EQ(w.svpConfig->remoteVtepConfigSize() + w.shimStatus->remoteVtepStatusSize(), 0u);
  EXPECT_EQ(w.state->remoteVtepSvpLists(), 0u);
}

TEST(VxlanHelperVniSmNative, anUntaggedPortPostsItsIndexThenValidAndAListedTrunkPortUsesTheSlice) {
  SvpWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  h.configUntaggedMembership(PortVlanKey(eth1, v10), 300, true);
  // The keys differ in the last number alone: 1 addresses the stored index and 0 the valid flag.
  // The 3 and 17 before it are the module and port of Ethernet1.
  KeldaCentral::PortTabWriteRequestKey const index(3, 3, 17, 1), valid(3, 3, 17, 0);
  EXPECT_EQ(w.trunkMap->request(index), 300u);
  EXPECT_EQ(w.trunkMap->request(valid), 1u);
  EXPECT_EQ(h.readTrunkTableMap(eth1), 300u);
  // A delete of another index changes nothing; of its own clears the flag and the index.
  h.configUntaggedMembership(PortVlanKey(eth1, v10), 301, false);
  EXPECT_EQ(w.trunkMap->request(valid), 1u);
  h.configUntaggedMembership(PortVlanKey(eth1, v10), 300, false);
  EXPECT_EQ(w.trunkMap->request(valid) + w.trunkMap->request(index), 0u);
  // Listing the port as a native trunk port sends its untagged index to the slice, keyed by port
  // and VLAN, and not to the trunk map. The listing has to come before the membership call that
  // depends on it.
  w.nativeVlans->trunkPortListIs(PortVlanKey(eth2, v10), true);
  h.configUntaggedMembership(PortVlanKey(eth2, v10), 302, true);
  EXPECT_EQ(w.slice->portNativeVlanVp(PortVlanKey(eth2, v10)), 302u);
  h.configUntaggedMembership(PortVlanKey(eth2, v10), 302, false);
  EXPECT_EQ(w.slice->portNativeVlanVpSize(), 0u);
}

TEST(VxlanHelperVniSmLag, aPortChannelSharingAnotherOnesTransmitPathCarriesItsNativeVlanUntagged) {
  SvpWorld w;
  Nexo::IntfId const pc2("Port-Channel2");
  // The native VLANs differ, 10 for Port-Channel1 and 20 for Port-Channel2, so the tag of
  // Port-Channel2's two entries tells whose native VLAN is in use.
  w.bridging->switchIntfConfigIs(
      pc1, Bridging::SwitchIntfConfig(pc1, Bridging::VlanId(10), Bridging::SwitchportMode::trunk));
  w.bridging->switchIntfConfigIs(
      pc2, Bridging::SwitchIntfConfig(pc2, Bridging::VlanId(20), Bridging::SwitchportMode::trunk));
  w.svpStatus->edgeVportStatusIs(KeldaL2::EdgeVportStatusEntry(PortVlanKey(pc2, v10), 70, false, false));
  w.svpStatus->edgeVportStatusIs(
      KeldaL2::EdgeVportStatusEntry(PortVlanKey(pc2, Bridging::VlanId(20)), 71, false, false));
  // The pointer is kept so that the shared interface can be changed later on the very object the
  // helper watches.
  Qit::Ptr<KeldaCentral::LagStatus> lag = new KeldaCentral::LagStatus(pc1);
  w.scls->statusIs(pc1, lag);
  w.make();
  // While the transmit path is shared, Port-Channel2 follows the native VLAN of Port-Channel1:
  // VLAN 10 with SVP 70 is untagged (0) and VLAN 20 with SVP 71 tagged (1). When sharing ends, its
  // own native VLAN 20 is untagged again and VLAN 10 tagged.
  lag->sharedTxIntfIs(pc2, true);
  EXPECT_EQ(w.vpList->virtualPortList(PortVlanKey(pc2, v10)), KeldaCentral::VirtualPortInfo(70, 0, pc2));
  EXPECT_EQ(w.vpList->virtualPortList(PortVlanKey(pc2, Bridging::VlanId(20))),
            KeldaCentral::VirtualPortInfo(71, 1, pc2));
  lag->sharedTxIntfDel(pc2);
  EXPECT_EQ(w.vpList->virtualPortList(PortVlanKey(pc2, v10)).tagged(), 1);
  EXPECT_EQ(w.vpList->virtualPortList(PortVlanKey(pc2, Bridging::VlanId(20))).tagged(), 0);
}

// A routed VXLAN VLAN 10 with its flood index, mapped to VNI 5000.
struct RoutingWorld : SvpWorld {
  Nexo::EthAddr const routerMac{0, 0x1c, 0x73, 0, 0, 1};
  Qit::CapturingLogSink logs;
  RoutingWorld() {
    vlanUp(10);
    // The router MAC is known before the helper starts. VLAN routing is left off, so a test
    // decides when an SVP is requested and announced.
    routing->routerMacIs(routerMac);
    make();
    l3Entry(10, 4100, 5000);
    mapVni(10, 5000);
  }
  // Counts the captured messages with this name, which lets a test tell a message logged once from
  // one that is repeated.
  std::size_t logged(char const* name) const {
    std::size_t n = 0;
    for (auto const& r : logs.records) n += r.name == name;
    return n;
  }
};

TEST(VxlanHelperVniSmRouting, aRoutedVlanAnnouncesOneSvpAndTheAnswerBringsItsRouterMacs) {
  RoutingWorld w;
  // Turning routing on makes the helper request an SVP. The double answers 40, and the helper then
  // announces it and stores it in the VLAN's SVP configuration.
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false));
  EXPECT_EQ(w.announced->vlanSvps(), 1u);
  EXPECT_EQ(w.announced->vlanSvp(v10).vpIndex(), 40);
  EXPECT_EQ(w.vlanSvpConfig->vlanSvpConfig(v10), KeldaL2::VlanSvpConfig(v10, 40));
  // The announcement alone brings no router MAC entry: that waits until the layer-3 side has
  // answered with the SVP.
  EXPECT_EQ(w.routerMacs->macEntrySize(), 0u);
  // The layer-3 side answers: the router MAC entry, on the (empty) recirculation interface, type 4.
  w.answered->vlanSvpIs(v10, 40);
  Bridging::MacVlanPair const key(w.routerMac, v10);
  // Membership is asserted first because the checks that follow read this entry.
  ASSERT_TRUE(w.routerMacs->macEntryIteratorConst().isMemberOf(key));
  EXPECT_EQ(w.routerMacs->macEntry(key).entryType(), Bridging::EntryType(4));
  EXPECT_EQ(w.logged("KELDA_VXLAN_RECIRC_CHANNEL_NOT_CONFIGURED"), 1u);
  // A recirculation channel: the entries move onto it and the recovery is told once.
  Qit::Ptr<Lag::Recirc::RecircFeatureStatus> recirc = new Lag::Recirc::RecircFeatureStatus("recirc");
  w.h->recircFeatureStatusIs(recirc);
  // The record is attached while still empty and gets its channel afterwards, so this case runs
  // through a change notification. A channel that is there before attaching has a test of its own
  // below.
  recirc->featureToLagIs(1, Nexo::IntfId("Recirc-Channel1"));
  EXPECT_EQ(w.routerMacs->macEntry(key).intf(), Nexo::IntfId("Recirc-Channel1"));
  EXPECT_EQ(w.state->edgeSvp2PortList(40), Nexo::IntfId("Recirc-Channel1"));
  // Runs the handler again with nothing changed. Both counts must stay at 1, so neither message is
  // repeated on every pass.
  w.h->handleRecircFeature();
  EXPECT_EQ(w.logged("KELDA_VXLAN_RECIRC_CHANNEL_NOT_CONFIGURED"), 1u);
  EXPECT_EQ(w.logged("KELDA_VXLAN_RECIRC_CHANNEL_CONFIGURED_RECOVERY"), 1u);
  // Routing off: the announcement and the entries go, then the answer and the request.
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(false, false));
  EXPECT_EQ(w.announced->vlanSvps() + w.routerMacs->macEntrySize(), 0u);
  w.answered->vlanSvpDel(v10);
  EXPECT_FALSE(w.svpConfig->vlanVportConfigIteratorConst().isMemberOf(v10));
  EXPECT_FALSE(w.state->edgeSvp2PortListIteratorConst().isMemberOf(40));
}

TEST(VxlanHelperVniSmRouting, aFullSvpTableLeavesTheVlanUnannouncedAndAsksAgainNextTime) {
  RoutingWorld w;
  // 65535 is the double's answer for a full table. It has to be treated as no SVP, not announced
  // as number 65535.
  w.manager->next = 65535;
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, true));
  EXPECT_EQ(w.announced->vlanSvps() + w.vlanSvpConfig->vlanSvpConfigSize(), 0u);
  // The failed request is taken back. If it stayed, asking again would write the same request and
  // might raise no notification, leaving the VLAN without an answer.
  EXPECT_FALSE(w.svpConfig->vlanVportConfigIteratorConst().isMemberOf(v10));
  w.manager->next = 41;
  // The state differs from the first one, IPv6 now being off, so the write is a change that makes
  // the helper ask again. By then the table has room and gives 41.
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false));
  EXPECT_EQ(w.announced->vlanSvp(v10).vpIndex(), 41);
}

// Reads what a view writes on a socket.
std::string captured(std::function<void(Qit::U32)> const& view) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The view runs to its end before the first read, so its output has to fit into the pipe's
  // buffer.
  view(static_cast<Qit::U32>(fds[1]));
  // The write end must be closed before reading. While it is open, read would wait for more data
  // at the end and the loop would not finish.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // A read returns up to 4096 bytes, so longer output takes several passes. Zero at the end of the
  // data, or a negative result on an error, stops the loop.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

// After an agent restart the recirculation channel is configured before the helper exists: the record set
// after the factory already names Port-Channel10 for feature 1. Attaching it takes the channel at once, so
// the routed VLAN's router MAC entry goes on the channel and the recovery follows the one not-configured
// message (before, recircIntf stayed empty until that LAG changed).
TEST(VxlanHelperVniSmRouting, aRecirculationChannelConfiguredBeforeTheHelperIsTakenWhenItsRecordIsSet) {
  RoutingWorld w;
  w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false));
  w.answered->vlanSvpIs(v10, 40);
  EXPECT_EQ(w.logged("KELDA_VXLAN_RECIRC_CHANNEL_NOT_CONFIGURED"), 1u);
  Qit::Ptr<Lag::Recirc::RecircFeatureStatus> recirc = new Lag::Recirc::RecircFeatureStatus("recirc");
  // The channel is entered while nobody watches the record, so no change notification can bring it
  // to the helper. It has to be read when the record is attached in the next step.
  recirc->featureToLagIs(1, Nexo::IntfId("Port-Channel10"));
  w.h->recircFeatureStatusIs(recirc);
  EXPECT_EQ(w.h->recircIntf(), Nexo::IntfId("Port-Channel10"));
  EXPECT_EQ(w.routerMacs->macEntry(Bridging::MacVlanPair(w.routerMac, v10)).intf(),
            Nexo::IntfId("Port-Channel10"));
  EXPECT_EQ(w.state->edgeSvp2PortList(40), Nexo::IntfId("Port-Channel10"));
  EXPECT_EQ(w.logged("KELDA_VXLAN_RECIRC_CHANNEL_CONFIGURED_RECOVERY"), 1u);
  EXPECT_NE(
      captured([&](Qit::U32 s) { w.h->showVxlanRoutingInfo(s); }).find("Recirc-channel: Port-Channel10\n"),
      std::string::npos);
  // A record without feature 1 attached later takes the channel away again.
  w.h->recircFeatureStatusIs(new Lag::Recirc::RecircFeatureStatus("other"));
  EXPECT_EQ(w.h->recircIntf(), Nexo::IntfId());
}

// A reactor moved to another record replays that record's whole collection through its handler, while the
// reactor is active; with the helper's notifications off the move changes nothing.
TEST(VxlanHelperVniSmReactors, aReactorMovedToAnotherRecordReplaysItsWholeCollectionWhileActive) {
  RemoteVtepKey const vtep = RemoteVtepKey::single(Nexo::IpAddr::fromString("10.0.0.2"));
  Nexo::EthAddr const mac2(0, 0x1c, 0x73, 0, 0, 2), mac3(0, 0x1c, 0x73, 0, 0, 3),
      peer(0, 0x1c, 0x73, 0, 0, 9);
  // Brings VLAN 10 to the point where its router MAC entry exists: routing on, then the layer-3
  // answer for SVP 40.
  auto routedAndAnswered = [](RoutingWorld& w) {
    w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false));
    w.answered->vlanSvpIs(v10, 40);
  };
  auto edgeRequest = [](RoutingWorld& w) {
    KeldaL2::doProgramEdgeSvp(eth1, v10, false, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
  };
  // Lists the MAC addresses in the collection's order with a space after each, so the expected
  // strings end in a space. An entry left over from the old record would appear in the list.
  auto routerMacs = [](RoutingWorld& w) {
    std::string out;
    for (auto it = w.routerMacs->macEntryIteratorConst(); it; ++it)
      out += it.key().macAddr().stringValue() + " ";
    return out;
  };
  // A row prepares the world, attaches a filled replacement record and reads the effect as text.
  // The replacement is filled before it is attached, so the effect can come from the replay alone.
  struct Case {
    char const* reactor;
    std::function<void(RoutingWorld&)> before;
    std::function<void(RoutingWorld&)> move;
    std::function<std::string(RoutingWorld&)> seen;
    std::string replayed;
  };
  Case const cases[] = {
      {"QitVlanPhyIntfStatusDir: handleVlanPhyIntfStatus()",
       [](RoutingWorld& w) {
         // VLAN 20 gets a configuration, a layer-3 entry and a mapping but no interface status,
         // the one thing missing for a member machine. The new directory supplies it.
         w.bridging->vlanConfigIs(Bridging::VlanId(20), new Bridging::VlanConfig(Bridging::VlanId(20)));
         w.l3Entry(20, 4200, 6000);
         w.mapVni(20, 6000);
       },
       [](RoutingWorld& w) {
         Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir> phy =
             new VlanPhyIntfStatusLib::VlanPhyIntfStatusDir("phy2");
         for (unsigned vlan : {10u, 20u})
           phy->statusIs(Bridging::VlanId(vlan),
                         new VlanPhyIntfStatusLib::VlanPhyIntfStatus(Bridging::VlanId(vlan)));
         w.h->vlanPhyIntfStatusDirIs(phy);
       },
       [](RoutingWorld& w) {
         return std::string(w.h->vniSm(Bridging::VlanId(20)) ? "VLAN 20 machine" : "none");
       },
       "VLAN 20 machine"},
      {"QitVlanRoutingStatus: handleVlanRoutingStatus()", [](RoutingWorld&) {},
       [](RoutingWorld& w) {
         Qit::Ptr<KeldaL3::VlanRoutingStatus> r = new KeldaL3::VlanRoutingStatus("vlanRouting2");
         r->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(false, true));
         w.h->vlanRoutingStatusIs(r);
       },
       [](RoutingWorld& w) { return "announced " + std::to_string(w.announced->vlanSvps()); }, "announced 1"},
      {"QitReactVlanSvpDir: handleVlanSvp()",
       [](RoutingWorld& w) { w.vlanRouting->vlanRoutingStateIs(10, KeldaL3::VlanRoutingState(true, false)); },
       [](RoutingWorld& w) {
         Qit::Ptr<KeldaCentral::VlanSvpDir> answer = new KeldaCentral::VlanSvpDir("vlanSvpStatus2");
         answer->vlanSvpIs(v10, 40);
         w.h->reactVlanSvpDirIs(answer);
       },
       routerMacs, "00:1c:73:00:00:01 "},
      {"QitRecircFeatureStatus: handleRecircFeature()",
       [](RoutingWorld& w) { w.h->recircFeatureStatusIs(new Lag::Recirc::RecircFeatureStatus("recirc")); },
       [](RoutingWorld& w) {
         Qit::Ptr<Lag::Recirc::RecircFeatureStatus> r = new Lag::Recirc::RecircFeatureStatus("recirc2");
         r->featureToLagIs(1, Nexo::IntfId("Port-Channel10"));
         w.h->recircFeatureStatusIs(r);
       },
       [](RoutingWorld& w) { return "recircIntf " + w.h->recircIntf().stringValue(); },
       "recircIntf Port-Channel10"},
      {"QitRoutingStatus: handleRouterMac(), handleVirtualRouterMac(), handlePeerRouterMac()",
       routedAndAnswered,
       [&](RoutingWorld& w) {
         // The new record carries other addresses than the old one. The expected list has 02 and
         // 03 without 01, so the entry of the former router MAC must be removed and not just
         // joined by new ones.
         Qit::Ptr<KeldaL3::RoutingStatus> r = new KeldaL3::RoutingStatus("routing2");
         r->routerMacIs(mac2);
         r->virtualRouterMacIs(mac3);
         r->peerRouterMacIs(peer);  // no entry: controller-client L3 mode is off
         w.h->routingStatusIs(r);
       },
       routerMacs, "00:1c:73:00:00:02 00:1c:73:00:00:03 "},
      {"QitHelperVtep: handlePeerRouterMac()",
       [&](RoutingWorld& w) {
         routedAndAnswered(w);
         // The peer's address is known but gets no entry while controller-client L3 mode is off.
         // The replacement turns the mode on, so the peer handler must run again although the
         // address itself did not change.
         w.routing->peerRouterMacIs(peer);
       },
       [](RoutingWorld& w) {
         Qit::Ptr<OzoHelper::OzoHelperVtep> v = new OzoHelper::OzoHelperVtep("vtepHelper2");
         v->controllerClientL3ModeIs(true);
         w.h->helperVtepIs(v);
       },
       routerMacs, "00:1c:73:00:00:01 00:1c:73:00:00:09 "},
      {"QitSvpShimConfig: handleRemoteVtepSvpRequest()", [](RoutingWorld&) {},
       [&](RoutingWorld& w) {
         Qit::Ptr<KeldaCentral::SvpShimConfig> c = new KeldaCentral::SvpShimConfig("shimConfig2");
         c->remoteVtepConfigIs(vtep, true);
         w.h->svpShimConfigIs(c);
       },
       [&](RoutingWorld& w) {
         return "remote SVP " + std::to_string(w.shimStatus->remoteVtepStatus(vtep).virtualPort().vpIndex());
       },
       "remote SVP 50"},
      {"QitSvpStatus: handleRemoteVtepSvpStatus()",
       [&](RoutingWorld& w) { w.shimConfig->remoteVtepConfigIs(vtep, true); },
       [&](RoutingWorld& w) {
         // The double still writes to the old status object. The 60 can therefore come from the
         // new one alone, in place of the 50 seen before the move.
         Qit::Ptr<KeldaL2::SvpStatus> st = new KeldaL2::SvpStatus();
         st->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(vtep, 60));
         w.h->svpStatusIs(st);
       },
       [&](RoutingWorld& w) {
         return "remote SVP " + std::to_string(w.shimStatus->remoteVtepStatus(vtep).virtualPort().vpIndex());
       },
       "remote SVP 60"},
      {"QitPortLearnStatus: handlePortLearnStatus()", edgeRequest,
       [](RoutingWorld& w) {
         Qit::Ptr<Kelda::KeldaPortLearnStatus> l = new Kelda::KeldaPortLearnStatus("learn2");
         l->learnStatusIs(eth1, KeldaCentral::learnStatusDisabled);
         w.h->portLearnStatusIs(l);
       },
       [](RoutingWorld& w) {
         return "cml " + std::to_string(w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).cmlFlags());
       },
       "cml 0"},
      {"QitQosTrustStatus: handlePortTrustStatus(), handleQosProfile()",
       [&](RoutingWorld& w) {
         edgeRequest(w);
         w.shimConfig->remoteVtepConfigIs(vtep, true);
       },
       [](RoutingWorld& w) {
         // This reactor has two handlers to replay, port trust and DSCP profile, so the text read
         // back covers one effect of each.
         Qit::Ptr<KeldaCommon::Qos::TrustStatus> t = new KeldaCommon::Qos::TrustStatus("trust2");
         t->portTrustStatusIs(eth1, KeldaCommon::Qos::PortTrustStatus(1, 9, 0, 0));
         t->dscpTableProfileIs(4);
         w.h->qosTrustStatusIs(t);
       },
       [&](RoutingWorld& w) {
         bool const trusted = w.svpConfig->edgeVportConfig(PortVlanKey(eth1, v10)).trustStatus() ==
                              KeldaCommon::Qos::PortTrustStatus(1, 9, 0, 0);
         return std::string(trusted ? "edge trusted" : "edge untrusted") + ", remote DSCP table " +
                std::to_string(w.svpConfig->remoteVtepConfig(vtep).dscpTableProfile());
       },
       "edge trusted, remote DSCP table 4"},
  };
  for (Case const& c : cases) {
    // Each row runs twice in a fresh world. The second run turns notifications off after the
    // preparation, which still needs them, and expects the text from before the move.
    for (bool active : {true, false}) {
      RoutingWorld w;
      c.before(w);
      std::string const old = c.seen(w);
      if (!active) w.h->hasNotificationActiveIs(false);
      c.move(w);
      EXPECT_EQ(c.seen(w), active ? c.replayed : old) << c.reactor << (active ? "" : ", inactive");
      // Guards the table itself: if the expected text equalled the old one, the active run would
      // pass even without a replay.
      EXPECT_NE(c.replayed, old) << c.reactor;
    }
  }
}

TEST(VxlanHelperVniSmShow, theRoutingViewOfASwitchWithoutRecirculationChannelOrAnygateVtep) {
  SvpWorld w;
  Nexo::EthAddr const mac(0, 0x1c, 0x73, 0, 0, 1);
  w.routing->routerMacIs(mac);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // The whole text is compared, blank lines included, so a change to the wording or spacing of the
  // view has to be made here too.
  EXPECT_EQ(captured([&](Qit::U32 s) { h.showVxlanRoutingInfo(s); }),
            "\n"
            "Recirc-channel NOT configured\n\n"
            "Router MAC: " +
                mac.stringValue() +
                "\n"
                "Virtual router MAC not configured\n"
                "\nANYGATE VTEP IP not configured\n"
                "\n");
}

TEST(VxlanHelperVniSmShow, theVlanViewListsEachMappedVlanAndInDetailItsIndexAndInterfaces) {
  SvpWorld w;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  // Written after make(), since the start-up empties the virtual port list. The entry gives the
  // detailed view an interface to show, Ethernet1 with SVP 30.
  w.vpList->virtualPortListIs(PortVlanKey(eth1, v10), KeldaCentral::VirtualPortInfo(30, 1, eth1));
  // Without detail the view stops after the VNI and VFI, although index 4100 and the interface are
  // on record by now.
  EXPECT_EQ(captured([&](Qit::U32 s) { h.showVxlanVlans(s, false); }), "Vlan 10:\n   VNI 5000, VFI 10:\n\n");
  EXPECT_EQ(
      captured([&](Qit::U32 s) { h.showVxlanVlans(s, true); }),
      "Vlan 10:\n   VNI 5000, VFI 10:\n   Mcast index: 4100\n   Interfaces:\n      Ethernet1: SVP 30\n\n");
}

TEST(VxlanHelperVniSmVerify, aVfiChipWithMemberMachinesIsReported) {
  SvpWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make(1);
  // The helper makes no member machines on this chip, so the two are put in by hand to create the
  // state that the verification has to report.
  h.vniSmIs(Bridging::VlanId(10), new vxlantest::VniSmDouble(Bridging::VlanId(10), &w.calls));
  h.vniSmIs(Bridging::VlanId(20), new vxlantest::VniSmDouble(Bridging::VlanId(20), &w.calls));
  Qit::Ptr<Ozo::VerifyData> verify = new Ozo::VerifyData();
  w.fcsd->verifyDataIs(verify);
  // Removed so that the outcome does not depend on the environment the test is started in.
  unsetenv("SIMULATION_VMID");
  testing::internal::CaptureStderr();
  h.verifyL2VxlanState();
  std::string const err = testing::internal::GetCapturedStderr();
  // A search from the back limited to position 0 matches at the very start or not at all, so this
  // checks that the output begins with the heading.
  EXPECT_EQ(err.rfind("Verifying Vni Helper Sm state\n", 0), 0u);
  EXPECT_NE(err.find("Failed(vniSms() != 0 ), ( 2 != 0 )\n"), std::string::npos);
  // Two member machines of unmapped VLANs are reported as such too, and the run went on.
  ASSERT_FALSE(verify->cliVerifyOutput().empty());
  // The ASSERT before this line matters, since front() of an empty list is undefined.
  EXPECT_EQ(verify->cliVerifyOutput().front().function,
            "void KeldaL2::VxlanHelperVniSm::verifyL2VxlanState() const");
}

TEST(VxlanHelperVniSmVerify, aFloodIndexUnderVfi0IsAReportNotTheEndOfTheRun) {
  SvpWorld w;
  KeldaL2::VxlanHelperVniSm& h = w.make();
  // VFI 0 is a possible key of this map but not a VLAN id, which runs from 1 to 4094. The
  // verification must check the key before making a VlanId of it.
  w.state->vfi2McIndexListIs(0, KeldaCentral::McIndex(7));
  unsetenv("SIMULATION_VMID");
  testing::internal::CaptureStderr();
  // A range error that escaped would end the verification at this entry. It is expected as a line
  // in the report, with 0 set against the range.
  EXPECT_NO_THROW(h.verifyL2VxlanState());
  std::string const err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed(iter.key() is not a VLAN id ), ( 0 != 1..4094 )"), std::string::npos);
}

}  // namespace
