// The chip library's memory writes: one entry written from the command's own data bytes, and a run of
// entries written by the chip from DMA memory.
//
//   write: header (opcode 9, data byte count), address, data words        answer  header (opcode 10)
//   bulk:  header (opcode 6, no data), address of the first entry, DMA address, bytes per entry, count
//          no answer
// The write's data is set byte by byte (`dataIs(byteIndex, value)`, byte n is bits 8(n%4)..8(n%4)+7 of
// data word n/4); its length is the highest byte set, rounded up to whole words. At most 124 data bytes fit
// the header: a byte index beyond 123 is a broken invariant. An error answer sets the command's error flag.
#pragma once

#include <cstdint>
#include <vector>

#include "KeldaCentral/SchanCmd.h"
#include "KeldaCentral/SchanCmdParam.h"
#include "SchanAccel/Fapmask.h"

namespace KeldaCentral {

class WriteMemSchanCmd : public SchanCmd {
 public:
  WriteMemSchanCmd(std::uint32_t hver, SchanCmdParam const& param, std::uint32_t accType,
                   std::uint32_t dstBlk, std::uint32_t addr);
  std::uint32_t dwc_write() const override { return 2 + dataWords(); }
  std::uint32_t dwc_read() const override { return 1; }
  SchanAccel::Fapmask fapmask() const override { return param_.cmdmask(); }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;

  virtual void dataIs(std::uint32_t byteIndex, std::uint8_t value);
  std::uint32_t dataWords() const { return static_cast<std::uint32_t>((data_.size() + 3) / 4); }
  SchanCmdParam const& cmdParam() const { return param_; }
  std::uint32_t addr() const { return addr_; }

 private:
  SchanCmdParam param_;
  std::uint32_t accType_, dstBlk_, addr_;
  std::vector<std::uint8_t> data_;
};

class WriteMemBulkSchanCmd : public SchanCmd {
 public:
  WriteMemBulkSchanCmd(std::uint32_t hver, std::uint32_t accType, std::uint32_t dstBlk, std::uint32_t address,
                       std::uint32_t dmaAddress, std::uint8_t entryBytes, std::uint32_t count,
                       SchanAccel::Fapmask const& mask);
  std::uint32_t dwc_write() const override { return 5; }
  SchanAccel::Fapmask fapmask() const override { return mask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;

  std::uint32_t accType() const { return accType_; }
  std::uint32_t dstBlk() const { return dstBlk_; }
  std::uint32_t address() const { return address_; }
  std::uint32_t dmaAddress() const { return dmaAddress_; }
  std::uint8_t entryBytes() const { return entryBytes_; }
  std::uint32_t count() const { return count_; }

 private:
  std::uint32_t accType_, dstBlk_, address_, dmaAddress_;
  std::uint8_t entryBytes_;
  std::uint32_t count_;
  SchanAccel::Fapmask mask_;
};

Qit::Ptr<WriteMemSchanCmd> writeMemSchanCmdFactory(std::uint32_t hver, SchanCmdParam const& param,
                                                   std::uint32_t accType, std::uint32_t dstBlk,
                                                   std::uint32_t addr);
Qit::Ptr<WriteMemBulkSchanCmd> writeMemBulkSchanCmdFactory(std::uint32_t hver, std::uint32_t accType,
                                                           std::uint32_t dstBlk, std::uint32_t address,
                                                           std::uint32_t dmaAddress, std::uint8_t entryBytes,
                                                           std::uint32_t count,
                                                           SchanAccel::Fapmask const& mask);

}  // namespace KeldaCentral
