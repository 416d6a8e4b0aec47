// The multicast reactor machine's chip modules: module insertion and removal, the per-module programmer
// reactor, and the handling of every finished L2MC request in the module's completion box.
#include <algorithm>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2RetryDelay.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

namespace {

// Whether the module is a fabric module: the feature agents' module cache says so where it knows the
// module, else the programmer (a module without front-panel interfaces).
bool isFabricModule(Qit::Ptr<KeldaL2McastHelper> const& h, Qit::Ptr<McastChipProgrammer> const& p) {
  // The cast gives null when the helper's acsd() is some other type, so a missing cache and a
  // module absent from it both end at the programmer's answer below.
  auto const* fcsd = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(h->acsd().ptr());
  if (fcsd && fcsd->modInfoCacheIteratorConst().isMemberOf(p->modId()))
    return fcsd->modInfoCache(p->modId()).isFabric();
  return p->fabric();
}

}  // namespace

// The handle is a function-local static: it is built once, on the first call, and the same one is
// handed out after that.
Qit::LogHandle& mcastBulkReadFailedLog() {
  static Qit::LogHandle handle(
      "KELDAL2_MCAST_BULK_READ_FAILED", 3,
      "Reading back the L2 multicast table of chip module %d failed %d times; the module is brought up from "
      "an empty shadow and its table read again every minute",
      "The multicast groups programmed on the chip module before the agent restarted could not be read back. "
      "Every group is written to the module again, and the table is read again every minute (at once when "
      "the "
      "module's coprocessor attaches); once it reads, the shadow holds what the chip holds.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

// Counts one more failed read and tells the caller whether to try again. With a maxBulkReadRetries
// of 3, failures 1 to 3 return true; the fourth logs "failed 4 times" and returns false. The count
// is erased at that point, so a later series of failures starts from 1 again.
bool MulticastHelperSm::bulkReadFailed(KeldaCentral::ModId modId) {
  int const failures = ++bulkReadFailures_[modId.value()];
  if (failures <= maxBulkReadRetries) return true;
  bulkReadFailures_.erase(modId.value());
  Qit::log(mcastBulkReadFailedLog(), static_cast<int>(modId.value()), failures);
  return false;
}

// Takes the delay from the module's failure count, so bulkReadFailed() has to run first for the
// count to include the latest failure. The lookup uses find() because operator[] would leave a
// zero entry behind; a module with no count is treated as having failed once.
void MulticastHelperSm::repostBulkRead(KeldaCentral::ModId modId, Qit::U64 failedId) {
  auto const f = bulkReadFailures_.find(modId.value());
  repostBulkRead(modId, failedId, retryDelay(f == bulkReadFailures_.end() ? 1u : std::uint32_t(f->second)));
}

// Holds one repost per module: a second call for the same module replaces both the time and the id
// of the first. A failedId of 0 does not name a read but marks a module whose read was given up.
// With a delay of zero or less the repost runs inside this call, together with whatever other
// reposts are due.
void MulticastHelperSm::repostBulkRead(KeldaCentral::ModId modId, Qit::U64 failedId, Qit::Seconds delay) {
  bulkReadReposts_[modId.value()] = {Qit::now() + delay, failedId};
  if (delay <= 0.0) {
    handleBulkReadReposts();
    return;
  }
  if (!bulkReadRepost_) bulkReadRepost_ = std::make_unique<BulkReadRepost>(this);
  // One timer serves all modules, so it may be moved earlier but not later here: with a wake-up
  // due in 10 seconds, a new delay of 60 leaves it at 10, and handleBulkReadReposts() then sets it
  // for the rest.
  bulkReadRepost_->timeMinIs(std::min(bulkReadRepost_->timeMin(), Qit::now() + delay));
}

// Works in two passes. The first takes the due entries out of the map and finds the earliest time
// among those that stay; the second sends the reads. No map iterator is live while requests are
// sent, so a repost made meanwhile cannot upset the loop.
void MulticastHelperSm::handleBulkReadReposts() {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  double const now = Qit::now();
  double next = Qit::infinity;
  std::vector<std::pair<std::uint16_t, Qit::U64>> due;
  for (auto it = bulkReadReposts_.begin(); it != bulkReadReposts_.end();) {
    if (it->second.first <= now) {
      due.emplace_back(it->first, it->second.second);
      it = bulkReadReposts_.erase(it);
      continue;
    }
    next = std::min(next, it->second.first);
    ++it;
  }
  // Set again on every run, as the time that woke the timer has passed; with no entry left it
  // becomes infinity and the timer rests. This comes before the helper check, so the timer is also
  // moved on when there is no helper, and the due entries are then dropped.
  if (bulkReadRepost_) bulkReadRepost_->timeMinIs(next);
  if (!h) return;
  for (auto const& [module, failedId] : due) {
    KeldaCentral::ModId const modId(module);
    Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(modId);
    // Still the read that failed, its module still waiting for it; or (id 0) a module whose read was given
    // up and not made since.
    bool const due = failedId == 0 ? p && h->bulkReadGivenUp(modId) && !p->bulkReadInProgress()
                                   : p && p->bulkReadInProgress() && p->bulkReadTransactionId() == failedId;
    // The module may have been removed, replaced or read successfully while the delay ran, so the
    // state is checked now and not when the repost was made. Without an engine there is nothing to
    // draw a transaction id from.
    if (!due || !p->mcastSchanSm()) {
      MTRACE(1, "handleBulkReadReposts modId %u: its read changed, not sent again", modId.value());
      continue;
    }
    // The repeated read gets a new transaction id, so a late completion of the failed one no
    // longer matches in handleBulkReadOperation().
    h->addBulkReadPendingOperation(modId, p->mcastSchanSm()->createTransactionId(), McastId(0),
                                   MaxL2MulticastGroupsAll());
  }
}

// ---- modules ----

void MulticastHelperSm::handleMcastChipProgrammer() {
  // Handles the known modules one by one, starting a new iteration for each, so that no iterator
  // is held while the per-module handler changes state. With modules 3 and 7, next goes 0, 4, 8
  // and the third search finds nothing. The iteration must yield keys in ascending order, since a
  // smaller key listed after a larger one would be passed over.
  MTRACE(8, "handleMcastChipProgrammer");
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  int next = 0;
  while (next < 65) {
    std::optional<KeldaCentral::ModId> found;
    for (auto it = h->mcastChipProgrammerIteratorConst(); it; ++it)
      if (it.key().value() >= next) {
        found = it.key();
        break;
      }
    if (!found) return;
    next = found->value() + 1;
    handleMcastChipProgrammer(*found);
  }
}

// Serves insertion and removal alike: the helper still having a programmer for the module means
// inserted, having none means removed. It may run again for a module that is already up, so the
// insertion steps must bear repeating.
void MulticastHelperSm::handleMcastChipProgrammer(KeldaCentral::ModId modId) {
  McastId const flood(1);
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  // The flood group counts as present whether it is already programmed or still pending. Both the
  // insertion and the removal path use this to decide if the flood entry has to be worked out
  // again.
  bool const floodGroup = h->hwMcastGrpEntry(flood) || h->pendingMcastGroup(flood);
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(modId);
  if (p) {
    MTRACE(1, "handleMcastChipProgrammer modId %u inserted", modId.value());
    // A fabric module is only marked as such, while a switch module is first given a position in
    // the port bitmaps. Both happen before the per-chip bitmap is created. The index read back in
    // the switch case serves the trace alone.
    if (isFabricModule(h, p)) {
      h->fabricModIdIs(modId, true);
    } else {
      auto const& mapper = h->intfToBitmapPositionMapper();
      mapper->unitIdToBmpIndexIs(modId);
      std::uint32_t const index = mapper->unitIdToBmpIndex(modId).value_or(0);
      MTRACE(1, "handleMcastChipProgrammer modId %u assigned with bmpIndex %lld", modId.value(), index);
      h->switchModIdIs(modId, true);
    }
    p->createPerChipBmp();
    p->attachToL2mcHwShadow();
    Qit::U32 const running = p->modInfo().runningGenId;
    Qit::U32 const shadow = p->hwShadowGenId();
    // A shadow recorded under another generation id does not describe the module as it runs now.
    // With a shadow id of 4 and a running id of 5, the shadow is reset here so that entries are
    // not taken as already programmed, and 5 is recorded at the end of the insertion.
    if (running != shadow) {
      MTRACE(1, "runningGenId mismatch: hwShadowGenId %u modInfo::runningGenId %u", shadow, running);
      p->resetL2mcHwShadow();
    }
    // A repeated run replaces the box and the engine: the requests still in flight on the old engine are
    // handed to the new box as timed out, so that each is sent again and no group stays pending.
    Qit::Ptr<MulticastSchanSm> const oldEngine = p->mcastSchanSm();
    // The box has to be replaced before the engine is built, because the engine is given the box
    // that the programmer holds at that moment.
    p->schanReqCompletionIs(schanReqCompletionFactory(modId));
    Qit::Ptr<MulticastSchanSm> const engine =
        multicastSchanSmFactory(p->modInfo(), p->cop(), mcastAccelIndex, mcastAccelPrefix,
                                p->schanReqCompletion(), timerWheel_, p.ptr(), h.ptr());
    p->mcastSchanSmIs(engine);
    engine->requestTimeoutIs(h->requestTimeout());
    if (oldEngine) {
      // The requests are copied out first, since requestDel() changes the collection being
      // iterated. The copied pointers also keep the operations alive once the old engine has let
      // go of them.
      std::vector<Qit::Ptr<SchanNonUnicastOperation>> inFlight;
      for (auto it = oldEngine->requestIteratorConst(); it; ++it) inFlight.push_back(it.value());
      for (auto const& op : inFlight) oldEngine->requestDel(op->transactionId());
      oldEngine->cleanup();
      for (auto const& op : inFlight) {
        // The status is set before the operation enters the box, because its arrival there
        // notifies the reactor, which chooses between retry, failure and success by completed().
        op->completedIs(SchanNonUnicastCompletionStatus::timedOut);
        p->schanReqCompletion()->operationIs(op);
      }
    }
    // The staged state is unknown from here until handleBulkReadOperation() reports the module as
    // initialized; removal sets it to uninitialized.
    if (Qit::Ptr<L2mcStagingConfig> const staging = h->l2mcStagingConfig())
      staging->stagedModIdIs(StagedModId(modId, StagedModId::unknown));
    // During a bulk read nothing is written yet: handleBulkReadOperation() schedules the flood
    // update and syncs the groups itself when the read ends. Doing it here as well would send
    // writes whose completions are dropped.
    if (!p->bulkReadInProgress()) {
      if (floodGroup) scheduleUpdateNonMlagPortFloodEntry(true);
      h->syncAllGroupsToModule(modId);
    }
    p->hwShadowGenIdIs(running);
    return;
  }
  MTRACE(1, "handleMcastChipProgrammer modId %u removed", modId.value());
  h->doModuleCleanup(modId);
  // No read has finished here. This is the call made after a good read, used so that a module
  // inserted later under the same id does not inherit the old one's failures.
  bulkReadSucceeded(modId);
  // The helper no longer has this programmer, so it is taken from the state machine's own lookup,
  // which must still hold it for the shadow and the engine to be shut down.
  Qit::Ptr<McastChipProgrammer> const gone = mcastChipProgrammer(modId);
  QIT_ASSERT_TEXT(gone, "mcastChipProgrammer( modId )");
  gone->resetL2mcHwShadow();
  if (gone->mcastSchanSm()) gone->mcastSchanSm()->cleanup();
  if (floodGroup) scheduleUpdateNonMlagPortFloodEntry(true);
  h->switchModIdDel(modId);
  h->fabricModIdDel(modId);
  if (Qit::Ptr<L2mcStagingConfig> const staging = h->l2mcStagingConfig())
    staging->stagedModIdIs(StagedModId(modId, StagedModId::uninitialized));
}

// ---- the per-module reactor ----

MulticastHelperSm::QitMcastChipProgrammer::QitMcastChipProgrammer(
    Qit::Ptr<McastChipProgrammer> const& programmer, MulticastHelperSm* sm)
    : Notifiee(sm), sm_(sm) {
  // The order matters. modId() asks the notifier, so the programmer is attached first. The clock
  // comes before the box because binding a box can handle completions already lying in it, and the
  // first of those arms the clock.
  qitAttach(programmer.ptr());
  schanReqCompletionCleanupClockIs(sm ? sm->timerWheel() : nullptr);
  schanReqCompletionIs(programmer ? programmer->schanReqCompletion() : nullptr);
}

// The two inner reactors hold a plain pointer back to this object. It is cleared before they are
// released, so that one kept alive by another reference finds no owner instead of a destroyed one.
MulticastHelperSm::QitMcastChipProgrammer::~QitMcastChipProgrammer() {
  qitDoZombieReactors(true);
  if (cleanupClock_) cleanupClock_->ownerIs(nullptr);
  if (completion_) completion_->ownerIs(nullptr);
  cleanupClock_ = nullptr;
  completion_ = nullptr;
}

// Without a programmer attached the result is 64, which stands for no module; callers look it up
// in the helper like any other id.
KeldaCentral::ModId MulticastHelperSm::QitMcastChipProgrammer::modId() const {
  return notifier() ? notifier()->modId() : KeldaCentral::ModId(64);
}

// An object that is not a chip programmer counts as null here. For a new programmer the box
// reactor is moved along too, as it would otherwise keep watching the former programmer's box.
void MulticastHelperSm::QitMcastChipProgrammer::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  auto const* p = dynamic_cast<McastChipProgrammer const*>(n.ptr());
  if (p == notifier().ptr()) return;
  qitAttach(p);
  if (p) schanReqCompletionIs(notifier()->schanReqCompletion());
}

void MulticastHelperSm::QitMcastChipProgrammer::hasNotificationActiveIs(bool on) {
  Qit::PtrInterface::hasNotificationActiveIs(on);
  if (cleanupClock_) cleanupClock_->hasNotificationActiveIs(on);
  if (completion_) completion_->hasNotificationActiveIs(on);
}

void MulticastHelperSm::QitMcastChipProgrammer::onUnsyncedGroup(McastId mcastId) {
  if (sm_ && !qitZombie()) handleUnsyncedGroup(mcastId);
}

// Runs when the programmer is given another box, as a repeated insertion does; without the
// rebinding, completions put in the new box would go unnoticed.
void MulticastHelperSm::QitMcastChipProgrammer::onSchanReqCompletion() {
  if (notifier()) schanReqCompletionIs(notifier()->schanReqCompletion());
}

// Acts once the module's last unsynced group is gone. With three groups to resync, the first two
// removals return at the size check and the third releases the pending groups, which were held
// back until then.
void MulticastHelperSm::QitMcastChipProgrammer::handleUnsyncedGroup(McastId const& mcastId) {
  MTRACE(8, "handleUnsyncedGroup mcastId %lld", mcastId.value());
  Qit::Ptr<KeldaL2McastHelper> const h = sm_->mcastHelper();
  if (!h) return;
  KeldaCentral::ModId const m = modId();
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(m);
  if (!p || p->unsyncedGroupSize() != 0) return;
  MTRACE(1, "Syncing process done for all existing l2mcast groups for modId %u", m.value());
  h->syncPendingGroupsToModule(m);
}

void MulticastHelperSm::QitMcastChipProgrammer::schanReqCompletionIs(
    Qit::Ptr<SchanReqCompletion> const& box) {
  if (completion_ && completion_->notifier() == box) return;
  if (!box) {
    schanReqCompletionDel();
    return;
  }
  if (!completion_) completion_ = new QitSchanReqCompletion(this);
  // The zombie state is copied before the box is bound, because binding handles the box's present
  // contents unless the reactor is a zombie.
  if (completion_->qitZombie() != qitZombie()) completion_->qitDoZombieReactors(qitZombie());
  bindReactor(*completion_, box);
}

// Moving the pointer out clears the member first, so nothing reached during the teardown finds the
// old reactor through this object. The watched box is read before the reactor is taken down and
// goes back to the caller.
Qit::Ptr<SchanReqCompletion> MulticastHelperSm::QitMcastChipProgrammer::schanReqCompletionDel() {
  Qit::Ptr<QitSchanReqCompletion> const old = std::move(completion_);
  if (!old) return nullptr;
  Qit::Ptr<SchanReqCompletion> const box = old->notifier();
  old->qitDoZombieReactors(true);
  old->ownerIs(nullptr);
  old->qitOwnerIs(nullptr);
  old->hasNotificationActiveIs(false);
  return box;
}

// A null wheel takes the clock reactor down in the same manner as the box reactor. A new wheel is
// bound last, when the zombie state is right, since binding may run a cleanup at once.
void MulticastHelperSm::QitMcastChipProgrammer::schanReqCompletionCleanupClockIs(
    Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  if (cleanupClock_ && cleanupClock_->notifier() == wheel) return;
  if (!wheel) {
    Qit::Ptr<QitSchanReqCompletionCleanupClock> const old = std::move(cleanupClock_);
    if (!old) return;
    old->qitDoZombieReactors(true);
    old->ownerIs(nullptr);
    old->qitOwnerIs(nullptr);
    old->hasNotificationActiveIs(false);
    return;
  }
  if (!cleanupClock_) cleanupClock_ = new QitSchanReqCompletionCleanupClock(this);
  if (cleanupClock_->qitZombie() != qitZombie()) cleanupClock_->qitDoZombieReactors(qitZombie());
  cleanupClock_->notifierIs(wheel);
}

// The box is emptied later from the clock, not while its completions are being handled. The flag
// lets one run serve a whole burst: of five completions, the first arms the clock and the other
// four return at once. It is set even without a clock, and binding a wheel later catches up on the
// work.
void MulticastHelperSm::QitMcastChipProgrammer::scheduleSchanReqCompletionCleanup() {
  if (cleanupScheduled_) return;
  MTRACE(8, "scheduleSchanReqCompletionCleanup");
  if (cleanupClock_) cleanupClock_->timeMinIs(Qit::now());
  cleanupScheduled_ = true;
}

void MulticastHelperSm::QitMcastChipProgrammer::doSchanReqCompletionCleanup() {
  if (!cleanupScheduled_ || !sm_) return;
  Qit::Ptr<KeldaL2McastHelper> const h = sm_->mcastHelper();
  KeldaCentral::ModId const m = modId();
  Qit::Ptr<McastChipProgrammer> const p = h ? h->mcastChipProgrammer(m) : nullptr;
  Qit::Ptr<SchanReqCompletion> const box = p ? p->schanReqCompletion() : nullptr;
  if (!box || box->operationSize() == 0) return;
  MTRACE(1, "to cleanup the storage of %u completed operation(s) for modId %u", box->operationSize(),
         m.value());
  // Drops every operation in the box, whatever its outcome. Anything needed for a retry has to be
  // in the pending or unsynced records by now, not in the operation. Disarming the clock and
  // clearing the flag then lets the next completion schedule a new run.
  box->operationDelAll();
  if (cleanupClock_) cleanupClock_->timeMinIs(Qit::infinity);
  cleanupScheduled_ = false;
}

// ---- the cleanup clock ----

MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletionCleanupClock::
    QitSchanReqCompletionCleanupClock(QitMcastChipProgrammer* owner)
    : NotifieeConst(nullptr, owner), owner_(owner) {}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletionCleanupClock::notifierIs(
    Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  if (wheel == notifier()) return;
  Kest::TimerWheel::NotifieeConst::notifierIs(wheel);
  // A cleanup asked for before there was a wheel is made up for here; with none scheduled the call
  // returns at its first check.
  if (wheel && owner_ && !qitZombie()) owner_->doSchanReqCompletionCleanup();
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletionCleanupClock::onTime() {
  if (owner_ && !qitZombie()) owner_->doSchanReqCompletionCleanup();
}

// ---- the completion box ----

MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::QitSchanReqCompletion(
    QitMcastChipProgrammer* owner)
    : Notifiee(owner), owner_(owner) {}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::notifierIs(
    Qit::Ptr<Qit::PtrInterface const> const& n) {
  auto const* box = dynamic_cast<SchanReqCompletion const*>(n.ptr());
  if (box == notifier().ptr()) return;
  qitAttach(box);
  // Operations put in the box before this reactor was bound gave it no notification, so they are
  // gone through now.
  if (box && !qitZombie()) handleOperation();
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::onOperation(Qit::U64 transactionId) {
  if (!qitZombie()) handleOperation(transactionId);
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::onOperationqitImmediate() {
  if (!qitZombie()) handleOperation();
}

// Finds the box through the helper, not through notifier(), so the answer is the module's current
// box even if the notification came from one replaced since. An id unknown to the current box is
// then ignored. The result is null once the module is gone.
Qit::Ptr<SchanReqCompletion>
MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::notifyingSchanReqCompletion() const {
  if (!owner_ || !owner_->multicastHelperSm()) return nullptr;
  Qit::Ptr<KeldaL2McastHelper> const h = owner_->multicastHelperSm()->mcastHelper();
  if (!h) return nullptr;
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(owner_->modId());
  return p ? p->schanReqCompletion() : nullptr;
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::handleOperation() {
  MTRACE(8, "MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::handleOperation");
  Qit::Ptr<SchanReqCompletion> const box = notifyingSchanReqCompletion();
  if (!box) return;
  // The ids are copied because handling one completion can change the box. For the same reason
  // each id is looked up again before it is handled.
  std::vector<Qit::U64> ids;
  for (auto it = box->operationIteratorConst(); it; ++it) ids.push_back(it.key());
  for (Qit::U64 id : ids)
    if (box->operation(id)) handleOperation(id);
}

namespace {

// A group write's completion (the group is pending on the module).
void handleWriteOperation(Qit::U64 const& transactionId, Qit::Ptr<SchanMulticastOperation const> const& op,
                          Qit::Ptr<KeldaL2McastHelper> const& h, KeldaCentral::ModId modId,
                          McastId const& mcastId, Qit::Ptr<McastChipProgrammer> const& p) {
  MTRACE(1, "handleWriteOperation for mcastId %lld modId %u transactionId %llu", mcastId.value(),
         modId.value(), transactionId);
  Qit::Ptr<PendingMcastGroup> const pending = h->pendingMcastGroup(mcastId);
  if (!pending) return;
  // A default-constructed operation means that the group is not waiting for this module, so the
  // completion has nothing left to settle.
  SchanMcastGroupPendingOperation const expected = pending->pendingOperation(modId);
  if (expected == SchanMcastGroupPendingOperation()) return;
  // Guards against late answers: if request 9 timed out and was sent again as 12, a completion of
  // 9 arriving afterwards must not settle 12.
  if (expected.transactionId() != transactionId) {
    MTRACE(1, "handleWriteOperation transactionId %llu not matching expected value %llu", transactionId,
           expected.transactionId());
    return;
  }
  switch (op->completed()) {
    case SchanNonUnicastCompletionStatus::timedOut: {
      MTRACE(1, "handleWriteOperation programming group with mcastId %lld to modId %u incomplete, retry now",
             mcastId.value(), modId.value());
      Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
      // With false the shadow is asked whether a write is still needed. If it already holds this
      // bitmap, the pending operation is dropped and nothing is sent; the new transaction id then
      // goes unused.
      if (p->writeL2mcEntryToHwShadow(mcastId, expected.singleChipBmp(), false) ==
          L2McEntryStatus::hwProgrammingNotNeeded) {
        MTRACE(1, "handleWriteOperation L2MC entry already correctly programmed for mcastId %lld modId %u",
               mcastId.value(), modId.value());
        pending->pendingOperationDel(modId);
        return;
      }
      MTRACE(1, "handleWriteOperation need to program L2MC entry for mcastId %lld modId %u", mcastId.value(),
             modId.value());
      // The pending record takes the new id before the request is sent. The other way round, a
      // quick completion would be compared with the old id and dropped, leaving the group pending.
      pending->pendingOperationIs(SchanMcastGroupPendingOperation(modId, tid, expected.singleChipBmp()));
      h->addPendingOperation(modId, tid, mcastId, expected.singleChipBmp());
      return;
    }
    case SchanNonUnicastCompletionStatus::failed:
      MTRACE(1, "handleWriteOperation programming failed fatally for mcastId %lld to modId %u",
             mcastId.value(), modId.value());
      h->handleFailedWrite(modId, mcastId, expected.singleChipBmp());
      return;
    // Any status but timedOut and failed counts as success. The shadow is written again with true,
    // now that the chip has taken the entry, and must answer that no programming is left; the
    // bitmap has to be the one that was sent. The pending operation is removed last.
    default: {
      Qit::Ptr<SingleChipBitmap const> const bmp = pending->pendingOperation(modId).singleChipBmp();
      L2McEntryStatus const rc = p->writeL2mcEntryToHwShadow(mcastId, bmp, true);
      QIT_ASSERT_TEXT(rc == L2McEntryStatus::hwProgrammingNotNeeded,
                      "rc == L2McEntryStatus::hwProgrammingNotNeeded_");
      h->writeSucceeded(modId, mcastId);
      pending->pendingOperationDel(modId);
      return;
    }
  }
}

// A resync write's completion (the group is programmed and written again to a module that came back).
void handleSyncOperation(Qit::U64 const& transactionId, Qit::Ptr<SchanMulticastOperation const> const& op,
                         Qit::Ptr<KeldaL2McastHelper> const& h, KeldaCentral::ModId modId,
                         McastId const& mcastId, Qit::Ptr<McastChipProgrammer> const& p) {
  MTRACE(1, "handleSyncOperation for mcastId %lld modId %u transactionId %llu", mcastId.value(),
         modId.value(), transactionId);
  // For a resync the expected id and bitmap come from the module's unsynced record, not from a
  // pending group as in handleWriteOperation().
  UnsyncedGroup const record = p->unsyncedGroup(mcastId);
  if (record.transactionId() != transactionId) {
    MTRACE(1, "handleSyncOperation transactionId %llu not matching expected value %llu", transactionId,
           record.transactionId());
    return;
  }
  switch (op->completed()) {
    case SchanNonUnicastCompletionStatus::timedOut:
      MTRACE(1, "handleSyncOperation syncing group with mcastId %lld to modId %u incomplete, retry now",
             mcastId.value(), modId.value());
      // The unsynced record is not deleted on this path, so the module still counts as resyncing
      // and its pending groups stay held back.
      h->syncProgrammedGroupToModule(modId, mcastId);
      return;
    case SchanNonUnicastCompletionStatus::failed:
      MTRACE(1, "handleSyncOperation syncing failed fatally for mcastId %lld to modId %u", mcastId.value(),
             modId.value());
      h->handleFailedWrite(modId, mcastId, record.singleChipBmp());
      return;
    default: {
      L2McEntryStatus const rc = p->writeL2mcEntryToHwShadow(mcastId, record.singleChipBmp(), true);
      QIT_ASSERT_TEXT(rc == L2McEntryStatus::hwProgrammingNotNeeded,
                      "rc == L2McEntryStatus::hwProgrammingNotNeeded_");
      h->writeSucceeded(modId, mcastId);
      // Removing the record comes last because it may empty the unsynced set, upon which
      // handleUnsyncedGroup() starts sending the pending groups.
      p->unsyncedGroupDel(mcastId);
      return;
    }
  }
}

}  // namespace

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::handleOperation(
    Qit::U64 const& transactionId) {
  Qit::Ptr<SchanReqCompletion> const box = notifyingSchanReqCompletion();
  if (!box) return;
  Qit::Ptr<SchanNonUnicastOperation> const base = box->operation(transactionId);
  if (!base) {
    MTRACE(8, "handleOperation nonUnicastOperation NULL ");
    return;
  }
  Qit::Ptr<SchanMulticastOperation> const op(dynamic_cast<SchanMulticastOperation*>(base.ptr()));
  if (!op) {
    MTRACE(8, "handleOperation Operation dynamic cast NULL ");
    return;
  }
  // Scheduled before the operation is sorted by type, so that completions dropped further down are
  // cleared from the box as well.
  if (owner_ && !owner_->schanReqCompletionCleanupScheduled()) owner_->scheduleSchanReqCompletionCleanup();
  Qit::Ptr<KeldaL2McastHelper> const h = owner_->multicastHelperSm()->mcastHelper();
  KeldaCentral::ModId const m = owner_->modId();
  Qit::I64 const groupIndex = op->groupIndex();
  MTRACE(1, "handleOperation for mcastId %lld modId %u transactionId %llu", groupIndex, m.value(),
         transactionId);
  // Must stay ahead of the bulk-read check below, which would otherwise drop the very completion
  // that ends the read, and the module would remain in that state.
  if (op->opType() == SchanNonUnicastOperationType::schanBulkRead) {
    handleBulkReadOperation(op, h, m);
    return;
  }
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(m);
  if (!p) return;
  // Nothing else is sent to a module while its table is being read back; a completion that arrives then
  // belongs to a request made before the read zeroed the shadow, and the resync after the read rewrites
  // every group.
  if (p->bulkReadInProgress()) {
    MTRACE(1, "handleOperation modId %u bulk read in progress: transactionId %llu dropped", m.value(),
           transactionId);
    return;
  }
  if (op->opType() == SchanNonUnicastOperationType::schanRead) {
    handleReadOperation(op, h, m);
    return;
  }
  // A finished clear has no pending record to settle, so it ends here; what passes this line has
  // to be a write.
  if (op->opType() == SchanNonUnicastOperationType::schanClear) return;
  QIT_ASSERT_TEXT(op->opType() == SchanNonUnicastOperationType::schanWrite,
                  "mcastOperation->opType() == SchanNonUnicastOperationType::schanWrite_");
  Qit::U32 const limit = MaxL2MulticastGroupsAll();
  // The limit applies to fabric modules alone: with a limit of 1000, index 999 is handled and 1000
  // is ignored there, while a switch module takes both.
  if (p->fabric() && groupIndex >= static_cast<Qit::I64>(limit)) {
    MTRACE(1, "handleOperationfabric module: mcastId %lld MaxL2MulticastGroupsAll %u", groupIndex, limit);
    return;
  }
  McastId const mcastId(groupIndex);
  // The choice depends on the module, not on the group: while even one unsynced group remains,
  // each write completion is taken as part of the resync and matched against the unsynced records.
  if (p->unsyncedGroupSize() != 0)
    handleSyncOperation(transactionId, op, h, m, mcastId, p);
  else
    handleWriteOperation(transactionId, op, h, m, mcastId, p);
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::handleReadOperation(
    Qit::Ptr<SchanMulticastOperation> const& op, Qit::Ptr<KeldaL2McastHelper> const& h,
    KeldaCentral::ModId modId) {
  McastId const mcastId(op->groupIndex());
  MTRACE(1, "handleReadOperation Received SchanAccel ReadOp Ack: modId %u transactionId %llu reqId %llu",
         modId.value(), op->transactionId(), op->reqId());
  // An answer counts while the command-line request that asked for it is still the current one.
  // The checks that follow also require the group's record to be waiting for this module and this
  // transaction.
  if (op->reqId() != h->mcastGroupHwCliReqId()) return;
  McastGroupHwCliRequest const request = h->mcastGroupHwCliRequest();
  if (request.empty()) return;
  Qit::Ptr<ReadPendingMcastGroup> const record = h->readPendingMcastGroup(mcastId);
  if (!record) return;
  SchanReadPendingOperation const expected = record->pendingOperation(modId);
  if (expected == SchanReadPendingOperation() || expected.transactionId() != op->transactionId()) return;
  switch (op->completed()) {
    // One module's timeout or failure ends the whole request: the user gets the message and the
    // request is cleaned up, so the other modules' answers no longer find anything to match. The
    // result of the socket write is ignored on purpose, as the cleanup is due either way.
    case SchanNonUnicastCompletionStatus::timedOut:
      (void)writeAllFd(static_cast<int>(request.socket()), "hardware read operation timed out\n");
      h->mcastGroupHwCliRequestCleanup();
      return;
    case SchanNonUnicastCompletionStatus::failed:
      (void)writeAllFd(static_cast<int>(request.socket()), "hardware read operation failed\n");
      h->mcastGroupHwCliRequestCleanup();
      return;
    default:
      // Success settles this module's part alone; other modules with a pending operation on the
      // record are still awaited.
      record->pendingOperationDel(modId);
      return;
  }
}

void MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion::handleBulkReadOperation(
    Qit::Ptr<SchanMulticastOperation> const& op, Qit::Ptr<KeldaL2McastHelper> const& h,
    KeldaCentral::ModId modId) {
  MTRACE(1, "handleBulkReadOperation for modId %u transactionId %llu", modId.value(), op->transactionId());
  MulticastHelperSm* const sm = owner_->multicastHelperSm();
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(modId);
  if (!p) return;
  // Lets through the completion of the read now expected. After a read is given up the expected id
  // is 0, which turns away what is left of it.
  if (op->transactionId() != p->bulkReadTransactionId()) {
    MTRACE(1, "handleBulkReadOperation transactionId %llu not matching expected value %llu",
           op->transactionId(), p->bulkReadTransactionId());
    return;
  }
  switch (op->completed()) {
    case SchanNonUnicastCompletionStatus::timedOut:
      MTRACE(1, "handleBulkReadOperation bulk reading L2MC table from modId %u incomplete, retry now",
             modId.value());
      // A timeout is sent again at once and not counted as a failure, so it does not bring the
      // module closer to being given up.
      h->addBulkReadPendingOperation(modId, p->mcastSchanSm()->createTransactionId(), McastId(0),
                                     MaxL2MulticastGroupsAll());
      return;
    case SchanNonUnicastCompletionStatus::failed:
      MTRACE(1, "handleBulkReadOperation bulk reading failed fatally for modId %u", modId.value());
      // The given-up test comes first, so a failure of one of the later reads skips
      // bulkReadFailed(): it is neither counted nor logged again. When a retry is allowed, the
      // return leaves the bulk read marked as in progress, which holds back other traffic and is
      // what handleBulkReadReposts() checks for.
      if (!h->bulkReadGivenUp(modId) && sm->bulkReadFailed(modId)) {
        sm->repostBulkRead(modId, op->transactionId());
        return;
      }
      // Given up (logged the first time): the module comes up from its zeroed shadow and every group is
      // written to it again; the reads still on the ring no longer match. The table is read back again a
      // minute later, and at once should the module's coprocessor attach (it may have been what failed
      // the read): once it reads, the shadow knows what the chip holds again.
      h->bulkReadGivenUpIs(modId);
      // Id 0 selects the given-up rule in handleBulkReadReposts(), which wants no read in
      // progress; that flag is cleared below, well before the delay ends.
      sm->repostBulkRead(modId, 0, kLongestRetryDelay);
      p->resetL2mcHwShadow();
      p->bulkReadTransactionIdIs(0);
      break;
    default:
      sm->bulkReadSucceeded(modId);
      h->bulkReadGivenUpDel(modId);
      break;
  }
  // Reached after a good read and after giving up. The flag has to fall before the groups are
  // synced, because handleOperation() drops write completions while it is set.
  p->bulkReadInProgressIs(false);
  MTRACE(2, "finished bulk Reading of L2MC table for modId %u", modId.value());
  if (sm->floodGroupPresent()) sm->scheduleUpdateNonMlagPortFloodEntry(true);
  h->syncAllGroupsToModule(modId);
  if (Qit::Ptr<L2mcStagingConfig> const staging = h->l2mcStagingConfig())
    staging->stagedModIdIs(StagedModId(modId, StagedModId::initialized));
}

}  // namespace KeldaL2
