/*
 * Turns queued table indexes into write requests for one module and sorts out their results. A
 * change lands in `updateList_`, a timer-driven pass offers it to the request machine, and the
 * completion handler either releases a parked index or sends a failed write round again. Between
 * passes an index may also sit in `blockedList_` (refused) or `retryList_` (waiting for its
 * delay), and these lists feed back into `updateList_`. Single writes carry their failure count
 * along with the index, while the bulk write keeps its own count and due time in the programmer.
 * The request machine, completion box and DMA shadow must be set up before a write is posted.
 */
#include "mlag/KeldaL2EgrMaskProgrammerSm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Reference.h"
#include "Qit/Strep.h"
#include "chip/KeldaL2EgressMaskEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2RetryDelay.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace KeldaL2 {

namespace {

// The name-in-use error of a programmer made again with another value of constructor attribute `attr`.
[[noreturn]] void reinstantiated(std::string const& attr, std::string const& given,
                                 std::string const& current) {
  Qit::throwNameInUseException(
      "Reinstantiating the pointer interface where constructor parameter attribute " + attr +
      " has a different value of " + given + " than the current value of " + current + " not allowed");
}

std::string textOf(KeldaCentral::ModuleInfo const& m) {
  std::ostringstream os;
  os << m;
  return os.str();
}

std::string textOf(SchanAccel::Coprocessor const& c) {
  std::ostringstream os;
  os << c;
  return os.str();
}

// The static handle is built on the first call and then shared, so single and bulk failures are
// logged through the same one. Callers pass the module id first and then a text naming the refused
// write.
Qit::LogHandle& writeRefusedLog() {
  static Qit::LogHandle handle(
      kWriteRefusedLogName, 4, kWriteRefusedLogFormat,
      "A chip module refused the write of a table entry more than once in a row. The entry is written "
      "again, less and less often, until the chip takes it; until then the module's MLAG egress masks may "
      "let frames from the peer link out of MLAG interface ports, or hold them back from ports that left "
      "them.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

}  // namespace

// Set-up runs inside the constructor, so the factory gets back a programmer that already has its
// request machine, completion box and shadow.
EgrMaskProgrammerSm::EgrMaskProgrammerSm(KeldaCentral::ModuleInfo const& modInfo,
                                         SchanAccel::Coprocessor const& cop, MlagHelper* mlagHelper)
    : modInfo_(modInfo), cop_(cop), mlagHelper_(mlagHelper), retryTimer_(this) {
  handleInitialized();
}

// Delayed writes run on the activity manager's clock, separate from the helper's timer wheel that
// drives the passes. The plain owner pointer suffices because the timer is a member of its owner.
EgrMaskProgrammerSm::RetryTimer::RetryTimer(EgrMaskProgrammerSm* owner)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

// Notifications are switched on after construction, when a Ptr already holds the object.
Qit::Ptr<EgrMaskProgrammerSm> EgrMaskProgrammerSm::EgrMaskProgrammerSmIs(
    KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop, MlagHelper* mlagHelper) {
  Qit::Ptr<EgrMaskProgrammerSm> p = new EgrMaskProgrammerSm(modInfo, cop, mlagHelper);
  p->hasNotificationActiveIs(true);
  return p;
}

Qit::Ptr<EgrMaskProgrammerSm> egrMaskProgrammerSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                         SchanAccel::Coprocessor const& cop,
                                                         MlagHelper* mlagHelper) {
  return EgrMaskProgrammerSm::EgrMaskProgrammerSmIs(modInfo, cop, mlagHelper);
}

EgrMaskProgrammerSm::~EgrMaskProgrammerSm() {
  // Neither reactor may call into a programmer that is going.
  if (Qit::Ptr<QitUpdateListClock> const clock = updateListClockReactor()) {
    // The null owner is what the reactor's callbacks test, so a reactor that is still referenced
    // elsewhere does nothing when it fires.
    clock->qitDoZombieReactors(true);
    clock->ownerIs(nullptr);
  }
  if (Qit::Ptr<QitSchanCompletedReqSm> const sm = schanCompletedReqReactor()) {
    sm->qitDoZombieReactors(true);
    sm->ownerIs(nullptr);
  }
  // Released after both reactors are cut off, so a completion raised while the request machine
  // goes away cannot reach this half-destroyed object.
  egrMaskSchanSmIs(nullptr);
  updateListClockDel();
  schanCompletedReqDel();
}

// Module info and coprocessor are compared by value, the helper by address: another helper object
// is refused whatever its contents.
void EgrMaskProgrammerSm::qitReinstantiate(KeldaCentral::ModuleInfo const& modInfo,
                                           SchanAccel::Coprocessor const& cop, MlagHelper* mlagHelper) const {
  if (!(modInfo == modInfo_)) reinstantiated("_modInfo", textOf(modInfo), textOf(modInfo_));
  if (!(cop == cop_)) reinstantiated("_cop", textOf(cop), textOf(cop_));
  if (mlagHelper != mlagHelper_) {
    reinstantiated("_mlagHelper", Qit::referenceToStrep(Qit::Ptr<MlagHelper>(mlagHelper)),
                   Qit::referenceToStrep(Qit::Ptr<MlagHelper>(mlagHelper_)));
  }
}

void EgrMaskProgrammerSm::handleInitialized() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskProgrammerSm::"
             << "handleInitialized"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskProgrammerSm::handleInitialized modId %u", unsigned(modId().value()));
  QIT_ASSERT(!initialized());
  // The completion box comes first because the request machine is handed it at construction.
  schanCompletedReqIs(schanCompletedReqFactory());
  egrMaskSchanSmIs(EgrMaskSchanSm::EgrMaskSchanSmIs(modInfo_, cop_, egrMaskAccelIndex, egrMaskAccelPrefix,
                                                    schanCompletedReq(), mlagHelper_));
  updateListClockIs(mlagHelper_->timerWheel());
  scheduleHandleUpdateList();
  // The table size comes from the helper and the entry layout from this module's chip model. If
  // the two models differed, the shadow size computed below would not fit the table.
  QIT_ASSERT_TEXT(chipModel() == mlagHelper_->chipModel(),
                  "chipModel() == mlagHelper()->chipModel() && \"chipModel mismatch\"");
  L2MemRegParam const& record = egressMaskRecord(chipModel());
  hwShadowEntryWordSizeIs(record.entryWords());
  // In bytes, at four bytes a word: entries of 3 words in a table of 1024 entries would need 3 *
  // 1024 * 4 = 12288 bytes.
  hwShadowSizeIs(record.entryWords() * mlagHelper_->egrMaskTableSize() * 4u);
  char const* const env = std::getenv("AGENT_PROCESS_NAME");
  std::string const owner = env != nullptr ? env : "@KeldaL2MlagHelper";
  // The module id keeps the areas of different modules apart; module 3 gets
  // "KeldaL2EgrMaskHwShadow3". The same name is used to allocate the area and then to map it.
  std::string const name = "KeldaL2EgrMaskHwShadow" + std::to_string(modId().value());
  std::uint32_t const pa = dmamem_alloc_func(name.c_str(), hwShadowSize(), owner.c_str());
  QIT_ASSERT(pa);
  void* const ptr = dmamem_map(name.c_str(), 1, 0, 0);
  QIT_ASSERT(ptr);
  hwShadowPtr_ = static_cast<std::uint8_t*>(ptr);
  dmaBaseAddrIs(pa);
  // Set last, so `initialized()` implies that the shadow's size, mapping and base address are in
  // place.
  initializedIs(true);
}

