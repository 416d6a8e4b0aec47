// The hardware message set: the log messages that the components keeping chip tables share.
//
// Every component that includes this header builds its own instance of each of the seven handles when the
// plug-in loads (they have internal linkage), in the order below, and raises only its own. Today only
// HARDWARE_PERR_CORRECTED is raised, after a component has rewritten an entry that a parity error hit:
// logParityCorrected() builds its one argument. The other six are declared for the operator's message
// catalogue and raised by nothing.
#pragma once

#include <string>

#include "Qit/Format.h"
#include "Qit/LogHandle.h"

namespace KeldaL2 {
namespace {

[[maybe_unused]] Qit::LogHandle HARDWARE_DISRUPTIVE_RESTART(
    "HARDWARE_DISRUPTIVE_RESTART", 3,
    "Non-disruptive restart of %s forwarding agent failed. All hardware entries in %s table will be deleted "
    "and "
    "re-programmed in the hardware.",
    "Forwarding agent could not recover its hardware state during restart. This could result in hardware "
    "state being "
    "deleted and re-programmed in the hardware. This can result in traffic disruption.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_PERR_FATAL("HARDWARE_PERR_FATAL", 4, "%s",
                                                    "A fatal parity error occurred in a switching ASIC. The "
                                                    "forwarding agent restarted in order to recover from "
                                                    "this error.",
                                                    Qit::NoActionRequired, 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_PERR_CORRECTABLE(
    "HARDWARE_PERR_CORRECTABLE", 6, "%s",
    "A correctable parity error occurred in a switching ASIC. The affected entry will be repaired by "
    "software.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_PERR_CORRECTED(
    "HARDWARE_PERR_CORRECTED", 6, "%s",
    "Software corrected a parity error that occurred in a switching ASIC. Normal traffic forwarding, if "
    "affected by "
    "this error, will resume.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_VERIFY_AGENT_FAILED("HARDWARE_VERIFY_AGENT_FAILED", 3,
                                                             "Verification of forwarding agent failed.",
                                                             "%s Agent will restart", Qit::NoActionRequired,
                                                             0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_VERIFY_AGENT_RETRY_NEEDED(
    "HARDWARE_VERIFY_AGENT_RETRY_NEEDED", 6, "Verification of forwarding agent did not complete.", "%s",
    Qit::NoActionRequired, 0.0, 1.0, 0);

[[maybe_unused]] Qit::LogHandle HARDWARE_EXCESSIVE_MULTIPLE_BIT_ERRORS(
    "HARDWARE_EXCESSIVE_MULTIPLE_BIT_ERRORS", 3, "Excessive multibit memory errors detected in chip: %s.",
    "An excessive number of multibit memory errors detected in a switching ASIC. Please contact support.",
    Qit::ContactSupport, 0.0, 1.0, 0);

// Raises this component's HARDWARE_PERR_CORRECTED for the entry `index` of table `table` of chip `chipName`,
// which has just been rewritten.
[[maybe_unused]] inline void logParityCorrected(std::string const& chipName, int table, int index) {
  Qit::log(
      HARDWARE_PERR_CORRECTED,
      Qit::format(
          "Parity error detected in a Kelda switching ASIC (chip: %s, table: %d, index: %d) is corrected.",
          chipName, table, index));
}

}  // namespace
}  // namespace KeldaL2
