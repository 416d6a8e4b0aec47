// Learn events: from the simulated chip's FIFO through the intake and the batcher to every module; moves;
// the rejects; the key-type change.
#include <gtest/gtest.h>

#include "MacSmWorld.h"
#include "Records/KeldaPortLearnStatus.h"

using namespace MacSmTest;

namespace {

class MacSmLearnTest : public MacSmWorld {
 protected:
  MacSmLearnTest() {
    insert(1, 2);
    insert(3, 2);
    port("Ethernet5", 3, 5);
    port("Ethernet4", 1, 4);
    sm->portLearnStatusIs(learnStatus);
    run();
  }
  KeldaL2::MacEntry entry(std::uint64_t n, std::uint16_t vlan = 10) {
    return sm->macTblShadow()->macEntry(key(n, vlan));
  }
  // A learn event as the batcher hands it on.
  KeldaL2::MacEvent event(std::uint64_t n, char const* intf, std::uint32_t unit, std::int32_t op = 2) {
    KeldaL2::MacEvent e;
    e.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
    e.hostIs(key(n));
    e.portIs(Nexo::IntfId(intf));
    e.unitIs(KeldaCentral::ModId(unit));
    e.operationIs(op);
    e.localSAIs(1);
    e.tblIndexIs(40);
    return e;
  }
  std::size_t queued() {
    return sm->macQueueMgr()->pendingAddrOpSize() + sm->macQueueMgr()->inProgAddrOpSize();
  }

  Qit::Ptr<Kelda::KeldaPortLearnStatus> learnStatus =
      new Kelda::KeldaPortLearnStatus(Qit::Name("learnStatus"));
};

TEST_F(MacSmLearnTest, FifoLearnEndsOnEveryModuleAndAMoveUpdatesEveryModule) {
  learnRecord(3, mac(1), 10, 3, 5, 100);
  run();
  for (std::uint32_t m : {1u, 3u}) {
    ASSERT_TRUE(chipPort(m, mac(1), 10)) << "module " << m;
    EXPECT_EQ(*chipPort(m, mac(1), 10), KeldaCentral::KeldaModPort(3, 5));
  }
  EXPECT_EQ(entry(1).bitmap(), bit(1) | bit(3));
  EXPECT_EQ(entry(1).learningBitmap(), bit(3));
  EXPECT_EQ(entry(1).intfId(), Nexo::IntfId("Ethernet5"));
  EXPECT_EQ(entry(1).pending(), 0);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].eventType(), Ozo::OzoEvent::ozoEventMacLearn);
  EXPECT_EQ(posted[0].port(), Nexo::IntfId("Ethernet5"));

  // The station moves to a port of module 1: module 1 reports it, every module follows.
  learnRecord(1, mac(1), 10, 1, 4, 200);
  run();
  for (std::uint32_t m : {1u, 3u}) {
    ASSERT_TRUE(chipPort(m, mac(1), 10)) << "module " << m;
    EXPECT_EQ(*chipPort(m, mac(1), 10), KeldaCentral::KeldaModPort(1, 4));
  }
  EXPECT_EQ(entry(1).intfId(), Nexo::IntfId("Ethernet4"));
  EXPECT_EQ(entry(1).bitmap(), bit(1) | bit(3));
  EXPECT_EQ(entry(1).learningBitmap(), bit(1));
}

TEST_F(MacSmLearnTest, LearnOnALagSetsEveryMembersModule) {
  insert(5, 2);
  port("Ethernet16", 1, 6);
  port("Ethernet56", 5, 6);
  lag("Port-Channel2", 2, {"Ethernet16", "Ethernet56"});
  sm->handleLearningEvent(event(2, "Port-Channel2", 3));
  run();
  for (std::uint32_t m : {1u, 3u, 5u}) EXPECT_TRUE(slotOf(m, mac(2), 10)) << "module " << m;
  EXPECT_EQ(entry(2).bitmap(), bit(1) | bit(3) | bit(5));
  EXPECT_EQ(entry(2).learningBitmap(), bit(1) | bit(5));
}

