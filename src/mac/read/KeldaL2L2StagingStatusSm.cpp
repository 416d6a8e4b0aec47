/*
 * Turns each restart candidate into either a table read-back or a withdrawal, depending on one
 * register read. Work arrives from the status record's reactor, from construction or from the
 * retry timer and meets in handleCandidateModId, which asks the module's programmer for the read;
 * handleCmdsResult takes the completion and decides. Both share failedReads_, which counts
 * failures in a row and holds the time of the next attempt. Programmers and candidates can
 * disappear between a request and its completion, so they are looked up again at each step instead
 * of being kept.
 */
#include "mac/read/KeldaL2L2StagingStatusSm.h"

#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Clock.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/Trace.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "common/KeldaL2RetryDelay.h"
#include "common/KeldaL2StagedModId.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2StagingStatusSm, "KeldaL2::L2StagingStatusSm", "KeldaL2::KeldaL2BaseSm")

L2StagingStatusSm::QitL2StagingStatus::QitL2StagingStatus(Qit::Ptr<L2StagingStatus const> const& record,
                                                          L2StagingStatusSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  // This calls the base's form directly, so attaching here does not walk the candidates; the
  // machine's constructor does that through handleInitialized.
  L2StagingStatus::NotifieeConst::notifierIs(record);
}

void L2StagingStatusSm::QitL2StagingStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) {
  if (record.ptr() == qitNotifier()) return;
  L2StagingStatus::NotifieeConst::notifierIs(record);
  // A detach passes a null record and leaves notifier() null, so the walk follows a real
  // attachment only.
  if (notifier() && !qitZombie() && sm_) sm_->handleCandidateModId();
}

void L2StagingStatusSm::QitL2StagingStatus::onL2xCandidateModId(KeldaCentral::ModId modId) {
  if (sm_ && !qitZombie()) sm_->handleCandidateModId(modId);
}

void L2StagingStatusSm::QitL2StagingStatus::onL2xCandidateModId() {
  if (sm_ && !qitZombie()) sm_->handleCandidateModId();
}

Qit::Ptr<L2StagingStatusSm> L2StagingStatusSm::L2StagingStatusSmIs(
    KeldaL2MacAddrSmHelperIf* macHelper, Qit::Ptr<L2StagingStatus const> const& l2StagingStatus) {
  return new L2StagingStatusSm(macHelper, l2StagingStatus);
}

L2StagingStatusSm::L2StagingStatusSm(KeldaL2MacAddrSmHelperIf* macHelper,
                                     Qit::Ptr<L2StagingStatus const> const& l2StagingStatus)
    : macHelper_(macHelper) {
  if (l2StagingStatus) reactor_ = new QitL2StagingStatus(l2StagingStatus, this);
  initialized_ = false;
  // The reactor is attached while initialized_ is false, so notifications before this call are
  // ignored; the walk here picks up whatever candidates the record holds by now.
  handleInitialized();
}

// The timer and the status reactor each hold a plain pointer to this machine. Each is made a
// zombie, has that pointer cleared and is detached before its reference is dropped, so one still
// referenced elsewhere does not call into a destroyed machine.
L2StagingStatusSm::~L2StagingStatusSm() {
  if (retryTimer_) {
    retryTimer_->qitDoZombieReactors(true);
    retryTimer_->l2StagingStatusSmIs(nullptr);
    retryTimer_->notifierIs(nullptr);
    retryTimer_ = nullptr;
  }
  l2StagingStatusDel();
}

Qit::Ptr<L2StagingStatus const> L2StagingStatusSm::l2StagingStatus() const {
  if (!reactor_) return nullptr;
  return Qit::Ptr<L2StagingStatus const>(dynamic_cast<L2StagingStatus const*>(reactor_->qitNotifier()));
}

void L2StagingStatusSm::l2StagingStatusIs(Qit::Ptr<L2StagingStatus const> const& record) {
  if (record == l2StagingStatus()) return;
  if (!record) {
    l2StagingStatusDel();
    return;
  }
  if (reactor_)
    reactor_->notifierIs(Qit::Ptr<Qit::PtrInterface const>(record));
  else
    reactor_ = new QitL2StagingStatus(record, this);
}

// Returns the record watched until now, or null without a reactor; it is fetched first because
// l2StagingStatus() reads it out of the reactor.
Qit::Ptr<L2StagingStatus const> L2StagingStatusSm::l2StagingStatusDel() {
  Qit::Ptr<L2StagingStatus const> const old = l2StagingStatus();
  if (reactor_) {
    reactor_->qitDoZombieReactors(true);
    reactor_->l2StagingStatusSmIs(nullptr);
    reactor_->notifierIs(Qit::Ptr<Qit::PtrInterface const>());
    reactor_ = nullptr;
  }
  return old;
}

