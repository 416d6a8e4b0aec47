/*
 * Encodes register and memory commands as 32-bit words in the ring's buffer and decodes their
 * answers. Each command puts a header in word 0 and an address in word 1, followed by whatever
 * operands it has. Answers go through ackIs(), which records the header and flags an error; only
 * the register read takes data out of the answer. The factories just construct the commands and do
 * not check their arguments.
 */
#include <cstring>

#include "KeldaCentral/Reg.h"
#include "KeldaCentral/RegSchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Assert.h"
#include "SchanAccel/SchanMsgHeader.h"

namespace KeldaCentral {

namespace {

// The index counts words, so word 3 lands at byte 12. Copying with memcpy avoids any alignment
// demand on the buffer and keeps the host's byte order.
void putWord(std::uint8_t* buf, std::uint32_t index, std::uint32_t word) {
  std::memcpy(buf + 4 * index, &word, 4);
}
std::uint32_t getWord(std::uint8_t const* buf, std::uint32_t index) {
  std::uint32_t w;
  std::memcpy(&w, buf + 4 * index, 4);
  return w;
}

}  // namespace

Qit::Ptr<Reg> regFactory() { return new Reg; }

ReadRegSchanCmd::ReadRegSchanCmd(std::uint32_t hver, Qit::Ptr<Reg> const& holder, HwRegWidth width,
                                 std::uint32_t accType, std::uint32_t dstBlk, std::uint32_t addr,
                                 SchanAccel::Fapmask const& mask)
    : SchanCmd(hver),
      holder_(holder),
      width_(width),
      accType_(accType),
      dstBlk_(dstBlk),
      addr_(addr),
      mask_(mask) {}

void ReadRegSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  putWord(buf, 0, SchanAccel::schanHeaderWord(hver(), SchanAccel::schanReadReg, dstBlk_, accType_, 0));
  putWord(buf, 1, addr_);
}

void ReadRegSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  // ackIs() comes first because it records the answer even when the rest is skipped. error() also
  // catches an error flagged before this answer, in which case the holder keeps its old contents.
  if (!ackIs(getWord(buf, 0), SchanAccel::schanReadRegAck) || error() || !holder_) return;
  holder_->regLoIs(getWord(buf, 1));
  if (width_ == hwRegWidth64) holder_->regHiIs(getWord(buf, 2));
  // Set last, once the value is complete; a failed read returns above and never reaches it.
  holder_->readStatusIs(true);
}

WriteRegSchanCmd::WriteRegSchanCmd(std::uint32_t hver, std::uint64_t value, HwRegWidth width,
                                   std::uint32_t srcBlk, std::uint32_t dstBlk, std::uint32_t addr,
                                   SchanAccel::Fapmask const& mask)
    : SchanCmd(hver),
      value_(value),
      width_(width),
      srcBlk_(srcBlk),
      dstBlk_(dstBlk),
      addr_(addr),
      mask_(mask) {}

void WriteRegSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  // The header's length field counts data bytes only, without the header and address words: one
  // data word gives 4, two give 8.
  putWord(buf, 0,
          SchanAccel::schanHeaderWord(hver(), SchanAccel::schanWriteReg, dstBlk_, srcBlk_, words() * 4));
  putWord(buf, 1, addr_);
  // The low half goes first: 0x1122334455667788 puts 0x55667788 in word 2 and, for a two-word
  // write, 0x11223344 in word 3. A one-word write drops the upper half.
  putWord(buf, 2, static_cast<std::uint32_t>(value_));
  if (words() > 1) putWord(buf, 3, static_cast<std::uint32_t>(value_ >> 32));
}

void WriteRegSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  ackIs(getWord(buf, 0), SchanAccel::schanWriteRegAck);
}

Qit::Ptr<ReadRegSchanCmd> readRegSchanCmdFactory(std::uint32_t hver, Qit::Ptr<Reg> const& holder,
                                                 HwRegWidth width, std::uint32_t accType,
                                                 std::uint32_t dstBlk, std::uint32_t addr,
                                                 SchanAccel::Fapmask const& mask) {
  return new ReadRegSchanCmd(hver, holder, width, accType, dstBlk, addr, mask);
}

