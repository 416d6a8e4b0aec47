#include "mlag/KeldaL2EgrMaskSchanCmds.h"

#include <cstring>
#include <iomanip>
#include <tuple>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "SchanAccel/SchanMsgHeader.h"
#include "chip/KeldaL2EgressMaskEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace KeldaL2 {

L2MemRegParam const& egressMaskRecord(KeldaCentral::KeldaModel chipModel) {
  L2MemRegParam const* const record = L2MemRegInfo::memRegRecord(chipModel, l2EgressMask);
  QIT_ASSERT_TEXT(record != nullptr, "memParamInfo");
  return *record;
}

namespace {

void storeWord(std::uint8_t* buf, std::uint32_t word, std::uint32_t value) {
  std::memcpy(buf + 4 * word, &value, 4);
}

std::uint32_t loadWord(std::uint8_t const* buf, std::uint32_t word) {
  std::uint32_t value;
  std::memcpy(&value, buf + 4 * word, 4);
  return value;
}

}  // namespace

// ---- the single-entry write ----

EgrMaskSchanCmd::EgrMaskSchanCmd(std::uint32_t hver, KeldaCentral::KeldaModel chipModel,
                                 KeldaCentral::ModId modId, std::uint32_t transactionId, std::uint32_t index,
                                 SchanAccel::Fapmask const& cmdmask, MlagHelper* mlagHelper)
    : chipModel_(chipModel),
      modId_(modId),
      transactionId_(transactionId),
      index_(index),
      cmdmask_(cmdmask),
      mlagHelper_(mlagHelper) {
  hverIs(hver);
}

std::uint32_t EgrMaskSchanCmd::dwc_write() const {
  std::uint32_t const rv = egressMaskRecord(chipModel_).entryWords() + 2u;
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanCmd::"
             << "dwc_write"
             << " transactionId " << transactionId_ << " modId " << modId_ << " index " << index_ << " rv "
             << rv);
  return rv;
}

std::uint32_t EgrMaskSchanCmd::dwc_read() const {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanCmd::"
             << "dwc_read"
             << " transactionId " << transactionId_ << " modId " << modId_ << " index " << index_);
  return 1;
}

SchanAccel::Fapmask EgrMaskSchanCmd::fapmask() const {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanCmd::"
             << "fapmask"
             << " transactionId " << transactionId_ << " modId " << modId_ << " index " << index_
             << " fapmask " << cmdmask_);
  return cmdmask_;
}

void EgrMaskSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanCmd::"
             << "fillCmdIntoBuf"
             << " transactionId " << transactionId_ << " modId " << modId_ << " index " << index_);
  L2MemRegParam const& record = egressMaskRecord(chipModel_);
  std::uint32_t const words = record.entryWords() + 2u;
  std::memset(buf, 0, 4 * words);
  std::uint32_t const bytes = record.entryWords() * 4u;
  storeWord(buf, 0,
            SchanAccel::schanHeaderWord(hver(), SchanAccel::schanWriteMem, record.dstBlk(), record.accType(),
                                        bytes));
  storeWord(buf, 1, record.startAddr() + index_);

  // The value rule, applied now: a queued write carries the helper's latest state.
  Kest::PerUnitBitmap mask;
  if (mlagHelper_ != nullptr) {
    mlagHelper_->maxPortsPerModule();  // a known chip model, or the agent stops
    bool peerLink = false;
    mask = mlagHelper_->wantedEgrMask(modId_, index_, "EgrMaskSchanCmd::fillCmdIntoBuf", &peerLink);
    if (peerLink) {
      QTRACE(mlagHelperTrace(), 7,
             "EgrMaskSchanCmd::"
                 << "fillCmdIntoBuf"
                 << " modId " << modId_ << " index " << index_ << " bmp " << mask << " for peer link "
                 << " transactionId " << transactionId_);
      BLINKLOG(7, "EgrMaskSchanCmd::fillCmdIntoBuf modId %u index %u for peer link  transactionId %u",
               unsigned(modId_.value()), index_, transactionId_);
    } else if (!mlagHelper_->hwEgrMaskEntry(modId_, index_).empty()) {
      QTRACE(mlagHelperTrace(), 7,
             "EgrMaskSchanCmd::"
                 << "fillCmdIntoBuf"
                 << " modId " << modId_ << " index " << index_ << " bmp " << mask << " for none peer link "
                 << " transactionId " << transactionId_);
      BLINKLOG(7, "EgrMaskSchanCmd::fillCmdIntoBuf modId %u index %u for non peer link  transactionId %u",
               unsigned(modId_.value()), index_, transactionId_);
    } else {
      QTRACE(mlagHelperTrace(), 9,
             "EgrMaskSchanCmd::"
                 << "fillCmdIntoBuf"
                 << " modId " << modId_ << " index " << index_ << " bmp " << mask << " for none peer link "
                 << " transactionId " << transactionId_);
    }
  }
  bitmapIs(mask);
  EgressMaskEntry view(KeldaCentral::getChipType(chipModel_), buf + 8,
                       static_cast<std::uint16_t>(SchanAccel::schanDataBytes(loadWord(buf, 0))), false, 0);
  view.egressMaskIs(mask);
}

void EgrMaskSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  std::uint32_t const w = loadWord(buf, 0);
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanCmd::"
             << "readRespFromBuf"
             << " transactionId " << transactionId_ << " modId " << modId_ << " index " << index_
             << " bitmap " << bitmap_);
  if (mlagHelper_ == nullptr) return;
  Qit::Ptr<SchanEgrMaskOperation> op;
  if (Qit::Ptr<EgrMaskProgrammerSm> const programmer = mlagHelper_->egrMaskProgrammer(modId_)) {
    if (programmer->egrMaskSchanSm()) op = programmer->egrMaskSchanSm()->request(Qit::U64(transactionId_));
  }
  if ((w & 0xFC000040u) != 0x28000000u) {
    std::uint32_t const opcode = SchanAccel::schanOpcode(w);
    std::uint32_t const ebit = SchanAccel::schanEbit(w);
    std::uint32_t const ecode = SchanAccel::schanEcode(w);
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanCmd::"
               << "readRespFromBuf"
               << " error write memory, opcode: " << opcode << " ebit: " << ebit << " ecode: " << ecode
               << " failed at index " << index_ << " on modId " << modId_ << " transactionId "
               << transactionId_);
    BLINKLOG(
        3,
        "EgrMaskSchanCmd::readRespFromBuf error write memory, opcode: %u ebit: %u ecode: %u failed at index "
        "%u on modId %u transactionId %u",
        opcode, ebit, ecode, index_, unsigned(modId_.value()), transactionId_);
    if (op) op->statusIs(egrMaskCmdFailed);
    return;
  }
  if (op && op->status() == egrMaskCmdUnknown) op->statusIs(egrMaskCmdSuccess);
  Qit::Ptr<HwEgrMaskEntryList> const copy = mlagHelper_->hwEgrMaskEntryList(modId_);
  if (!copy) return;
  copy->hwEgrMaskEntryIs(index_, bitmap_);
  bool const loud = mlagHelper_->peerLinkPortIndexIteratorConst().isMemberOf(index_) ||
                    !copy->hwEgrMaskEntry(index_).empty();
  QTRACE(mlagHelperTrace(), loud ? 7 : 9,
         "EgrMaskSchanCmd::"
             << "readRespFromBuf"
             << " updated hwEgrMask at index " << index_ << " on modId " << modId_ << " to " << bitmap_
             << " transactionId " << transactionId_);
  if (loud) {
    BLINKLOG(7, "EgrMaskSchanCmd::readRespFromBuf updated hwEgrMask at index %u on modId %u transactionId %u",
             index_, unsigned(modId_.value()), transactionId_);
  }
}

// ---- the bulk write ----

