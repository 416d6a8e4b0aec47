// The MLAG peer link's edge SVPs, written again when the peer link or the MLAG state changes.
#include "vxlan/KeldaL2VxlanPeerLink.h"

#include <utility>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

// On VFI-forwarding chips an interface's edge requests are keyed by port and tag: the VLAN plays no part.
Bridging::VlanId const anyVlan(1);

}  // namespace

bool mlagPeerLinkActive(Mlag::Status const& mlagStatus) {
  return (mlagStatus.mlagState() == 3 || mlagStatus.mlagState() == 4) &&
         mlagStatus.peerLinkIntf() != Nexo::IntfId();
}

Nexo::IntfId programPeerLinkEdges(Mlag::Status const& mlagStatus, Qit::Ptr<SvpConfig> const& svpConfig,
                                  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                                  Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
                                  Qit::Ptr<VxlanHelperVniSm> const& vxlanHelperVniSm,
                                  Nexo::IntfId const& currentPeerLinkIntfId) {
  QTRACE(vxlanSmTrace(), 2, "void KeldaL2::VxlanL2Sm::handlePeerLinkIntfOrMlagState()");
  Nexo::IntfId const peerLink = mlagStatus.peerLinkIntf();
  BLINKLOG(2, "handlePeerLinkIntfOrMlagState peerLinkIntf: %s mlagState: %u", peerLink.stringValue().c_str(),
           unsigned(mlagStatus.mlagState()));
  QTRACE(vxlanSmTrace(), 2,
         "handlePeerLinkIntfOrMlagState"
             << " peerLinkIntf: " << peerLink << " mlagState: " << mlagStatus.mlagState());
  bool const active = mlagPeerLinkActive(mlagStatus);
  auto program = [&](Nexo::IntfId const& intf, Bridging::VlanId vlan, bool peer) {
    doProgramEdgeSvp(intf, vlan, peer, svpConfig, fcsd, vlanRoutingStatus, vxlanHelperVniSm);
  };

  if (!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) {
    // One pass covers both links: the former peer link's requests are still flagged and go back to
    // ordinary ones, the new one's are not yet and join. Each rewrite replaces only its own request.
    std::vector<std::pair<KeldaCentral::PortVlanKey, bool>> requests;
    for (auto it = svpConfig->edgeVportConfigIteratorConst(); it; ++it)
      requests.emplace_back(it.key(), it.value().peerLinkSvp());
    for (auto const& [key, flagged] : requests) {
      Nexo::IntfId const& intf = key.intfId();
      QTRACE(vxlanSmTrace(), 2,
             "handlePeerLinkIntfOrMlagState"
                 << " edge Intf:  " << intf << " vlan: " << key.vlanId().value());
      if (active && intf == peerLink) {
        if (flagged) continue;
        QTRACE(vxlanSmTrace(), 2,
               "handlePeerLinkIntfOrMlagState"
                   << " portVlan: " << key << " join peerLink ");
        program(intf, key.vlanId(), true);
      } else if (flagged) {
        QTRACE(vxlanSmTrace(), 2,
               "handlePeerLinkIntfOrMlagState"
                   << " portVlan: " << key << " removed from peerLink ");
        program(intf, key.vlanId(), false);
      }
    }
    return currentPeerLinkIntfId;
  }

  Nexo::IntfId const& current = currentPeerLinkIntfId;
  if (active) {
    if (peerLink == current) return current;
    QTRACE(vxlanSmTrace(), 2,
           "handlePeerLinkIntfOrMlagState"
               << " port: " << peerLink << " join peerLink ");
    program(peerLink, anyVlan, true);
    if (current != Nexo::IntfId()) program(current, anyVlan, false);
    return peerLink;
  }
  if (current == Nexo::IntfId()) return current;
  QTRACE(vxlanSmTrace(), 2,
         "handlePeerLinkIntfOrMlagState"
             << " port: " << current << " removed from peerLink ");
  program(current, anyVlan, false);
  return Nexo::IntfId();
}

}  // namespace KeldaL2
