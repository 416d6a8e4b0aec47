#include "KeldaCentral/KeldaUftHelper.h"

#include "KeldaCentral/KeldaChipType.h"

namespace KeldaCentral {

std::uint32_t KeldaUftHelper::getTableSize(std::uint32_t tableType, KeldaModel chipModel,
                                           std::uint32_t uftMode) const {
  ChipType_ chipType = getChipType(chipModel);
  if (tableType != macTable) return 0;
  // Entries of the chip's L2 table with every bank given to it.
  std::uint32_t full = 0;
  switch (chipType) {
    case 0:
      full = 294912;
      break;
    case 1:
    case 2:
      full = 139264;
      break;
    case 3:
      full = 98304;
      break;
    case 4:
      full = 557056;
      break;
    default:
      return 0;
  }
  bool unified = chipType == 0 || chipType == 4;
  if (!unified || uftMode > 3) return full;
  return full >> uftMode;
}

}  // namespace KeldaCentral
