// What the aggregate of the attached chips says about how bridging is done, read at the moment of the call
// (a chip inserted later can change it).
#pragma once

namespace KeldaL2 {

// Whether the chips bridge VXLAN through virtual forwarding instances (VFI) rather than per VLAN.
bool vfiForwardingNow();

}  // namespace KeldaL2
