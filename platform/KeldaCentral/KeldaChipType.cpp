#include "KeldaCentral/KeldaChipType.h"

#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Assert.h"

namespace KeldaCentral {

ChipType_ getChipType(U32 chipModel) {
  if (ChipModelRow const* row = chipModelRow(chipModel)) return row->chipType;
  QIT_ASSERT(0 && "unsupported chip type");
  return 0;
}

std::string supportedChipModelList() {
  std::string out;
  for (U32 m = 0; m < kChipModelSlots; ++m) {
    if (chipModelSupported(m)) out += (out.empty() ? "" : ", ") + std::to_string(m);
  }
  return out;
}

}  // namespace KeldaCentral