Qit::Ptr<Qit::GenericIf> L2StagingStatusSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                         Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                         bool c) {
  using namespace Reflect;
  // The case numbers are positions in the header's KELDA_SCHAN_REFLECT name list, from 0 for
  // macHelper to 5 for handleCmdsResult, so a name inserted there shifts the cases here.
  switch (op.id - qitReflectFirst) {
    case 0:
      noIndex("macHelper", i);
      if (op.op != Qit::GenericIf::AttributeOp::read)
        Qit::GenericIf::throwOpNotSupportedException("macHelper", op.op, false);
      return targetIf(Qit::Ptr<OzoHelper::OzoHelperMacAddrSm>(macHelper()), c);
    case 1:
      noIndex("l2StagingStatus", i);
      if (op.op != Qit::GenericIf::AttributeOp::read)
        Qit::GenericIf::throwOpNotSupportedException("l2StagingStatus", op.op, false);
      return targetIf(l2StagingStatus(), true);
    case 2:
      return readWrite<bool>(
          "initialized", op, i, v, c, [this]() -> bool const& { return initialized_; },
          [this](bool const& x) { initializedIs(x); });
    case 3:
      callArgs("handleInitialized", op, i, v, {});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      handleInitialized();
      return nullptr;
    case 4: {
      auto const args = callArgs("handleCandidateModId", op, i, v, {"modId"});
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      handleCandidateModId(args[0]->valueAs<KeldaCentral::ModId>());
      return nullptr;
    }
    case 5: {
      auto const args = callArgs("handleCmdsResult", op, i, v, {"modId"});
      KeldaCentral::ModId const modId = Qit::Reflect::namedArg<KeldaCentral::ModId>(args[0], "modId");
      if (c) Qit::GenericIf::throwConstException("attempting to modify a const instance");
      handleCmdsResult(modId, true);
      return nullptr;
    }
    default:
      return parentOp<KeldaL2BaseSm>(this, op, i, v, c);
  }
}

// The flag is set before the walk because both forms of handleCandidateModId return while it is
// false. Setting it through initializedIs alone does not walk.
void L2StagingStatusSm::handleInitialized() {
  initializedIs(true);
  handleCandidateModId();
}

void L2StagingStatusSm::reportUninitialized(KeldaCentral::ModId modId) {
  macHelper_->l2xStagingConfig()->stagedModIdIs(StagedModId(modId, StagedModId::uninitialized));
}

void L2StagingStatusSm::handleCandidateModId(KeldaCentral::ModId modId) {
  if (!initialized_ || macHelper_ == nullptr) return;
  Qit::Ptr<L2StagingStatus const> const status = l2StagingStatus();
  // A notification carries the module but not whether it was added or withdrawn, so membership is
  // asked here and a withdrawn module starts no read.
  if (!status || !status->l2xCandidateModId(modId)) return;
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  if (!programmer) {
    QTRACE(macTrace(), 8, "handleCandidateModId no macProgrammer for modId " << modId);
    BLINKLOG(8, "handleCandidateModId no macProgrammer for modId %u", modId.value());
    reportUninitialized(modId);
    return;
  }
  QTRACE(macTrace(), 8, "handleCandidateModId to read L2ModFifo Reg from modId " << modId);
  BLINKLOG(8, "handleCandidateModId to read L2ModFifo Reg from modId %u", modId.value());
  programmer->readModFifoControlReg(Qit::Ptr<KeldaL2BaseSm>(this));
}

void L2StagingStatusSm::handleCandidateModId() {
  if (!initialized_) return;
  Qit::Ptr<L2StagingStatus const> const status = l2StagingStatus();
  if (!status) return;
  // The handler can change the collection (a report of `uninitialized` can withdraw candidates at once):
  // the walk takes the keys first and asks the collection again for each.
  std::vector<KeldaCentral::ModId> keys;
  for (auto it = status->l2xCandidateModIdIteratorConst(); it; ++it) keys.push_back(it.key());
  for (KeldaCentral::ModId const m : keys) handleCandidateModId(m);
}

