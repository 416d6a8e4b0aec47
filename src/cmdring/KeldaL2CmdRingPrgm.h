// The S-channel commands that write shadow-table entries into the chips over the command ring.
//
//   WriteMemSchanCmd            one entry to every chip of its mask (the tables shared by all chips); no
//                               answer is read back
//   WriteMemSingleChipSchanCmd  the same aimed at one chip; its one-word acknowledgement is read back and
//                               turned into the entry's result by the table (processResp: 0 success,
//                               1 retry, 2 ignore), which the completion handler counts and acts on
//   WriteMemBulkSchanCmd        `count` consecutive entries that the chip fetches by DMA from the shadow at
//                               `phyAddr`; no answer
//
// Messages (32-bit words, word 0 the header of the chip's header version: opcode 31..26, destination
// block, source block, byte length 13..7):
//   write  opcode 9, length entrySzWords*4 | cmdParam.addr | the entry's words (entrySzWords + 2 words)
//   bulk   opcode 6, length 0 | cmdParam.addr | phyAddr | entrySzWords*4 | count         (5 words)
// An acknowledgement is good when (word & 0xfc000040) == 0x28000000 (opcode 10, error bit clear).
//
// A write command copies the entry's words from the shadow when it is built (`fillData`), so it carries
// the entry as it was then. Each command holds its shadow table (set by the builder with tableIs) and a
// copy of its parameters. Entries wider than 31 words do not fit the header's length field and stop the
// agent when the message is filled.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "KeldaCentral/SchanCmd.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "cmdring/KeldaL2CmdRingParams.h"

namespace KeldaL2 {

// By name: the attributes `cmdParam` (read, set) and `data` (read, set and delete by word index), the
// operations `dwc_write`, `dwc_read`, `fapmask`, `fillCmdIntoBuf(buf)`, `readRespFromBuf(buf)` (a buffer
// is a `std::uint8_t*` value), `fapmaskIs(mask)` and `fillData`.
class WriteMemSchanCmd : public KeldaCentral::SchanCmd {
 public:
#define KELDAL2_WRITE_MEM_SCHAN_CMD_ATTRS(A)                            \
  A(PROPERTY, cmdParam, CmdParam, ::KeldaL2::SchanCmdParam)             \
  A(INDEXED, data, Data, std::uint32_t, std::uint32_t)                  \
  A(OPERATION, dwc_write, Dwc_write)                                    \
  A(OPERATION, dwc_read, Dwc_read)                                      \
  A(OPERATION, fapmask, Fapmask)                                        \
  A(NAMED_OP, fillCmdIntoBuf, FillCmdIntoBuf, ("buf"), std::uint8_t*)   \
  A(NAMED_OP, readRespFromBuf, ReadRespFromBuf, ("buf"), std::uint8_t*) \
  A(OPERATION, fapmaskIs, FapmaskIs, ::SchanAccel::Fapmask)             \
  A(OPERATION, fillData, FillData)
  QIT_DECLARE(WriteMemSchanCmd, KeldaCentral::SchanCmd, "KeldaL2::WriteMemSchanCmd",
              KELDAL2_WRITE_MEM_SCHAN_CMD_ATTRS)
#undef KELDAL2_WRITE_MEM_SCHAN_CMD_ATTRS

  WriteMemSchanCmd(std::uint32_t hver, SchanCmdParam const& cmdParam) : SchanCmd(hver), cmdParam_(cmdParam) {}

  SchanCmdParam const& cmdParam() const { return cmdParam_; }
  virtual void cmdParamIs(SchanCmdParam const& p) { cmdParam_ = p; }

  // The entry's words; a word never set reads as 0.
  std::uint32_t data(std::uint32_t index) const { return index < data_.size() ? data_[index] : 0; }
  std::uint32_t dataSize() const { return static_cast<std::uint32_t>(data_.size()); }
  virtual void dataIs(std::uint32_t index, std::uint32_t word);
  virtual void dataDel(std::uint32_t index);
  void dataDelAll();
  virtual void dataNotify(std::uint32_t) {}
  // Copies entrySzWords words from the shadow entry at cmdParam.dmaAddr.
  void fillData();