EgrMaskBulkWriteSchanCmd::EgrMaskBulkWriteSchanCmd(std::uint32_t hver, KeldaCentral::KeldaModel chipModel,
                                                   SchanAccel::Fapmask const& cmdmask, std::uint32_t pos,
                                                   std::uint32_t dmaAddr, std::uint32_t count)
    : chipModel_(chipModel), cmdmask_(cmdmask), pos_(pos), dmaAddr_(dmaAddr), count_(count) {
  hverIs(hver);
}

void EgrMaskBulkWriteSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  L2MemRegParam const& record = egressMaskRecord(chipModel_);
  storeWord(buf, 0,
            SchanAccel::schanHeaderWord(hver(), SchanAccel::schanBulkWriteFromDma, record.dstBlk(),
                                        record.accType(), 0));
  storeWord(buf, 1, record.startAddr() + pos_);
  storeWord(buf, 2, dmaAddr_);
  storeWord(buf, 3, record.entryWords() * 4u);
  storeWord(buf, 4, count_);
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskBulkWriteSchanCmd::"
             << "fillCmdIntoBuf"
             << " address: " << std::hex << (record.startAddr() + pos_) << std::dec);
}

void EgrMaskBulkWriteSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                           Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  QTRACE(mlagHelperTrace(), 3,
         "EgrMaskBulkWriteSchanCmd::"
             << "handleError"
             << " kind " << unsigned(error.kind) << " failed address " << std::hex << error.failedAddr
             << std::dec << " in the run from " << pos_);
  BLINKLOG(3, "EgrMaskBulkWriteSchanCmd::handleError kind %u failed address %x in the run from %u",
           unsigned(error.kind), error.failedAddr, pos_);
  if (auto* const cmds = dynamic_cast<EgrMaskSchanCmds*>(batch.ptr())) cmds->failedIs(true);
}

// ---- completion of a batch ----

Qit::Ptr<EgrMaskCmdRingStatusSm> EgrMaskCmdRingStatusSm::EgrMaskCmdRingStatusSmIs(
    Qit::Ptr<SchanAccel::CmdRingConfig> const& config, Qit::Ptr<SchanAccel::CmdRingStatus> const& status,
    EgrMaskSchanSm* egrMaskSchanSm) {
  Qit::Ptr<EgrMaskCmdRingStatusSm> sm = new EgrMaskCmdRingStatusSm(config, status, egrMaskSchanSm);
  sm->hasNotificationActiveIs(true);
  return sm;
}

