#include "schan/KeldaL2ReadMemBulkSchanCmd.h"

#include <algorithm>
#include <cstring>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

namespace {

void putWord(std::uint8_t* buf, std::uint32_t index, std::uint32_t w) { std::memcpy(buf + 4 * index, &w, 4); }

}  // namespace

ReadMemBulkSchanCmd::ReadMemBulkSchanCmd(SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr,
                                         std::uint32_t pos, std::uint32_t count, std::uint32_t chipModel,
                                         L2MemRegId memId, KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                                         KeldaCentral::SchanAccelSmBase* schanAccelSm)
    : cmdmask_(cmdmask),
      dmaAddr_(dmaAddr),
      pos_(pos),
      count_(count),
      chipModel_(chipModel),
      memId_(memId),
      modId_(modId),
      dmabuf_(dmabuf),
      schanAccelSm_(schanAccelSm) {}

L2MemRegParam::PtrConst ReadMemBulkSchanCmd::memParamInfo() const {
  L2MemRegParam::PtrConst const memParamInfo =
      L2MemRegInfo::memRegParam(chipModel_, L2MemRegIdInstance(memId_));
  QIT_ASSERT(memParamInfo);
  return memParamInfo;
}

void ReadMemBulkSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  L2MemRegParam::PtrConst const p = memParamInfo();
  std::memset(buf, 0, 20);
  std::uint32_t const address = p->startAddr() + pos_;
  putWord(buf, 0, keldaSchanHeader(hver(), keldaSchanBulkRead, p->dstBlk(), p->accType(), 0));
  putWord(buf, 1, address);
  putWord(buf, 2, dmaAddr_);
  putWord(buf, 3, static_cast<std::uint32_t>(p->entryWords()) * 4);
  putWord(buf, 4, count_);
  QTRACE(typesTrace(), 8,
         "ReadMemBulkSchanCmd::"
             << "fillCmdIntoBuf"
             << " " << stringValue(memId_) << " modId " << modId_ << " address: 0x" << std::hex << address
             << std::dec << " count " << count_);
}

bool ReadMemBulkSchanCmd::isFailedAddrValid(std::uint32_t failedAddr) const {
  L2MemRegParam::PtrConst const p = memParamInfo();
  std::uint32_t const cmdBeginAddr = p->startAddr() + pos_;
  std::uint32_t const cmdEndAddr = cmdBeginAddr + count_ - 1;
  QTRACE(typesTrace(), 8,
         "ReadMemBulkSchanCmd::"
             << "isFailedAddrValid"
             << " " << stringValue(memId_) << " modId " << modId_ << " cmdBeginAddr 0x" << std::hex
             << cmdBeginAddr << " cmdEndAddr 0x" << cmdEndAddr << " failedAddr 0x" << failedAddr);
  BLINKLOG(
      8,
      "ReadMemBulkSchanCmd::isFailedAddrValid %s modId %u cmdBeginAddr 0x%x cmdEndAddr 0x%x failedAddr 0x%x",
      stringValue(memId_), unsigned(modId_.value()), cmdBeginAddr, cmdEndAddr, failedAddr);
  if (cmdBeginAddr <= failedAddr && failedAddr <= cmdEndAddr) return true;
  QTRACE(typesTrace(), 8,
         "KeldaMacTblReadSchanCmd::"
             << "isFailedAddrValid"
             << " failed addr out of range");
  BLINKLOG(8, "KeldaMacTblReadSchanCmd::isFailedAddrValid failed addr out of range");
  return false;
}

void ReadMemBulkSchanCmd::handleCmdError(std::uint32_t failedAddr) {
  L2MemRegParam::PtrConst const p = memParamInfo();
  std::uint32_t const failedIndex = failedAddr - p->startAddr();
  QTRACE(typesTrace(), 8,
         "ReadMemBulkSchanCmd::"
             << "handleCmdError"
             << " " << stringValue(memId_) << " modId " << modId_ << " failedIndex " << failedIndex);
  BLINKLOG(8, "ReadMemBulkSchanCmd::handleCmdError %s modId %u failedIndex %u", stringValue(memId_),
           unsigned(modId_.value()), failedIndex);
  std::size_t const entryBytes = static_cast<std::size_t>(p->entryWords()) * 4;
  std::memset(dmabuf_ + static_cast<std::size_t>(pos_) * entryBytes, 0,
              static_cast<std::size_t>(failedIndex + 1 - pos_) * entryBytes);
  clearReadMemBulkError(failedIndex);
}

Qit::Ptr<KeldaCentral::SchanCmds> ReadMemBulkSchanCmd::maybeSpawnCmdBatch(std::uint32_t failedAddr) const {
  L2MemRegParam::PtrConst const p = memParamInfo();
  std::uint32_t const failedIndex = failedAddr - p->startAddr();
  std::uint32_t const rel = failedIndex - pos_;
  QTRACE(typesTrace(), 8,
         "ReadMemBulkSchanCmd::"
             << "maybeSpawnCmdBatch"
             << " " << stringValue(memId_) << " modId " << modId_ << " failedIndex " << failedIndex);
  BLINKLOG(8, "ReadMemBulkSchanCmd::maybeSpawnCmdBatch %s modId %u failedIndex %u", stringValue(memId_),
           unsigned(modId_.value()), failedIndex);
  std::uint32_t const entryBytes = static_cast<std::uint32_t>(p->entryWords()) * 4;
  Qit::Ptr<KeldaL2SchanCmdsBase> batch = keldaL2SchanCmdsBaseFactory();
  if (rel != 0) batch->cmdEnq(getReadMemBulkSchanCmd(dmaAddr_, pos_, rel));
  if (rel + 1 != count_) {
    batch->cmdEnq(
        getReadMemBulkSchanCmd(dmaAddr_ + (rel + 1) * entryBytes, failedIndex + 1, count_ - rel - 1));
  }
  return batch;
}

