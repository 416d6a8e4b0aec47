// The MLAG peer link's edge SVPs: as the MLAG state and the peer link change, the requests on the peer
// link become peer-link SVPs (no learning, class 3) and the others ordinary ones, on both kinds of chip.
#include <gtest/gtest.h>

#include "KeldaCentral/KeldaAttributes.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "vxlan/KeldaL2VxlanPeerLink.h"

namespace {

Nexo::IntfId const lagA("Port-Channel1");
Nexo::IntfId const portB("Ethernet1");

struct PeerWorld {
  explicit PeerWorld(bool vfiForwarding) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfiForwarding);
    w.fcsd->keldaIntfToPortIdIs(portB, KeldaCentral::KeldaPortId(1, 1));
    w.fcsd->keldaIntfToLagIs(lagA, KeldaCentral::KeldaLag(7));
    if (vfiForwarding) {
      // Each interface's virtual ports (the helper asks their ordinary requests at start-up).
      w.fcsd->keldaIntfToVirtualPortNativeIs(lagA, KeldaCentral::VirtualPort(20));
      w.fcsd->keldaIntfToVirtualPortTaggedIs(lagA, KeldaCentral::VirtualPort(21));
      w.fcsd->keldaIntfToVirtualPortNativeIs(portB, KeldaCentral::VirtualPort(30));
      w.fcsd->keldaIntfToVirtualPortTaggedIs(portB, KeldaCentral::VirtualPort(31));
    }
    w.make(vfiForwarding ? 1 : 0);
  }
  ~PeerWorld() { KeldaCentral::keldaAttributes()->reset(); }
  void request(Nexo::IntfId const& intf, std::uint16_t vlan) {
    KeldaL2::doProgramEdgeSvp(intf, Bridging::VlanId(vlan), false, w.svpConfig, w.fcsd, w.vlanRouting, w.h);
  }
  // The MLAG status changes: the control machine's call.
  void mlag(Qit::U32 state, Nexo::IntfId const& peerLink) {
    w.mlag->mlagStateIs(state);
    w.mlag->peerLinkIntfIs(peerLink);
    current = KeldaL2::programPeerLinkEdges(*w.mlag, w.svpConfig, w.fcsd, w.vlanRouting, w.h, current);
  }
  KeldaL2::EdgeVportConfigEntry edge(Nexo::IntfId const& intf, std::uint16_t vlan) {
    return w.svpConfig->edgeVportConfig(KeldaCentral::PortVlanKey(intf, Bridging::VlanId(vlan)));
  }

  vxlantest::VniWorld w;
  Nexo::IntfId current;
};

TEST(VxlanPeerLink, everyEdgeRequestFollowsThePeerLinkAndTheMlagState) {
  PeerWorld p(false);
  p.request(lagA, 10);
  p.request(lagA, 20);
  p.request(portB, 10);
  struct Step {
    Qit::U32 state;
    Nexo::IntfId peerLink;
    bool a;  // the two requests of A are peer-link SVPs
    bool b;
  } const steps[] = {
      {3, lagA, true, false},   {4, lagA, true, false},  {4, portB, false, true},
      {0, portB, false, false}, {3, portB, false, true}, {3, Nexo::IntfId(), false, false},
  };
  for (Step const& s : steps) {
    p.mlag(s.state, s.peerLink);
    SCOPED_TRACE(std::to_string(s.state) + " " + s.peerLink.stringValue());
    for (std::uint16_t vlan : {10, 20}) {
      EXPECT_EQ(p.edge(lagA, vlan).peerLinkSvp(), s.a);
      EXPECT_EQ(p.edge(lagA, vlan).classId(), s.a ? 3 : 1);
    }
    EXPECT_EQ(p.edge(portB, 10).peerLinkSvp(), s.b);
    // A peer-link SVP learns nothing; an ordinary one as its port's learn status says (hardware learning).
    EXPECT_EQ(p.edge(portB, 10).cmlFlags(), s.b ? 0 : 8);
    EXPECT_EQ(p.w.svpConfig->edgeVportConfigs(), 3u);
    EXPECT_EQ(p.current, Nexo::IntfId());
  }
}

TEST(VxlanPeerLink, onVfiChipsThePeerLinkIsWrittenAsAWholeAndRemembered) {
  PeerWorld p(true);
  auto flagged = [&](Nexo::IntfId const& intf) {
    KeldaL2::VfiEdgeVportConfigEntry const tagged =
        p.w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(intf, true));
    EXPECT_EQ(p.w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(intf, false)).peerLinkSvp(),
              tagged.peerLinkSvp());
    return tagged.peerLinkSvp();
  };
  ASSERT_EQ(p.w.svpConfig->vfiEdgeVportConfigs(), 4u);
  EXPECT_FALSE(flagged(lagA));
  p.mlag(3, lagA);
  EXPECT_TRUE(flagged(lagA));
  EXPECT_FALSE(flagged(portB));
  EXPECT_EQ(p.current, lagA);
  EXPECT_EQ(p.w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(lagA, true)).virtualPort().vpIndex(), 21);
  p.mlag(4, lagA);
  EXPECT_EQ(p.current, lagA);
  p.mlag(4, portB);
  EXPECT_TRUE(flagged(portB));
  EXPECT_FALSE(flagged(lagA));
  EXPECT_EQ(p.current, portB);
  p.mlag(0, portB);
  EXPECT_FALSE(flagged(portB));
  EXPECT_EQ(p.current, Nexo::IntfId());
  // A further deactivation writes nothing.
  p.w.svpConfig->vfiEdgeVportConfigDelAll();
  p.mlag(0, portB);
  EXPECT_EQ(p.w.svpConfig->vfiEdgeVportConfigs(), 0u);
}

}  // namespace
