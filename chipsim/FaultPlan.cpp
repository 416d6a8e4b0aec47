#include "chipsim/FaultPlan.h"

namespace ChipSim {

void FaultPlan::clear() {
  errorNext_ = 0;
  errorNextCode_ = errParity;
  loseCompletions_ = 0;
  wrongAckNext_ = 0;
  errorAt_.clear();
}

std::optional<std::uint32_t> FaultPlan::firstFaultIn(std::uint32_t first, std::uint32_t count,
                                                     bool forWrite) const {
  if (count == 0) return std::nullopt;
  // Unsigned distance: a range that wraps past 2^32 is not followed beyond the end of the address space.
  for (auto it = errorAt_.lower_bound(first); it != errorAt_.end() && it->first - first < count; ++it) {
    if (!(forWrite && it->second.healOnWrite)) return it->first;
  }
  return std::nullopt;
}

std::uint8_t FaultPlan::faultCode(std::uint32_t addr) const {
  auto it = errorAt_.find(addr);
  return it == errorAt_.end() ? std::uint8_t{errNone} : it->second.code;
}

void FaultPlan::written(std::uint32_t addr) {
  auto it = errorAt_.find(addr);
  if (it != errorAt_.end() && it->second.healOnWrite) errorAt_.erase(it);
}

bool FaultPlan::healsOnWrite(std::uint32_t addr) const {
  auto it = errorAt_.find(addr);
  return it != errorAt_.end() && it->second.healOnWrite;
}

}  // namespace ChipSim
