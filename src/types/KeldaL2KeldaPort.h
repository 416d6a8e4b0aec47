// KeldaL2::getKeldaPort: the hardware form of an interface, as the common data of the feature agents
// resolves it (a drop, recirculation, tunnel, fabric, CPU, trunk or front-panel port).
//
// The MAC address state machine resolves a destination through it, and so do the VLAN translation
// machines, the sub-interface helper and the VXLAN edge entries, which need a port's module and number
// without the MAC machine.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "Records/Nexo.h"
#include "types/KeldaL2PortType.h"

namespace KeldaL2 {

// True when `intf` has a hardware form. Outputs a case does not name keep the caller's values; after false
// the outputs are not to be used.
bool getKeldaPort(Nexo::IntfId const& intf, PortType& portType, KeldaCentral::KeldaPortId& portId,
                  KeldaCentral::KeldaLag& lag, KeldaCentral::FeatureAgentCommonSmData const& fcsd);

}  // namespace KeldaL2
