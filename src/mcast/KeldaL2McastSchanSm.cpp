/*
 * Runs table requests for one chip module through a command ring and reports how each one ended. A
 * request is recorded under its transaction id, turned into a batch and queued; it then ends by
 * batch completion, by time-out or by failing to reach the ring. Each of those paths first removes
 * the request by its id, and the one that gets it sets the outcome and puts it in the completion
 * box, so later arrivals find nothing. A periodic clock ages the pending requests and must be
 * armed again after each pass. The multicast engine adds the building of its batches and tells the
 * group manager when a coprocessor attaches.
 */
#include "mcast/KeldaL2McastSchanSm.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "schan/KeldaL2SchanAccel.h"

namespace KeldaL2 {

namespace {

// Both engines trace through this one handle, so their messages are switched on and off together.
Qit::TraceHandle& engineTrace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2NonUnicastSchanSm");
  return h;
}

}  // namespace

// ---- construction and tear-down ----

NonUnicastSchanSm::NonUnicastSchanSm(KeldaCentral::ModuleInfo const& modInfo,
                                     SchanAccel::Coprocessor const& cop, KeldaCentral::AccelIndex accelIdx,
                                     Qit::String8 const& prefix,
                                     Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel)
    : SchanAccelSmBase(modInfo, cop, accelIdx, prefix) {
  // Both members must be set before the init call below, which reads timerWheel() to set up the
  // request clock.
  schanReqCompletion_ = schanReqCompletion;
  timerWheel_ = timerWheel;
  // This runs while only the base part of a derived engine exists. Virtual calls made from here
  // reach this class's versions, not the overrides of MulticastSchanSm.
  handleNonUcastSchanSmInit();
}

NonUnicastSchanSm::~NonUnicastSchanSm() {
  // Nothing of this engine may run again: the ring stops, the clock is muted and let go, and requests still
  // pending are dropped without a completion.
  cleanup();
  // The local reference keeps the clock alive until both calls are done.
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) {
    clock->qitDoZombieReactors(true);
    // Clearing the back pointer turns onTime() into a no-op and keeps notifierIs() from starting a
    // pass, so a clock that someone else still references cannot call into the destroyed engine.
    clock->nonUnicastSchanSmIs(nullptr);
  }
  requestClockDel();
  requestDelAll();
  timerWheel_ = nullptr;
  schanReqCompletion_ = nullptr;
}

NonUnicastSchanSm* NonUnicastSchanSm::NonUnicastSchanSmIs(
    KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
    KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
    Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
    Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  auto* sm = new NonUnicastSchanSm(modInfo, cop, accelIdx, prefix, schanReqCompletion, timerWheel);
  // Notifications are switched on after the constructor has returned, when virtual calls reach the
  // complete object.
  sm->hasNotificationActiveIs(true);
  return sm;
}

void NonUnicastSchanSm::handleNonUcastSchanSmInit() {
  QTRACE(engineTrace(), 5, "NonUnicastSchanSm::handleNonUcastSchanSmInit");
  BLINKLOG(5, "NonUnicastSchanSm::handleNonUcastSchanSmInit");
  // Initialisation may run once per engine; the flag is set at the end of this method, after the
  // ring and the clock are in place.
  QIT_ASSERT(!nonUcastSchanSmInit());
  initializeCmdRing();
  // The constructor was already given a coprocessor, so the slot counts as taken: addProcessor()
  // refuses another until deleteProcessor() has cleared it.
  processorSetIs(true);
  requestClockIs(timerWheel());
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) {
    // This arms the first time-out pass, one polling interval from now. handleRequestTimeout()
    // arms each one after that.
    clock->timeMinIs(Qit::now() + requestPollingInterval());
  }
  nonUcastSchanSmInitIs(true);
}

// ---- requests ----

Qit::U64 NonUnicastSchanSm::createTransactionId() {
  // The counter moves before it is read, so the caller gets the new value: a counter at 0 hands
  // out 1. That matters because processCmdBatchCompletion() asserts on id 0.
  nextTransactionIdInc(1);
  return nextTransactionId();
}

void NonUnicastSchanSm::requestIs(Qit::Ptr<SchanNonUnicastOperation> const& op) {
  // A null operation is ignored; otherwise the operation's own transaction id becomes the key by
  // which the completion paths find it.
  if (!op) return;
  requestIs(op->transactionId(), op);
}

