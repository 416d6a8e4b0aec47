// Arms the faults of a scenario's "faults" step (or a chip's "faults" key) on a simulated chip of the bank.
//
// Role: the harness hands the FaultSpec read from the scenario and the chip's module; `armFaults` checks it
// against the chip (its memories, their entries) and only then changes anything: "clear" lifts every fault
// (the fault plan emptied, the coprocessor attached), then the S-channel error answers (the next messages,
// addresses, entry ranges of a memory, writes only), lost completions, entries rewritten in the chip's image
// behind the agent's back, parity errors (reported through the bank's parity path) and the coprocessor's
// attachment are armed in that order. `faultsText` is the step's line ("chip 0: the next 2 messages fail;
// l2Mc entries 0-4095 refuse writes").
//
// Borrows the bank for the call; keeps nothing.
#pragma once

#include <cstdint>
#include <string>

#include "ChipBank.h"
#include "Scenario.h"

namespace KeldaHost {

// Empty when armed; otherwise what the chip lacks ("module 3 has no chip", "the chip of module 0 has no
// memory \"vlanXlate\"", "l2Mc has 4096 entries: index 5000 lies past them"), and nothing was armed.
std::string armFaults(ChipBank& bank, std::uint32_t module, FaultSpec const& faults);
// What the faults arm, for the step's line.
std::string faultsText(std::uint32_t module, FaultSpec const& faults);

}  // namespace KeldaHost