// ---- the two lists ----

Qit::U16 EgrMaskProgrammerSm::updateList(Qit::U32 index) const {
  // 0 is returned both for an index that is not queued and for one queued as a fresh change;
  // `updateListHas` tells them apart.
  auto const it = updateList_.find(index);
  return it == updateList_.end() ? Qit::U16(0) : it->second;
}

// Queuing an index again with the same count is a no-op, since its entry still waits for a pass.
// Another count replaces the old one: an index queued with 2 and then changed by the helper with 0
// starts again as a fresh change. The entry is stored before scheduling because the scheduler
// returns early on an empty list.
void EgrMaskProgrammerSm::updateListIs(Qit::U32 index, Qit::U16 count) {
  auto const it = updateList_.find(index);
  if (it != updateList_.end() && it->second == count) return;
  updateList_[index] = count;
  scheduleHandleUpdateList(index);
}

// Erasing also asks for a pass, which takes effect if entries remain. When a pass works through
// indexes 5, 6 and 7, erasing 5 leaves two entries and schedules another pass, which finds an
// empty list if nothing new was queued.
Qit::U16 EgrMaskProgrammerSm::updateListDel(Qit::U32 index) {
  auto const it = updateList_.find(index);
  if (it == updateList_.end()) return 0;
  Qit::U16 const count = it->second;
  updateList_.erase(it);
  scheduleHandleUpdateList(index);
  return count;
}

