// The central chip library's table sizes under a unified forwarding table (UFT) mode.
//
// The TitanChip family (chip types 0 and 4) shares its hash banks between the MAC table and the layer-3
// tables; the UFT mode says how many go to the MAC table: mode 0 gives it every bank, modes 1, 2 and 3 a
// half, a quarter and an eighth. The other chips have a fixed MAC table and ignore the mode. An unknown
// mode reads as mode 0. Only the MAC table (table type 0) is sized here; other table types have size 0.
// An unsupported chip model stops, as `KeldaCentral::getChipType` does.
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"

namespace KeldaCentral {

class KeldaUftHelper {
 public:
  static constexpr std::uint32_t macTable = 0;

  // The number of entries of forwarding table `tableType` on `chipModel` in UFT mode `uftMode`.
  std::uint32_t getTableSize(std::uint32_t tableType, KeldaModel chipModel, std::uint32_t uftMode) const;
};

}  // namespace KeldaCentral
