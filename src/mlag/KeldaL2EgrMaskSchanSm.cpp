/*
 * Turns single-entry and whole-table mask writes into batches on the module's ring and keeps each
 * request until someone deletes it. Storing an operation with `requestIs` is what sends it: the
 * map is filled first, then `handleRequest` looks the id up, builds the batch and passes it to
 * `enqueue`. Two maps must be kept in step by the callers: `request_` (id to operation) and
 * `requestIndexToTransactionId` (index to id), which `addPendingOperation` uses to refuse a second
 * write of a busy index. Single writes are stamped and watched by a polling review, while bulk
 * writes are only counted there. Results leave through `schanCompletedReq`, and whoever receives
 * them removes the request.
 */
#include "mlag/KeldaL2EgrMaskSchanSm.h"

#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "mlag/KeldaL2EgrMaskSchanCmds.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace KeldaL2 {

namespace {

// Ids and the low 32 bits the batches carry are the same number: ids stay below 2^32.
constexpr Qit::U64 lastTransactionId = 0xffffffffull;

}  // namespace

EgrMaskSchanSm::EgrMaskSchanSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                               KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                               Qit::Ptr<SchanCompletedReq> const& schanCompletedReq, MlagHelper* mlagHelper)
    : SchanAccelSmBase(modInfo, cop, accelIdx, prefix), mlagHelper_(mlagHelper) {
  // The completion box is set before the init, which creates the ring and schedules the first
  // review, so whatever reports later finds it in place. Virtual hooks called from this
  // constructor body already resolve to this class's overrides.
  schanCompletedReqIs(schanCompletedReq);
  handleEgrMaskSchanSmInit();
}

EgrMaskSchanSm::~EgrMaskSchanSm() {
  // Nothing of this machine runs again: the ring stops, the clock is muted and let go, and outstanding
  // requests are dropped unreported.
  cleanup();
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) {
    // The clock is reference counted and may outlive this machine if someone else holds it.
    // Clearing its raw back pointer makes a later `onTime` do nothing instead of calling into a
    // destroyed object.
    clock->qitDoZombieReactors(true);
    clock->egrMaskSchanSmIs(nullptr);
  }
  requestClockDel();
  // Cleared directly and not through `requestDelAll`, so `handleRequest` does not run for each
  // entry during destruction.
  request_.clear();
  requestIndexToTransactionIdDelAll();
  schanCompletedReqIs(nullptr);
}

Qit::Ptr<EgrMaskSchanSm> EgrMaskSchanSm::EgrMaskSchanSmIs(
    KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
    KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
    Qit::Ptr<SchanCompletedReq> const& schanCompletedReq, MlagHelper* mlagHelper) {
  Qit::Ptr<EgrMaskSchanSm> sm =
      new EgrMaskSchanSm(modInfo, cop, accelIdx, prefix, schanCompletedReq, mlagHelper);
  // Notifications go on only after construction is complete and a `Ptr` holds the object. The
  // override passes the setting on to the review clock, which the constructor has already made if
  // there is a helper.
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<EgrMaskSchanSm> egrMaskSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                               SchanAccel::Coprocessor const& cop,
                                               KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                               Qit::Ptr<SchanCompletedReq> const& schanCompletedReq,
                                               MlagHelper* mlagHelper) {
  return EgrMaskSchanSm::EgrMaskSchanSmIs(modInfo, cop, accelIdx, prefix, schanCompletedReq, mlagHelper);
}

// Runs once per machine, as the assertion enforces. `processorSet` must become true here because
// `addPendingOperation` asserts it. The clock has to exist before the review is scheduled:
// `scheduleRequestReview` raises its flag even with no clock to arm, and later calls would then
// return early. The first review usually finds no requests and simply stops, and the next single
// write starts the polling again.
void EgrMaskSchanSm::handleEgrMaskSchanSmInit() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskSchanSm::"
             << "handleEgrMaskSchanSmInit"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskSchanSm::handleEgrMaskSchanSmInit modId %u", unsigned(modId().value()));
  QIT_ASSERT(!egrMaskSchanSmInit());
  initializeCmdRing();
  processorSetIs(true);
  if (mlagHelper_ != nullptr) requestClockIs(mlagHelper_->timerWheel());
  scheduleRequestReview();
  egrMaskSchanSmInitIs(true);
}