void L2StagingStatusSm::handleCmdsResult(KeldaCentral::ModId modId, bool readOk) {
  if (macHelper_ == nullptr) return;
  // The module can have gone while its read was in flight. Its failure count is then dropped too,
  // so a module returning under the same id starts from zero.
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  if (!programmer) {
    QTRACE(macTrace(), 8, "handleCmdsResult no macProgrammer for modId " << modId);
    BLINKLOG(8, "handleCmdsResult no macProgrammer for modId %u", modId.value());
    failedReads_.erase(modId.value());
    reportUninitialized(modId);
    return;
  }
  if (!readOk) {
    handleFailedRead(modId);
    return;
  }
  // One good read ends the row of failures whether the FIFO proves enabled or not. A retry time
  // still recorded goes with it, and a timer armed for it finds nothing due.
  failedReads_.erase(modId.value());
  if (!programmer->isModFifoEnabled()) {
    QTRACE(macTrace(), 8, "handleCmdsResult L2ModFifo initially disabled for modId " << modId);
    BLINKLOG(8, "handleCmdsResult L2ModFifo initially disabled for modId %u", modId.value());
    reportUninitialized(modId);
    return;
  }
  QTRACE(macTrace(), 8, "handleCmdsResult L2ModFifo initially enabled for modId " << modId);
  BLINKLOG(8, "handleCmdsResult L2ModFifo initially enabled for modId %u", modId.value());
  Qit::Ptr<L2TableReadSm> const reader = macHelper_->l2TableReadSmIs();
  L2TableReadReq const req(L2TableReadReq::recoverFromHw, modId, reader->createTransactionId());
  QTRACE(macTrace(), 2, "handleCmdsResult enqueue a request to read l2x table for modId " << modId);
  BLINKLOG(2, "handleCmdsResult enqueue a request to read l2x table for modId %u", modId.value());
  reader->newReqIs(req);
}

std::uint32_t L2StagingStatusSm::readFailures(KeldaCentral::ModId modId) const {
  auto const it = failedReads_.find(modId.value());
  return it == failedReads_.end() ? 0 : it->second.failures;
}

// Chooses between giving up, reading again at once and waiting. With a limit of N retries,
// failures 1 to N each lead to another read and failure N + 1 gives the module up.
void L2StagingStatusSm::handleFailedRead(KeldaCentral::ModId modId) {
  FailedRead& f = failedReads_[modId.value()];
  ++f.failures;
  // Copied because the erase below destroys the record f refers to, while the log still needs the
  // count.
  std::uint32_t const failures = f.failures;
  QTRACE(macTrace(), 0,
         "handleCmdsResult L2ModFifo Reg of modId " << modId << " not read (failure " << failures
                                                    << " in a row)");
  BLINKLOG(0, "handleCmdsResult L2ModFifo Reg of modId %u not read", modId.value());
  if (failures > L2TableReadSm::maxFailedReadRetries) {
    failedReads_.erase(modId.value());
    Qit::log(keldaL2FifoEnableReadFailed(), std::uint32_t(modId.value()), failures);
    macHelper_->l2TableReadSmIs()->recoveryGivenUp(modId);
    return;
  }
  Qit::Seconds const delay = retryDelay(failures);
  if (delay <= 0.0) {
    // Marks the module as not waiting before the read starts, so the timer does not repeat it. f
    // is not used after the call, since a completion reached from there could erase the record.
    f.retryAt = 0.0;
    handleCandidateModId(modId);
    return;
  }
  f.retryAt = Qit::now() + delay;
  armRetryTimer();
}

// Sets the timer to the earliest waiting read: retry times 0, 12.5 and 11.0 give 11.0, the 0 being
// skipped. When nothing waits, an existing timer is moved to infinity and a missing one is not
// created.
void L2StagingStatusSm::armRetryTimer() {
  double next = Qit::infinity;
  for (auto const& [m, f] : failedReads_)
    if (f.retryAt != 0.0 && f.retryAt < next) next = f.retryAt;
  if (!retryTimer_) {
    if (next == Qit::infinity || macHelper_ == nullptr) return;
    retryTimer_ = new QitRetryTimer(
        Qit::Ptr<Kest::TimerWheel const>(macHelper_->l2TableReadSmIs()->timerWheel()), this);
  }
  retryTimer_->timeMinIs(next);
}

void L2StagingStatusSm::handleReadRetries() {
  if (macHelper_ == nullptr) return;
  double const now = Qit::now();
  // Due modules are collected before any is read, because handleCandidateModId can lead to an
  // erase from failedReads_ while it is being walked.
  std::vector<KeldaCentral::ModId> due;
  for (auto& [m, f] : failedReads_) {
    if (f.retryAt != 0.0 && f.retryAt <= now) {
      // The failure count stays, so another failure continues the row and its delay instead of
      // starting over.
      f.retryAt = 0.0;
      due.push_back(KeldaCentral::ModId(m));
    }
  }
  for (KeldaCentral::ModId const m : due) {
    Qit::Ptr<L2StagingStatus const> const status = l2StagingStatus();
    // A module no longer a candidate (gone, or withdrawn) is read no more.
    if (!status || !status->l2xCandidateModId(m)) {
      failedReads_.erase(m.value());
      continue;
    }
    handleCandidateModId(m);
  }
  // Covers the modules not yet due: at time 100, with retry times 99.5 and 103, the first is read
  // and the timer goes to 103 unless a new failure set an earlier time.
  armRetryTimer();
}

}  // namespace KeldaL2
