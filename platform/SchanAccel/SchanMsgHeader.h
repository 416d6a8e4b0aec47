// Word 0 of an S-channel message, as the platform's commands write requests and read answers.
//
// Two layouts, by the chip's S-channel header version: version 3 puts the destination block in bits
// 25..20 (6 bits) and the access type in bits 16..14 (3 bits); every other version the block in bits
// 25..19 (7 bits) and the access type in bits 18..14 (5 bits). Both: opcode in 31..26, the data byte count
// in 13..7 (written masked with 0x7c: whole words, at most 124 bytes), and in answers the error bit (6)
// and error code (5..4). Fields wider than their place are cut to it.
#pragma once

#include <cstdint>

namespace SchanAccel {

enum SchanOpcode : std::uint8_t {
  schanBulkReadToDma = 5,
  schanBulkWriteFromDma = 6,
  schanReadMem = 7,
  schanReadMemAck = 8,
  schanWriteMem = 9,
  schanWriteMemAck = 10,
  schanReadReg = 11,
  schanReadRegAck = 12,
  schanWriteReg = 13,
  schanWriteRegAck = 14,
};

inline std::uint32_t schanHeaderWord(std::uint32_t hver, std::uint32_t opcode, std::uint32_t dstBlk,
                                     std::uint32_t accType, std::uint32_t dataBytes) {
  std::uint32_t w = (opcode & 0x3f) << 26 | (dataBytes & 0x7c) << 7;
  if (hver == 3) return w | (dstBlk & 0x3f) << 20 | (accType & 0x7) << 14;
  return w | (dstBlk & 0x7f) << 19 | (accType & 0x1f) << 14;
}

inline std::uint32_t schanOpcode(std::uint32_t word) { return word >> 26; }
inline std::uint32_t schanDataBytes(std::uint32_t word) { return (word >> 7) & 0x7f; }
inline std::uint32_t schanEbit(std::uint32_t word) { return (word >> 6) & 1; }
inline std::uint32_t schanEcode(std::uint32_t word) { return (word >> 4) & 3; }

}  // namespace SchanAccel