void NonUnicastSchanSm::enqueueBatch(Qit::Ptr<KeldaL2SchanCmdsBase> const& batch, Qit::U64 id) {
  Qit::Ptr<SchanAccel::CmdRingConfig> const config = cmdRingConfig();
  // The tests run left to right, so nothing is queued on a missing or uninitialised ring, and a
  // refused batch takes the failure path below as well. The request must already be recorded under
  // id, or that path would find nothing to complete.
  if (config && initialized() && config->doCmdBatchEnq(batch)) {
    // The doorbell follows a successful enqueue, so it announces work that is already on the ring.
    config->doorbellIs(1);
    return;
  }
  // A ring that does not run would hold the request until its time-out: it fails at once instead.
  QTRACE(engineTrace(), 2, "NonUnicastSchanSm::enqueueBatch ring not running: failing transactionId " << id);
  BLINKLOG(2, "NonUnicastSchanSm::enqueueBatch ring not running: failing transactionId %llu",
           static_cast<unsigned long long>(id));
  completeFailed(id);
}

void NonUnicastSchanSm::completeFailed(Qit::U64 id) {
  // Removing the request is what entitles this call to complete it. A null result means that
  // another path has already done so, and no second completion is stored.
  Qit::Ptr<SchanNonUnicastOperation> const op = requestDel(id);
  if (!op) return;
  // The outcome is set before the operation goes into the box, so whoever reacts to the box sees
  // the final state.
  op->completedIs(failed);
  storeCompletion(op);
}

void NonUnicastSchanSm::storeCompletion(Qit::Ptr<SchanNonUnicastOperation> const& op) {
  Qit::Ptr<SchanReqCompletion> const box = schanReqCompletion();
  if (!box) {
    QTRACE(engineTrace(), 2,
           "NonUnicastSchanSm::storeCompletion no completion box: transactionId " << op->transactionId()
                                                                                  << " dropped");
    // Without a box the outcome survives only in the trace, as this method does not put the
    // request back among the pending ones.
    return;
  }
  box->operationIs(op);
}

void NonUnicastSchanSm::processCmdBatchCompletion(Qit::U64 const& transactionId, bool cmdFailed) {
  // The parameter is a reference, so the copy keeps the id usable in the messages below even if
  // removing the request releases what it referred to.
  Qit::U64 const id = transactionId;
  QTRACE(engineTrace(), 8,
         "NonUnicastCmdRingStatusSm::"
             << "processCmdBatchCompletion");
  BLINKLOG(8, "NonUnicastCmdRingStatusSm::processCmdBatchCompletion");
  // Id 0 stands for a completion that belongs to no known request, which is treated as a
  // programming error and not as a failed request.
  if (id == 0) {
    QTRACE(engineTrace(), 8, "Unknown command completion");
    BLINKLOG(8, "Unknown command completion");
    QIT_ASSERT(0);
  }
  QTRACE(engineTrace(), 8,
         "Completed L2NonUnicastSchanCommand:"
             << " transactionId " << id);
  BLINKLOG(8, "Completed L2NonUnicastSchanCommand: transactionId %llu", static_cast<unsigned long long>(id));
  // A batch may finish after its request was given up. If request 7 has timed out and its batch
  // completes later, the lookup returns null and the timedOut result already stored remains the
  // only one.
  Qit::Ptr<SchanNonUnicastOperation> const op = requestDel(id);
  if (!op) {
    QTRACE(engineTrace(), 2,
           "NonUnicastCmdRingStatusSm::"
               << "processCmdBatchCompletion"
               << " Command already timedout: transactionId " << id);
    BLINKLOG(
        2,
        "NonUnicastCmdRingStatusSm::processCmdBatchCompletion Command already timedout: transactionId %llu",
        static_cast<unsigned long long>(id));
    return;
  }
  // The missing coprocessor is tested before the command result, so a request fails in that state
  // even if its batch reported no error. Success needs both an attached coprocessor and no failed
  // command.
  if (!coprocessorAttached()) {
    QTRACE(engineTrace(), 7,
           "Error state( no attached processor ):"
               << " failing transactionId " << id);
    BLINKLOG(7, "Error state( no attached processor ): failing transactionId %llu",
             static_cast<unsigned long long>(id));
    op->completedIs(failed);
  } else if (cmdFailed) {
    // The chip refused (or never answered) a write or clear, or failed a read: the entry is not what the
    // request asked for, or was never read.
    QTRACE(engineTrace(), 2,
           "NonUnicastCmdRingStatusSm::processCmdBatchCompletion command failed: "
               << "failing transactionId " << id);
    BLINKLOG(
        2, "NonUnicastCmdRingStatusSm::processCmdBatchCompletion command failed: failing transactionId %llu",
        static_cast<unsigned long long>(id));
    op->completedIs(failed);
  } else {
    op->completedIs(success);
  }
  storeCompletion(op);
}

