// Age and delete events from the chips: an entry that no module learns any more is removed, unless the
// MLAG peer, the non-aging list or a controller keeps it; a bulk delete on a port-channel that still holds
// the entry elsewhere programs it again.
#include <string>
#include <vector>

#include "Ozo/OzoNonAgingStatus.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Records/Mlag.h"
#include "src/mac/machine/sm2/Macsm2World.h"

using namespace MacSmTest;

namespace {

class AgingWorld : public Macsm2World {
 protected:
  AgingWorld() {
    insert(0);
    insert(1);
    run();
    sm->bridgingStatusIs(bridgingStatus);
  }
  // A shadow entry learned on the modules of `learnedOn`, programmed on both.
  void held(std::uint64_t n, std::uint64_t learnedOn, char const* intf = "Ethernet1") {
    KeldaL2::MacEntry e(key(n));
    e.intfIdIs(Nexo::IntfId(intf));
    e.validIs(1);
    e.bitmapIs(bit(0) | bit(1));
    e.learningBitmapIs(learnedOn);
    record->macEntryIs(e);
  }
  KeldaL2::MacEvent event(std::uint64_t n, unsigned unit,
                          Ozo::OzoEvent::OzoEventType type = Ozo::OzoEvent::ozoEventMacAge,
                          char const* port = "Ethernet1") {
    KeldaL2::MacEvent ev;
    ev.hostIs(key(n));
    ev.unitIs(KeldaCentral::ModId(unit));
    ev.eventTypeIs(type);
    ev.portIs(Nexo::IntfId(port));
    if (Nexo::PortChannelIntfId::isPortChannelIntfId(Nexo::IntfId(port)))
      ev.portTypeIs(Ozo::OzoEvent::ozoPortTypePortChannel);
    return ev;
  }
  std::vector<std::string> ops() {
    std::vector<std::string> out = rsm->removed;
    for (auto const& a : rsm->added) out.push_back("add " + a);
    rsm->removed.clear();
    rsm->added.clear();
    return out;
  }

