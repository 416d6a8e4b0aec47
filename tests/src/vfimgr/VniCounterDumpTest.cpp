// The VNI ingress counters end to end on a model-2 chip: the counter owner's status carries VNI 5000's
// pool, mode and base into the chip's VFI entry, and the owner's summary dump reads the VFI manager.
#include <gtest/gtest.h>

#include "src/vfi/helpers/VxlanTableWorld.h"
#include "src/vxlan/FlexCounterWorld.h"
#include "vfimgr/KeldaL2VfiManager.h"

namespace {

TEST(VniCountersOnChip, theVfiEntryCarriesTheCounterAndTheSummaryIsTheExampleText) {
  VxlanTableTest::ChipWorld chip(2);
  FlexCounterTest::World counters(true, true);
  counters.complete();
  Qit::Ptr<KeldaL2::VfiConfigDir> config = KeldaL2::vfiConfigDirFactory();
  Qit::Ptr<KeldaCentral::VfiL3Status> l3 = new KeldaCentral::VfiL3Status(Qit::Name("l3Status"));
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo> vniInfo = new Ozo::VXLAN::OzoVniInfo(Qit::Name("vniInfo"));
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> const map = new Ozo::VXLAN::VlanVniMapShadow(Qit::Name("Vxlan1"));
  vniInfo->vlanVniMapShadowIs(Nexo::IntfId("Vxlan1"), map);
  l3->vfiUucL3StatusEntryIs(Bridging::VlanId(100), KeldaCentral::McIndex(300));
  l3->vfiUmcL3StatusEntryIs(Bridging::VlanId(100), KeldaCentral::McIndex(301));
  for (auto [vlan, vni] : {std::pair<std::uint16_t, std::uint32_t>{100, 5000}, {200, 6000}}) {
    map->vlanVniMapIs(Bridging::VlanId(vlan), Ozo::VXLAN::VniEntry(vni));
    map->vniVlanMapIs(Vxlan::Vni(vni), Bridging::VlanIdOrNone(vlan));
  }
  Qit::Ptr<KeldaL2::VfiManager> mgr = KeldaL2::VfiManager::VfiManagerIs(
      8192, config, l3, new KeldaL2::VfiStatusDir(), new KeldaCentral::McIndexDir(Qit::Name("mcIndex")),
      new KeldaVlanTopo::VlanToTopoDir(Qit::Name("vlanToTopo")), vniInfo,
      counters.owner->vniIngressFlxCntStatus(), counters.owner->vniEgressFlxCntStatus(), chip.fcsd);
  counters.agent.vfiManager = mgr.ptr();

  Qit::Ptr<KeldaCommon::FlexCounter::KeldaCounterInfo> info =
      new KeldaCommon::FlexCounter::KeldaCounterInfo(3, 1, 40);
  info->baseCounterIndexIs(40);
  info->tableKeyIs(0xFFFFFFFF);
  counters.owner->vniIngressFlxCntStatus()->vniCounterInfoIs(Vxlan::Vni(5000), info);
  KeldaL2::VfiParam const v = KeldaL2::cmdRingManager->vfiTable()->getParam(100);
  EXPECT_EQ(v.flexCtrPoolId(), 3);
  EXPECT_EQ(v.flexCtrOffsetMode(), 1);
  EXPECT_EQ(v.flexCtrBaseCounterIdx(), 40);
  chip.expectChipHoldsShadow("vfi", *KeldaL2::cmdRingManager->vfiTable(), 100);

  FlexCounterTest::Capture out;
  counters.owner->showVniIngressFlexCountersSummary(out.fd());
  EXPECT_EQ(
      out.text(),
      " { \"5000\" :  { \"vfiIndex\" : 100        ,\"poolId\" : 3     ,\"offsetMode\" : 1     ,"
      "\"baseCounterIndex\" : 40     }, \"6000\" :  { \"vfiIndex\" : -1,\"poolId\" : -1,\"offsetMode\" : -1,"
      "\"baseCounterIndex\" : -1 },  } \n\n\n");
  mgr = nullptr;
}

}  // namespace
