// KeldaL2::fapType(): the chip type (0 to 4, the index of the per-chip entry layouts) of the chips the
// process-wide command-ring manager drives, mapped from the manager's chip model as
// KeldaCentral::getChipType maps it. The manager must exist (a broken invariant otherwise); an unsupported
// model stops the agent in the mapping. Keeps no state.
#pragma once

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

ChipType_ fapType();

}  // namespace KeldaL2
