// The VLAN translation component's operator messages and its trace facility.
//
// The two messages tell the operator that the chips have no room for a VLAN translation. The ingress and
// egress VLAN translation managers raise them, once per chip and entry:
//   Qit::log(vlanXlateResourceFullLog(), "vlan mapping Ethernet1 vlan 10");     // the entry, as text
//   Qit::log(egressVlanTranslationFullLog(), "Module: ", 3, "Port: ", 17);     // no port-group id free
// Both handles are made when the library is loaded and live until the process ends. Every trace line of
// the component goes to _defaultTraceHandle(), "KeldaL2VlanXlate", made once on first use.
#pragma once

#include "Qit/LogHandle.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

// "KELDA_VLANXLATE_RESOURCE_FULL": "Hardware resources are insufficient to add %s".
Qit::LogHandle& vlanXlateResourceFullLog();
// "KELDA_EGRESS_VLAN_TRANSLATION_FULL": "... egress VLAN translation operations (%s, %d, %s, %d)".
Qit::LogHandle& egressVlanTranslationFullLog();

namespace VlanXlate {
Qit::TraceHandle& _defaultTraceHandle();
}  // namespace VlanXlate

}  // namespace KeldaL2
