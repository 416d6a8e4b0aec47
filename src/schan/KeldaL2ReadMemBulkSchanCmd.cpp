#include "schan/KeldaL2ReadMemBulkSchanCmd.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

namespace {

void putWord(std::uint8_t* buf, std::uint32_t index, std::uint32_t w) { std::memcpy(buf + 4 * index, &w, 4); }

}  // namespace

ReadMemBulkSchanCmd::ReadMemBulkSchanCmd(BulkReadFields const& f)
    : cmdmask_(f.cmdmask),
      dmaAddr_(f.dmaAddr),
      pos_(f.pos),
      count_(f.count),
      chipModel_(f.chipModel),
      memId_(f.memId),
      modId_(f.modId),
      dmabuf_(f.dmabuf),
      schanAccelSm_(f.schanAccelSm) {}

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

void ReadMemBulkSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                      Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  // The chip library recovers an S-channel error inside the range (the failed entry is lost, the rest
  // read again), once per table read: a second failed entry, or a re-read failing again, is a range that
  // fails, and the table is reported unread (neither cleared nor read again any further) for the reader
  // to read it again later. Anything else read nothing.
  L2MemRegParam::PtrConst const p = memParamInfo();
  std::uint32_t const begin = p->startAddr() + pos_;
  bool const inRange = error.kind == SchanAccel::AccelErrorState::schanError && begin <= error.failedAddr &&
                       error.failedAddr <= begin + count_ - 1;
  TableReadOutcome* const outcome = tableReadOutcomeOf(batch.ptr());
  if (inRange && (outcome == nullptr || outcome->recoveryAllowed())) {
    if (outcome != nullptr) outcome->entriesRecoveredInc();
    KeldaCentral::ReadMemBulkSchanCmd::handleError(error, batch);
    return;
  }
  KeldaCentral::SchanCmd::handleError(error, batch);
  bool const wasUnread = outcome != nullptr && outcome->tableUnread();
  if (outcome != nullptr) outcome->tableUnreadIs();
  // One line per table read; the later failures of a read already unread are traced at level 8.
  QTRACE(typesTrace(), wasUnread ? 8 : 3,
         "ReadMemBulkSchanCmd::handleError " << stringValue(memId_) << " modId " << modId_ << " kind "
                                             << unsigned(error.kind) << " from index " << pos_
                                             << (inRange ? ": another failed entry" : "") << ": not read");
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

KeldaMacTblReadSchanCmd::KeldaMacTblReadSchanCmd(std::uint32_t hver, BulkReadFields const& fields,
                                                 KeldaSchanMacProgrammerIf* programmer)
    : ReadMemBulkSchanCmd(fields),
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
  auto* cmd = new KeldaMacTblReadSchanCmd(hver(),
                                          {.cmdmask = cmdmask(),
                                           .dmaAddr = dmaAddr,
                                           .pos = pos,
                                           .count = count,
                                           .chipModel = chipModel(),
                                           .memId = memId(),
                                           .modId = modId(),
                                           .dmabuf = dmabuf(),
                                           .schanAccelSm = schanAccelSm()},
                                          nullptr);
  cmd->programmer_ = programmer_;
  return cmd;
}

void appendL2TableReads(KeldaCentral::SchanCmds& batch, L2TableReadFields const& read) {
  L2MemRegParam::PtrConst const memParamInfo = L2MemRegInfo::memRegParam(read.chipModel, l2Entry);
  QIT_ASSERT(memParamInfo);
  std::uint32_t const entryBytes = static_cast<std::uint32_t>(memParamInfo->entryWords()) * 4;
  for (std::uint32_t pos = 0; pos < read.count; pos += l2TableReadChunk) {
    std::uint32_t const n = std::min(l2TableReadChunk, read.count - pos);
    batch.cmdEnq(keldaMacTblReadSchanCmdFactory(read.hver,
                                                {.cmdmask = read.cmdmask,
                                                 .dmaAddr = read.dmaBase + pos * entryBytes,
                                                 .pos = pos,
                                                 .count = n,
                                                 .chipModel = read.chipModel,
                                                 .memId = l2Entry,
                                                 .modId = read.modId,
                                                 .dmabuf = read.dmabuf,
                                                 .schanAccelSm = read.schanAccelSm},
                                                read.programmer));
  }
}

Qit::Ptr<ReadMemBulkSchanCmd> readMemBulkSchanCmdFactory(BulkReadFields const& fields) {
  return new ReadMemBulkSchanCmd(fields);
}

Qit::Ptr<KeldaMacTblReadSchanCmd> keldaMacTblReadSchanCmdFactory(std::uint32_t hver,
                                                                 BulkReadFields const& fields,
                                                                 KeldaSchanMacProgrammerIf* programmer) {
  return new KeldaMacTblReadSchanCmd(hver, fields, programmer);
}

Qit::Ptr<ReadMemBulkSchanCmd> readMemBulkSchanCmdFactory(SchanAccel::Fapmask const& cmdmask,
                                                         std::uint32_t dmaAddr, std::uint32_t pos,
                                                         std::uint32_t count, std::uint32_t chipModel,
                                                         L2MemRegId memId, KeldaCentral::ModId modId,
                                                         std::uint8_t* dmabuf,
                                                         KeldaCentral::SchanAccelSmBase* schanAccelSm) {
  return readMemBulkSchanCmdFactory(
      BulkReadFields{cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm});
}

Qit::Ptr<KeldaMacTblReadSchanCmd> keldaMacTblReadSchanCmdFactory(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm,
    KeldaSchanMacProgrammerIf* programmer) {
  return keldaMacTblReadSchanCmdFactory(
      hver, BulkReadFields{cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm},
      programmer);
}

}  // namespace KeldaL2

namespace KeldaL2 {

// ---- by-name access ------------------------------------------------------------------------------------

KELDA_SCHAN_REFLECT_OP(ReadMemBulkSchanCmd, KELDA_READ_MEM_BULK_SCHAN_CMD_FIELDS)
KELDA_SCHAN_REFLECT_OP(KeldaMacTblReadSchanCmd, KELDA_MAC_TBL_READ_SCHAN_CMD_FIELDS)

// The list constructors read their arguments in the list's order: a missing or ill-typed argument is reported
// as the first one that is.
Qit::Ptr<ReadMemBulkSchanCmd> ReadMemBulkSchanCmd::qitConstruct(Qit::GenericIf::List const& list) {
  return readMemBulkSchanCmdFactory(Reflect::listArguments<ReadMemBulkSchanCmd, BulkReadFields>(list));
}

Qit::Ptr<KeldaMacTblReadSchanCmd> KeldaMacTblReadSchanCmd::qitConstruct(Qit::GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
    BulkReadFields fields;
    KeldaSchanMacProgrammerIf* programmer;
  };
  auto const a = Reflect::listArguments<KeldaMacTblReadSchanCmd, Arguments>(list);
  return keldaMacTblReadSchanCmdFactory(a.hver, a.fields, a.programmer);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::ReadMemBulkSchanCmd, "KeldaL2::ReadMemBulkSchanCmd",
                      "KeldaCentral::ReadMemBulkSchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaMacTblReadSchanCmd, "KeldaL2::KeldaMacTblReadSchanCmd",
                      "KeldaL2::ReadMemBulkSchanCmd")
