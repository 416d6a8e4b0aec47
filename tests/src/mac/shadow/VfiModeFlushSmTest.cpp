// The VFI-mode MAC rewrite: status entries become flushes and static re-adds on their VLANs.
#include <gtest/gtest.h>

#include "Qit/Exception.h"
#include "Records/BridgingStatus.h"
#include "ShadowWorld.h"
#include "mac/shadow/KeldaL2VfiModeFlushSm.h"

namespace ShadowTest {
namespace {

using KeldaCentral::VfiModeVfpPortStatus;
using KeldaCentral::VfiModeVfpPortStatusEntry;

// Seeds VLAN 20 with five hosts and ties the state machine to a status record, so that a write
// through `entry()` shows up at once in the helper's `flushPorts` and `added` lists. For each VLAN
// of an entry the interface is flushed first as a whole, then its static hosts are added back from
// the bridging status. Ethernet3 is mapped to Port-Channel7, which lets a test tell a member port
// from its port channel. The lists accumulate, so tests clear them between steps.
class VfiRewrite : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    status = new VfiModeVfpPortStatus("vfiModeStatus");
    bridging = new Bridging::Status("bridgingStatus");
    helper.bridging = bridging;
    fcsd->portToLagIs(Nexo::IntfId("Ethernet3"), Nexo::IntfId("Port-Channel7"));
    Qit::Ptr<Bridging::FdbStatus> fdb = new Bridging::FdbStatus(20);
    host(fdb, 1, "Ethernet1", 4);
    host(fdb, 2, "Ethernet1", 6);
    host(fdb, 3, "Ethernet1", 0);  // learned: flushed, not re-added
    host(fdb, 4, "Ethernet2", 4);  // another interface
    host(fdb, 5, "Port-Channel7", 4);
    bridging->fdbStatusIs(20, fdb);
    // The status record is still empty here, so the flushes a test sees come from entries written
    // afterwards.
    sm = KeldaL2::VfiModeFlushSm::VfiModeFlushSmIs(status, &helper);
    sm->fcsdIs(fcsd);
  }
  void TearDown() override {
    // The state machine was given a raw pointer to `helper`, so it is let go before the world is
    // torn down.
    sm = nullptr;
    ShadowWorld::TearDown();
  }
  // `n` is the last byte of the MAC address and so identifies the host; types 4 and 6 count as
  // static here, type 0 as learned.
  static void host(Qit::Ptr<Bridging::FdbStatus> const& fdb, std::uint8_t n, char const* intf,
                   std::uint32_t type) {
    fdb->learnedHostIs(Bridging::LearnedHost(Nexo::EthAddr(0, 0, 0, 0, 0, n), Nexo::IntfId(intf),
                                             Bridging::EntryType(type), 0, 0.0));
  }
  // A VLAN of 0 means that the slot is unused: (0, 20) leads to a single rewrite, on VLAN 20.
  void entry(char const* intf, std::uint16_t v1, std::uint16_t v2) {
    status->statusIs(VfiModeVfpPortStatusEntry(Nexo::IntfId(intf), v1, v2, 1));
  }
  Qit::Ptr<VfiModeVfpPortStatus> status;
  Qit::Ptr<Bridging::Status> bridging;
  Qit::Ptr<KeldaL2::VfiModeFlushSm> sm;
};

TEST_F(VfiRewrite, AnEntryFlushesEachOfItsVlansAndReaddsTheStaticHosts) {
  entry("Ethernet1", 0, 20);
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{20, "Ethernet1"}}));
  // Hosts 1 and 2 come back; host 3 is learned, and hosts 4 and 5 sit on other interfaces.
  ASSERT_EQ(helper.added.size(), 2u);
  for (auto const& a : helper.added) {
    EXPECT_EQ(a.key.vlanId(), Bridging::VlanId(20));
    EXPECT_EQ(a.intf, "Ethernet1");
    EXPECT_EQ(a.tunnelId, 0);
    EXPECT_FALSE(a.movedToLocal);
  }
  helper.flushPorts.clear();
  helper.added.clear();
  // Both VLANs the same: rewritten twice; VLAN 30 has no FDB: flushed only.
  entry("Ethernet1", 20, 20);
  EXPECT_EQ(helper.flushPorts.size(), 2u);
  // Two static hosts in each of two passes make four additions, as equal VLANs are not merged.
  EXPECT_EQ(helper.added.size(), 4u);
  helper.flushPorts.clear();
  helper.added.clear();
  entry("Ethernet1", 30, 0);
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{30, "Ethernet1"}}));
  EXPECT_TRUE(helper.added.empty());
  helper.flushPorts.clear();
  // Neither an entry without VLANs nor the deletion of an entry causes a flush.
  entry("Ethernet2", 0, 0);
  status->statusDel(Nexo::IntfId("Ethernet1"));
  EXPECT_TRUE(helper.flushPorts.empty());
}

TEST_F(VfiRewrite, APortChannelMemberIsHandledAsItsPortChannel) {
  entry("Ethernet3", 20, 0);
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{20, "Port-Channel7"}}));
  ASSERT_EQ(helper.added.size(), 1u);
  EXPECT_EQ(helper.added[0].intf, "Port-Channel7");
  // Host 5 is the one stored on Port-Channel7, so the FDB lookup also uses the port channel's
  // name.
  EXPECT_EQ(helper.added[0].key.macAddr(), Nexo::EthAddr(0, 0, 0, 0, 0, 5));
}

TEST_F(VfiRewrite, AVlanAboveTheRangeIsRefusedWhereItStands) {
  // Through the notification the error stays in the delivery; the first VLAN is rewritten all the same.
  entry("Ethernet1", 20, 4095);
  EXPECT_EQ(helper.flushPorts, (std::vector<std::pair<std::int32_t, std::string>>{{20, "Ethernet1"}}));
  helper.flushPorts.clear();
  // The entry (20, 4095) is still in the record. Called directly, the handler lets the exception
  // out, after it has flushed VLAN 20 again.
  EXPECT_THROW(sm->handleVfiModeVfpPortStatus(Nexo::IntfId("Ethernet1")), Qit::RangeException);
  EXPECT_EQ(helper.flushPorts.size(), 1u);
  helper.flushPorts.clear();
  // With the bad VLAN in the first slot the handler stops before it reaches VLAN 20, so nothing is
  // flushed.
  entry("Ethernet2", 4095, 20);
  EXPECT_TRUE(helper.flushPorts.empty());
}

TEST_F(VfiRewrite, AnotherRecordRunsTheFullPassAndTheSameRecordNothing) {
  Qit::Ptr<VfiModeVfpPortStatus> other = new VfiModeVfpPortStatus("other");
  other->statusIs(VfiModeVfpPortStatusEntry(Nexo::IntfId("Ethernet1"), 20, 0, 0));
  other->statusIs(VfiModeVfpPortStatusEntry(Nexo::IntfId("Ethernet2"), 20, 0, 0));
  other->statusIs(VfiModeVfpPortStatusEntry(Nexo::IntfId("Ethernet4"), 21, 0, 0));
  sm->vfiModeVfpPortStatusIs(other);
  // Setting the record handles the three entries it already holds, one flush for each.
  EXPECT_EQ(helper.flushPorts.size(), 3u);
  helper.flushPorts.clear();
  sm->vfiModeVfpPortStatusIs(other);
  EXPECT_TRUE(helper.flushPorts.empty());
  // The old record is no longer watched.
  entry("Ethernet1", 20, 0);
  EXPECT_TRUE(helper.flushPorts.empty());
}

}  // namespace
}  // namespace ShadowTest