Qit::U16 EgrMaskProgrammerSm::blockedList(Qit::U32 index) const {
  auto const it = blockedList_.find(index);
  return it == blockedList_.end() ? Qit::U16(0) : it->second;
}

// Parking schedules nothing. The index waits for `maybeUnblock`, for the coprocessor to be
// attached again, or for a later write of the same index to be accepted.
void EgrMaskProgrammerSm::blockedListIs(Qit::U32 index, Qit::U16 count) { blockedList_[index] = count; }

Qit::U16 EgrMaskProgrammerSm::blockedListDel(Qit::U32 index) {
  auto const it = blockedList_.find(index);
  if (it == blockedList_.end()) return 0;
  Qit::U16 const count = it->second;
  blockedList_.erase(it);
  return count;
}

// ---- passes ----

void EgrMaskProgrammerSm::scheduleHandleUpdateList() {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "scheduleHandleUpdateList"
             << " modId " << modId().value());
  // One pending pass is enough for any number of changes, because a pass takes the whole list.
  if (handleUpdateListScheduled()) {
    QTRACE(mlagHelperTrace(), 9,
           "EgrMaskProgrammerSm::"
               << "scheduleHandleUpdateList"
               << " review has been scheduled before");
    return;
  }
  if (updateList_.empty()) {
    QTRACE(mlagHelperTrace(), 9,
           "EgrMaskProgrammerSm::"
               << "scheduleHandleUpdateList"
               << " updatelist empty");
    return;
  }
  handleUpdateListScheduledIs(true);
  // Even with an interval of 0.0 the pass runs from the timer wheel's callback and not inside the
  // caller, so changes queued one after another are gathered into one pass.
  if (Qit::Ptr<QitUpdateListClock> const clock = updateListClockReactor())
    clock->timeMinIs(Qit::now() + updateListHandleInterval());
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "scheduleHandleUpdateList"
             << " review schdedule");
}

// The index serves the trace; the pass it schedules is not limited to that index.
void EgrMaskProgrammerSm::scheduleHandleUpdateList(Qit::U32 index) {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "scheduleHandleUpdateList"
             << " modId " << modId().value() << " index " << index);
  scheduleHandleUpdateList();
}

void EgrMaskProgrammerSm::handleUpdateList() {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "handleUpdateList"
             << " modId " << modId().value());
  // Lowered before the work starts. If it stayed up, a change queued during this pass would find a
  // pass already scheduled and would not get one of its own.
  handleUpdateListScheduledIs(false);
  // Every entry present when the pass starts; an index queued by a completion during the pass waits for
  // the next one.
  std::vector<std::pair<Qit::U32, Qit::U16>> const entries(updateList_.begin(), updateList_.end());
  for (auto const& [index, count] : entries) {
    QIT_ASSERT(egrMaskSchanSm());
    bool const accepted = egrMaskSchanSm()->addPendingOperation(index, count);
    if (!accepted) {
      QTRACE(mlagHelperTrace(), 7,
             "EgrMaskProgrammerSm::"
                 << "handleUpdateList"
                 << " modId " << modId().value() << " move index " << index << " to block list");
      BLINKLOG(7, "EgrMaskProgrammerSm::handleUpdateList modId %u move index %u to block list",
               unsigned(modId().value()), index);
      // The count is parked with the index, so the failures in a row are not forgotten while it
      // waits.
      blockedListIs(index, count);
    } else {
      retryList_.erase(index);  // a fresh change sent meanwhile replaces a delayed re-post
      if (blockedListHas(index)) {
        QTRACE(mlagHelperTrace(), 7,
               "EgrMaskProgrammerSm::"
                   << "handleUpdateList"
                   << " modId " << modId().value() << " unblock index " << index);
        BLINKLOG(7, "EgrMaskProgrammerSm::handleUpdateList modId %u unblock index %u",
                 unsigned(modId().value()), index);
        // The accepted write makes the older parked entry obsolete, as the value is chosen when
        // the command is filled.
        blockedListDel(index);
      }
    }
    // The entry sent (or parked) is the one taken: a new count queued meanwhile stays queued.
    auto const it = updateList_.find(index);
    // The counts are compared because the list may have moved on: if index 7 was taken with 0 and
    // a failure has since queued it with 1, the entry with 1 must survive for the next pass.
    if (it != updateList_.end() && it->second == count) updateListDel(index);
  }
}

