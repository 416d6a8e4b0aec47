// The simulated chip's way into the host's DMA memory (DmaMem): a bus address is looked up in the
// current DMA namespace. Stateless; one process-wide instance serves every chip.
#pragma once

#include "chipsim/DmaAccess.h"

namespace ChipSim {

class HostDma : public DmaAccess {
 public:
  std::uint8_t* hostAddress(std::uint32_t busAddr, std::uint32_t bytes) override;
};

HostDma* hostDma();

}  // namespace ChipSim