void EgrMaskSchanSm::hasNotificationActiveIs(bool active) {
  SchanAccelSmBase::hasNotificationActiveIs(active);
  // The review clock is a reactor of its own, so the base call does not stand in for this one.
  // Without a helper there is no clock and only the base state changes.
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) clock->hasNotificationActiveIs(active);
}

void EgrMaskSchanSm::qitDoZombieReactors(bool zombie) {
  SchanAccelSmBase::qitDoZombieReactors(zombie);
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) clock->qitDoZombieReactors(zombie);
}

Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> EgrMaskSchanSm::createCmdRingStatusSm() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskSchanSm::"
             << "createCmdRingStatusSm"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskSchanSm::createCmdRingStatusSm modId %u", unsigned(modId().value()));
  return EgrMaskCmdRingStatusSm::EgrMaskCmdRingStatusSmIs(cmdRingConfig(), cmdRingStatus(), this);
}

// The base runs first because the test below reads the attachment state after it. The programmer
// is told only when its current machine is this one; a programmer that refers to another machine,
// or to none yet, is left alone.
void EgrMaskSchanSm::handleAttachedCoprocessor(Qit::String8 const& copName) {
  SchanAccelSmBase::handleAttachedCoprocessor(copName);
  if (!coprocessorAttached() || mlagHelper_ == nullptr) return;
  Qit::Ptr<EgrMaskProgrammerSm> const programmer = mlagHelper_->egrMaskProgrammer(modId());
  if (programmer && programmer->egrMaskSchanSm().ptr() == this) programmer->handleCoprocessorAttached();
}

bool EgrMaskSchanSm::notable(Qit::U32 index) const {
  if (mlagHelper_ == nullptr) return false;
  return mlagHelper_->peerLinkPortIndexIteratorConst().isMemberOf(index) ||
         !mlagHelper_->hwEgrMaskEntry(modId(), index).empty();
}

// ---- transaction ids ----

Qit::U64 EgrMaskSchanSm::createTransactionId() {
  // After 2^32 - 1 the counter starts again at 1, passing over ids still outstanding.
  do {
    // The counter starts at 0, so the first id is 1. From 0xfffffffe it steps to 0xffffffff, which
    // is still used, and the next call gives 1, or 2 if request 1 is still outstanding. Staying
    // within 32 bits also means that `invalidTransactionIdValue` is never handed out.
    if (nextTransactionId() >= lastTransactionId)
      nextTransactionIdIs(1);
    else
      nextTransactionIdInc(1);
  } while (request_.count(nextTransactionId()) != 0);
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanSm::"
             << "createTransactionId"
             << " modId " << modId().value() << " transactionId " << nextTransactionId());
  return nextTransactionId();
}

// ---- requests ----

Qit::Ptr<SchanEgrMaskOperation> EgrMaskSchanSm::request(Qit::U64 transactionId) const {
  // Uses `find` and not `operator[]`, so asking for an unknown id leaves no null entry behind to
  // distort `requestSize` or the review's count.
  auto const it = request_.find(transactionId);
  return it == request_.end() ? Qit::Ptr<SchanEgrMaskOperation>() : it->second;
}

void EgrMaskSchanSm::requestIs(Qit::Ptr<SchanEgrMaskOperation> const& op) {
  if (!op) {
    Qit::throwRangeException(
        "null _request parameter to mutator for KeldaL2::EgrMaskSchanSm::request not allowed\"");
  }
  requestIs(op->transactionId(), op);
}

void EgrMaskSchanSm::requestIs(Qit::U64 transactionId, Qit::Ptr<SchanEgrMaskOperation> const& op) {
  if (!op) {
    requestDel(transactionId);
    return;
  }
  // The slot is filled before `handleRequest`, which finds the operation by looking up its id. A
  // different object under an id already in use replaces the old one and is sent as well.
  Qit::Ptr<SchanEgrMaskOperation>& slot = request_[transactionId];
  if (slot == op) return;
  slot = op;
  handleRequest(transactionId);
}

// The operation is copied out first because erasing drops the map's reference and invalidates the
// iterator. Erasing must come before `handleRequest`: were the entry still there, that call would
// send the write again. The index map is not touched, so the caller must also delete the index's
// entry, or `addPendingOperation` keeps refusing that index.
Qit::Ptr<SchanEgrMaskOperation> EgrMaskSchanSm::requestDel(Qit::U64 transactionId) {
  auto const it = request_.find(transactionId);
  if (it == request_.end()) return Qit::Ptr<SchanEgrMaskOperation>();
  Qit::Ptr<SchanEgrMaskOperation> const op = it->second;
  request_.erase(it);
  handleRequest(transactionId);
  return op;
}