void EgrMaskProgrammerSm::maybeUnblock(Qit::U32 index) {
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "maybeUnblock"
             << " modId " << modId().value() << " index " << index);
  // Reached after a successful write. A change parked during that write may have come after its
  // command was filled, so the index is written once more. After a failure the parked entry stays
  // where it is until the re-post is accepted in `handleUpdateList`.
  if (!blockedListHas(index)) return;
  Qit::U16 const count = blockedList(index);
  QTRACE(mlagHelperTrace(), 7,
         "EgrMaskProgrammerSm::"
             << "maybeUnblock"
             << " modId " << modId().value() << " unblock index " << index << " retriedCount " << count);
  BLINKLOG(7, "EgrMaskProgrammerSm::maybeUnblock modId %u unblock index %u retriedCount %u",
           unsigned(modId().value()), index, unsigned(count));
  blockedListDel(index);
  updateListIs(index, count);
}

// ---- re-posts ----

void EgrMaskProgrammerSm::repost(Qit::U32 index, Qit::U16 count) {
  // `count` includes the failure just seen. By the schedule in the header, 1 goes straight back to
  // the list, 2 waits 0.05 s and 3 waits 0.1 s.
  Qit::Seconds const delay = retryDelay(count);
  if (delay == 0.0) {
    updateListIs(index, count);
    return;
  }
  // Testing for exactly 2 logs once per run of failures; the third and later ones stay quiet.
  if (count == 2)
    Qit::log(writeRefusedLog(), static_cast<int>(modId().value()),
             ("the write of EGR_MASK entry " + std::to_string(index)).c_str());
  // There is one slot per index, so a newer failure overwrites the count and due time of an older
  // one.
  Retry& r = retryList_[index];
  r.count = count;
  r.due = Qit::now() + delay;
  armRetryTimer(r.due);
}

void EgrMaskProgrammerSm::repostBulk() {
  // The count lives in the programmer because each bulk attempt builds a new operation. Unlike
  // `repost`, a zero delay also goes through the timer, so the table is not rebuilt from inside
  // the completion handler.
  ++bulkFailures_;
  if (bulkFailures_ == 2)
    Qit::log(writeRefusedLog(), static_cast<int>(modId().value()),
             "the download of the whole EGR_MASK table");
  bulkRetryDue_ = Qit::now() + retryDelay(bulkFailures_);
  armRetryTimer(bulkRetryDue_);
}

void EgrMaskProgrammerSm::armRetryTimer(Qit::Seconds due) {
  // One clock serves the delayed single writes and the bulk write, so it may only be pulled
  // forward here. With the timer at 10.4, a due time of 10.9 changes nothing and 10.1 moves it;
  // `handleRetries` works out the next deadline when it fires.
  if (due < retryTimer_.timeMin()) retryTimer_.timeMinIs(due);
}

