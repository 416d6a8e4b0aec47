// Chip model to chip type.
//
// The host reports a chip model number per chip module; every chip format and the memory catalogue are
// laid out per chip type. The mapping is the chip type column of the chip model table
// (KeldaCentral/KeldaChipModels.h): models 2, 3, 4 and 6 are chip type 0, 5 is 4 (the TitanChip family), 8
// is 1 and 10 is 2 (TorrentChip), 7 is 3 (ZurovIradUraz). Any other model is a broken invariant: the agent
// stops with the assertion "0 && \"unsupported chip type\"".
//
// Inline, as callers ask it per command or per entry: a known model is one load of the table's chip type by
// model (kChipTypeOfModel).
#pragma once

#include "AsicUtils/AsicTypes.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Assert.h"

namespace KeldaCentral {

inline ChipType_ getChipType(U32 chipModel) {
  if (__builtin_expect(chipModel < kChipModelSlots, 1)) {
    std::int16_t const chipType = chipModelDetail::kChipTypeOfModel[chipModel];
    if (__builtin_expect(chipType >= 0, 1)) return ChipType_(chipType);
  }
  QIT_ASSERT(0 && "unsupported chip type");
  return 0;
}

}  // namespace KeldaCentral
