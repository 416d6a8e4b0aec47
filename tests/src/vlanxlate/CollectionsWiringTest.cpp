// The unicast agent makes the fifteen translation collections when its mounts are complete.
#include <gtest/gtest.h>

#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"

namespace {

template <class T>
bool holds(KeldaL2::HostRecord const& r) {
  return dynamic_cast<T const*>(r.ptr()) != nullptr;
}

TEST(VlanXlateCollectionsWiring, theAgentHoldsEveryCollectionOfItsType) {
  UnicastTest::ChipWorld w;
  w.withHelper();
  w.agent->doAgentMountsComplete(Hivedb::mountSuccess_, w.host.entityManager());
  auto const& a = *w.agent;
  EXPECT_TRUE(holds<KeldaL2::PortVlanXlateConfigDir>(a.portVlanXlateConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanXlateSvpConfigDir>(a.vlanXlateSvpConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::PortVlanXlateStatusDir>(a.portVlanXlateStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::PortVlanXlateInverseConfigDir>(a.portVlanXlateInverseConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanXlateSvpVlanStatusDir>(a.vlanXlateSvpVlanStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanXlateDipConfigDir>(a.vlanXlateDipConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanXlateDipStatusDir>(a.vlanXlateDipStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanSvpConfigDir>(a.vlanSvpConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::VlanSvpStatusDir>(a.vlanSvpStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrVlanXlateVxlanVfiConfigDir>(a.egrVlanXlateVxlanVfiConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrVlanXlateVxlanVfiStatusDir>(a.egrVlanXlateVxlanVfiStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrPortVlanXlateConfigDir>(a.egrPortVlanXlateConfigDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrPortVlanXlateStatusDir>(a.egrPortVlanXlateStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrVxlanVlanXlateStatusDir>(a.egrVxlanVlanXlateStatusDir()));
  EXPECT_TRUE(holds<KeldaL2::EgrVlanXlateDvpVlanStatusDir>(a.egrVlanXlateDvpVlanStatusDir()));
}

}  // namespace