void EgrMaskProgrammerSm::handleRetries() {
  Qit::Ptr<EgrMaskProgrammerSm> const self(this);
  // Comparing with `self` also catches a module whose programmer has been replaced, not just one
  // that was removed.
  if (mlagHelper_ == nullptr || mlagHelper_->egrMaskProgrammer(modId()) != self) {
    // The module went: nothing of it is written any more.
    retryList_.clear();
    bulkRetryDue_ = Qit::infinity;
    return;
  }
  Qit::Seconds const now = Qit::now();
  std::vector<std::pair<Qit::U32, Qit::U16>> due;
  Qit::Seconds next = Qit::infinity;
  for (auto it = retryList_.begin(); it != retryList_.end();) {
    // With now at 10.0, an entry due at 9.95 is taken out for posting, while one due at 10.4 stays
    // and becomes a candidate for the next deadline.
    if (it->second.due <= now) {
      due.emplace_back(it->first, it->second.count);
      it = retryList_.erase(it);
    } else {
      next = std::min(next, it->second.due);
      ++it;
    }
  }
  bool const bulkDue = bulkRetryDue_ <= now;
  if (!bulkDue) next = std::min(next, bulkRetryDue_);
  // Set outright, and to infinity if nothing is left waiting. This comes before the posting below,
  // so that a deadline armed from there is not overwritten.
  retryTimer_.timeMinIs(next);
  QTRACE(mlagHelperTrace(), 7,
         "EgrMaskProgrammerSm::"
             << "handleRetries"
             << " modId " << modId().value() << " indexes " << due.size()
             << (bulkDue ? " and the bulk write" : ""));
  // An index queued meanwhile is written anyway.
  for (auto const& [index, count] : due) {
    // Leaving a queued entry alone also keeps its count, so a fresh change is not given the
    // failure count of the older write.
    if (!updateListHas(index)) updateListIs(index, count);
  }
  if (bulkDue) {
    bulkRetryDue_ = Qit::infinity;
    // The in-flight check is needed because `programAllEgrMasks` asserts that no bulk write is
    // outstanding.
    Qit::Ptr<EgrMaskSchanSm> const sm = egrMaskSchanSm();
    // A bulk write posted meanwhile and still in flight decides for itself.
    if (sm && !sm->requestIndexToTransactionIdIteratorConst().isMemberOf(SchanEgrMaskOperation::noIndex))
      programAllEgrMasks();
  }
}

void EgrMaskProgrammerSm::handleCoprocessorAttached() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskProgrammerSm::"
             << "handleCoprocessorAttached"
             << " modId " << modId().value() << " parked " << blockedList_.size() << " delayed "
             << retryList_.size() << (bulkRetryWaiting() ? " and the bulk write" : ""));
  BLINKLOG(5, "EgrMaskProgrammerSm::handleCoprocessorAttached modId %u", unsigned(modId().value()));
  Qit::Ptr<EgrMaskProgrammerSm> const self(this);
  Qit::Seconds const now = Qit::now();
  // The due times move but the counts stay, so a write that fails again carries on with its longer
  // delays instead of starting over. The posting itself is left to `handleRetries`, through the
  // timer.
  for (auto& [index, r] : retryList_) r.due = now;
  if (bulkRetryWaiting()) bulkRetryDue_ = now;
  if (!retryList_.empty() || bulkRetryWaiting()) armRetryTimer(now);
  // An index parked with nothing in flight was refused for want of a processor.
  Qit::Ptr<EgrMaskSchanSm> const sm = egrMaskSchanSm();
  // The loop runs over a copy, so a change to `blockedList_` cannot upset the iteration. An index
  // with a write in flight is skipped, as its completion decides what follows. A queued index
  // stays parked until a pass gets it accepted.
  for (auto const& [index, count] : std::map<Qit::U32, Qit::U16>(blockedList_)) {
    if (sm && !sm->requestIndexToTransactionIdIteratorConst().isMemberOf(index)) updateListIs(index, count);
  }
}

// ---- completions ----

