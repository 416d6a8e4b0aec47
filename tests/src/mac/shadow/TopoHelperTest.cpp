// The topology helper: flushes of a port on a topology instance's VLANs, and its do-nothing hooks.
#include <gtest/gtest.h>

#include "ShadowWorld.h"
#include "mac/machine/KeldaL2TopoHelper.h"
#include "support/ExpectAssert.h"

namespace ShadowTest {
namespace {

// Connects a real topology helper to the shared world's `helper`, whose `flushPorts` and
// `flushLags` lists record a flush as a pair of VLAN and interface name, with -1 in the VLAN place
// when one flush covers all VLANs. `SetUp` gives Ethernet1 a port id and Port-Channel7 a LAG, and
// the flush path a name takes follows from those two mappings. The tests call the topology helper
// directly and read the lists back, so a list must be cleared between two checks of it.
class Topo : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet1"), KeldaPortId(0, 1));
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel7"), KeldaLag(7));
    topo = new KeldaL2::TopoHelper(&helper);
    topo->acsdIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd.ptr()));
  }
  // Numbers the VLANs from 101 up: `vlans(3)` holds 101, 102 and 103. `vlans(0)` is an empty map,
  // a case apart from the null pointer also tested below.
  static Qit::Ptr<Ozo::MappedVlan const> vlans(int n) {
    Qit::Ptr<Ozo::MappedVlan> m = new Ozo::MappedVlan();
    for (int v = 1; v <= n; ++v) m->vlanIdIs(Bridging::VlanId(std::uint32_t(100 + v)));
    return m;
  }
  Qit::Ptr<KeldaL2::TopoHelper> topo;
};

TEST_F(Topo, SevenVlansGiveSevenFlushesAndEightGiveOneForAllVlans) {
  topo->flushTopoPortVlan(vlans(7), Nexo::IntfId("Ethernet1"));
  ASSERT_EQ(helper.flushPorts.size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(helper.flushPorts[std::size_t(i)], std::make_pair(101 + i, std::string("Ethernet1")));
  helper.flushPorts.clear();
  // Eight VLANs reach the default threshold of 8, so the comparison is inclusive and one flush
  // replaces eight.
  topo->flushTopoPortVlan(vlans(8), Nexo::IntfId("Ethernet1"));
  ASSERT_EQ(helper.flushPorts.size(), 1u);
  EXPECT_EQ(helper.flushPorts[0], std::make_pair(-1, std::string("Ethernet1")));
  EXPECT_TRUE(helper.flushLags.empty());
}

TEST_F(Topo, PortChannelsFlushAsLagsAndUnknownPortsNotAtAll) {
  topo->flushTopoPortVlan(vlans(2), Nexo::IntfId("Port-Channel7"));
  topo->flushTopoPortVlan(vlans(9), Nexo::IntfId("Port-Channel7"));
  EXPECT_EQ(helper.flushLags, (std::vector<std::pair<std::int32_t, std::string>>{
                                  {101, "Port-Channel7"}, {102, "Port-Channel7"}, {-1, "Port-Channel7"}}));
  // Ethernet9 was given no port id, so neither the per-VLAN path (3 VLANs) nor the all-VLANs path
  // (9) may add a port flush.
  topo->flushTopoPortVlan(vlans(3), Nexo::IntfId("Ethernet9"));
  topo->flushTopoPortVlan(vlans(9), Nexo::IntfId("Ethernet9"));
  topo->flushTopoPortVlan(nullptr, Nexo::IntfId("Ethernet1"));
  topo->flushTopoPortVlan(vlans(0), Nexo::IntfId("Ethernet1"));
  EXPECT_TRUE(helper.flushPorts.empty());
  // With a threshold of 0 even an empty map satisfies 0 >= 0, so the call that did nothing above
  // now flushes the whole port.
  topo->thresholdForFlushAllIs(0);
  topo->flushTopoPortVlan(vlans(0), Nexo::IntfId("Ethernet1"));
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{-1, "Ethernet1"}}));
}

TEST_F(Topo, HooksAllocateNothingAndHwInitSwitchesToFlushByVlan) {
  EXPECT_EQ(topo->thresholdForFlushAll(), 8);
  EXPECT_EQ(topo->maxTopo(), 511);
  EXPECT_EQ(topo->allocTopo("inst1"), -1);
  EXPECT_EQ(topo->allocTopo(""), -1);
  EXPECT_EQ(topo->fcsd(), fcsd.ptr());
  EXPECT_EQ(topo->name(), "topoHelper");
  EXPECT_FALSE(topo->flushTopoPortByVlan());
  topo->hwInit();
  EXPECT_TRUE(topo->flushTopoPortByVlan());
  EXPECT_QIT_ASSERT(topo->flushTopoPort(1, Nexo::IntfId("Ethernet1")),
                    "0 && \"flushTopoPort not supported\"");
  auto stp = KeldaL2::StpSm::StpSmIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd.ptr()), nullptr, nullptr, nullptr,
                                     Qit::Ptr<Ozo::TopoHelper>(topo.ptr()));
  stp->verify();
  stp->configureBpduTrapping(true, false);
  EXPECT_EQ(stp->topoHelper().ptr(), topo.ptr());
}

}  // namespace
}  // namespace ShadowTest
