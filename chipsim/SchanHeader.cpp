/*
 * Cuts block numbers and access types to the width the header version carries, matching what
 * SchanHeader::encode puts on the wire.
 */
#include "chipsim/SchanHeader.h"

namespace ChipSim {

std::uint8_t blockOnWire(std::uint32_t dstBlk, std::uint32_t hver) {
  return static_cast<std::uint8_t>(hver == 3 ? dstBlk & 0x3f : dstBlk & 0x7f);
}

std::uint8_t accTypeOnWire(std::uint32_t accType, std::uint32_t hver) {
  return static_cast<std::uint8_t>(hver == 3 ? accType & 0x7 : accType & 0x1f);
}

}  // namespace ChipSim