void EgrMaskProgrammerSm::handleOperation(Qit::U64 const& transactionId) {
  QTRACE(mlagHelperTrace(), 9,
         "SchanCompletedReqSm::::"
             << "handleOperation"
             << " modId " << modId().value() << " transactionId " << transactionId);
  Qit::Ptr<SchanCompletedReq> const box = schanCompletedReq();
  Qit::Ptr<SchanEgrMaskOperation> const op = box ? box->operation(transactionId) : nullptr;
  // An operation already taken from the box is not found again, so a repeated call for the same
  // transaction ends here.
  if (!op) {
    QTRACE(mlagHelperTrace(), 9,
           "SchanCompletedReqSm::"
               << "handleOperation"
               << " Operation NULL ");
    return;
  }
  QTRACE(mlagHelperTrace(), 9,
         "EgrMaskProgrammerSm::"
             << "handleOperation"
             << " modId " << modId().value() << " transactionId " << transactionId);
  // Keep this programmer alive through the removals below, which may reach the helper.
  Qit::Ptr<EgrMaskProgrammerSm> const self(this);
  // The bookkeeping is cleared before the status is looked at, and even if the module is gone.
  // Otherwise the index would still count as in flight, and a re-post would be refused and parked
  // behind a write that has already ended. `op` holds its own reference and outlives the removal.
  box->operationDel(transactionId);
  if (Qit::Ptr<EgrMaskSchanSm> const sm = egrMaskSchanSm()) {
    sm->requestDel(transactionId);
    sm->requestIndexToTransactionIdDel(op->index());
  }
  // Looked up by module id, since the helper may by now hold another programmer for the module, or
  // none. Failures are re-posted through the one found here.
  Qit::Ptr<EgrMaskProgrammerSm> const current =
      mlagHelper_ ? mlagHelper_->egrMaskProgrammer(modId()) : nullptr;
  if (!current) {
    QTRACE(mlagHelperTrace(), 3,
           "SchanCompletedReqSm::::"
               << "handleOperation"
               << " Module already removed for modId " << modId().value());
    BLINKLOG(3, "SchanCompletedReqSm::::handleOperation Module already removed for modId %u",
             unsigned(modId().value()));
    return;
  }
  switch (op->status()) {
    case egrMaskCmdSuccess: {
      // This affects just the trace level: peer-link indexes and non-empty entries are reported at
      // 7, the rest at 9.
      bool const loud = mlagHelper_->peerLinkPortIndex(op->index()) ||
                        !mlagHelper_->hwEgrMaskEntry(modId(), op->index()).empty();
      QTRACE(mlagHelperTrace(), loud ? 7 : 9,
             "done - synced entry with index " << op->index() << " to modId " << modId().value());
      if (loud) {
        BLINKLOG(7, "done - synced entry with index %u to modId %u", op->index(), unsigned(modId().value()));
      }
      // A success ends the run of failures, so the next failed bulk write starts again with the
      // shortest delay.
      if (op->opType() == egrMaskBulkWrite) current->bulkFailures_ = 0;
      maybeUnblock(op->index());
      return;
    }
    case egrMaskCmdFailed:
    case egrMaskCmdTimedOut:
      if (op->opType() == egrMaskBulkWrite) {
        QTRACE(mlagHelperTrace(), 0, "EgrMask bulk write operation failed");
        BLINKLOG(0, "EgrMask bulk write operation failed");
        current->repostBulk();
        return;
      }
      QTRACE(mlagHelperTrace(), 3,
             "Resyncing entry with index " << op->index() << " to modId " << modId().value());
      BLINKLOG(3, "Resyncing entry with index %u to modId %u", op->index(), unsigned(modId().value()));
      // The operation carries the count it was posted with. A fresh write (0) that fails is
      // re-posted with 1, and if that fails too with 2, which brings in the delay and the log
      // message.
      current->repost(op->index(), static_cast<Qit::U16>(op->retriedCount() + 1u));
      return;
    default:
      QIT_ASSERT_TEXT(false, "0 && \"transaction has not completed \"");
  }
}

void EgrMaskProgrammerSm::handleOperation() {
  QTRACE(mlagHelperTrace(), 5,
         "EgrMaskProgrammerSm::"
             << "handleOperation"
             << " modId " << modId().value());
  BLINKLOG(5, "EgrMaskProgrammerSm::handleOperation modId %u", unsigned(modId().value()));
  Qit::Ptr<SchanCompletedReq> const box = schanCompletedReq();
  if (!box) return;
  // The ids are collected first because handling an operation deletes it from the box that is
  // being iterated.
  std::vector<Qit::U64> ids;
  for (auto it = box->operationIteratorConst(); it; ++it) ids.push_back(it.key());
  for (Qit::U64 const id : ids) handleOperation(id);
}

