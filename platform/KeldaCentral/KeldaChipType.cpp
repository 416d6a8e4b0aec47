#include "KeldaCentral/KeldaChipType.h"

#include "Qit/Assert.h"

namespace KeldaCentral {

ChipType_ getChipType(U32 chipModel) {
  switch (chipModel) {
    case 2:
    case 3:
    case 4:
    case 6:
      return 0;
    case 5:
      return 4;
    case 8:
      return 1;
    case 10:
      return 2;
    case 7:
      return 3;
    default:
      break;
  }
  QIT_ASSERT(0 && "unsupported chip type");
  return 0;
}

}  // namespace KeldaCentral