  Qit::Ptr<Bridging::Status> bridgingStatus = new Bridging::Status(Qit::Name("status"));
};

TEST_F(AgingWorld, AnEntryIsRemovedOnceNoModuleLearnsItAndTheReportingModuleIsCleared) {
  held(1, bit(0) | bit(1));
  sm->handleAgingEvent(event(1, 0));
  EXPECT_TRUE(ops().empty());
  EXPECT_EQ(sm->macTblShadow()->macEntry(key(1)).learningBitmap(), bit(1));
  sm->handleAgingEvent(event(1, 1));
  EXPECT_EQ(ops(), (std::vector<std::string>{key(1).stringValue() + " 0"}));
}

TEST_F(AgingWorld, APortChannelEntryAgesByTheModuleThatReportedIt) {
  // A trunk entry names no module of its own; the report's module is the one that aged it.
  held(2, bit(1), "Port-Channel5");
  KeldaL2::MacEvent ev = event(2, 1, Ozo::OzoEvent::ozoEventMacAge, "Port-Channel5");
  ev.trunkIs(true);
  sm->handleAgingEvent(ev);
  EXPECT_EQ(ops(), (std::vector<std::string>{key(2).stringValue() + " 0"}));
}

TEST_F(AgingWorld, NonAgingAndControllerEntriesStay) {
  held(3, bit(0));
  held(4, bit(0));
  auto nonAging = Qit::Ptr<Ozo::NonAgingStatus>(new Ozo::NonAgingStatus(Qit::Name("nonAging")));
  nonAging->nonAgingMacIs(key(3), true);
  sm->nonAgingMacStatusIs(nonAging);
  Bridging::LearnedHost h;
  h.macAddrIs(mac(4));
  h.entryTypeIs(Bridging::receivedRemoteMac);
  ASSERT_TRUE(Bridging::isEntryTypeController(h.entryType()));
  bridgingStatus->newFdbStatus(10)->learnedHostIs(h);
  sm->handleAgingEvent(event(3, 0));
  sm->handleAgingEvent(event(4, 0));
  sm->handleAgingEvent(event(4, 0, Ozo::OzoEvent::ozoEventMacDelete, "Port-Channel5"));
  EXPECT_TRUE(ops().empty());
}

TEST_F(AgingWorld, TheMlagPeersDynamicEntryOnTheSameInterfaceStaysInTheKeepingStates) {
  fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet1"), KeldaCentral::KeldaPortId(0, 5));
  fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet2"), KeldaCentral::KeldaPortId(0, 6));
  auto status = Qit::Ptr<Mlag::Status>(new Mlag::Status(Qit::Name("mlag")));
  auto hosts = Qit::Ptr<Mlag::HostTable>(new Mlag::HostTable(Qit::Name("mlagHosts")));
  Mlag::HostEntry peer;
  peer.keyIs(Mlag::HostEntryKey(Bridging::VlanId(10), mac(5)));
  peer.intfIs("Ethernet1");
  peer.entryTypeIs(Bridging::peerDynamicMac);
  hosts->hostEntryIs(peer);
  sm->mlagStatusIs(status);
  sm->mlagHostTableIs(hosts);
  struct Case {
    std::uint32_t mlagState;
    char const* port;
    bool removed;
  };
  for (Case const& c : std::vector<Case>{{3, "Ethernet1", false},
                                         {4, "Ethernet1", false},
                                         {2, "Ethernet1", true},
                                         {3, "Ethernet2", true}}) {
    held(5, bit(0), c.port);
    status->mlagStateIs(c.mlagState);
    sm->handleAgingEvent(event(5, 0, Ozo::OzoEvent::ozoEventMacAge, c.port));
    EXPECT_EQ(ops().size(), c.removed ? 1u : 0u) << c.mlagState << " " << c.port;
  }
}

// An entry the MLAG peer learned behind a remote endpoint stays when the peer's tunnel interface is active,
// the VLAN maps to a VNI there and the endpoint is the one the entry's virtual port stands for.
TEST_F(AgingWorld, ThePeersRemoteMacStaysOnlyWhenItsTunnelVlanAndEndpointAgree) {
  vxlanOn();
  vxlan->remoteVteps.insert(40);
  vxlan->remoteVtepAddrs[40] = "10.0.0.2";
  auto status = Qit::Ptr<Mlag::Status>(new Mlag::Status(Qit::Name("mlag")));
  status->mlagStateIs(3);
  auto hosts = Qit::Ptr<Mlag::HostTable>(new Mlag::HostTable(Qit::Name("mlagHosts")));
  sm->mlagStatusIs(status);
  sm->mlagHostTableIs(hosts);
  auto dir =
      Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir>(new Ozo::VXLAN::RemoteMacInfoDir(Qit::Name("remoteMacInfoDir")));
  auto map = Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow>(new Ozo::VXLAN::VlanVniMapShadow(Qit::Name("Vxlan1")));
  Ozo::VXLAN::VniEntry vni;
  vni.vniIs(10010);
  map->vlanVniMapIs(Bridging::VlanId(10), vni);
  dir->vlanVniMapShadowIs(Nexo::IntfId("Vxlan1"), map);
  sm->remoteMacInfoDirIs(dir);
  struct Case {
    char const* what;
    char const* peerIntf;
    bool active;
    std::uint16_t vlan;
    bool removed;
  };
  for (Case const& c : std::vector<Case>{{"all agree", "Vxlan1:10.0.0.2", true, 10, false},
                                         {"tunnel interface not active", "Vxlan1:10.0.0.2", false, 10, true},
                                         {"VLAN without a VNI", "Vxlan1:10.0.0.2", true, 20, true},
                                         {"another endpoint", "Vxlan1:10.0.0.3", true, 10, true},
                                         {"no map for the tunnel", "Vxlan2:10.0.0.2", true, 10, true},
                                         {"no endpoint in the text", "Vxlan1", true, 10, true}}) {
    SCOPED_TRACE(c.what);
    dir->tunnelIntfActiveIs(Nexo::IntfId("Vxlan1"), c.active);
    Mlag::HostEntry peer;
    peer.keyIs(Mlag::HostEntryKey(Bridging::VlanId(c.vlan), mac(6)));
    peer.intfIs(c.peerIntf);
    peer.entryTypeIs(Bridging::peerLearnedRemoteMac);
    hosts->hostEntryIs(peer);
    KeldaL2::MacEntry e(key(6, c.vlan));
    e.intfIdIs(Nexo::IntfId("Vxlan1"));
    e.validIs(1);
    e.bitmapIs(bit(0) | bit(1));
    e.learningBitmapIs(bit(0));
    record->macEntryIs(e);
    KeldaL2::MacEvent ev = event(6, 0, Ozo::OzoEvent::ozoEventMacAge, "Vxlan1");
    ev.hostIs(key(6, c.vlan));
    ev.vpgIs(40);
    sm->handleAgingEvent(ev);
    EXPECT_EQ(ops().size(), c.removed ? 1u : 0u);
    hosts->hostEntryDel(peer.key());
  }
}

TEST_F(AgingWorld, ABulkDeleteOnAPortChannelStillHeldElsewhereProgramsItAgain) {
  held(6, bit(0) | bit(1), "Port-Channel5");
  sm->handleAgingEvent(event(6, 0, Ozo::OzoEvent::ozoEventMacDelete, "Port-Channel5"));
  EXPECT_EQ(ops(), (std::vector<std::string>{"add " + key(6).stringValue() + " Port-Channel5 0"}));
  EXPECT_EQ(sm->macTblShadow()->macEntry(key(6)).bitmap(), bit(1));
  held(7, bit(0) | bit(1));
  sm->handleAgingEvent(event(7, 0, Ozo::OzoEvent::ozoEventMacDelete, "Ethernet1"));
  EXPECT_TRUE(ops().empty());
}

// The road on simulated chips, with the state machine's own host operations.
class AgingRoadWorld : public Macsm2World {
 protected:
  AgingRoadWorld() {
    rsm->record = false;
    port("Ethernet1", 0, 5);
    insert(0);
    insert(1);
    run();
    sm->restartingIs(false);  // start-up over: a module that comes up now gets the table
  }
  // A learn of module 0 on Ethernet1, as the FIFO batcher hands it on.
  void learn(std::uint64_t n) {
    KeldaL2::MacEvent ev;
    ev.hostIs(key(n));
    ev.unitIs(KeldaCentral::ModId(0));
    ev.modIdIs(KeldaCentral::ModId(0));
    ev.portIdIs(5);
    ev.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
    ev.portIs(Nexo::IntfId("Ethernet1"));
    sm->handleLearningEvent(ev);
    Qit::activityManager()->runFor(2.0);
  }
  bool everywhere(std::uint64_t n) { return slotOf(0, mac(n), 10) && slotOf(1, mac(n), 10); }
  bool nowhere(std::uint64_t n) {
    KeldaL2::MacEntry const e = sm->macTblShadow()->macEntry(key(n));
    return !slotOf(0, mac(n), 10) && !slotOf(1, mac(n), 10) && !(e.key() == key(n) && e.valid());
  }
};

TEST_F(AgingRoadWorld, AnAgeOrDeleteRecordOfTheLearningModuleRemovesTheEntryEverywhere) {
  for (auto type : {Ozo::OzoEvent::ozoEventMacAge, Ozo::OzoEvent::ozoEventMacDelete}) {
    learn(1);
    ASSERT_TRUE(everywhere(1)) << type;
    KeldaL2::MacEvent ev;
    ev.hostIs(key(1));
    ev.unitIs(KeldaCentral::ModId(0));
    ev.modIdIs(KeldaCentral::ModId(0));
    ev.eventTypeIs(type);
    ev.portIs(Nexo::IntfId("Ethernet1"));
    sm->handleAgingEvent(ev);
    Qit::activityManager()->runFor(2.0);
    EXPECT_TRUE(nowhere(1)) << type;
  }
}

TEST_F(AgingRoadWorld, AnEntrySoftwareDoesNotHoldIsDeletedFromTheChips) {
  learn(2);
  ASSERT_TRUE(everywhere(2));
  record->macEntryDel(key(2));  // software forgot it; the chips still hold it
  KeldaL2::MacEvent ev;
  ev.hostIs(key(2));
  ev.unitIs(KeldaCentral::ModId(1));
  ev.eventTypeIs(Ozo::OzoEvent::ozoEventMacAge);
  sm->handleAgingEvent(ev);
  Qit::activityManager()->runFor(2.0);
  EXPECT_FALSE(slotOf(0, mac(2), 10));
  EXPECT_FALSE(slotOf(1, mac(2), 10));
}

}  // namespace