void NonUnicastSchanSm::handleRequestTimeout() {
  double const interval = requestPollingInterval();
  double const timeout = requestTimeout();
  // Expired requests are collected first and removed after the walk, because removing them inside
  // the loop would change the collection under its iterator.
  std::vector<Qit::Ptr<SchanNonUnicastOperation>> expired;
  for (auto it = requestIterator(); it; ++it) {
    Qit::Ptr<SchanNonUnicastOperation> const op = it.value();
    // Age is counted in passes, not measured: with a 1 s interval and a 5 s time-out a request
    // expires on its fifth pass, even if it was added just before the first. Sums can fall short:
    // ten additions of 0.1 give 0.9999999999999999, which misses a time-out of 1.0 without the
    // slack used below.
    op->elapsedTimeIs(op->elapsedTime() + interval);
    // A time-out of 0 switches expiry off. The age still grows, so a time-out set later also
    // counts the passes already made.
    if (timeout == 0.0) continue;
    // Passes are counted in whole intervals; the slack keeps a sum of inexact intervals from missing the
    // pass that reaches the time-out.
    if (!(op->elapsedTime() + interval * 1e-9 >= timeout) || op->overTimeLimit()) continue;
    QTRACE(engineTrace(), 8,
           "Transaction " << op->transactionId() << " hasn't completed in " << timeout << " secs");
    BLINKLOG(8, "Transaction %llu hasn't completed in %f secs ",
             static_cast<unsigned long long>(op->transactionId()), timeout);
    // The mark keeps a request from being counted and reported a second time should another pass
    // still find it pending.
    op->overTimeLimitIs(true);
    overTimeLimitNumInc(1);
    expired.push_back(op);
  }
  for (Qit::Ptr<SchanNonUnicastOperation> const& op : expired) {
    // Storing an earlier result may have led to this request being removed in the meantime; it is
    // completed here only if this call is the one that took it out.
    if (requestDel(op->transactionId()) != op) continue;
    op->completedIs(timedOut);
    storeCompletion(op);
  }
  if (Qit::Ptr<QitRequestClock> const clock = requestClockReactor()) {
    // Each pass has to schedule the next. Without this step, ageing would stop after one pass and
    // a lost batch would leave its request pending.
    clock->timeMinIs(Qit::now() + requestPollingInterval());
  }
}

// ---- coprocessor bookkeeping ----

bool NonUnicastSchanSm::addProcessor(Qit::String8 const& name, SchanAccel::Coprocessor const& cop) {
  QTRACE(engineTrace(), 8,
         "bool KeldaL2::NonUnicastSchanSm::addProcessor(Qit::String, const SchanAccel::Coprocessor&)");
  BLINKLOG(8, "bool KeldaL2::NonUnicastSchanSm::addProcessor(Qit::String, const SchanAccel::Coprocessor&)");
  // There is one coprocessor slot per engine. A second one is refused and the current one stays
  // until deleteProcessor() is called.
  if (processorSet()) {
    QTRACE(engineTrace(), 8,
           "NonUnicastSchanSm::"
               << "addProcessor"
               << "processor already set");
    BLINKLOG(8, "NonUnicastSchanSm::addProcessorprocessor already set");
    return false;
  }
  // The entry is rebuilt under the given name and takes only the id and the FAP mask from cop, so
  // the name inside cop is not used.
  coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor(name, cop.copId(), cop.fapmask()));
  processorSetIs(true);
  return true;
}

bool NonUnicastSchanSm::deleteProcessor() {
  QTRACE(engineTrace(), 8, "bool KeldaL2::NonUnicastSchanSm::deleteProcessor()");
  BLINKLOG(8, "bool KeldaL2::NonUnicastSchanSm::deleteProcessor()");
  if (!processorSet()) {
    QTRACE(engineTrace(), 8,
           "NonUnicastSchanSm::"
               << "deleteProcessor"
               << "processor not present");
    BLINKLOG(8, "NonUnicastSchanSm::deleteProcessorprocessor not present");
    return false;
  }
  coprocessorStatus()->coprocessorDel(cop().name());
  // From here on addProcessor() accepts a new coprocessor, while addPendingOperation() asserts
  // until one has been added.
  processorSetIs(false);
  return true;
}

// ---- hooks of the base machine ----

Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> NonUnicastSchanSm::createCmdRingStatusSm() {
  QTRACE(engineTrace(), 8, "NonUnicastSchanSm::createCmdRingStatusSm");
  BLINKLOG(8, "NonUnicastSchanSm::createCmdRingStatusSm");
  // The status machine gets the same ring configuration that enqueueBatch() queues on, so the two
  // must not be set up from different rings.
  return KeldaL2CmdRingStatusSmIs(cmdRingConfig(), cmdRingStatus());
}

