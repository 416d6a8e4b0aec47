// The S-channel header word as the simulated chip reads requests and writes answers.
//
// Word 0 of every message names the operation (opcode), the destination block, the access type and the
// number of data bytes that follow the address word; answers carry the error bit and code in its low bits.
// Two layouts exist, chosen by the chip's S-channel header version:
//
//   bits      version 3                  any other version
//   31..26    opcode                     opcode
//   25..20    destination block (6)      25..19 destination block (7)
//   19..17    zero                       18..14 access type (5)
//   16..14    access type (3)
//   13..7     data byte count            data byte count
//   6         error bit                  error bit
//   5..4      error code                 error code
//
// Encoding cuts every field to its width, as the senders do.
#pragma once

#include <cstdint>

namespace ChipSim {

// The operations the simulated chip knows, and their answers.
enum Opcode : std::uint8_t {
  opBulkReadToDma = 5,  // five words: header, address of the first entry, DMA address, bytes per entry, count
  opBulkWriteFromDma = 6,  // the same five words; the chip fetches the entries from DMA memory
  opReadMem = 7,
  opReadMemAck = 8,
  opWriteMem = 9,
  opWriteMemAck = 10,
  opReadReg = 11,
  opReadRegAck = 12,
  opWriteReg = 13,
  opWriteRegAck = 14,
  opL2Insert = 36,
  opL2InsertAck = 37,
  opL2Delete = 46,
  opL2DeleteAck = 47,
};

// The opcode that answers a request opcode; an opcode without a defined answer answers with itself.
inline std::uint8_t ackOpcode(std::uint8_t opcode) {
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

struct SchanHeader {
  std::uint8_t opcode = 0;
  std::uint8_t dstBlk = 0;
  std::uint8_t accType = 0;
  std::uint8_t dataBytes = 0;  // bits 13..7
  bool ebit = false;
  std::uint8_t ecode = 0;

  static SchanHeader decode(std::uint32_t word, std::uint32_t hver);
  std::uint32_t encode(std::uint32_t hver) const;
};

// Both are inline: the chip decodes every message's header and encodes every answer's.
inline SchanHeader SchanHeader::decode(std::uint32_t word, std::uint32_t hver) {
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

inline std::uint32_t SchanHeader::encode(std::uint32_t hver) const {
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

inline bool operator==(SchanHeader const& a, SchanHeader const& b) {
  return a.opcode == b.opcode && a.dstBlk == b.dstBlk && a.accType == b.accType &&
         a.dataBytes == b.dataBytes && a.ebit == b.ebit && a.ecode == b.ecode;
}

// The block and access type a header of this version can carry (the rest is cut off on the wire).
std::uint8_t blockOnWire(std::uint32_t dstBlk, std::uint32_t hver);
std::uint8_t accTypeOnWire(std::uint32_t accType, std::uint32_t hver);

}  // namespace ChipSim
