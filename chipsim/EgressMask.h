// The simulated chip's egress mask: the ports a flooded frame may not leave this chip by, chosen by the
// port the frame entered the system on.
//
// Role: the far end of the MLAG egress-mask road. The chip's "l2EgressMask" table (written by single
// S-channel writes, opcode 9, and bulk writes from DMA, opcode 6, like every catalogued memory) is indexed by
// the frame's source: source module x the chip's own ports per module (ChipConfig) + source port. A frame
// about to leave this chip by the ports of `candidates` (its VLAN's ports here) leaves by those the entry at
// its source index does not hold; every port taken away is one drop, counted. A source index beyond the table
// has no mask, and a chip of no ports per module masks nothing.
//
// Borrows the chip, which must outlive it.
#pragma once

#include <cstdint>

#include "Kest/PerUnitBitmap.h"
#include "chipsim/Chip.h"

namespace ChipSim {

class EgressMask {
 public:
  explicit EgressMask(Chip const& chip) : chip_(chip), portsPerModule_(chip.portsPerModule()) {}

  // The ports of `candidates` a frame from port `srcPort` of module `srcModule` leaves this chip by.
  Kest::PerUnitBitmap egress(std::uint32_t srcModule, std::uint32_t srcPort,
                             Kest::PerUnitBitmap const& candidates);
  // The chip's mask for a source index (empty beyond the table).
  Kest::PerUnitBitmap mask(std::uint32_t index) const;
  // Ports taken away from frames so far.
  std::uint64_t dropped() const { return dropped_; }

 private:
  Chip const& chip_;
  std::uint32_t const portsPerModule_;
  std::uint64_t dropped_ = 0;
};

}  // namespace ChipSim
