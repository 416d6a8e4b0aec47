/*
 * Finds the ports a flooded frame may use by reading one table entry through the chip type's view
 * and clearing the ports it holds from the candidates. The only state that changes is the running
 * count of ports taken away.
 */
#include "chipsim/EgressMask.h"

#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2EgressMaskEntry.h"

namespace ChipSim {

Kest::PerUnitBitmap EgressMask::mask(std::uint32_t index) const {
  MemoryRegion const* region = chip_.memory("l2EgressMask");
  if (region == nullptr || index >= region->entries) return Kest::PerUnitBitmap();
  std::vector<std::uint32_t> words = chip_.entry("l2EgressMask", index);
  KeldaL2::EgressMaskEntry const view(KeldaCentral::getChipType(chip_.chipModel()),
                                      reinterpret_cast<std::uint8_t*>(words.data()),
                                      static_cast<std::uint16_t>(4 * words.size()), false, 0);
  return view.egressMask();
}

Kest::PerUnitBitmap EgressMask::egress(std::uint32_t srcModule, std::uint32_t srcPort,
                                       Kest::PerUnitBitmap const& candidates) {
  if (portsPerModule_ == 0) return candidates;
  // With 64 ports per module, port 5 of module 2 reads entry 133.
  Kest::PerUnitBitmap const held = mask(srcModule * portsPerModule_ + srcPort);
  Kest::PerUnitBitmap out;
  for (int w = 0; w < Kest::PerUnitBitmap::words; ++w) {
    std::uint32_t const kept = candidates.word(w) & ~held.word(w);
    // Candidates 0110 under mask 0011 keep 0100 and add one drop.
    dropped_ += static_cast<std::uint64_t>(__builtin_popcount(candidates.word(w) & held.word(w)));
    out.wordIs(w, kept);
  }
  return out;
}

}  // namespace ChipSim
