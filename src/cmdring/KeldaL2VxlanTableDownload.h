// The VXLAN tables a chip module is given whole when it joins after the VXLAN machines have started: the
// VFI, EGR_VFI and SOURCE_VP tables and the ingress and egress tag-action profiles, each bulk-written from
// its shadow (one shadow for every module) through the command ring's accelerator. The unicast agent calls
// it on a late module's insertion; the insertion benchmark plays the same downloads.
#pragma once

#include <cstdint>

namespace KeldaL2 {

class L2CmdRingManager;

void bulkDownloadVxlanTables(L2CmdRingManager& ring, std::uint32_t module);

}  // namespace KeldaL2