Qit::Ptr<WriteRegSchanCmd> writeRegSchanCmdFactory(std::uint32_t hver, std::uint64_t const& value,
                                                   HwRegWidth width, std::uint32_t srcBlk,
                                                   std::uint32_t dstBlk, std::uint32_t addr,
                                                   SchanAccel::Fapmask const& mask) {
  return new WriteRegSchanCmd(hver, value, width, srcBlk, dstBlk, addr, mask);
}

// Unlike the other commands here it takes no separate chip mask; the mask travels inside param.
WriteMemSchanCmd::WriteMemSchanCmd(std::uint32_t hver, SchanCmdParam const& param, std::uint32_t accType,
                                   std::uint32_t dstBlk, std::uint32_t addr)
    : SchanCmd(hver), param_(param), accType_(accType), dstBlk_(dstBlk), addr_(addr) {}

void WriteMemSchanCmd::dataIs(std::uint32_t byteIndex, std::uint8_t value) {
  // The limit is 31 words of data, so the last valid index is 123.
  QIT_ASSERT(byteIndex < 124);
  // Bytes may arrive in any order, and gaps read as zero: setting byte 5 of an empty command makes
  // it 6 bytes long with bytes 0 to 4 zero. The data never shrinks.
  if (byteIndex >= data_.size()) data_.resize(byteIndex + 1, 0);
  data_[byteIndex] = value;
}

void WriteMemSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  std::uint32_t const words = dataWords();
  // Clears header, address and data words together, so bytes of the last word that the copy below
  // does not reach go out as zero instead of old buffer contents.
  std::memset(buf, 0, 4 * (2 + words));
  putWord(buf, 0,
          SchanAccel::schanHeaderWord(hver(), SchanAccel::schanWriteMem, dstBlk_, accType_, words * 4));
  putWord(buf, 1, addr_);
  // Data starts at byte 8, after the two leading words. The check avoids handing memcpy the
  // possibly null pointer of an empty vector.
  if (!data_.empty()) std::memcpy(buf + 8, data_.data(), data_.size());
}

void WriteMemSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  ackIs(getWord(buf, 0), SchanAccel::schanWriteMemAck);
}

WriteMemBulkSchanCmd::WriteMemBulkSchanCmd(std::uint32_t hver, std::uint32_t accType, std::uint32_t dstBlk,
                                           std::uint32_t address, std::uint32_t dmaAddress,
                                           std::uint8_t entryBytes, std::uint32_t count,
                                           SchanAccel::Fapmask const& mask)
    : SchanCmd(hver),
      accType_(accType),
      dstBlk_(dstBlk),
      address_(address),
      dmaAddress_(dmaAddress),
      entryBytes_(entryBytes),
      count_(count),
      mask_(mask) {}

// Always writes five words, 20 bytes. The table contents are not among them: the command carries
// only the table address, the DMA address, the entry size in bytes and the entry count, and its
// header length is 0.
void WriteMemBulkSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  putWord(buf, 0,
          SchanAccel::schanHeaderWord(hver(), SchanAccel::schanBulkWriteFromDma, dstBlk_, accType_, 0));
  putWord(buf, 1, address_);
  putWord(buf, 2, dmaAddress_);
  putWord(buf, 3, entryBytes_);
  putWord(buf, 4, count_);
}

Qit::Ptr<WriteMemSchanCmd> writeMemSchanCmdFactory(std::uint32_t hver, SchanCmdParam const& param,
                                                   std::uint32_t accType, std::uint32_t dstBlk,
                                                   std::uint32_t addr) {
  return new WriteMemSchanCmd(hver, param, accType, dstBlk, addr);
}

Qit::Ptr<WriteMemBulkSchanCmd> writeMemBulkSchanCmdFactory(std::uint32_t hver, std::uint32_t accType,
                                                           std::uint32_t dstBlk, std::uint32_t address,
                                                           std::uint32_t dmaAddress, std::uint8_t entryBytes,
                                                           std::uint32_t count,
                                                           SchanAccel::Fapmask const& mask) {
  return new WriteMemBulkSchanCmd(hver, accType, dstBlk, address, dmaAddress, entryBytes, count, mask);
}

}  // namespace KeldaCentral