Qit::Ptr<KeldaCentral::SchanErrorHelper> NonUnicastSchanSm::getSchanErrorHelper() const {
  QTRACE(engineTrace(), 5, "NonUnicastSchanSm::getSchanErrorHelper");
  BLINKLOG(5, "NonUnicastSchanSm::getSchanErrorHelper");
  return KeldaCentral::schanErrorHelperFactory();
}

// ---- the request clock ----

NonUnicastSchanSm::QitRequestClock::QitRequestClock(Qit::Ptr<Kest::TimerWheel const> const& wheel,
                                                    NonUnicastSchanSm* sm)
    : Kest::TimerWheel::NotifieeConst(wheel, sm), nonUnicastSchanSm_(sm) {}

void NonUnicastSchanSm::QitRequestClock::onTime() {
  // The pointer is null once the engine's destructor has let go of the clock; a tick that still
  // arrives then does nothing.
  if (nonUnicastSchanSm_ != nullptr) nonUnicastSchanSm_->handleRequestTimeout();
}

void NonUnicastSchanSm::QitRequestClock::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  // Setting the same wheel again must not count as a pass, since each pass adds a full interval to
  // the age of every pending request.
  if (wheel == notifier()) return;
  Kest::TimerWheel::NotifieeConst::notifierIs(wheel);
  // A pass runs at once after a change of wheel, which also sets the next due time. It ages the
  // pending requests by a whole interval, however little time has gone by since the last pass.
  if (nonUnicastSchanSm_ != nullptr) nonUnicastSchanSm_->handleRequestTimeout();
}

// ---- the L2MC engine ----

MulticastSchanSm::MulticastSchanSm(KeldaCentral::ModuleInfo const& modInfo,
                                   SchanAccel::Coprocessor const& cop, KeldaCentral::AccelIndex accelIdx,
                                   Qit::String8 const& prefix,
                                   Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                   Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                   McastChipProgrammerSchanIf* mcastChipProgrammer,
                                   McastHelperSchanIf* mcastHelper)
    : NonUnicastSchanSm(modInfo, cop, accelIdx, prefix, schanReqCompletion, timerWheel),
      mcastChipProgrammer_(mcastChipProgrammer),
      mcastHelper_(mcastHelper) {}

MulticastSchanSm* MulticastSchanSm::MulticastSchanSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                       SchanAccel::Coprocessor const& cop,
                                                       KeldaCentral::AccelIndex accelIdx,
                                                       Qit::String8 const& prefix,
                                                       Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                       Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                                       McastChipProgrammerSchanIf* mcastChipProgrammer,
                                                       McastHelperSchanIf* mcastHelper) {
  auto* sm = new MulticastSchanSm(modInfo, cop, accelIdx, prefix, schanReqCompletion, timerWheel,
                                  mcastChipProgrammer, mcastHelper);
  // The object is a complete MulticastSchanSm by now, so notifications reach its own overrides,
  // among them handleAttachedCoprocessor().
  sm->hasNotificationActiveIs(true);
  return sm;
}

void MulticastSchanSm::handleAttachedCoprocessor(Qit::String8 const& copName) {
  // The base class goes first so that its bookkeeping is done before the group manager is told.
  // The manager may answer with new requests, and addPendingOperation() fails those while no
  // coprocessor counts as attached.
  NonUnicastSchanSm::handleAttachedCoprocessor(copName);
  // The notification carries only a name, so the current collection is asked whether that
  // coprocessor is there or has gone.
  bool const attached = attachedCoprocessor()->hasCoprocessor(copName);
  QTRACE(engineTrace(), 5,
         "MulticastSchanSm::handleAttachedCoprocessor cop " << copName << " modId " << modId() << " attached "
                                                            << (attached ? 1 : 0));
  // Only an attach is passed on; a coprocessor that went away is just traced. An engine may also
  // run without a group manager.
  if (attached && mcastHelper_ != nullptr) mcastHelper_->moduleAttached(modId().value());
}