// ---- the bulk write ----

void EgrMaskProgrammerSm::programAllEgrMasks() {
  QTRACE(mlagHelperTrace(), 0,
         "EgrMaskProgrammerSm::"
             << "programAllEgrMasks"
             << " modId " << modId().value());
  BLINKLOG(0, "EgrMaskProgrammerSm::programAllEgrMasks modId %u", unsigned(modId().value()));
  QIT_ASSERT(egrMaskSchanSm());
  bulkRetryDue_ = Qit::infinity;  // this write replaces a failed one's re-post
  Qit::Ptr<EgrMaskSchanSm> const sm = egrMaskSchanSm();
  Qit::U64 const transactionId = sm->createTransactionId();
  Qit::Ptr<SchanEgrMaskOperation> const op = schanEgrMaskOperationFactory(transactionId);
  op->opTypeIs(egrMaskBulkWrite);
  // The caller must make sure that a processor is attached and that no earlier bulk write is in
  // flight; the second also keeps the shadow from being rebuilt under a running transfer.
  QIT_ASSERT_TEXT(sm->processorSet(), "egrMaskSchanSm()->processorSet()");
  QIT_ASSERT_TEXT(!sm->requestIndexToTransactionIdIteratorConst().isMemberOf(op->index()),
                  "!egrMaskSchanSm()->requestIndexToTransactionIdIteratorConst(). isMemberOf( "
                  "egrMaskOperation->index() ) && \"bulk-write req issued at non-init time\"");
  // Clearing first gives the indexes skipped below a zero mask and removes what an earlier
  // download left in the shadow.
  std::memset(hwShadowPtr_, 0, hwShadowSize());
  Kest::PerUnitBitmap const bitmap = mlagHelper_->mlagPbmp(modId());
  L2MemRegParam const& record = egressMaskRecord(chipModel());
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel());
  std::uint32_t const entryBytes = record.entryWords() * 4u;
  std::uint32_t const size = mlagHelper_->egrMaskTableSize();
  std::uint32_t n = 0;
  for (auto it = mlagHelper_->peerLinkPortIndexIteratorConst(); it; ++it) {
    Qit::U32 const index = it.key();
    std::optional<Qit::U32> const source =
        mlagHelper_->sourceModule(index, "EgrMaskProgrammerSm::programAllEgrMasks");
    // Skipped indexes keep the zero mask: those with no known source, those whose source is this
    // module itself, and those past the table's end, which would be written outside the shadow.
    if (!source || *source == modId().value() || index >= size) continue;
    // The view writes straight into the shadow. With 3-word entries, index 10 starts at byte 10 *
    // 3 * 4 = 120; the product is formed in `size_t`.
    EgressMaskEntry view(chipType, hwShadowPtr_ + std::size_t(index) * hwShadowEntryWordSize() * 4u,
                         static_cast<std::uint16_t>(entryBytes), false, 0);
    view.egressMaskIs(bitmap);
    op->bulkWriteIndexIs(index, true);
    ++n;
  }
  // One bitmap is enough for the operation, because the indexes recorded in the loop were all
  // given the same one.
  op->bulkWriteBitmapIs(bitmap);
  QTRACE(mlagHelperTrace(), 0,
         "prepare to bulk write egrMask table for modId " << modId().value() << " with " << n
                                                          << " non-zero entries");
  BLINKLOG(0, "prepare to bulk write egrMask table for modId %u with %u non-zero entries",
           unsigned(modId().value()), n);
  // Recorded before the request is handed over, so that the in-flight checks see this write and
  // its completion finds the record to remove.
  sm->requestIndexToTransactionIdIs(op->index(), transactionId);
  sm->requestIs(op);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrMaskProgrammerSm, "KeldaL2::EgrMaskProgrammerSm", "Qit::PtrInterface")