void EgrMaskCmdRingStatusSm::cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  EgrMaskSchanSm* const sm = egrMaskSchanSm_;
  if (sm == nullptr) return;
  KeldaCentral::ModId const m = sm->modId();
  QTRACE(mlagHelperTrace(), 9,
         "egrMaskCmdRingStatusSm::"
             << "cmdRingStatusResponse"
             << " modId " << m);
  auto const* batch = dynamic_cast<EgrMaskSchanCmds const*>(cmds.ptr());
  if (batch == nullptr) {
    QTRACE(mlagHelperTrace(), 3, "Unknown command completion");
    BLINKLOG(3, "Unknown command completion");
    return;
  }
  Qit::U64 const t = batch->transactionId();
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanSm::"
             << "cmdRingStatusResponse"
             << " modId " << m << " completed EgrMaskSchanCmds:"
             << " transactionId " << t);
  Qit::Ptr<SchanEgrMaskOperation> const op = sm->request(t);
  if (!op) {
    QTRACE(mlagHelperTrace(), 3, "Command already timedout:" << t);
    BLINKLOG(3, "Command already timedout:%llu", static_cast<unsigned long long>(t));
    return;
  }
  if (!sm->coprocessorAttached()) {
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanSm::"
               << "cmdRingStatusResponse"
               << " modId " << m << " Error state( no attached processor ):"
               << " failing transactionId " << op->transactionId());
    BLINKLOG(3,
             "EgrMaskSchanSm::cmdRingStatusResponse modId %u Error state( no attached processor ):  failing "
             "transactionId %llu",
             unsigned(m.value()), static_cast<unsigned long long>(op->transactionId()));
    op->statusIs(egrMaskCmdFailed);
  }
  QTRACE(mlagHelperTrace(), 3,
         "egrMaskOperation opType " << op->opType() << " status " << op->status() << " modId " << m
                                    << " transactionId " << op->transactionId());
  if (op->opType() == egrMaskBulkWrite && batch->failed() && op->status() != egrMaskCmdFailed) {
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanSm::"
               << "cmdRingStatusResponse"
               << " modId " << m << " bulk write refused by the chip: failing transactionId "
               << op->transactionId());
    BLINKLOG(3,
             "EgrMaskSchanSm::cmdRingStatusResponse modId %u bulk write refused by the chip: failing "
             "transactionId %llu",
             unsigned(m.value()), static_cast<unsigned long long>(op->transactionId()));
    op->statusIs(egrMaskCmdFailed);
  }
  if (op->opType() == egrMaskBulkWrite && op->status() != egrMaskCmdFailed) {
    op->statusIs(egrMaskCmdSuccess);
    if (MlagHelper* const helper = sm->mlagHelper()) {
      if (Qit::Ptr<HwEgrMaskEntryList> const copy = helper->hwEgrMaskEntryList(m)) {
        // The download rewrote every entry: what the copy held before (a parity marker, an earlier
        // write's mask) the chip holds no longer.
        copy->hwEgrMaskEntryDelAll();
        for (auto it = op->bulkWriteIndexIteratorConst(); it; ++it)
          copy->hwEgrMaskEntryIs(it.key(), op->bulkWriteBitmap());
      }
    }
    QTRACE(mlagHelperTrace(), 0, "updated HwEgrMask for bulk-write on modId " << m);
    BLINKLOG(0, "updated HwEgrMask for bulk-write on modId %u", unsigned(m.value()));
  }
  if (Qit::Ptr<SchanCompletedReq> const box = sm->schanCompletedReq()) box->operationIs(op);
}

// ---- factories ----

Qit::Ptr<EgrMaskSchanCmd> egrMaskSchanCmdFactory(std::uint32_t hver, KeldaCentral::KeldaModel chipModel,
                                                 KeldaCentral::ModId modId, std::uint32_t transactionId,
                                                 std::uint32_t index, SchanAccel::Fapmask const& cmdmask,
                                                 MlagHelper* mlagHelper) {
  return new EgrMaskSchanCmd(hver, chipModel, modId, transactionId, index, cmdmask, mlagHelper);
}

Qit::Ptr<EgrMaskBulkWriteSchanCmd> egrMaskBulkWriteSchanCmdFactory(std::uint32_t hver,
                                                                   KeldaCentral::KeldaModel chipModel,
                                                                   SchanAccel::Fapmask const& cmdmask,
                                                                   std::uint32_t pos, std::uint32_t dmaAddr,
                                                                   std::uint32_t count) {
  return new EgrMaskBulkWriteSchanCmd(hver, chipModel, cmdmask, pos, dmaAddr, count);
}

Qit::Ptr<EgrMaskSchanCmds> egrMaskSchanCmdsFactory(std::uint32_t transactionId) {
  return new EgrMaskSchanCmds(transactionId);
}

// ---- by-name access ----

namespace {

using Qit::GenericIf;

void notConst(bool isConst) {
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
}

}  // namespace

KELDA_SCHAN_REFLECT_OP(EgrMaskSchanCmd, KELDA_EGR_MASK_SCHAN_CMD_FIELDS)
KELDA_SCHAN_REFLECT_OP(EgrMaskBulkWriteSchanCmd, KELDA_EGR_MASK_BULK_WRITE_SCHAN_CMD_FIELDS)

