// The command-ring tables of a simulated chip: SOURCE_VP, VFI, EGR_VFI, VLAN_XLATE (and its ECC view
// where the chip type has one), EGR_VLAN_XLATE (and its ECC view) and the ingress and egress VLAN tag-action
// profiles, laid out from the plug-in's view geometry at the addresses the command ring's writes and bulk
// downloads use, so that a test can compare a chip's table with the agent's shadow.
//
// Names: "sourceVp", "vfi", "egrVfi", "vlanXlate", "vlanXlateEcc", "egrVlanXlate", "egrVlanXlateEcc",
// "ingVtap", "egrVtap".
// A table the chip type lacks is not there.
#pragma once

#include <cstdint>

#include "chipsim/ChipLayout.h"

namespace ChipSim {

void addCmdRingTables(ChipLayout& layout, std::uint32_t chipModel);

}  // namespace ChipSim
