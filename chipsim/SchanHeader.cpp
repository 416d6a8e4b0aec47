#include "chipsim/SchanHeader.h"

namespace ChipSim {

std::uint8_t ackOpcode(std::uint8_t opcode) {
  switch (opcode) {
    case opReadMem:
      return opReadMemAck;
    case opWriteMem:
      return opWriteMemAck;
    case opReadReg:
      return opReadRegAck;
    case opWriteReg:
      return opWriteRegAck;
    case opL2Insert:
      return opL2InsertAck;
    case opL2Delete:
      return opL2DeleteAck;
    default:
      return opcode;
  }
}

std::uint8_t blockOnWire(std::uint32_t dstBlk, std::uint32_t hver) {
  return static_cast<std::uint8_t>(hver == 3 ? dstBlk & 0x3f : dstBlk & 0x7f);
}

std::uint8_t accTypeOnWire(std::uint32_t accType, std::uint32_t hver) {
  return static_cast<std::uint8_t>(hver == 3 ? accType & 0x7 : accType & 0x1f);
}

SchanHeader SchanHeader::decode(std::uint32_t word, std::uint32_t hver) {
  SchanHeader h;
  h.opcode = static_cast<std::uint8_t>(word >> 26);
  if (hver == 3) {
    h.dstBlk = static_cast<std::uint8_t>((word >> 20) & 0x3f);
    h.accType = static_cast<std::uint8_t>((word >> 14) & 0x7);
  } else {
    h.dstBlk = static_cast<std::uint8_t>((word >> 19) & 0x7f);
    h.accType = static_cast<std::uint8_t>((word >> 14) & 0x1f);
  }
  h.dataBytes = static_cast<std::uint8_t>((word >> 7) & 0x7f);
  h.ebit = ((word >> 6) & 1) != 0;
  h.ecode = static_cast<std::uint8_t>((word >> 4) & 0x3);
  return h;
}

std::uint32_t SchanHeader::encode(std::uint32_t hver) const {
  std::uint32_t word = static_cast<std::uint32_t>(opcode & 0x3f) << 26;
  if (hver == 3) {
    word |= static_cast<std::uint32_t>(dstBlk & 0x3f) << 20;
    word |= static_cast<std::uint32_t>(accType & 0x7) << 14;
  } else {
    word |= static_cast<std::uint32_t>(dstBlk & 0x7f) << 19;
    word |= static_cast<std::uint32_t>(accType & 0x1f) << 14;
  }
  word |= static_cast<std::uint32_t>(dataBytes & 0x7f) << 7;
  word |= static_cast<std::uint32_t>(ebit ? 1 : 0) << 6;
  word |= static_cast<std::uint32_t>(ecode & 0x3) << 4;
  return word;
}

}  // namespace ChipSim
