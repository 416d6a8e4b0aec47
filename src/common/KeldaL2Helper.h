// The process-wide number of L2 multicast group ids.
//
// The top agent's activation sets it once, from the system status's L2 multicast table size; every user of
// group ids then reads it (the range check of multicast ids, the multicast agent's warm-restart
// completion, the debug commands, the group manager and the per-chip L2MC programming). 0 means "not set";
// once set, valid group ids are 0 to the count minus 1. Reading it unset, setting it twice and clearing it
// outside a simulated run are broken invariants.
#pragma once

#include "Qit/Types.h"

namespace KeldaL2 {

// The count; it must be set.
Qit::U32 MaxL2MulticastGroupsAll();
// Sets the count; it must not be set yet. The value is stored as given.
void MaxL2MulticastGroupsAllIs(Qit::U32 count);
// Clears the count (simulation only: "SIMULATION_VMID" must be in the environment); it must be set.
void MaxL2MulticastGroupsAllDel();

}  // namespace KeldaL2
