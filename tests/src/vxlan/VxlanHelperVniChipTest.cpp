// End to end on a model-2 chip without VFI forwarding: the VNI bridging helper maps VLAN 10 to VNI 5000, the
// layer-3 side answers with flood index 4100, and the egress VLAN translation manager programs the chip's
// VFI -> VNI entry from the helper's request; removing both directions takes it off the chip again.
#include <gtest/gtest.h>

#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"
#include "src/vxlan/helpers/VniWorld.h"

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

}  // namespace
