// The VXLAN L2 control machine's MLAG peer-link handling: the peer link's edge SVP requests follow the MLAG
// state and the peer-link interface.
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"
#include "vxlan/KeldaL2VxlanPeerLink.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"

namespace KeldaL2 {

void VxlanL2Sm::handlePeerLinkIntfOrMlagState() {
  QTRACE(vxlanSmTrace(), 8, "handlePeerLinkIntfOrMlagState");
  if (!mlagStatus() || !svpConfig() || !vxlanHelperVniSm()) {
    QTRACE(vxlanSmTrace(), 1,
           "handlePeerLinkIntfOrMlagState"
               << " waits: no MLAG status, SVP configuration or VNI bridging helper");
    return;
  }
  currentPeerLinkIntfIdIs(
      programPeerLinkEdges(*mlagStatus(), svpConfig(), fcsd(), vxlanHelperVniSm()->vlanRoutingStatus(),
                           Qit::Ptr<VxlanHelperVniSm>(vxlanHelperVniSm()), currentPeerLinkIntfId()));
}

}  // namespace KeldaL2
