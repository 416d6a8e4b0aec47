// Chip model to chip type.
//
// The host reports a chip model number per chip module; every chip format and the memory catalogue are
// laid out per chip type. The mapping is the chip type column of the chip model table
// (KeldaCentral/KeldaChipModels.h): models 2, 3, 4 and 6 are chip type 0, 5 is 4 (the TitanChip family), 8
// is 1 and 10 is 2 (TorrentChip), 7 is 3 (ZurovIradUraz). Any other model is a broken invariant: the agent
// stops with the assertion "0 && \"unsupported chip type\"".
#pragma once

#include "AsicUtils/AsicTypes.h"

namespace KeldaCentral {

ChipType_ getChipType(U32 chipModel);

}  // namespace KeldaCentral