void EgrMaskSchanSm::requestDelAll() {
  while (!request_.empty()) requestDel(request_.begin()->first);
}

bool EgrMaskSchanSm::addPendingOperation(Qit::U32 index, Qit::U32 retriedCount) {
  // The id is taken before the checks so that the trace can show it. A refused call therefore uses
  // up a number, and ids in flight may have gaps.
  Qit::U64 const id = createTransactionId();
  bool const loud = notable(index);
  QTRACE(mlagHelperTrace(), loud ? 5 : 9,
         "EgrMaskSchanSm::"
             << "addPendingOperation"
             << " modId " << modId().value() << " index " << index << " retriedCount " << retriedCount
             << " transactionId " << id);
  if (loud) {
    BLINKLOG(5, "EgrMaskSchanSm::addPendingOperation modId %u index %u retriedCount %u transactionId %llu",
             unsigned(modId().value()), index, retriedCount, static_cast<unsigned long long>(id));
  }
  if (requestIndexToTransactionIdIteratorConst().isMemberOf(index)) {
    Qit::U64 const pending = requestIndexToTransactionId(index);
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanSm::"
               << "addPendingOperation"
               << " modId " << modId().value() << " index " << index << " already has a pending transaction "
               << pending);
    BLINKLOG(3,
             "EgrMaskSchanSm::addPendingOperation modId %u index %u already has a pending transaction %llu",
             unsigned(modId().value()), index, static_cast<unsigned long long>(pending));
    return false;
  }
  if (!coprocessorAttached()) {
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanSm::"
               << "addPendingOperation"
               << "no attached processor for modId " << modId());
    BLINKLOG(3, "EgrMaskSchanSm::addPendingOperationno attached processor for modId %u",
             unsigned(modId().value()));
    return false;
  }
  // The index must be set before `requestIs`, since storing the operation sends it at once. The
  // operation type stays as the factory made it, and `handleRequest` asserts that it is
  // `egrMaskWrite`.
  Qit::Ptr<SchanEgrMaskOperation> const op = schanEgrMaskOperationFactory(id);
  op->indexIs(index);
  op->retriedCountIs(retriedCount);
  QIT_ASSERT(processorSet());
  // The index is marked busy before anything reaches the ring, so a second call for the same index
  // is refused from the moment the write goes out until the entry is deleted.
  requestIndexToTransactionIdIs(index, id);
  requestIs(op);
  return true;
}

void EgrMaskSchanSm::enqueue(Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  // The ring's answer is not looked at: a lost single write is caught by the time-out review.
  if (Qit::Ptr<SchanAccel::CmdRingConfig> const config = cmdRingConfig()) {
    // The batch goes in before the doorbell, so the doorbell announces entries that are already
    // queued. One ring covers the whole batch, however many commands it holds. With no ring
    // configuration nothing is sent.
    config->doCmdBatchEnq(batch);
    config->doorbellIs(1);
  }
}

void EgrMaskSchanSm::handleRequest(Qit::U64 transactionId) {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanSm::"
             << "handleRequest"
             << " modId " << modId().value());
  Qit::Ptr<SchanEgrMaskOperation> const op = request(transactionId);
  if (!op) {
    QTRACE(mlagHelperTrace(), 9,
           "EgrMaskSchanSm::"
               << "handleRequest"
               << " modId " << modId().value() << " transactionId " << transactionId << " removed");
    return;
  }
  // Bulk writes leave here, before the start time is stamped and the review scheduled, so neither
  // applies to them.
  if (op->opType() == egrMaskBulkWrite) {
    handleBulkWriteRequest(op);
    return;
  }
  QIT_ASSERT_TEXT(op->opType() == egrMaskWrite, "egrMaskOperation->opType() == egrMaskWrite_");
  bool const loud = notable(op->index());
  QTRACE(mlagHelperTrace(), loud ? 7 : 9,
         "EgrMaskSchanCmd::"
             << "handleRequest"
             << " modId " << modId() << " index " << op->index() << " transactionId " << transactionId);
  if (loud) {
    BLINKLOG(7, "EgrMaskSchanCmd::handleRequest modId %u index %u transactionId %llu",
             unsigned(modId().value()), op->index(), static_cast<unsigned long long>(transactionId));
  }
  // No bits are lost in the cast, because `createTransactionId` keeps ids at or below 0xffffffff.
  std::uint32_t const low = static_cast<std::uint32_t>(transactionId);
  Qit::Ptr<EgrMaskSchanCmds> const batch = egrMaskSchanCmdsFactory(low);
  std::uint32_t const hver = KeldaCentral::keldaAttributes()->chip(moduleInfo().chipInfo)->hver();
  batch->cmdEnq(
      egrMaskSchanCmdFactory(hver, chipModel(), modId(), low, op->index(), cop().fapmask(), mlagHelper_));
  enqueue(batch);
  // Stamped at each send, so a request sent again by `handleRequest()` gets the full time-out
  // anew.
  op->startTimeIs(Qit::now());
  scheduleRequestReview();
}

