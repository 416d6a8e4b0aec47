// The switchport VLAN mapping machine: ingress and egress mappings become translation records (and, ingress,
// inverse sets), answered from the managers' status as the write left it; the refusals before
// initialization, for port-channel members and for a translated VLAN out of range.
#include <gtest/gtest.h>

#include "Qit/Exception.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"
#include "vlanxlatemgr/KeldaL2VlanMappingSm.h"

namespace {

using VlanXlateTest::key;
using VlanXlateTest::World;

struct MappingWorld : World {
  MappingWorld() : World(2, {3}) {
    sm = KeldaL2::VlanMappingSm::VlanMappingSmIs(
        fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()), Qit::Ptr<Bridging::Config const>(),
        statusDir, nullptr, config, Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir>(), inverse,
        Qit::Ptr<KeldaL2::PortVlanXlateStatusDir const>(status),
        Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>());
  }
  OzoTypes::TableAddStatus add(char const* intf, std::uint16_t vlan, std::uint16_t to, bool inLag = false,
                               bool tunnel = false) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    Bridging::VlanXlateMapping m;
    m.vlanIdIs(to);
    m.tunnelIs(tunnel);
    return sm->doAddIngressVlanMapping(Nexo::IntfId(intf), inLag, k, m, false);
  }
  void del(char const* intf, std::uint16_t vlan) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    sm->doDelIngressVlanMapping(Nexo::IntfId(intf), false, k);
  }
  bool inverseHas(char const* intf, std::uint16_t to, std::uint16_t vlan) const {
    auto const inv = inverse->portVlanXlateInverseConfig(key(intf, to));
    return inv && inv->oldVlanId(Bridging::VlanId(vlan));
  }
  Qit::Ptr<Bridging::VlanXlateStatusDir> statusDir =
      new Bridging::VlanXlateStatusDir(Qit::Name("bridgingStatus"));
  Qit::Ptr<KeldaL2::VlanMappingSm> sm;
};

TEST(VlanMappingSm, anIngressMappingWritesItsRecordAndInverseSetAndAnswersFromThePlacement) {
  MappingWorld w;
  EXPECT_EQ(w.add("Port-Channel1", 10, 20), OzoTypes::tableAddNotReady);  // before initialization
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 0u);
  w.statusDir->vlanXlateStatusIs(Nexo::IntfId("Port-Channel1"), true);
  w.sm->initializedIs(true);
  EXPECT_EQ(w.statusDir->vlanXlateStatusSize(), 0u);  // doInit wipes the bridging status

  EXPECT_EQ(w.add("Port-Channel1", 10, 20, true, true), OzoTypes::tableAddSuccess);
  auto const rec = w.config->portVlanXlateConfig(key("Port-Channel1", 10));
  EXPECT_EQ(rec.outVlanId().value(), 20u);
  EXPECT_TRUE(rec.tunnel());
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 20, 10));
  EXPECT_EQ(w.add("Port-Channel1", 30, 20), OzoTypes::tableAddSuccess);
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 20, 30));

  // A new translated VLAN moves the arriving VLAN to the new inverse set (and out of the old one).
  EXPECT_EQ(w.add("Port-Channel1", 10, 40), OzoTypes::tableAddSuccess);
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 40, 10));
  EXPECT_FALSE(w.inverseHas("Port-Channel1", 20, 10));

  // No room: the placement's status answers 2.
  w.mgr->hashTable(KeldaCentral::ModId(3))->forceFullIs(true);
  EXPECT_EQ(w.add("Port-Channel1", 50, 60), OzoTypes::tableAddHwFailure);

  w.del("Port-Channel1", 10);
  EXPECT_EQ(w.config->portVlanXlateConfig(key("Port-Channel1", 10)), KeldaL2::PortVlanXlateConfig());
  EXPECT_FALSE(w.inverseHas("Port-Channel1", 40, 10));
  EXPECT_TRUE(w.inverse->portVlanXlateInverseConfig(key("Port-Channel1", 40)));  // the entity stays
}

TEST(VlanMappingSm, refusesOutOfRangeVlansAndUnreadyPortsAndAnswersEgressWithoutCollections) {
  MappingWorld w;
  w.sm->initializedIs(true);
  for (std::uint16_t bad : {0, 4095}) {
    try {
      w.add("Port-Channel1", 10, bad);
      ADD_FAILURE() << bad;
    } catch (Qit::RangeException const& e) {
      EXPECT_STREQ(e.what(), "VlanId::value < 1 or > 4094 not allowed");
    }
  }
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 0u);
  EXPECT_TRUE(w.sm->isPortReady(Nexo::IntfId("Port-Channel9")));  // a port-channel: no chip lookup
  EXPECT_FALSE(w.sm->isPortReady(Nexo::IntfId("Ethernet3/5")));   // its module is not present here
  EXPECT_FALSE(w.sm->isPortReady(Nexo::IntfId("Ethernet9/9")));   // unresolved
  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  Bridging::VlanXlateMapping m;
  m.vlanIdIs(20);
  EXPECT_EQ(w.sm->doAddEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k, m, false),
            OzoTypes::tableAddNotReady);
}

TEST(VlanMappingSm, anEgressMappingWritesItsRecordAndAnswersFromThePlacementAfterIt) {
  EgrVlanXlateTest::World w(5, {1});
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  w.fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::VirtualPort(300));
  Qit::Ptr<Bridging::VlanXlateStatusDir> const bridging =
      new Bridging::VlanXlateStatusDir(Qit::Name("bridging"));
  Qit::Ptr<KeldaL2::VlanMappingSm> const sm = KeldaL2::VlanMappingSm::VlanMappingSmIs(
      w.fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()), Qit::Ptr<Bridging::Config const>(),
      bridging, nullptr, Qit::Ptr<KeldaL2::PortVlanXlateConfigDir>(), w.config,
      Qit::Ptr<KeldaL2::PortVlanXlateInverseConfigDir>(), Qit::Ptr<KeldaL2::PortVlanXlateStatusDir const>(),
      Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>(w.status));
  auto const add = [&](std::uint16_t vlan, std::uint16_t to, bool tunnel = false) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    Bridging::VlanXlateMapping m;
    m.vlanIdIs(to);
    m.tunnelIs(tunnel);
    return sm->doAddEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k, m, false);
  };
  EXPECT_EQ(add(10, 20), OzoTypes::tableAddNotReady);
  EXPECT_EQ(w.config->egrPortVlanXlateConfigSize(), 0u);
  sm->initializedIs(true);
  EXPECT_EQ(add(10, 20, true), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.config->egrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10)),
            KeldaL2::EgrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10), Bridging::VlanId(20),
                                            true, false));
  EXPECT_EQ(w.validEntries(1), 1u);
  // A new key the chip has no room for answers 2 at once, from the status the write left.
  w.mgr->hashTable(KeldaCentral::ModId(1))->forceFullIs(true);
  EXPECT_EQ(add(11, 21), OzoTypes::tableAddHwFailure);
  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  sm->doDelEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k);
  EXPECT_TRUE(!w.config->egrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10)));
  EXPECT_EQ(w.validEntries(1), 0u);
}

}  // namespace
