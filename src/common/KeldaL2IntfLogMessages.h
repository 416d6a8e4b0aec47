// The interface message pair: two log messages that the components handling interfaces (VLAN mapping,
// sub-interfaces, flow-programmed rules) each build their own instances of when the plug-in loads (they
// have internal linkage), in the order below. Nothing raises either today.
#pragma once

#include "Qit/LogHandle.h"

namespace KeldaL2 {
namespace {

[[maybe_unused]] Qit::LogHandle LINEPROTO_UPDOWN("LINEPROTO_UPDOWN", 5,
                                                 "Line protocol on Interface %s, changed state to %s",
                                                 "The link-layer connection on the given interface has come "
                                                 "up or down.  If it is not up, then communication with "
                                                 "our link partner is not possible.",
                                                 "If the connection has gone down unexpectedly, check the "
                                                 "physical connection (e.g., cable) between the devices "
                                                 "and the configuration of the link on both ends.",
                                                 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle INTF_MAX_MTU_EXCEEDED(
    "INTF_MAX_MTU_EXCEEDED", 4, "Configured mtu (%d) exceeds the maximum mtu (%d) for interface %s",
    "This interface was configured with an mtu value that exceeds the maximum mtu supported for this type of "
    "interface",
    "Change the interface configuration to be consistent with the maximum supported mtu for this interface "
    "type.",
    0.0, 1.0, 0);

}  // namespace
}  // namespace KeldaL2
