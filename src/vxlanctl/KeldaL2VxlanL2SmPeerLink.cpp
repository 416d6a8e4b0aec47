// The VXLAN L2 control machine's MLAG peer-link handling: the peer link's edge SVP requests follow the MLAG
// state and the peer-link interface.
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"

namespace KeldaL2 {

void VxlanL2Sm::handlePeerLinkIntfOrMlagState() {
  QTRACE(vxlanSmTrace(), 8, "handlePeerLinkIntfOrMlagState");
}

}  // namespace KeldaL2
