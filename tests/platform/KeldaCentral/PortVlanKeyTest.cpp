// The interface-and-VLAN key: its third 16-bit field counts in equality, order, hash and text, and is no
// argument of the two-field constructor.
#include <gtest/gtest.h>

#include <string>

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Strep.h"

namespace {

using KeldaCentral::PortVlanKey;

TEST(PortVlanKey, TheThirdFieldDefaultsToZeroAndCountsInEqualityOrderHashAndText) {
  Nexo::IntfId const eth("Ethernet3");
  PortVlanKey const two(eth, Bridging::VlanId(10));
  PortVlanKey const inner(eth, Bridging::VlanId(10), 5);
  EXPECT_EQ(two.innerVlan(), 0u);
  EXPECT_EQ(PortVlanKey().innerVlan(), 0u);
  EXPECT_EQ(two, PortVlanKey(eth, Bridging::VlanId(10), 0));
  EXPECT_NE(two, inner);
  EXPECT_LT(two.qitCompare(inner), 0);
  EXPECT_GT(PortVlanKey(eth, Bridging::VlanId(9), 7).qitCompare(PortVlanKey(eth, Bridging::VlanId(8), 9)), 0);
  EXPECT_NE(two.qitHash(), inner.qitHash());
  std::string const text = Qit::valueToStrep(inner);
  EXPECT_NE(text.find("'vlanId': 10, 'innerVlan': 5})"), std::string::npos) << text;
  EXPECT_EQ(Qit::strepToValue<PortVlanKey>(Qit::String8(text)), inner);
  PortVlanKey set = two;
  set.innerVlanIs(5);
  EXPECT_EQ(set, inner);
}

}  // namespace