void ReadMemBulkSchanCmd::enqueueSpawnedCmds(Qit::Ptr<KeldaCentral::SchanCmds> const& spawned) {
  QTRACE(typesTrace(), 8,
         "ReadMemBulkSchanCmd::"
             << "enqueueSpawnedCmds"
             << " spawnedCmds " << spawned.ptr());
  BLINKLOG(8, "ReadMemBulkSchanCmd::enqueueSpawnedCmds spawnedCmds 0x%x", spawned ? 1u : 0u);
  schanAccelSm_->cmdBatchEnqIs(spawned);
}

Qit::Ptr<ReadMemBulkSchanCmd> ReadMemBulkSchanCmd::getReadMemBulkSchanCmd(std::uint32_t, std::uint32_t,
                                                                          std::uint32_t) const {
  Qit::assertFailed("0 && \"unimplemented overridable function\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

KeldaMacTblReadSchanCmd::KeldaMacTblReadSchanCmd(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm, KeldaSchanMacProgrammerIf* programmer)
    : ReadMemBulkSchanCmd(cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm),
      programmer_(programmer != nullptr ? programmer->completionAnchor() : nullptr) {
  hverIs(hver);
}

void KeldaMacTblReadSchanCmd::clearReadMemBulkError(std::uint32_t failedIndex) {
  KeldaSchanMacProgrammerIf* p = programmer();
  if (p == nullptr) {
    QTRACE(typesTrace(), 3,
           "KeldaMacTblReadSchanCmd::clearReadMemBulkError modId "
               << modId() << " failedIndex " << failedIndex << ": programmer gone, entry not cleared");
    return;
  }
  // The L2 table is cleared whatever memory is read; a double-wide entry occupies an even-aligned pair.
  if (L2MemRegInfo::memRegParam(chipModel(), l2EntryDwide)) {
    p->clearL2xEntries(l2Entry, failedIndex & ~1u, 2, true);
  } else {
    p->clearL2xEntries(l2Entry, failedIndex, 1, true);
  }
}

Qit::Ptr<ReadMemBulkSchanCmd> KeldaMacTblReadSchanCmd::getReadMemBulkSchanCmd(std::uint32_t dmaAddr,
                                                                              std::uint32_t pos,
                                                                              std::uint32_t count) const {
  QTRACE(typesTrace(), 8,
         "KeldaMacTblReadSchanCmd::"
             << "getReadMemBulkSchanCmd"
             << " to issue bulk-read cmd from index " << pos << " to " << pos + count - 1);
  BLINKLOG(8, "KeldaMacTblReadSchanCmd::getReadMemBulkSchanCmd to issue bulk-read cmd from index %u to %u",
           pos, pos + count - 1);
  auto* cmd = new KeldaMacTblReadSchanCmd(hver(), cmdmask(), dmaAddr, pos, count, chipModel(), memId(),
                                          modId(), dmabuf(), schanAccelSm(), nullptr);
  cmd->programmer_ = programmer_;
  return cmd;
}

void appendL2TableReads(KeldaCentral::SchanCmds& batch, std::uint32_t hver,
                        SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaBase, std::uint32_t count,
                        std::uint32_t chipModel, KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                        KeldaCentral::SchanAccelSmBase* schanAccelSm, KeldaSchanMacProgrammerIf* programmer) {
  L2MemRegParam::PtrConst const memParamInfo = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT(memParamInfo);
  std::uint32_t const entryBytes = static_cast<std::uint32_t>(memParamInfo->entryWords()) * 4;
  for (std::uint32_t pos = 0; pos < count; pos += l2TableReadChunk) {
    std::uint32_t const n = std::min(l2TableReadChunk, count - pos);
    batch.cmdEnq(keldaMacTblReadSchanCmdFactory(hver, cmdmask, dmaBase + pos * entryBytes, pos, n, chipModel,
                                                l2Entry, modId, dmabuf, schanAccelSm, programmer));
  }
}

Qit::Ptr<ReadMemBulkSchanCmd> readMemBulkSchanCmdFactory(SchanAccel::Fapmask const& cmdmask,
                                                         std::uint32_t dmaAddr, std::uint32_t pos,
                                                         std::uint32_t count, std::uint32_t chipModel,
                                                         L2MemRegId memId, KeldaCentral::ModId modId,
                                                         std::uint8_t* dmabuf,
                                                         KeldaCentral::SchanAccelSmBase* schanAccelSm) {
  return new ReadMemBulkSchanCmd(cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm);
}

Qit::Ptr<KeldaMacTblReadSchanCmd> keldaMacTblReadSchanCmdFactory(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm,
    KeldaSchanMacProgrammerIf* programmer) {
  return new KeldaMacTblReadSchanCmd(hver, cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf,
                                     schanAccelSm, programmer);
}

}  // namespace KeldaL2
