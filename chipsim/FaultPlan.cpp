/*
 * Keeps the planned faults and answers whether a read or write of an address fails and with which
 * code. The single-address queries go through one search, in which an address's own fault hides
 * any range over it. Each change made here ends by refreshing the cached flags.
 */
#include "chipsim/FaultPlan.h"

namespace ChipSim {

void FaultPlan::clear() {
  errorNext_ = 0;
  errorNextCode_ = errParity;
  loseCompletions_ = 0;
  wrongAckNext_ = 0;
  errorAt_.clear();
  ranges_.clear();
  replanned();
}

void FaultPlan::errorInIs(std::uint32_t first, std::uint32_t count, std::uint8_t code, bool writesOnly) {
  // An empty range covers nothing, yet keeping it would raise the address-fault flag.
  if (count == 0) return;
  ranges_.push_back(RangeFault{first, count, AddressFault{code, false, writesOnly}});
  replanned();
}

// The pointer leads into the map or the vector, so it must not be kept across a change of the
// plan.
FaultPlan::AddressFault const* FaultPlan::faultAt(std::uint32_t addr) const {
  if (auto it = errorAt_.find(addr); it != errorAt_.end()) return &it->second;
  // Unsigned distance: a range that would wrap past 2^32 ends at the end of the address space.
  for (RangeFault const& r : ranges_)
    if (addr - r.first < r.count) return &r.fault;
  return nullptr;
}

bool FaultPlan::failsRead(std::uint32_t addr) const {
  AddressFault const* f = faultAt(addr);
  return f != nullptr && !f->writesOnly;
}

bool FaultPlan::failsWrite(std::uint32_t addr) const {
  AddressFault const* f = faultAt(addr);
  return f != nullptr && !f->healOnWrite;
}

std::optional<std::uint32_t> FaultPlan::firstFaultIn(std::uint32_t first, std::uint32_t count,
                                                     bool forWrite) const {
  if (count == 0) return std::nullopt;
  auto fails = [forWrite](AddressFault const& f) { return forWrite ? !f.healOnWrite : !f.writesOnly; };
  std::optional<std::uint32_t> found;
  // The map is in address order, so the first failing entry is the lowest.
  for (auto it = errorAt_.lower_bound(first); it != errorAt_.end() && it->first - first < count; ++it) {
    if (fails(it->second)) {
      found = it->first;
      break;
    }
  }
  // A range's first address inside [first, first + count), or `first` itself when the range began before.
  for (RangeFault const& r : ranges_) {
    if (!fails(r.fault)) continue;
    std::uint32_t at = 0;
    // For 10 addresses from 100, a range of 20 from 95 gives 100, and one starting at 104 gives
    // 104.
    if (first - r.first < r.count)
      at = first;
    else if (r.first - first < count)
      at = r.first;
    else
      continue;
    if (!found || at < *found) found = at;
  }
  return found;
}

std::uint8_t FaultPlan::faultCode(std::uint32_t addr) const {
  AddressFault const* f = faultAt(addr);
  return f == nullptr ? std::uint8_t{errNone} : f->code;
}

void FaultPlan::written(std::uint32_t addr) {
  auto it = errorAt_.find(addr);
  // A fault that does not heal stays, and ranges are left alone.
  if (it != errorAt_.end() && it->second.healOnWrite) {
    errorAt_.erase(it);
    replanned();
  }
}

bool FaultPlan::healsOnWrite(std::uint32_t addr) const {
  auto it = errorAt_.find(addr);
  return it != errorAt_.end() && it->second.healOnWrite;
}

}  // namespace ChipSim