TEST_F(MacSmLearnTest, RejectedLearnsAreDeletedAndNeverAdded) {
  sm->enableLearning(Nexo::IntfId("Ethernet4"), false);
  vxlanOn();
  vxlan->mapped.insert(20);
  struct Case {
    char const* what;
    KeldaL2::MacEvent event;
  };
  KeldaL2::MacEvent inVxlanVlan = event(3, "Ethernet5", 3);
  inVxlanVlan.hostIs(key(3, 20));
  Case const cases[] = {
      {"empty port", event(3, "", 3)},
      {"port without a chip port", event(3, "Ethernet9", 3)},
      {"learning off", event(3, "Ethernet4", 1)},
      {"VLAN-keyed learn in a VXLAN VLAN", inVxlanVlan},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    sm->handleLearningEvent(c.event);
    auto const del =
        sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(c.event.host().macAddr(), c.event.host().vlanId()));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->op(), Ozo::macCmdDelete);
    EXPECT_FALSE(sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(c.event.host()));
    run();
  }
  EXPECT_TRUE(posted.empty());

  // A relearn that an aging pass reports (bulk replace) passes on a port whose learning is off.
  sm->handleLearningEvent(event(4, "Ethernet4", 1, KeldaL2::L2MOD_OP_BULK_REPLACE));
  run();
  EXPECT_TRUE(slotOf(3, mac(4), 10));
}

TEST_F(MacSmLearnTest, NothingToReprogramUpdatesOnlyTheShadow) {
  sm->handleLearningEvent(event(5, "Ethernet5", 3));
  run();
  std::size_t const heard = posted.size();
  std::uint64_t const txn = sm->nextTransactionId();
  sm->handleLearningEvent(event(5, "Ethernet5", 3));
  EXPECT_EQ(sm->nextTransactionId(), txn);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(posted.size(), heard);
  EXPECT_EQ(entry(5).bitmap(), bit(1) | bit(3));
}

TEST_F(MacSmLearnTest, RemoteVtepLearnIsAddedWithItsClassAndUnknownVtepIsDeleted) {
  vxlanOn();
  vxlan->mapped.insert(10);
  vxlan->remoteVteps.insert(33);
  KeldaL2::MacEvent e = event(6, "Vxlan1", 3);
  e.keyTypeIs(KeldaL2::vfiKeyType);
  e.tunnelIdIs(33);
  sm->handleLearningEvent(e);
  KeldaL2::MacEntry const added = entry(6);
  EXPECT_EQ(added.entryType(), Bridging::learnedRemoteMac);
  EXPECT_EQ(added.classId(), 4u);
  EXPECT_EQ(added.vfi(), 4010u);
  EXPECT_EQ(added.vpg(), 33u);

  e.hostIs(key(7));
  e.tunnelIdIs(34);
  sm->handleLearningEvent(e);
  auto const del =
      sm->macQueueMgr()->pendingAddrOp(Ozo::MacEntryKey(mac(7), Bridging::VlanId(10), Ozo::macHwKeyVfi()));
  ASSERT_TRUE(del);
  EXPECT_EQ(del->op(), Ozo::macCmdDelete);
  EXPECT_FALSE(sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key(7)));
}

TEST_F(MacSmLearnTest, KeyTypeChangeDeletesTheOldFormBeforeTheNewOneIsAdded) {
  // Learned first in a plain VLAN.
  sm->handleLearningEvent(event(8, "Ethernet5", 3));
  run();
  ASSERT_TRUE(slotOf(1, mac(8), 10));
  // The VLAN is mapped to a VNI; the chip learns the address again, keyed by VFI, on an edge virtual port.
  vxlanOn();
  vxlan->mapped.insert(10);
  vxlan->edge[{"Ethernet5", 10}] = 300;
  fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(300), Nexo::IntfId("Ethernet5"));
  KeldaL2::MacEvent e = event(8, "Ethernet5", 3);
  e.keyTypeIs(KeldaL2::vfiKeyType);
  e.vfiIs(4010);
  e.vpgIs(300);
  sm->handleLearningEvent(e);
  // Both commands share the queue key (MAC, VLAN, ordinary hardware type): the add waits.
  EXPECT_EQ(sm->deferredAdds(), 1u);
  run();
  EXPECT_EQ(sm->deferredAdds(), 0u);
  for (std::uint32_t m : {1u, 3u}) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(slotOf(m, mac(8), 10));  // the VLAN-keyed form is gone
    EXPECT_TRUE(modules[m]->table.find(ChipSim::L2Table::Key{3, 4010, mac(8).toU64(), false}));
  }
  KeldaL2::MacEntry const now = entry(8);
  EXPECT_EQ(now.keyType(), KeldaL2::vfiKeyType);
  EXPECT_EQ(now.vpg(), 300u);
  EXPECT_EQ(now.bitmap(), bit(1) | bit(3));
}

}  // namespace

