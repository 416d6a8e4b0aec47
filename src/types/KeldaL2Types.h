// The shared MAC value types of the L2 library, and the trace facility of their component.
//
// MacEntry (one software MAC table entry), MacEvent (one decoded chip L2 event, with the FIFO record
// decoding), L2ModCounters (FIFO events handled per module), Bitmap64 (a set of modules), VxlanInfo (VXLAN
// forwarding information), PortType (the kind of a MAC destination), the mounted MAC table shadow record and
// the chip port status records. The "KeldaL2Types" trace facility serves the FIFO record decoding and the
// S-channel command path; it is made on first use and lives until the process exits.
#pragma once

#include "Qit/Trace.h"
#include "types/KeldaL2Bitmap64.h"
#include "types/KeldaL2KeldaPortStatus.h"
#include "types/KeldaL2L2ModCounters.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2MacEvent.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

namespace traceFacility {
struct Types {
  static constexpr char name[] = "KeldaL2Types";
};
}  // namespace traceFacility

// The "KeldaL2Types" trace facility (bound on first use: one load per call afterwards).
inline Qit::TraceHandle& typesTrace() { return Qit::BoundTraceHandle<traceFacility::Types>::handle(); }

}  // namespace KeldaL2