Qit::Ptr<GenericIf> EgrMaskSchanCmds::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                                   GenericIf const* v, bool c) {
  using namespace Reflect;
  if (op.id == qitReflectFirst)
    return constructorMember("transactionId", op, i, c, [&] { return transactionId_; });
  return parentOp<SchanAccel::SchanCmds>(this, op, i, v, c);
}

Qit::Ptr<GenericIf> EgrMaskCmdRingStatusSm::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                                         GenericIf const* v, bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0:
      return constructorMember("egrMaskSchanSm", op, i, c, [&] { return egrMaskSchanSm_; });
    case 1: {
      auto const args = callArgs("cmdRingStatusResponse", op, i, v, {"cmds"});
      notConst(c);
      Qit::Ptr<SchanAccel::SchanCmds> const cmds = objectOf<SchanAccel::SchanCmds>(args[0], "cmds");
      if (!cmds) GenericIf::throwTypeException("cmds");
      cmdRingStatusResponse(cmds);
      return nullptr;
    }
    default:
      return parentOp<KeldaCentral::CmdRingStatusSmBase>(this, op, i, v, c);
  }
}

// The commands' list constructors read their arguments in the list's order: a missing or ill-typed argument
// is reported as the first one that is.
Qit::Ptr<EgrMaskSchanCmd> EgrMaskSchanCmd::qitConstruct(GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
    KeldaCentral::KeldaModel chipModel;
    KeldaCentral::ModId modId;
    std::uint32_t transactionId;
    std::uint32_t index;
    SchanAccel::Fapmask cmdmask;
    MlagHelper* mlagHelper;
  };
  auto const a = Reflect::listArguments<EgrMaskSchanCmd, Arguments>(list);
  return egrMaskSchanCmdFactory(a.hver, a.chipModel, a.modId, a.transactionId, a.index, a.cmdmask,
                                a.mlagHelper);
}

Qit::Ptr<EgrMaskBulkWriteSchanCmd> EgrMaskBulkWriteSchanCmd::qitConstruct(GenericIf::List const& list) {
  struct Arguments {
    std::uint32_t hver;
    KeldaCentral::KeldaModel chipModel;
    SchanAccel::Fapmask cmdmask;
    std::uint32_t pos;
    std::uint32_t dmaAddr;
    std::uint32_t count;
  };
  auto const a = Reflect::listArguments<EgrMaskBulkWriteSchanCmd, Arguments>(list);
  return egrMaskBulkWriteSchanCmdFactory(a.hver, a.chipModel, a.cmdmask, a.pos, a.dmaAddr, a.count);
}

Qit::Ptr<EgrMaskSchanCmds> EgrMaskSchanCmds::qitConstruct(GenericIf::List const& list) {
  Qit::Reflect::ListArgs const a(list, "EgrMaskSchanCmds", 1);
  return egrMaskSchanCmdsFactory(a.at<std::uint32_t>(0, "transactionId"));
}

Qit::Ptr<EgrMaskCmdRingStatusSm> EgrMaskCmdRingStatusSm::qitConstruct(GenericIf::List const& list) {
  Qit::Reflect::ListArgs const a(list, "EgrMaskCmdRingStatusSm", 3);
  auto const config = a.at<Qit::Ptr<SchanAccel::CmdRingConfig>>(0, "config");
  auto const status = a.at<Qit::Ptr<SchanAccel::CmdRingStatus>>(1, "status");
  return EgrMaskCmdRingStatusSmIs(config, status, a.at<EgrMaskSchanSm*>(2, "egrMaskSchanSm"));
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskSchanCmd, "KeldaL2::EgrMaskSchanCmd", "SchanAccel::SchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskBulkWriteSchanCmd, "KeldaL2::EgrMaskBulkWriteSchanCmd",
                      "SchanAccel::SchanCmd")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskSchanCmds, "KeldaL2::EgrMaskSchanCmds", "SchanAccel::SchanCmds")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskCmdRingStatusSm, "KeldaL2::EgrMaskCmdRingStatusSm",
                      "KeldaCentral::CmdRingStatusSmBase")
