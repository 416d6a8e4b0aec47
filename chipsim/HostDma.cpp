/*
 * Passes bus addresses to DmaMem's lookup; the shared instance is built on first use.
 */
#include "chipsim/HostDma.h"

#include "DmaMem/DmaMem.h"

namespace ChipSim {

std::uint8_t* HostDma::hostAddress(std::uint32_t busAddr, std::uint32_t bytes) {
  return static_cast<std::uint8_t*>(DmaMem::busToPtr(busAddr, bytes));
}

HostDma* hostDma() {
  static HostDma dma;
  return &dma;
}

}  // namespace ChipSim