namespace {

// On chips that forward through VFIs a VFI-keyed learn on an edge virtual port is accepted when the port
// is a member of the VFI and the virtual port is the one the port has there (native in its native VLAN,
// tagged otherwise).
TEST_F(MacSmLearnTest, VfiChipsCheckMembershipAndTheExpectedVirtualPort) {
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  Qit::Ptr<Bridging::VlanStatusDir> const vlans = new Bridging::VlanStatusDir("vlanStatusDir");
  sm->vlanStatusDirIs(vlans);
  bridgingConfig->switchIntfConfigIs(Nexo::IntfId("Ethernet5"),
                                     Bridging::SwitchIntfConfig(Bridging::VlanId(20)));
  fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(401));
  fcsd->keldaIntfToVirtualPortTaggedIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(402));
  fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(401), Nexo::IntfId("Ethernet5"));
  fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(402), Nexo::IntfId("Ethernet5"));
  // Untagged in its native VLAN, tagged in another; a VLAN whose status lists the port as not a member
  // does not count.
  vlans->newVlanStatus(Bridging::VlanId(20))
      ->vlanPortStatusIs(Nexo::IntfId("Ethernet5"), Bridging::VlanPortStatus(Bridging::vlanPortUntagged));
  vlans->newVlanStatus(Bridging::VlanId(30))
      ->vlanPortStatusIs(Nexo::IntfId("Ethernet5"), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
  vlans->newVlanStatus(Bridging::VlanId(40))
      ->vlanPortStatusIs(Nexo::IntfId("Ethernet6"), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
  vlans->newVlanStatus(Bridging::VlanId(50))
      ->vlanPortStatusIs(Nexo::IntfId("Ethernet5"), Bridging::VlanPortStatus());
  struct Case {
    char const* what;
    std::uint16_t vfi;
    std::uint16_t vp;
    bool accepted;
  };
  Case const cases[] = {
      {"native VLAN, native virtual port", 20, 401, true},
      {"native VLAN, tagged virtual port", 20, 402, false},
      {"other VLAN, tagged virtual port", 30, 402, true},
      {"not a member", 40, 402, false},
      {"listed with the all-zero status", 50, 402, false},
      {"a VLAN without a status", 60, 402, false},
  };
  std::uint64_t n = 30;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    KeldaL2::MacEvent e = event(++n, "Ethernet5", 3);
    e.keyTypeIs(KeldaL2::vfiKeyType);
    e.hostIs(key(n, c.vfi));
    e.vfiIs(c.vfi);
    e.vpgIs(c.vp);
    sm->handleLearningEvent(e);
    bool const inShadow = sm->macTblShadow()->tbl()->macEntryIteratorConst().isMemberOf(key(n, c.vfi));
    EXPECT_EQ(inShadow, c.accepted);
    if (inShadow) {
      EXPECT_EQ(entry(n, c.vfi).vfi(), c.vfi);
      EXPECT_EQ(entry(n, c.vfi).vpg(), c.vp);
    } else {
      // Deleted as a remote entry type's form.
      EXPECT_TRUE(sm->macQueueMgr()->pendingAddrOp(
          Ozo::MacEntryKey(mac(n), Bridging::VlanId(c.vfi), Ozo::macHwKeyVfi())));
    }
  }
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

}  // namespace