void EgrMaskSchanSm::handleRequest() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskSchanSm::"
             << "handleRequest"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskSchanSm::handleRequest modId %u", unsigned(modId().value()));
  // Ids are copied so that the loop holds no iterator into `request_` while sending. An id removed
  // in the meantime is looked up, found missing and only traced. Requests go out again under their
  // old ids, in ascending order.
  std::vector<Qit::U64> ids;
  for (auto const& [id, op] : request_) ids.push_back(id);
  for (Qit::U64 const id : ids) handleRequest(id);
}

void EgrMaskSchanSm::handleBulkWriteRequest(Qit::Ptr<SchanEgrMaskOperation> const& op) {
  QIT_ASSERT_TEXT(mlagHelper_ != nullptr, "programmer");
  Qit::Ptr<EgrMaskProgrammerSm> const programmer = mlagHelper_->egrMaskProgrammer(modId());
  QIT_ASSERT_TEXT(programmer, "programmer");
  std::uint32_t const low = static_cast<std::uint32_t>(op->transactionId());
  Qit::Ptr<EgrMaskSchanCmds> const batch = egrMaskSchanCmdsFactory(low);
  std::uint32_t const size = mlagHelper_->egrMaskTableSize();
  // Rounds up so that a partial last run gets its own command. For a table of 5000 entries, (5000
  // + 2047) / 2048 gives 3 runs, at positions 0, 2048 and 4096 with counts 2048, 2048 and 904.
  std::uint32_t const n = (size + egrMaskBulkRun - 1) / egrMaskBulkRun;
  QTRACE(mlagHelperTrace(), 0,
         "EgrMaskSchanSm::"
             << "handleBulkWriteRequest"
             << " modId " << modId() << " to enqueue " << n << " cmds for bulk write");
  BLINKLOG(0, "EgrMaskSchanSm::handleBulkWriteRequest modId %u to enqueue %u cmds for bulk write",
           unsigned(modId().value()), n);
  std::uint32_t const hver = KeldaCentral::keldaAttributes()->chip(moduleInfo().chipInfo)->hver();
  // The shadow's entry size is in 32-bit words, while DMA addresses count bytes. With 3 words an
  // entry takes 12 bytes, so the run at position 2048 starts 24576 bytes after the base.
  std::uint32_t const entryBytes = programmer->hwShadowEntryWordSize() * 4u;
  for (std::uint32_t k = 0; k < n; ++k) {
    std::uint32_t const pos = k * egrMaskBulkRun;
    std::uint32_t const count = size - pos < egrMaskBulkRun ? size - pos : egrMaskBulkRun;
    std::uint32_t const dmaAddr = programmer->dmaBaseAddr() + pos * entryBytes;
    batch->cmdEnq(egrMaskBulkWriteSchanCmdFactory(hver, mlagHelper_->chipModel(), cop().fapmask(), pos,
                                                  dmaAddr, count));
  }
  // All runs travel in one batch under one id, so the table write completes or fails as a single
  // request.
  enqueue(batch);
}

// ---- the time-out review ----

void EgrMaskSchanSm::scheduleRequestReview() {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanSm::"
             << "scheduleRequestReview"
             << " modId " << modId().value());
  // At most one review is pending. Later writes do not push its time back, so a steady stream of
  // requests cannot postpone it.
  if (requestReviewScheduled()) {
    QTRACE(mlagHelperTrace(), 9,
           "EgrMaskSchanSm::"
               << "scheduleRequestReview"
               << " modId " << modId().value() << " request review has been scheduled before");
    return;
  }
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskSchanSm::"
             << "scheduleRequestReview"
             << " modId " << modId().value() << " request review is scheduled");
  requestReviewScheduledIs(true);
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor())
    clock->timeMinIs(Qit::now() + requestPollingInterval());
}

