// The S-channel message of a catalogued L2 memory: header word, address word, and the empty L2 entry that
// the MAC insert and delete commands then fill.
//
// A message is an array of little-endian 32-bit words: word 0 the header (opcode, destination block, access
// type, data byte count; in answers the error bit and code), word 1 the S-channel address, the data from
// byte 8 on. The chip's S-channel header version (from the chip attribute record) chooses the layout of
// word 0: version 3 puts the block in bits 25..20 (6 bits) and the access type in 16..14 (3 bits), every
// other version in 25..19 (7 bits) and 18..14 (5 bits). The data byte count (bits 13..7) is written masked
// with 0x7c: whole words, at most 124 bytes.
//
// keldaFillSchanCmd writes the request part of an insert or delete: the header from the memory's
// catalogue record, the address of entry 0 (the chip finds the slot itself), and an L2 entry with only the
// valid bits, the key type, the confirmed bit and, for a double-wide entry, the wide bits set. It stops the
// agent on a chip without an attribute record, a chip model outside the chip-type mapping and a model
// without a key type ("0 && \"unsupported chip type\"", model 6 after the valid bits were written).
//
// A fill's message depends only on the values it is given (the record's header fields, the variant, the
// chip model, the memory, the opcode, the header version, the length): the last few messages filled on the
// event loop's thread are kept with those values, and a fill that matches one copies it (still tracing the
// wide entry) instead of laying out the header and the entry view's fields again. While the entry views'
// trace facility is on, every fill lays its message out, so the views trace as they do.
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "chip/KeldaL2MemRegParams.h"

namespace KeldaL2 {

// The L2 table opcodes and their answers.
enum KeldaSchanOpcode : std::uint8_t {
  keldaSchanBulkRead = 5,
  keldaSchanL2Insert = 36,
  keldaSchanL2InsertAck = 37,
  keldaSchanL2Delete = 46,
  keldaSchanL2DeleteAck = 47,
};

// Word 0 of a request: opcode, block and access type cut to the layout of `hver`, data byte count.
inline std::uint32_t keldaSchanHeader(std::uint32_t hver, std::uint32_t opcode, std::uint32_t dstBlk,
                                      std::uint32_t accType, std::uint32_t dataBytes) {
  std::uint32_t w = (opcode & 0x3f) << 26;
  if (hver != 3) {
    w |= (accType & 0x1f) << 14;
    w |= (dstBlk & 0x7f) << 19;
  } else {
    w |= (accType & 0x7) << 14;
    w |= (dstBlk & 0x3f) << 20;
  }
  return w | (dataBytes & 0x7c) << 7;
}
inline std::uint32_t keldaSchanOpcode(std::uint32_t word) { return word >> 26; }
inline std::uint32_t keldaSchanDataBytes(std::uint32_t word) { return (word >> 7) & 0x7f; }
inline std::uint32_t keldaSchanEbit(std::uint32_t word) { return (word >> 6) & 1; }
inline std::uint32_t keldaSchanEcode(std::uint32_t word) { return (word >> 4) & 3; }

// The S-channel header version of a chip, from its attribute record (which must exist).
std::uint32_t keldaSchanHver(KeldaCentral::ChipInfo const& chipInfo);

// The S-channel header version of one chip, read from the chip's attribute record at every call as
// `keldaSchanHver` reads it; the record is looked up again only after the set of chip records changed
// (`chipRecordChanges`), so a call costs a few loads instead of a walk of the records. A chip without a
// record stops the agent as there. `chipInfo` must outlive the reader (its owner's member).
class KeldaSchanHverReader {
 public:
  explicit KeldaSchanHverReader(KeldaCentral::ChipInfo const& chipInfo) : chipInfo_(chipInfo) {}
  std::uint32_t hver() const {
    KeldaCentral::KeldaAttributes const* const attrs = KeldaCentral::keldaAttributes();
    if (rec_ == nullptr || seen_ != attrs->chipRecordChanges()) findRecord(*attrs);
    return rec_->hver();
  }

 private:
  void findRecord(KeldaCentral::KeldaAttributes const& attrs) const;
  KeldaCentral::ChipInfo const& chipInfo_;
  mutable KeldaCentral::ChipAttributes const* rec_ = nullptr;
  mutable std::uint64_t seen_ = 0;
};

// The key type of a new L2 entry of `memId` on `chipModel`, or -1 for a model without one.
inline int keldaL2KeyTypeOf(std::uint32_t chipModel, int memId) {
  switch (chipModel) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 10:
      return 0;
    case 7:
      return memId == l2Entry ? 0 : 1;
    default:
      return -1;
  }
}
// The same where the model must have one: a model without one stops the agent.
std::uint8_t keldaL2KeyType(std::uint32_t chipModel, int memId);

// Zeroes `bufWords` words of `buf`, then writes header, address and the empty L2 entry (see above).
void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam::PtrConst const& memParam,
                       int variant, KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode);
// The same from the catalogue's own record (no counted handle), as the MAC commands hold it.
void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam, int variant,
                       KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode);
// The same with the chip's header version as its attribute record holds it now, read by the caller (a
// programmer's KeldaSchanHverReader).
void keldaFillSchanCmd(std::uint8_t* buf, std::uint32_t bufWords, L2MemRegParam const& memParam, int variant,
                       KeldaCentral::ChipInfo const& chipInfo, int memId, std::uint8_t opcode,
                       std::uint32_t hver);

}  // namespace KeldaL2