  std::uint32_t dwc_write() const override { return cmdParam_.entrySzWords() + 2; }
  std::uint32_t dwc_read() const override { return 0; }
  SchanAccel::Fapmask fapmask() const override { return cmdParam_.cmdmask(); }
  virtual void fapmaskIs(SchanAccel::Fapmask const& mask);
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;
  // An error the ring met on one chip of the mask: the error flag, and the chip among those that did not
  // take the write (the others did).
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  SchanAccel::Fapmask const& failedChips() const { return failedChips_; }
  TableWrite tableWrite() const override {
    return {TableWrite::entry, cmdParam_.entryId(), cmdParam_.transactionId(), failedChips_};
  }

  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from (hver, cmdParam).
  static Qit::Ptr<WriteMemSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 private:
  SchanCmdParam cmdParam_;
  std::vector<std::uint32_t> data_;
  SchanAccel::Fapmask failedChips_;
};

// By name: what the write command has (it adds no attribute).
class WriteMemSingleChipSchanCmd : public WriteMemSchanCmd {
 public:
  QIT_DECLARE(WriteMemSingleChipSchanCmd, WriteMemSchanCmd, "KeldaL2::WriteMemSingleChipSchanCmd",
              QIT_NO_ATTRS)
  using WriteMemSchanCmd::WriteMemSchanCmd;
  // One acknowledgement word when the mask names a chip.
  std::uint32_t dwc_read() const override {
    return fapmask() > SchanAccel::Fapmask(std::uint64_t(0)) ? 1 : 0;
  }
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from (hver, cmdParam).
  static Qit::Ptr<WriteMemSingleChipSchanCmd> qitConstruct(Qit::GenericIf::List const& args);
};

// By name: the attributes `cmdParam`, `count` and `phyAddr` (read, set) and the operations `dwc_write`,
// `dwc_read`, `fapmask`, `fillCmdIntoBuf(buf)` and `readRespFromBuf(buf)`.
class WriteMemBulkSchanCmd : public KeldaCentral::SchanCmd {
 public:
#define KELDAL2_WRITE_MEM_BULK_SCHAN_CMD_ATTRS(A)                     \
  A(PROPERTY, cmdParam, CmdParam, ::KeldaL2::SchanCmdParam)           \
  A(PROPERTY, count, Count, std::uint32_t)                            \
  A(PROPERTY, phyAddr, PhyAddr, std::uint32_t)                        \
  A(OPERATION, dwc_write, Dwc_write)                                  \
  A(OPERATION, dwc_read, Dwc_read)                                    \
  A(OPERATION, fapmask, Fapmask)                                      \
  A(NAMED_OP, fillCmdIntoBuf, FillCmdIntoBuf, ("buf"), std::uint8_t*) \
  A(NAMED_OP, readRespFromBuf, ReadRespFromBuf, ("buf"), std::uint8_t*)
  QIT_DECLARE(WriteMemBulkSchanCmd, KeldaCentral::SchanCmd, "KeldaL2::WriteMemBulkSchanCmd",
              KELDAL2_WRITE_MEM_BULK_SCHAN_CMD_ATTRS)
#undef KELDAL2_WRITE_MEM_BULK_SCHAN_CMD_ATTRS

  WriteMemBulkSchanCmd(std::uint32_t hver, SchanCmdParam const& cmdParam)
      : SchanCmd(hver), cmdParam_(cmdParam) {}

  SchanCmdParam const& cmdParam() const { return cmdParam_; }
  void cmdParamIs(SchanCmdParam const& p) { cmdParam_ = p; }
  std::uint32_t count() const { return count_; }
  void countIs(std::uint32_t v) { count_ = v; }
  std::uint32_t phyAddr() const { return phyAddr_; }
  void phyAddrIs(std::uint32_t v) { phyAddr_ = v; }

  std::uint32_t dwc_write() const override { return 5; }
  std::uint32_t dwc_read() const override { return 0; }
  SchanAccel::Fapmask fapmask() const override { return cmdParam_.cmdmask(); }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  // A bulk write reads no answer: being handed one is a broken invariant.
  void readRespFromBuf(std::uint8_t const* buf) override;
  // As the write's: the error flag, and the chip among those that did not take the whole transfer.
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  SchanAccel::Fapmask const& failedChips() const { return failedChips_; }
  TableWrite tableWrite() const override { return {TableWrite::bulk, cmdParam_.entryId(), 0, failedChips_}; }

  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from (hver, cmdParam).
  static Qit::Ptr<WriteMemBulkSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 private:
  SchanCmdParam cmdParam_;
  std::uint32_t count_ = 0;
  std::uint32_t phyAddr_ = 0;
  SchanAccel::Fapmask failedChips_;
};

Qit::Ptr<WriteMemSchanCmd> writeMemSchanCmdFactory(std::uint32_t hver, SchanCmdParam const& cmdParam);
Qit::Ptr<WriteMemSingleChipSchanCmd> writeMemSingleChipSchanCmdFactory(std::uint32_t hver,
                                                                       SchanCmdParam const& cmdParam);
Qit::Ptr<WriteMemBulkSchanCmd> writeMemBulkSchanCmdFactory(std::uint32_t hver, SchanCmdParam const& cmdParam);

// "writeMemSchanCmd(44,56,7,3,{0,3},3,1,0x50180007)::" and
// "writeMemBulkSchanCmd(128,58,0,0,{2},2048,3,1,0x10200000)::".
std::ostream& operator<<(std::ostream& os, WriteMemSchanCmd const* cmd);
std::ostream& operator<<(std::ostream& os, WriteMemBulkSchanCmd const* cmd);

}  // namespace KeldaL2