void EgrMaskSchanSm::handleRequestTimeout() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskSchanSm::"
             << "handleRequestTimeout"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskSchanSm::handleRequestTimeout modId %u", unsigned(modId().value()));
  // Lowered before the walk, so a write sent from within a report can schedule the next review.
  // The call at the end then finds the flag raised and does nothing more.
  requestReviewScheduledIs(false);
  double const now = Qit::now();
  double const timeout = requestTimeout();
  std::uint64_t bulk = 0;
  // A report runs the programmer's completion at once, which removes requests: walk a snapshot and skip
  // what has gone meanwhile.
  std::vector<Qit::Ptr<SchanEgrMaskOperation>> snapshot;
  snapshot.reserve(request_.size());
  for (auto const& [id, op] : request_) snapshot.push_back(op);
  for (Qit::Ptr<SchanEgrMaskOperation> const& op : snapshot) {
    // Compares the object and not just the id, so an entry that was replaced during the walk is
    // skipped like one that was removed.
    if (request(op->transactionId()) != op) continue;
    if (op->opType() == egrMaskBulkWrite) {
      ++bulk;
      continue;
    }
    // A time-out of 0 turns the check off, though polling goes on while single writes remain.
    // Polling sets the precision: with the defaults of 15 and 5 seconds, a write is reported at
    // the first review at or after 15 seconds, so up to about 5 seconds late.
    if (timeout == 0.0 || !(now - op->startTime() >= timeout)) continue;
    Qit::Ptr<SchanEgrMaskOperation> const found = request(op->transactionId());
    QIT_ASSERT_TEXT(found, "egrMaskOperation");
    QTRACE(mlagHelperTrace(), 3,
           "EgrMaskSchanCmd::"
               << "handleRequestTimeout"
               << " modId " << modId() << " index " << found->index() << " transactionId "
               << found->transactionId() << " time out");
    BLINKLOG(3, "EgrMaskSchanCmd::handleRequestTimeout modId %u index %u transactionId %llu time out",
             unsigned(modId().value()), found->index(),
             static_cast<unsigned long long>(found->transactionId()));
    // The status is set before the report, because the receiver acts on it at once. The request is
    // not removed here; that is left to the receiver.
    found->statusIs(egrMaskCmdTimedOut);
    if (schanCompletedReq()) schanCompletedReq()->operationIs(found);
  }
  // Compares the bulk writes seen with the live map, which exceeds that count while single writes
  // remain or reports have added some. One bulk and two single writes give 1 < 3 and another
  // review; one bulk write alone gives 1 < 1 and polling stops until `handleRequest` sends a
  // single write.
  if (bulk < request_.size()) {
    scheduleRequestReview();
    return;
  }
  QTRACE(mlagHelperTrace(), 7,
         "EgrMaskSchanSm::"
             << "handleRequestTimeout"
             << " modId " << modId() << " stop review");
  BLINKLOG(7, "EgrMaskSchanCmd::handleRequestTimeout modId %u stop review", unsigned(modId().value()));
}

// ---- the review clock ----

EgrMaskSchanSm::QitRequestClock::QitRequestClock(Qit::Ptr<Kest::TimerWheel const> const& wheel,
                                                 EgrMaskSchanSm* sm)
    : Kest::TimerWheel::NotifieeConst(wheel, sm), egrMaskSchanSm_(sm) {}

void EgrMaskSchanSm::QitRequestClock::onTime() {
  // The pointer is null once the machine's destructor has cut the link.
  if (egrMaskSchanSm_ != nullptr) egrMaskSchanSm_->handleRequestTimeout();
}

void EgrMaskSchanSm::QitRequestClock::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  if (wheel == notifier()) return;
  Kest::TimerWheel::NotifieeConst::notifierIs(wheel);
  // The review clears the scheduled flag and, while single writes are outstanding, sets a new time
  // on the machine's clock. Unbinding with a null wheel runs no review.
  if (wheel && egrMaskSchanSm_ != nullptr) egrMaskSchanSm_->handleRequestTimeout();
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskSchanSm, "KeldaL2::EgrMaskSchanSm", "KeldaCentral::SchanAccelSmBase")
