#include "cmdring/KeldaL2CmdRingPrgm.h"

#include <cstring>
#include <iomanip>
#include <tuple>

#include "KeldaCentral/HwTableBase.h"
#include "Qit/Assert.h"
#include "Qit/Entity.h"
#include "SchanAccel/SchanMsgHeader.h"
#include "cmdring/KeldaL2CmdRingCommon.h"

namespace KeldaL2 {

namespace {

constexpr std::uint32_t writeAckMask = 0xfc000040;
constexpr std::uint32_t writeAckGood = 0x28000000;

void putWord(std::uint8_t* buf, std::uint32_t index, std::uint32_t word) {
  std::memcpy(buf + 4 * index, &word, 4);
}

void writeAddr(std::ostream& os, std::uint32_t addr) {
  os << "0x" << std::hex << std::setw(8) << std::setfill('0') << addr << std::dec << std::setfill(' ');
}

}  // namespace

void WriteMemSchanCmd::dataIs(std::uint32_t index, std::uint32_t word) {
  if (index >= data_.size()) data_.resize(index + 1, 0);
  data_[index] = word;
}

void WriteMemSchanCmd::dataDel(std::uint32_t index) {
  if (index < data_.size()) data_[index] = 0;
}

void WriteMemSchanCmd::dataDelAll() {
  for (auto& w : data_) w = 0;
}

void WriteMemSchanCmd::fillData() {
  QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(), this << "fillData");
  QIT_ASSERT_TEXT(cmdParam_.dmaAddr() != 0, "cmdParam_.dmaAddr()");
  auto const* words = reinterpret_cast<std::uint8_t const*>(static_cast<std::uintptr_t>(cmdParam_.dmaAddr()));
  for (std::uint32_t i = 0; i < cmdParam_.entrySzWords(); ++i) {
    std::uint32_t w;
    std::memcpy(&w, words + 4 * i, 4);
    dataIs(i, w);
  }
}

void WriteMemSchanCmd::fapmaskIs(SchanAccel::Fapmask const& mask) {
  SchanCmdParam p = cmdParam_;
  p.cmdmaskIs(mask);
  cmdParamIs(p);
}

void WriteMemSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(), this << "fillCmdIntoBuf");
  QIT_ASSERT_TEXT(!data_.empty(), "datas()");
  std::uint32_t const n = cmdParam_.entrySzWords();
  QIT_ASSERT_TEXT(n <= 31, "cmdParam_.entrySzWords() <= 31");
  std::memset(buf, 0, 4 * (n + 2));
  putWord(buf, 0,
          SchanAccel::schanHeaderWord(hver(), SchanAccel::schanWriteMem, cmdParam_.dstBlk(),
                                      cmdParam_.srcBlk(), (n * 4) & 0x7c));
  putWord(buf, 1, cmdParam_.addr());
  for (std::uint32_t i = 0; i < n; ++i) putWord(buf, 2 + i, data(i));
  QTRACE(cmdRingPrgmTrace(), 9,
         this << "fillCmdIntoBuf " << wordsToString(reinterpret_cast<std::uint32_t const*>(buf) + 2, int(n)));
}

void WriteMemSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  std::uint32_t w;
  std::memcpy(&w, buf, 4);
  responseReceivedIs(true);
  opcodeIs(static_cast<std::uint8_t>(SchanAccel::schanOpcode(w)));
  ebitIs(static_cast<std::uint8_t>(SchanAccel::schanEbit(w)));
  ecodeIs(static_cast<std::uint8_t>(SchanAccel::schanEcode(w)));
  if ((w & writeAckMask) != writeAckGood) {
    QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(),
           "readRespFromBuf write memory error, opcode: "
               << unsigned(opcode()) << " ebit: " << unsigned(ebit()) << " ecode: " << unsigned(ecode()));
    errorIs(true);
  }
  auto* tbl = dynamic_cast<KeldaCentral::HwTableBase*>(table().ptr());
  QIT_ASSERT_TEXT(tbl != nullptr, "table()");
  KeldaCentral::EntryHdrResultType const result =
      tbl->processResp(cmdParam_.tableId(), cmdParam_.entryId(), error(), fapmask(),
                       cmdParam_.transactionId(), cmdParam_.traceLvl());
  QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(),
         this << "readRespFromBuf error " << (error() ? 1 : 0) << ", opcode " << unsigned(opcode())
              << ", ebit " << unsigned(ebit()) << ", ecode " << unsigned(ecode()) << ", result " << result);
  entryHdrResultIs(result);
}

void WriteMemSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  KeldaCentral::SchanCmd::handleError(error, batch);
  if (!error.fapId.isNull()) failedChips_.fapIdIs(error.fapId, true);
}

void WriteMemBulkSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                       Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  KeldaCentral::SchanCmd::handleError(error, batch);
  if (!error.fapId.isNull()) failedChips_.fapIdIs(error.fapId, true);
}

void WriteMemBulkSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(), this << "fillCmdIntoBuf");
  std::memset(buf, 0, 4 * dwc_write());
  putWord(buf, 0,
          SchanAccel::schanHeaderWord(hver(), SchanAccel::schanBulkWriteFromDma, cmdParam_.dstBlk(),
                                      cmdParam_.srcBlk(), 0));
  putWord(buf, 1, cmdParam_.addr());
  putWord(buf, 2, phyAddr_);
  putWord(buf, 3, cmdParam_.entrySzWords() * 4);
  putWord(buf, 4, count_);
}

void WriteMemBulkSchanCmd::readRespFromBuf(std::uint8_t const*) {
  QTRACE(cmdRingPrgmTrace(), cmdParam_.traceLvl(), this << "readRespFromBuf");
  QIT_ASSERT_TEXT(false, "0");
}

Qit::Ptr<WriteMemSchanCmd> writeMemSchanCmdFactory(std::uint32_t hver, SchanCmdParam const& cmdParam) {
  return new WriteMemSchanCmd(hver, cmdParam);
}

Qit::Ptr<WriteMemSingleChipSchanCmd> writeMemSingleChipSchanCmdFactory(std::uint32_t hver,
                                                                       SchanCmdParam const& cmdParam) {
  return new WriteMemSingleChipSchanCmd(hver, cmdParam);
}

Qit::Ptr<WriteMemBulkSchanCmd> writeMemBulkSchanCmdFactory(std::uint32_t hver,
                                                           SchanCmdParam const& cmdParam) {
  return new WriteMemBulkSchanCmd(hver, cmdParam);
}

std::ostream& operator<<(std::ostream& os, WriteMemSchanCmd const* cmd) {
  SchanCmdParam const& p = cmd->cmdParam();
  os << "writeMemSchanCmd(" << p.cmdsType() << "," << p.tableId() << "," << p.entryId() << ","
     << p.transactionId() << "," << SchanAccel::valueToStrep(p.cmdmask()) << "," << p.srcBlk() << ","
     << p.dstBlk() << ",";
  writeAddr(os, p.addr());
  return os << ")::";
}

std::ostream& operator<<(std::ostream& os, WriteMemBulkSchanCmd const* cmd) {
  SchanCmdParam const& p = cmd->cmdParam();
  os << "writeMemBulkSchanCmd(" << p.cmdsType() << "," << p.tableId() << "," << p.entryId() << ","
     << p.transactionId() << "," << SchanAccel::valueToStrep(p.cmdmask()) << "," << cmd->count() << ","
     << p.srcBlk() << "," << p.dstBlk() << ",";
  writeAddr(os, p.addr());
  return os << ")::";
}

Qit::Ptr<WriteMemSchanCmd> WriteMemSchanCmd::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "WriteMemSchanCmd", 2);
  return std::apply(writeMemSchanCmdFactory,
                    std::tuple{a.at<std::uint32_t>(0, "hver"), a.at<SchanCmdParam>(1, "cmdParam")});
}

Qit::Ptr<WriteMemSingleChipSchanCmd> WriteMemSingleChipSchanCmd::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "WriteMemSingleChipSchanCmd", 2);
  return std::apply(writeMemSingleChipSchanCmdFactory,
                    std::tuple{a.at<std::uint32_t>(0, "hver"), a.at<SchanCmdParam>(1, "cmdParam")});
}

Qit::Ptr<WriteMemBulkSchanCmd> WriteMemBulkSchanCmd::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "WriteMemBulkSchanCmd", 2);
  return std::apply(writeMemBulkSchanCmdFactory,
                    std::tuple{a.at<std::uint32_t>(0, "hver"), a.at<SchanCmdParam>(1, "cmdParam")});
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::WriteMemSchanCmd, "KeldaL2::WriteMemSchanCmd", "KeldaCentral::SchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::WriteMemSingleChipSchanCmd, "KeldaL2::WriteMemSingleChipSchanCmd",
                      "KeldaL2::WriteMemSchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::WriteMemBulkSchanCmd, "KeldaL2::WriteMemBulkSchanCmd",
                      "KeldaCentral::SchanCmd")
