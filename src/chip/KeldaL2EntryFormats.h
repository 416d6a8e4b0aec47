// The entry views and field tables of the chip memories that software mirrors, in one place, for a reader
// outside the plug-in that decodes what a chip holds and compares it with software: the L2 and L2MC
// entries and their layouts by model (KeldaL2MemRegParams), the egress mask, and the command ring's tables
// (ingress and egress VLAN translation with their VXLAN forms, SOURCE_VP, VFI, EGR_VFI, the VTAP tables).
// Each layout stays in its own file; this header only gathers them.
#pragma once

#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2EgressMaskEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
