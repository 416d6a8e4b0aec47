// The VLAN status directory: made by type name, one status per VLAN with its member interfaces, and the
// membership rule the MAC code reads (a port status other than the all-zero one).
#include <gtest/gtest.h>

#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "Records/BridgingVlanStatus.h"

namespace {

TEST(VlanStatusDir, isMadeByTypeNameAndCountsOnlyListedNonZeroPortStatusesAsMembers) {
  auto made = Qit::QitType::newEntity("Bridging::VlanStatusDir", "vlanStatusDir", nullptr);
  Qit::Ptr<Bridging::VlanStatusDir> dir(dynamic_cast<Bridging::VlanStatusDir*>(made.ptr()));
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->name(), "vlanStatusDir");
  auto const ten = dir->newVlanStatus(Bridging::VlanId(10));
  EXPECT_EQ(ten->vlanId(), Bridging::VlanId(10));
  ten->vlanPortStatusIs(Nexo::IntfId("Ethernet1"), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
  ten->vlanPortStatusIs(Nexo::IntfId("Ethernet2"), Bridging::VlanPortStatus(Bridging::vlanPortUntagged));
  ten->vlanPortStatusIs(Nexo::IntfId("Ethernet3"), Bridging::VlanPortStatus());
  struct Case {
    std::uint16_t vlan;
    char const* intf;
    bool member;
  } const cases[] = {
      {10, "Ethernet1", true},  {10, "Ethernet2", true},  {10, "Ethernet3", false},
      {10, "Ethernet4", false}, {20, "Ethernet1", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.vlan) + " " + c.intf);
    EXPECT_EQ(dir->isMember(Bridging::VlanId(c.vlan), Nexo::IntfId(c.intf)), c.member);
  }
  EXPECT_FALSE(dir->vlanStatus(Bridging::VlanId(20)));
  Bridging::VlanPortStatus const tagged(Bridging::vlanPortTagged);
  EXPECT_EQ(Qit::strepToValue<Bridging::VlanPortStatus>(Qit::textOf(tagged)), tagged);
  EXPECT_TRUE(Qit::QitType::type("Bridging::VlanStatus"));
  EXPECT_TRUE(Qit::QitType::type("Bridging::VlanPortStatus"));
}

}  // namespace
