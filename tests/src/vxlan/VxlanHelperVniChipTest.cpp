// End to end on a model-2 chip without VFI forwarding: the VNI bridging helper maps VLAN 10 to VNI 5000, the
// layer-3 side answers with flood index 4100, and the egress VLAN translation manager programs the chip's
// VFI -> VNI entry from the helper's request; removing both directions takes it off the chip again. The
// VLAN's member machine gives a tagged member an edge SVP through the SVP manager and its ingress
// translation entry through the VLAN translation manager, both on the chip.
#include <gtest/gtest.h>

#include "KeldaCentral/SvpShim.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "svpmgr/KeldaL2SvpManager.h"

namespace {

Bridging::VlanId const v10(10);

TEST(VxlanHelperVniSmChip, aMappedVlanReachesTheChipAsItsVfiToVniEntryAndGoesWithTheMapping) {
  EgrVlanXlateTest::World chips(2, {1});
  vxlantest::VniWorld w;
  w.egrVfi = chips.vfiConfig;
  w.vlanUp(10);
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  chips.ring.run();

  std::uint32_t const id = EgrVlanXlateTest::World::idIn(chips.mgr->vfiEntryIdDir(10), 1);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  std::vector<std::uint32_t> words = chips.ring.chip(1).entry("egrVlanXlate", id);
  EXPECT_EQ(words, CmdRingTest::World::shadowEntry(chips.shadow(1), id));
  KeldaL2::EgrVlanXlateVxlanVfiEntry const e(KeldaL2::fapType(),
                                             reinterpret_cast<std::uint8_t*>(words.data()),
                                             static_cast<std::uint16_t>(4 * words.size()), true, 0);
  EXPECT_EQ(e.entryType(), 8u);
  EXPECT_EQ(e.vfi(), 10u);
  EXPECT_EQ(e.vnId(), 5000u);
  EXPECT_EQ(w.slice->vniMapping(Vxlan::Vni(5000)), Bridging::VlanIdOrNone(10));
  EXPECT_EQ(w.mapping->vlanMapping(v10), KeldaCentral::VlanMapping(v10, 10, 5000));
  EXPECT_EQ(w.state->vfi2McIndexList(10).value(), 4100);
  EXPECT_TRUE(h.vniSm(v10));

  // A VNI change leaves only the new VNI, on the chip too.
  w.mapVni(10, 6000);
  chips.ring.run();
  std::vector<std::uint32_t> again = chips.ring.chip(1).entry("egrVlanXlate", id);
  KeldaL2::EgrVlanXlateVxlanVfiEntry const changed(KeldaL2::fapType(),
                                                   reinterpret_cast<std::uint8_t*>(again.data()),
                                                   static_cast<std::uint16_t>(4 * again.size()), true, 0);
  EXPECT_EQ(changed.vnId(), 6000u);
  EXPECT_EQ(w.slice->vniMappingSize(), 1u);

  // Both directions removed: the chip entry and the records go.
  w.unmapVni(10);
  chips.ring.run();
  EXPECT_EQ(chips.validEntries(1), 0u);
  EXPECT_EQ(w.mapping->vlanMappings() + w.slice->vniMappingSize(), 0u);
}

TEST(VxlanVniSmChip, aTaggedMemberGetsItsEdgeSvpAndItsIngressEntryOnTheChipAndLeavingWithdrawsTheEntry) {
  VlanXlateTest::World chips(2, {3});
  chips.mgr->subIntfHwReadyIs(true);
  chips.fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet3"), KeldaCentral::KeldaPortId(3, 3));
  vxlantest::VniWorld w(true);
  w.fcsd = chips.fcsd;
  w.xlateSvp = chips.svpConfig;
  Qit::Ptr<KeldaL2::SvpManager> const svpMgr = KeldaL2::SvpManager::SvpManagerIs(
      16384, w.svpConfig, w.svpStatus, w.shimStatus, w.trust,
      new Ozo::FlexCounter::VtepFlexCounterStatus(Qit::Name("vtepCounters")), chips.fcsd);
  w.vlanUp(10);
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> const members = w.phy->status(v10);
  members->intfIs(Nexo::IntfId("Ethernet3"),
                  VlanPhyIntfStatusLib::VlanPhyIntf(Nexo::IntfId("Ethernet3"),
                                                    VlanPhyIntfStatusLib::VlanPhyIntf::taggedTagging));
  KeldaL2::VxlanHelperVniSm& h = w.make();
  w.l3Entry(10, 4100, 5000);
  w.mapVni(10, 5000);
  ASSERT_TRUE(h.vniSm(v10));
  chips.ring.run();

  KeldaCentral::PortVlanKey const k(Nexo::IntfId("Ethernet3"), v10);
  Qit::U16 const s = w.svpStatus->edgeVportStatus(k).virtualPort().vpIndex();
  ASSERT_NE(s, 0xffff);
  EXPECT_EQ(w.state->port2EdgeSvpList(k).virtualPort().vpIndex(), s);
  EXPECT_TRUE(KeldaL2::cmdRingManager->sourceVpTable()->isEntryValid(s));
  EXPECT_EQ(chips.ring.chip(3).entry("sourceVp", s),
            CmdRingTest::World::shadowEntry(*KeldaL2::cmdRingManager->sourceVpTable(), s));
  std::uint32_t const id = chips.idOf(k, 3);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  std::vector<std::uint32_t> words = chips.ring.chip(3).entry("vlanXlate", id);
  EXPECT_EQ(words, CmdRingTest::World::shadowEntry(chips.shadow(3), id));
  KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                  static_cast<std::uint16_t>(4 * words.size()), true, 0);
  EXPECT_EQ(e.valid(), 1u);
  EXPECT_EQ(e.sourceVp(), s);
  EXPECT_EQ(e.mplsAction(), 1u);

  // Ethernet3 leaves the VLAN: its entry goes from the shadow and the chip, its SVP request with it.
  members->intfDel(Nexo::IntfId("Ethernet3"));
  chips.ring.run();
  EXPECT_EQ(chips.idOf(k, 3), KeldaCentral::noEntryId);
  EXPECT_EQ(chips.validEntries(3), 0u);
  EXPECT_EQ(chips.ring.chip(3).entry("vlanXlate", id), CmdRingTest::World::shadowEntry(chips.shadow(3), id));
  EXPECT_EQ(w.svpConfig->edgeVportConfigs(), 0u);
}

}  // namespace
