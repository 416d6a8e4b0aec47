// What the member machine's two source files share.
#pragma once

#include "KeldaCentral/VxlanL3Dirs.h"
#include "Qit/Types.h"
#include "Records/Nexo.h"

namespace KeldaL2::vnism {

// The SVP index that names no SVP.
constexpr Qit::U16 noSvp = 0xffff;

// The member machines run only on chips that do not forward through VFIs.
void assertNoVfiForwarding();

// The edge virtual port of a member: its SVP, whether it carries the VLAN tagged, the interface it stands
// for.
KeldaCentral::VirtualPortInfo edgeInfo(Qit::U16 svp, bool tag, Nexo::IntfId const& intf);

}  // namespace KeldaL2::vnism
