// The chip library's register commands: one register read into a holder, one register write.
//
//   read:  request  header (opcode 11, no data), address        answer  header (opcode 12), value words
//   write: request  header (opcode 13, 4 or 8 data bytes), address, value words     answer  header (opcode
//   14)
// The register is named by its access type (carried in the header's access-type field, also called the
// source block), its destination block and its address; a 64-bit register moves as low word then high
// word. A read whose answer is an error, or whose chip failed, leaves the holder as it was and sets the
// command's error flag.
#pragma once

#include <cstdint>

#include "KeldaCentral/Reg.h"
#include "KeldaCentral/SchanCmd.h"
#include "SchanAccel/Fapmask.h"

namespace KeldaCentral {

class ReadRegSchanCmd : public SchanCmd {
 public:
  ReadRegSchanCmd(std::uint32_t hver, Qit::Ptr<Reg> const& holder, HwRegWidth width, std::uint32_t accType,
                  std::uint32_t dstBlk, std::uint32_t addr, SchanAccel::Fapmask const& mask);
  std::uint32_t dwc_write() const override { return 2; }
  std::uint32_t dwc_read() const override { return 1 + words(); }
  SchanAccel::Fapmask fapmask() const override { return mask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;
  Qit::Ptr<Reg> const& holder() const { return holder_; }

 private:
  std::uint32_t words() const { return width_ == hwRegWidth64 ? 2 : 1; }
  Qit::Ptr<Reg> holder_;
  HwRegWidth width_;
  std::uint32_t accType_, dstBlk_, addr_;
  SchanAccel::Fapmask mask_;
};

class WriteRegSchanCmd : public SchanCmd {
 public:
  WriteRegSchanCmd(std::uint32_t hver, std::uint64_t value, HwRegWidth width, std::uint32_t srcBlk,
                   std::uint32_t dstBlk, std::uint32_t addr, SchanAccel::Fapmask const& mask);
  std::uint32_t dwc_write() const override { return 2 + words(); }
  std::uint32_t dwc_read() const override { return 1; }
  SchanAccel::Fapmask fapmask() const override { return mask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;
  // The offset the caller added to the register's address; kept for the record.
  std::uint8_t offset() const { return offset_; }
  void offsetIs(std::uint8_t offset) { offset_ = offset; }
  std::uint64_t value() const { return value_; }

 private:
  std::uint32_t words() const { return width_ == hwRegWidth64 ? 2 : 1; }
  std::uint64_t value_;
  HwRegWidth width_;
  std::uint32_t srcBlk_, dstBlk_, addr_;
  SchanAccel::Fapmask mask_;
  std::uint8_t offset_ = 0;
};

Qit::Ptr<ReadRegSchanCmd> readRegSchanCmdFactory(std::uint32_t hver, Qit::Ptr<Reg> const& holder,
                                                 HwRegWidth width, std::uint32_t accType,
                                                 std::uint32_t dstBlk, std::uint32_t addr,
                                                 SchanAccel::Fapmask const& mask);
Qit::Ptr<WriteRegSchanCmd> writeRegSchanCmdFactory(std::uint32_t hver, std::uint64_t const& value,
                                                   HwRegWidth width, std::uint32_t srcBlk,
                                                   std::uint32_t dstBlk, std::uint32_t addr,
                                                   SchanAccel::Fapmask const& mask);

}  // namespace KeldaCentral
