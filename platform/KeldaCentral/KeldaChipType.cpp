#include "KeldaCentral/KeldaChipType.h"

#include "KeldaCentral/KeldaChipModels.h"

namespace KeldaCentral {

std::string supportedChipModelList() {
  std::string out;
  for (U32 m = 0; m < kChipModelSlots; ++m) {
    if (chipModelSupported(m)) out += (out.empty() ? "" : ", ") + std::to_string(m);
  }
  return out;
}

std::string runnableChipModelList() {
  std::string out;
  for (U32 m = 0; m < kChipModelSlots; ++m) {
    ChipModelRow const* row = chipModelRow(m);
    if (row && !chipModelStopsAgent(*row)) out += (out.empty() ? "" : ", ") + std::to_string(m);
  }
  return out;
}

}  // namespace KeldaCentral
