// How the simulated chip reaches host DMA memory: a bus address turned back into the host's bytes.
//
// Bulk transfers name DMA memory by its 32-bit bus address. The host's DMA memory service knows which
// named block a bus address lies in; this interface is the one question the chip asks of it. The chip
// borrows the implementation, which must outlive it.
#pragma once

#include <cstdint>

namespace ChipSim {

class DmaAccess {
 public:
  virtual ~DmaAccess() = default;
  // The host address of `bytes` bytes from bus address `busAddr`, or nullptr when the range does not lie
  // wholly inside one DMA block.
  virtual std::uint8_t* hostAddress(std::uint32_t busAddr, std::uint32_t bytes) = 0;
};

}  // namespace ChipSim
