// What the aggregate of the attached chips says about how bridging is done, read at the moment of the call
// (a chip inserted later can change it).
#pragma once

#include "KeldaCentral/KeldaAttributes.h"

namespace KeldaL2 {

// Whether the chips bridge VXLAN through virtual forwarding instances (VFI) rather than per VLAN. Inline:
// the MAC learning road asks it for every entry.
inline bool vfiForwardingNow() { return KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding(); }

}  // namespace KeldaL2