void MulticastSchanSm::addPendingOperation(Qit::ValidPtr<SchanMulticastOperation> const& op) {
  Qit::U64 const id = op->transactionId();
  QTRACE(engineTrace(), 8,
         "MulticastSchanSm::"
             << "addPendingOperation"
             << " Creating request:"
             << " transactionId " << id);
  BLINKLOG(8, "MulticastSchanSm::addPendingOperation Creating request: transactionId %llu",
           static_cast<unsigned long long>(id));
  // A coprocessor that was never set is a caller's error and asserts. One that is set but not
  // attached at the moment is a normal state and fails the request below.
  QIT_ASSERT(processorSet());
  if (!coprocessorAttached()) {
    QTRACE(engineTrace(), 7,
           "Error state( no attached processor ):"
               << " returning transactionId " << id);
    BLINKLOG(7, "Error state( no attached processor ): returning transactionId %llu",
             static_cast<unsigned long long>(id));
    // The request has not been recorded yet, so it is completed directly instead of through
    // completeFailed(), which would look it up by id and find nothing.
    op->completedIs(failed);
    storeCompletion(op);
    return;
  }
  // Recording comes before the batch is built and queued, because both the completion and the
  // failure path find the request by its id. A batch that finished before its request was recorded
  // would be taken for one that had timed out.
  requestIs(Qit::Ptr<SchanNonUnicastOperation>(op.ptr()));
  Qit::Ptr<KeldaL2SchanCmdsBase> const batch = getMulticastEgressSchanCmds(op);
  if (!batch) {
    // No batch could be built, but the request is already recorded. It has to be removed and
    // failed now, or it would stay pending until its time-out.
    completeFailed(id);
    return;
  }
  enqueueBatch(batch, id);
}

// ---- factories and list construction ----

Qit::Ptr<NonUnicastSchanSm> nonUnicastSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                     SchanAccel::Coprocessor const& cop,
                                                     KeldaCentral::AccelIndex accelIdx,
                                                     Qit::String8 const& prefix,
                                                     Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  // The static method returns a bare pointer; the counted reference made here is what owns the
  // engine.
  return NonUnicastSchanSm::NonUnicastSchanSmIs(modInfo, cop, accelIdx, prefix, schanReqCompletion,
                                                timerWheel);
}

Qit::Ptr<MulticastSchanSm> multicastSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                   SchanAccel::Coprocessor const& cop,
                                                   KeldaCentral::AccelIndex accelIdx,
                                                   Qit::String8 const& prefix,
                                                   Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                   Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                                   McastChipProgrammerSchanIf* mcastChipProgrammer,
                                                   McastHelperSchanIf* mcastHelper) {
  return MulticastSchanSm::MulticastSchanSmIs(modInfo, cop, accelIdx, prefix, schanReqCompletion, timerWheel,
                                              mcastChipProgrammer, mcastHelper);
}

Qit::Ptr<NonUnicastSchanSm> NonUnicastSchanSm::qitConstruct(Qit::GenericIf::List const& args) {
  // The arguments are taken by position, so the indexes below must keep the order of the factory's
  // parameters, and the count given here must match them.
  Qit::Reflect::ListArgs const a(args, "NonUnicastSchanSm", 6);
  return nonUnicastSchanSmFactory(
      a.at<KeldaCentral::ModuleInfo>(0, "modInfo"), a.at<SchanAccel::Coprocessor>(1, "cop"),
      a.at<KeldaCentral::AccelIndex>(2, "accelIdx"), a.at<Qit::String8>(3, "prefix"),
      a.at<Qit::Ptr<SchanReqCompletion>>(4, "schanReqCompletion"),
      a.at<Qit::Ptr<Kest::TimerWheel const>>(5, "timerWheel"));
}

Qit::Ptr<MulticastSchanSm> MulticastSchanSm::qitConstruct(Qit::GenericIf::List const& args) {
  // The first six arguments are the same as for the base engine. The last two are plain pointers
  // that the engine does not own, so the objects behind them must outlive it.
  Qit::Reflect::ListArgs const a(args, "MulticastSchanSm", 8);
  return multicastSchanSmFactory(
      a.at<KeldaCentral::ModuleInfo>(0, "modInfo"), a.at<SchanAccel::Coprocessor>(1, "cop"),
      a.at<KeldaCentral::AccelIndex>(2, "accelIdx"), a.at<Qit::String8>(3, "prefix"),
      a.at<Qit::Ptr<SchanReqCompletion>>(4, "schanReqCompletion"),
      a.at<Qit::Ptr<Kest::TimerWheel const>>(5, "timerWheel"),
      a.at<McastChipProgrammerSchanIf*>(6, "mcastChipProgrammer"),
      a.at<McastHelperSchanIf*>(7, "mcastHelper"));
}

}  // namespace KeldaL2

// The last argument names the parent type, so these strings have to follow the C++ inheritance:
// the multicast type names the non-unicast one, which names the base machine.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::NonUnicastSchanSm, "KeldaL2::NonUnicastSchanSm",
                      "KeldaCentral::SchanAccelSmBase")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastSchanSm, "KeldaL2::MulticastSchanSm", "KeldaL2::NonUnicastSchanSm")
