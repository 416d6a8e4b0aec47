/*
 * Serves queued requests to read a chip module's L2 table, one at a time because all reads share
 * one DMA cache. A review, run by a timer, drives each request from idle through reading to
 * handling its result and back; events such as a finished batch only record what happened, and the
 * next review acts on it. Transaction ids tie a batch to its request. A read that fails or times
 * out may be sent again under a new id; a module whose recovery is given up is withdrawn, and its
 * chip may later be asked to report its learned MACs.
 */
#include "mac/read/KeldaL2L2TableReadSm.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "common/KeldaL2RetryDelay.h"
#include "common/KeldaL2StagedModId.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "schan/KeldaL2ReadMemBulkSchanCmd.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2TableReadSm, "KeldaL2::L2TableReadSm", "Qit::PtrInterface")

namespace {

// Takes the module and the number of attempts, in that order, both unsigned. Logged by
// giveUpRecovery alone, after the last retry, so single failures show up only in the traces.
Qit::LogHandle recoveryReadFailed(
    "KELDAL2_L2_TABLE_RECOVERY_READ_FAILED", 3,
    "The L2 table of module %u could not be read back after %u attempts; its MAC entries are not recovered.",
    "After an agent restart the MAC table is rebuilt from the switch chips' own L2 tables. The read of this "
    "module's table never succeeded, so the module is withdrawn from the recovery: the MACs learned on its "
    "ports that the other chips hold are kept, and the module's entries are programmed again from software.",
    "If the message repeats, check the switch chip's S-channel and DMA health.", 0.0, 1.0, 0);

Qit::LogHandle fifoEnableReadFailed(
    "KELDAL2_L2_FIFO_ENABLE_READ_FAILED", 3,
    "The L2 modification FIFO enable register of module %u could not be read after %u attempts; its L2 "
    "table is not read back.",
    "After an agent restart a chip's L2 table is read back only when the chip still learns into its "
    "modification FIFO, which its FIFO enable register tells. That register could not be read, so the module "
    "is withdrawn from the recovery: the MACs learned on its ports that the other chips hold are kept, and "
    "the module's entries are programmed again from software.",
    "If the message repeats, check the switch chip's S-channel health.", 0.0, 1.0, 0);

// The third argument is the name of the command being answered, MACT_DIFF or MACT_MISSING, which
// comparisonUnread passes. A dump of the hardware table has no such message.
Qit::LogHandle comparisonReadFailed(
    "KELDAL2_L2_TABLE_COMPARISON_READ_FAILED", 3,
    "The L2 table of module %u could not be read after %u attempts; the %s answer names it as not read.",
    "A MAC table comparison reads each named module's L2 table and compares it with the software MAC table. "
    "This module's table could not be read, so nothing is known of its entries: the answer holds a row "
    "naming the module as not read instead of saying that it agrees.",
    "If the message repeats, check the switch chip's S-channel and DMA health.", 0.0, 1.0, 0);

// Takes the module and a short reason. It is logged both when the chip refuses the walk and when
// nothing was heard of it for the whole delay, so it can repeat once per round.
Qit::LogHandle lateReadFailed(
    "KELDAL2_L2_LATE_READ_FAILED", 3,
    "Module %u did not report the MACs learned on its ports (%s); the walk is made again in a minute.",
    "After an agent restart in which no chip's L2 table could be read back, each withdrawn module's chip is "
    "asked a minute later to report the MACs learned on its ports (and one of them the MACs on LAGs) "
    "through its modification FIFO, so that software learns them again. This module's chip did not take "
    "that walk: the MACs stay on the chips, and the walk is made again every minute, and at once when the "
    "module's coprocessor attaches, until the chip takes it.",
    "If the message repeats, check the switch chip's S-channel health.", 0.0, 1.0, 0);

// The largest L2 table, in bytes, of any supported chip model: the read cache must hold it.
std::uint32_t largestL2TableBytes() {
  std::uint64_t most = 0;
  // Models without an L2 entry record are skipped. The product is formed in 64 bits so that
  // entries times words times 4 can't wrap before the largest is chosen; 294912 entries of 4
  // words, for instance, come to 4718592 bytes.
  for (auto const& row : KeldaCentral::kChipModels) {
    L2MemRegParam::PtrConst const p = L2MemRegInfo::memRegParam(row.model, l2Entry);
    if (p) most = std::max<std::uint64_t>(most, std::uint64_t(p->maxEntries()) * p->entryWords() * 4);
  }
  return static_cast<std::uint32_t>(most);
}

}  // namespace

// The handles live in the unnamed namespace, so these functions are how code outside reaches them.
// They return the same object each time, not a copy.
Qit::LogHandle& keldaL2TableRecoveryReadFailed() { return recoveryReadFailed; }
Qit::LogHandle& keldaL2FifoEnableReadFailed() { return fifoEnableReadFailed; }
Qit::LogHandle& keldaL2TableComparisonReadFailed() { return comparisonReadFailed; }
Qit::LogHandle& keldaL2LateReadFailed() { return lateReadFailed; }

// ---- the review timer ---------------------------------------------------------------------------------

L2TableReadSm::QitL2TableReadTimer::QitL2TableReadTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel,
                                                        L2TableReadSm* owner)
    : NotifieeConst(wheel, owner), l2TableReadSm_(owner) {}

// A change to another wheel runs a review at once, so that requests queued meanwhile are not left
// waiting. Setting the same wheel again or taking the wheel away runs none, nor does a timer that
// is being taken down.
void L2TableReadSm::QitL2TableReadTimer::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  Qit::Ptr<Kest::TimerWheel const> const old = notifier();
  NotifieeConst::notifierIs(wheel);
  if (wheel && wheel != old && l2TableReadSm_ != nullptr && !qitZombie())
    l2TableReadSm_->handleL2TableReadReq();
}

void L2TableReadSm::QitL2TableReadTimer::onTime() {
  // Both tests matter while the reader goes away: l2TableReadTimerDel clears the owner and makes
  // the timer a zombie, and a late expiry must then not reach the reader.
  if (l2TableReadSm_ != nullptr && !qitZombie()) l2TableReadSm_->handleL2TableReadReq();
}

// ---- construction -------------------------------------------------------------------------------------

Qit::Ptr<L2TableReadSm> L2TableReadSm::L2TableReadSmIs(KeldaL2MacAddrSmHelperIf* macHelper,
                                                       Qit::Ptr<Kest::TimerWheel> const& timerWheel) {
  return new L2TableReadSm(macHelper, timerWheel);
}

L2TableReadSm::L2TableReadSm(KeldaL2MacAddrSmHelperIf* macHelper,
                             Qit::Ptr<Kest::TimerWheel> const& timerWheel)
    : macHelper_(macHelper), timerWheel_(timerWheel) {
  // All of the setup happens in the constructor, the DMA memory included, so a request may be
  // queued as soon as the object exists.
  handleInitialized();
}

L2TableReadSm::~L2TableReadSm() {
  // The timers first: no review runs while the rest goes. The read cache stays allocated.
  if (lateRead_) lateRead_->owner = nullptr;
  // Walks still in flight are detached one by one, so that a result that arrives later doesn't
  // call into a reader that is gone.
  for (std::uint32_t m = 0; m < lateWalks_.size(); ++m) lateWalkDel(m);
  l2TableReadTimerDel();
  mismatchEntryTable_.clear();
  tblIndex_.clear();
  clearPendingL2xEntryId_.clear();
  l2TableReadReqQueue_.clear();
  timerWheel_ = nullptr;
}

// Creates the timer on first use and moves it to the new wheel after that. A null wheel means
// deletion, so callers need no separate call to stop the reviews.
void L2TableReadSm::l2TableReadTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  if (!wheel) {
    l2TableReadTimerDel();
    return;
  }
  if (!l2TableReadTimer_) {
    l2TableReadTimer_ = new QitL2TableReadTimer(wheel, this);
    return;
  }
  l2TableReadTimer_->notifierIs(Qit::Ptr<Kest::TimerWheel const>(wheel));
}

void L2TableReadSm::l2TableReadTimerDel() {
  if (!l2TableReadTimer_) return;
  // The order matters: the timer is made a zombie first, then loses its owner and its wheel, and
  // last its reference. Reversed, unhooking the wheel could still set off a reaction that runs a
  // review.
  l2TableReadTimer_->qitDoZombieReactors(true);
  l2TableReadTimer_->l2TableReadSmIs(nullptr);
  l2TableReadTimer_->notifierIs(nullptr);
  l2TableReadTimer_ = nullptr;
}

void L2TableReadSm::handleInitialized() {
  QTRACE(macTrace(), 8, "L2TableReadSm::handleInitialized");
  initializedIs(true);
  l2TableReadTimerIs(timerWheel_);
  // The process name labels the allocation. An environment without the variable gets the fixed
  // name, since a null must not reach the allocator.
  char const* const process = std::getenv("AGENT_PROCESS_NAME");
  char const* const owner = process != nullptr ? process : "@KeldaL2MacAddrSmHelper";
  // Large enough for every supported chip's whole table: a read never runs past the cache.
  std::uint32_t const bytes = std::max(readCacheMinBytes, largestL2TableBytes());
  // The cache has two addresses: this one, given to the chip for its DMA writes, and the mapped
  // pointer through which software reads the same bytes. Both are needed, and either failing stops
  // the agent, as no read could work without them.
  std::uint32_t const pa = dmamem_alloc_func(readCacheName, bytes, owner);
  QIT_ASSERT(pa);
  void* const ptr = dmamem_map(readCacheName, 1, 0, 0);
  QIT_ASSERT(ptr);
  buf_ = static_cast<std::uint8_t*>(ptr);
  dmaBaseAddrIs(pa);
  readCacheBytesIs(bytes);
  enterState(l2TableReadSmIdle);
}

// ---- events -------------------------------------------------------------------------------------------

void L2TableReadSm::enterState(L2TableReadSmState s) {
  QTRACE(macTrace(), 8, "L2TableReadSm::enterState state " << s);
  stateIs(s);
  // The time of entry is the start of the timeout clock, so entering the same state again, as
  // repostRead does, gives the new read a full period.
  enterStateTimeIs(Qit::now());
}

// Only queues the request and asks for a review. A request that comes in while another is being
// read waits its turn, because the review looks at the head alone.
void L2TableReadSm::newReqIs(L2TableReadReq const& req) {
  QTRACE(macTrace(), 8,
         "L2TableReadSm::newReqIs modId " << req.modId() << " id " << req.id() << " socket " << req.socket());
  l2TableReadReqQueueEnq(req);
  scheduleReview();
}

// Called when a read batch ends, well or badly. It records the outcome and leaves the queue and
// the state alone; the review decides what follows.
void L2TableReadSm::handleSchanResult(std::uint64_t const& id, bool tableRead) {
  QTRACE(macTrace(), 8, "L2TableReadSm::handleSchanResult id " << id << " read " << tableRead);
  if (state() != l2TableReadSmReading) return;
  // Only the read in progress counts: a late answer of a read sent again is forgotten. A read sent again
  // takes a new id, above those of the requests queued behind it, so the head's id is what tells.
  if (l2TableReadReqQueueSize() == 0 || l2TableReadReqQueueHead().id() != id || id == readTransactionId())
    return;
  if (!tableRead) {
    // Kept apart from readTransactionId, so that the review can tell a failed read from one still
    // running and needn't wait for the timeout.
    failedTransactionId_ = id;
    scheduleReview();
    return;
  }
  QTRACE(macTrace(), 8, "set readTransactionId to " << id);
  readTransactionIdIs(id);
}

// With the state entered at 100 and a maxDelay of 30, a review at 120 looks again at 130. A review
// at exactly 130 has not timed out yet and looks again at 130 + reviewDelay.
void L2TableReadSm::scheduleDeadline() {
  // A request times out only once more than maxDelay has passed: a review that falls on the deadline
  // itself looks again a little later rather than at a time already past.
  double const deadline = enterStateTime() + maxDelay();
  scheduleReview(deadline > Qit::now() ? deadline : Qit::now() + reviewDelay);
}

void L2TableReadSm::scheduleReview(double t) {
  // Without a timer, as after l2TableReadTimerDel, the call does nothing and queued requests stay
  // where they are.
  if (l2TableReadTimer_) l2TableReadTimer_->timeMinIs(t);
}

Qit::U64 L2TableReadSm::createTransactionId() {
  // The counter is raised before it is read, so two calls never give the same id: from 7 the next
  // two are 8 and 9. Reads sent again draw from this counter too, which is how they get an id
  // above all earlier ones.
  nextTransactionIdIs(nextTransactionId() + 1);
  return nextTransactionId();
}

// ---- the review ---------------------------------------------------------------------------------------

bool L2TableReadSm::maybeRemoveL2TableReadReq() {
  QTRACE(macTrace(), 8, "L2TableReadSm::maybeRemoveL2TableReadReq");
  bool removed = false;
  // Drops requests from the head while their module has no programmer, so several for a removed
  // module go in one review. The loop stops at the first request that can be served.
  while (l2TableReadReqQueueSize() != 0) {
    L2TableReadReq const head = l2TableReadReqQueueHead();
    // A request without a module closes an answer. It must stay, even if all its modules are gone,
    // because it is what writes the answer and closes the requester's socket.
    if (head.modId().isNull()) break;
    if (macHelper_->macProgrammer(head.modId())) break;
    QTRACE(macTrace(), 8, "remove req for modId " << head.modId());
    l2TableReadReqQueueDeq();
    // The retry counts belong to the request just dropped. Left as they were, a pending repostAt_
    // would hold up a request it has nothing to do with.
    readRetries_ = 0;
    readFailures_ = 0;
    repostAt_ = 0.0;
    enterState(l2TableReadSmIdle);
    removed = true;
  }
  return removed;
}

// Ends a recovery request whose retries are used up. The reader takes head as the request to drop,
// so it must still be at the front of the queue. attempts goes only into the log and the trace.
void L2TableReadSm::giveUpRecovery(L2TableReadReq const& head, std::uint32_t attempts) {
  QTRACE(macTrace(), 0,
         "L2TableReadSm::handleL2TableReadReq recovery read of modId " << head.modId() << " given up after "
                                                                       << attempts << " attempts");
  BLINKLOG(0, "L2TableReadSm::handleL2TableReadReq recovery read of modId %u given up", head.modId().value());
  Qit::log(recoveryReadFailed, std::uint32_t(head.modId().value()), attempts);
  // The request is off the queue and the reader idle before the module is withdrawn, so that
  // whatever the staging change sets off finds the reader ready for the next request.
  l2TableReadReqQueueDeq();
  readRetries_ = 0;
  readFailures_ = 0;
  repostAt_ = 0.0;
  enterState(l2TableReadSmIdle);
  recoveryGivenUp(head.modId());
  scheduleReview();
}

// Withdraws a module from the recovery without losing the MACs learned on its ports. It handles
// both orders: if a reference was read before, the shadow entries are credited here; if it comes
// later, unreadModules_ makes buildL2xHardwareShadow credit them as it stores them.
void L2TableReadSm::recoveryGivenUp(KeldaCentral::ModId modId) {
  if (!modId.isNull() && modId.value() < 64) {
    std::uint64_t const bit = std::uint64_t(1) << modId.value();
    unreadModules_ |= bit;
    // The MACs learned on the module's ports that the shadow already holds (a reference read before) stay
    // learned there; a reference read later credits them as it stores them.
    if (MacTblShadow* const shadow = macHelper_->macTblShadowWhole()) {
      std::uint32_t credited = 0;
      Qit::Ptr<MacAddrTblShadow> const tbl = shadow->tbl();
      // The keys are collected first and the entries changed afterwards, so that the table isn't
      // edited under its own iterator.
      std::vector<Bridging::MacVlanPair> keys;
      for (auto it = tbl->macEntryIteratorConst(); it; ++it) {
        MacEntry const& e = it.value();
        // Static entries are not learned, and a trunk entry's module number doesn't say where it
        // was learned, so neither is credited. Entries that already carry the bit are skipped and
        // don't count as credited.
        if (e.staticEntry() == 0 && e.trunkPort() == 0 && e.modId() == modId.value() &&
            (e.learningBitmap() & bit) == 0)
          keys.push_back(it.key());
      }
      for (auto const& key : keys) {
        tbl->macEntryEdit(key, [bit](MacEntry& e) {
          e.learningBitmapIs(e.learningBitmap() | bit);
          return true;
        });
        ++credited;
      }
      QTRACE(macTrace(), 2,
             "L2TableReadSm::recoveryGivenUp modId " << modId << ": " << credited
                                                     << " MAC(s) learned there kept");
    }
  }
  // While no module was read back, nothing in software stands for the module's MACs: it is read again
  // later (handleLateReads).
  if (!modId.isNull() && modId.value() < 64 && !l2xHwShadowRecoveredFromReferenceModule()) {
    // The trunk request is raised again with each withdrawn module, since MACs on trunks belong to
    // no single module and one chip has to report them for all.
    lateReadModules_ |= std::uint64_t(1) << modId.value();
    lateTrunksDue_ = true;
    armLateReads(Qit::now() + lateReadDelay);
    QTRACE(macTrace(), 0,
           "L2TableReadSm::recoveryGivenUp modId " << modId << ": no module read back, read again in "
                                                   << lateReadDelay << " s");
  }
  // Withdrawn from the recovery, so that staging goes on without it.
  macHelper_->l2xStagingConfig()->stagedModIdIs(StagedModId(modId, StagedModId::uninitialized));
}

void L2TableReadSm::armLateReads(double at) {
  if (!lateRead_) lateRead_ = std::make_unique<LateRead>(this);
  // Only ever brings the time forward: with a look due at 60, a call for 90 changes nothing and
  // one for 30 moves it. To push it back, the time must first be set to infinity, as
  // handleLateReads does.
  if (lateRead_->timeMin() > at) lateRead_->timeMinIs(at);
}

// Detaches the walk from the reader before dropping it, so a result that comes in later has nobody
// to report to. The module number must lie within lateWalks_; an empty place is fine.
void L2TableReadSm::lateWalkDel(std::uint32_t m) {
  if (!lateWalks_[m]) return;
  lateWalks_[m]->readerDel();
  lateWalks_[m] = nullptr;
}

void L2TableReadSm::handleLateReads() {
  // Cleared first, because armLateReads never moves a set time back. With the old, already reached
  // time still in place, the next round could not be put off.
  if (lateRead_) lateRead_->timeMinIs(Qit::infinity);
  if (l2xHwShadowRecoveredFromReferenceModule()) {
    // A module was read back since: it holds the MACs learned on the withdrawn modules' ports.
    QTRACE(macTrace(), 2, "L2TableReadSm::handleLateReads a module was read back: nothing read again");
    lateReadModules_ = 0;
    for (std::uint32_t m = 0; m < lateWalks_.size(); ++m) lateWalkDel(m);
    return;
  }
  for (std::uint32_t m = 0; m < 64; ++m) {
    if (((lateReadModules_ >> m) & 1) == 0) continue;
    Qit::Ptr<KeldaSchanMacProgrammer> const p = macHelper_->macProgrammer(KeldaCentral::ModId(m));
    if (!p) {
      // The module went: its chip, should it come again, starts afresh.
      QTRACE(macTrace(), 2, "L2TableReadSm::handleLateReads modId " << m << " removed: not read again");
      lateReadModules_ &= ~(std::uint64_t(1) << m);
      lateWalkDel(m);
      continue;
    }
    if (lateWalks_[m]) {
      // A walk younger than the delay is still waited for, so a chip never has two of this
      // reader's walks at once. An older one is dropped and a new one sent below in the same pass.
      if (Qit::now() - lateWalks_[m]->sentAt() < lateReadDelay) continue;
      // Sent a minute ago and never heard: as good as not taken.
      Qit::log(lateReadFailed, m, "its walk was not heard of");
      lateWalkDel(m);
    }
    // The module stays due without a walk being sent. handleModuleAttached sends it as soon as the
    // coprocessor is there, and the next round is a second chance.
    if (!p->coprocessorAttached()) {
      QTRACE(macTrace(), 2,
             "L2TableReadSm::handleLateReads modId " << m << " has no coprocessor: read when it attaches");
      continue;
    }
    sendLateWalk(m, *p);
  }
  // Looked at again a minute later while any module is due: walks not taken are sent again.
  if (lateReadModules_ != 0) armLateReads(Qit::now() + lateReadDelay);
}

void L2TableReadSm::sendLateWalk(std::uint32_t m, KeldaSchanMacProgrammer& programmer) {
  // One walk at a time asks for the MACs on trunks. If module 3's walk in flight already asks for
  // them, module 5's does not; lateTrunksDue_ stays set until a walk that asked is taken, so after
  // a refusal another one asks again.
  bool trunks = lateTrunksDue_;
  for (auto const& w : lateWalks_)
    if (w && w->trunks()) trunks = false;
  QTRACE(macTrace(), 0,
         "L2TableReadSm::sendLateWalk modId " << m << " read again: its learned MACs reported"
                                              << (trunks ? ", those on trunks too" : ""));
  BLINKLOG(0, "L2TableReadSm::sendLateWalk modId %u read again", m);
  Qit::Ptr<LateWalkSm> const walk = new LateWalkSm(this, KeldaCentral::ModId(m), trunks);
  // The walk takes its place before it is handed to the programmer. handleLateWalkResult accepts
  // only the walk found there, so a result given during the call would otherwise be thrown away.
  lateWalks_[m] = walk;
  walk->sentIs(programmer.reportEntriesLearnedHere(trunks, walk));
}

void L2TableReadSm::handleLateWalkResult(LateWalkSm const& walk, bool taken) {
  std::uint32_t const m = walk.modId().value();
  // Compares the object, not just the module number. A walk that was replaced after its delay may
  // still answer, and its answer must not settle the newer walk for the same module.
  if (m >= lateWalks_.size() || lateWalks_[m].ptr() != &walk) return;
  lateWalkDel(m);
  // Nothing is left to do if a module was read back in the meantime or this one is no longer due.
  // The finished walk has been removed before this, so it can't block a later one.
  if (l2xHwShadowRecoveredFromReferenceModule() || ((lateReadModules_ >> m) & 1) == 0) return;
  if (taken) {
    QTRACE(macTrace(), 0,
           "L2TableReadSm::handleLateWalkResult modId " << m << ": its learned MACs reported"
                                                        << (walk.trunks() ? ", those on trunks too" : ""));
    // Only a walk that was taken settles the module, and the trunks only if this walk asked for
    // them. A refused walk leaves both due and arms another round.
    lateReadModules_ &= ~(std::uint64_t(1) << m);
    if (walk.trunks()) lateTrunksDue_ = false;
    return;
  }
  QTRACE(macTrace(), 0,
         "L2TableReadSm::handleLateWalkResult modId " << m << ": walk not taken, sent again later");
  BLINKLOG(0, "L2TableReadSm::handleLateWalkResult modId %u walk not taken", m);
  Qit::log(lateReadFailed, m, "the chip did not take its walk");
  armLateReads(Qit::now() + lateReadDelay);
}

void L2TableReadSm::handleModuleAttached(KeldaCentral::ModId modId) {
  std::uint32_t const m = modId.value();
  // Module numbers from 64 up, null included, are turned away before the shift and the index. A
  // walk already in flight is left to finish, so attaching twice sends nothing twice.
  if (m >= 64 || ((lateReadModules_ >> m) & 1) == 0 || lateWalks_[m]) return;
  if (l2xHwShadowRecoveredFromReferenceModule()) return;
  Qit::Ptr<KeldaSchanMacProgrammer> const p = macHelper_->macProgrammer(modId);
  if (!p || !p->coprocessorAttached()) return;
  sendLateWalk(m, *p);
}

// The socket isn't part of the constructor and has to be carried over by hand. Without it, the
// answer to a comparison would go to descriptor 0.
void L2TableReadSm::repostRead(L2TableReadReq const& head) {
  // Sent again under a new id, so that a late completion of the earlier read is told apart.
  L2TableReadReq again(head.reqType(), head.modId(), createTransactionId());
  again.socketIs(head.socket());
  // Replaces the head under its own queue key, so the request keeps its turn although its id is
  // now higher than those behind it.
  l2TableReadReqQueueIs(l2TableReadReqQueue_.first()->key(), again);
  enterState(l2TableReadSmReading);
  scheduleReview(enterStateTime() + maxDelay());
  // Sent last, after the state and its time are set: an empty table is marked as read within this
  // call, and a batch may answer soon after.
  insertSchanReadReq(again);
}

// Handles a read that ended with an error, as opposed to one never heard of. Both recovery and
// comparison requests are tried again, up to a limit, and what happens past it depends on the
// kind.
void L2TableReadSm::handleFailedRead(L2TableReadReq const& head) {
  ++readFailures_;
  QTRACE(macTrace(), 0,
         "L2TableReadSm::handleL2TableReadReq table of modId " << head.modId() << " not read (failure "
                                                               << readFailures_ << " in a row)");
  BLINKLOG(0, "L2TableReadSm::handleL2TableReadReq table of modId %u not read", head.modId().value());
  // The count was raised just above, so with a limit of 3 the first three failures lead to another
  // read and the fourth gives up. The attempts reported need no extra one, as this failure is
  // already counted.
  if (readFailures_ > maxFailedReadRetries) {
    if (head.reqType() == L2TableReadReq::recoverFromHw) {
      giveUpRecovery(head, readRetries_ + readFailures_);
      return;
    }
    // A comparison names the module as not read; a dump leaves it out.
    QTRACE(macTrace(), 0, "L2TableReadSm::handleL2TableReadReq read table failed, modId " << head.modId());
    comparisonUnread(head, readRetries_ + readFailures_);
    l2TableReadReqQueueDeq();
    readFailures_ = 0;
    enterState(l2TableReadSmIdle);
    scheduleReview();
    return;
  }
  Qit::Seconds const delay = retryDelay(readFailures_);
  if (delay <= 0.0) {
    repostRead(head);
    return;
  }
  // The reader stays in the reading state while it waits. repostAt_ being set makes the review
  // hold off the checks for failure and timeout, so this same failure isn't counted twice.
  repostAt_ = Qit::now() + delay;
  scheduleReview(repostAt_);
}

// Adds a row for a module whose table stayed unread, for the two comparison kinds only. The rows
// are kept until the closing request writes them, so one failed module doesn't stop the others.
void L2TableReadSm::comparisonUnread(L2TableReadReq const& head, std::uint32_t attempts) {
  bool const diff = head.reqType() == L2TableReadReq::showMacTblDiff;
  if (!diff && head.reqType() != L2TableReadReq::showMacTblMissing) return;
  std::uint32_t const m = head.modId().value();
  Qit::Ptr<KeldaSchanMacProgrammer> const p = macHelper_->macProgrammer(head.modId());
  std::string const chip = p ? p->chipName() : std::string();
  // The last quote is left open on purpose, because closeComparisonAnswer ends each row with a
  // quote and a brace. Module 5 comes out as 'modId':5, then its chip, then 'error':'table not
  // read'. The chip name is empty if the module has gone.
  unreadComparisonRows_.push_back(
      std::string(Qit::format("'modId':%u,'chip':'%s','error':'table not read", m, chip.c_str())));
  Qit::log(comparisonReadFailed, m, attempts, diff ? "MACT_DIFF" : "MACT_MISSING");
}

// The one place where the state moves on. Each call takes the head request at most one step, and
// each path that still has work ahead leaves a review scheduled or a read outstanding.
void L2TableReadSm::handleL2TableReadReq() {
  QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadReq state " << state());
  reviewTimeIs(Qit::now());
  switch (state()) {
    case l2TableReadSmIdle: {
      maybeRemoveL2TableReadReq();
      if (l2TableReadReqQueueSize() == 0) {
        QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadReq stop review");
        return;
      }
      // Taken as a copy, because the request is used after it has been removed from the queue.
      L2TableReadReq const head = l2TableReadReqQueueHead();
      // The closing request needs no read and is finished here while idle. It stands behind the
      // requests of its modules, so by now each of those has been handled, given up or dropped.
      if (head.modId().isNull()) {
        l2TableReadReqQueueDeq();
        handleL2TableReadResult(head);
        scheduleReview();
        return;
      }
      readRetries_ = 0;
      readFailures_ = 0;
      repostAt_ = 0.0;
      enterState(l2TableReadSmReading);
      scheduleReview(Qit::now() + maxDelay());
      if (head.reqType() == L2TableReadReq::showMacTblHwAll) {
        // This dump needs no batch from here. Marking the request's own id as read makes the next
        // review go straight to the result step, with no path of its own through the states.
        QTRACE(macTrace(), 8, "show HwAll set readTransactionId to " << head.id());
        readTransactionIdIs(head.id());
        return;
      }
      insertSchanReadReq(head);
      return;
    }
    case l2TableReadSmReading: {
      L2TableReadReq const head = l2TableReadReqQueueHead();
      // The module may go while its read is under way. The request is dropped and the reader turns
      // idle, and a late answer of that batch is ignored by handleSchanResult.
      if (maybeRemoveL2TableReadReq()) {
        scheduleReview();
        return;
      }
      if (repostAt_ != 0.0) {
        // A read that ended unread waits for its re-post.
        if (Qit::now() < repostAt_) {
          scheduleReview(repostAt_);
          return;
        }
        repostAt_ = 0.0;
        repostRead(head);
        return;
      }
      // Tested before failure and timeout, so a read that finished is used even if the review
      // comes late.
      if (head.id() == readTransactionId()) {
        enterState(l2TableReadSmHandlingResult);
        scheduleReview(Qit::now() + maxDelay());
        handleL2TableReadResult(head);
        return;
      }
      if (head.id() == failedTransactionId_) {
        handleFailedRead(head);
        return;
      }
      if (readTimedOut()) {
        if (head.reqType() == L2TableReadReq::recoverFromHw) {
          QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadReq request to recover from l2x timeout");
          BLINKLOG(8, "L2TableReadSm::handleL2TableReadReq request to recover from l2x timeout");
          if (readRetries_ >= maxRecoveryReadRetries) {
            // Attempts are timeouts already retried, failures, and the read that has just timed
            // out. With 2 retries and 1 failure that makes 2 + 1 + 1 = 4.
            giveUpRecovery(head, readRetries_ + readFailures_ + 1);
            return;
          }
          ++readRetries_;
          repostRead(head);
          return;
        }
        QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadReq read table timeout");
        // A comparison isn't tried again after a timeout, unlike a recovery: somebody waits at the
        // socket for the answer. It gets the row for an unread table and the queue moves on.
        comparisonUnread(head, readRetries_ + readFailures_ + 1);
        l2TableReadReqQueueDeq();
        enterState(l2TableReadSmIdle);
        scheduleReview();
        return;
      }
      scheduleDeadline();
      return;
    }
    case l2TableReadSmHandlingResult: {
      L2TableReadReq const head = l2TableReadReqQueueHead();
      // handleL2TableReadResult sets this id when it is through. Only then may the request leave
      // the queue and the next read overwrite the cache.
      if (head.id() == doneTransactionId()) {
        l2TableReadReqQueueDeq();
        enterState(l2TableReadSmIdle);
        scheduleReview();
        return;
      }
      if (readTimedOut()) {
        if (head.reqType() == L2TableReadReq::recoverFromHw) {
          QTRACE(macTrace(), 8,
                 "L2TableReadSm::handleL2TableReadReq still waiting for l2x shadow recovery to finish...");
          BLINKLOG(8,
                   "L2TableReadSm::handleL2TableReadReq still waiting for l2x shadow recovery to finish...");
          // Backed off by a whole period from this review, never at a time already past.
          scheduleReview(reviewTime() + maxDelay());
          return;
        }
        QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadReq show table timeout");
        l2TableReadReqQueueDeq();
        enterState(l2TableReadSmIdle);
        scheduleReview();
        return;
      }
      scheduleDeadline();
      return;
    }
  }
  QIT_ASSERT_TEXT(false, "unknown state");
}

// ---- the table read -----------------------------------------------------------------------------------

std::uint32_t L2TableReadSm::tableEntries(std::uint32_t chipModel) const {
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  MacTblShadow const* const shadow = macHelper_->macTblShadowWhole();
  // No shadow, or a MAC table of no entries: nothing to read.
  if (!shadow || shadow->macTblSize() == 0) return 0;
  // The smaller of what the chip's table can hold and what the current table split gives to MACs.
  // With a maximum of 294912 entries and a split that gives 98304, the result is 98304.
  return std::min(rec->maxEntries(), shadow->uftHelper().getTableSize(KeldaCentral::KeldaUftHelper::macTable,
                                                                      chipModel, shadow->uftMode()));
}

std::uint32_t L2TableReadSm::entriesRead(std::uint32_t chipModel) const {
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  // Caps the table at the whole entries the cache can hold. With 16-byte entries and a cache of
  // 1048576 bytes, at most 65536 are read. The recovery walk uses this same function, so it never
  // looks past what was read.
  return std::min(tableEntries(chipModel), readCacheBytes() / (4u * rec->entryWords()));
}

// Builds and queues the batch that copies a module's table into the cache. The caller must have
// checked that the module has a programmer, and must have set the reading state first.
void L2TableReadSm::insertSchanReadReq(L2TableReadReq const& req) {
  Qit::Ptr<KeldaSchanMacProgrammer> const p = macHelper_->macProgrammer(req.modId());
  QIT_ASSERT(p);
  std::uint32_t const model = p->chipModel();
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(model, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  std::uint32_t const entryBytes = 4u * rec->entryWords();
  std::uint32_t const shadowSize =
      macHelper_->macTblShadowWhole() ? macHelper_->macTblShadowWhole()->macTblSize() : 0;
  std::uint32_t const table = tableEntries(model);
  std::uint32_t const n = entriesRead(model);
  // The shadow is sized by the first module's chip model; every module is read to the end of its own
  // table (past a smaller one every read fails at the chip; past the shadow's size a larger one still
  // holds entries).
  if (shadowSize != table) {
    QTRACE(macTrace(), 5,
           "L2TableReadSm::insertSchanReadReq modId " << req.modId() << " holds " << table
                                                      << " entries, the shadow " << shadowSize);
  }
  // The product is taken in 64 bits, so a large table can't wrap and seem to fit. A table that is
  // too big is cut to n entries, not refused.
  if (std::uint64_t(table) * entryBytes > readCacheBytes()) {
    QTRACE(macTrace(), 0,
           "L2TableReadSm::insertSchanReadReq table of " << table << " entries of modId " << req.modId()
                                                         << " exceeds the read cache; reading " << n);
  }
  if (n == 0) {
    // Nothing to read: the read is finished at once, without a batch the ring might never hand back.
    QTRACE(macTrace(), 8, "L2TableReadSm::insertSchanReadReq empty table, modId " << req.modId());
    readTransactionIdIs(req.id());
    return;
  }
  // The cache still holds the module read before. Zeroing the part to be read keeps that module's
  // entries from showing up as this one's where a slot isn't filled.
  std::memset(buf_, 0, std::size_t(n) * entryBytes);
  Qit::Ptr<KeldaL2SchanTblReadCmds> const batch = keldaL2SchanTblReadCmdsFactory(req.id(), this, req.modId());
  // Rounded up, so that a last partial chunk gets its command: 130 entries in chunks of 64 give
  // (130 + 63) / 64 = 3. The number is used in the trace only.
  std::uint32_t const numCmd = (n + l2TableReadChunk - 1) / l2TableReadChunk;
  QTRACE(macTrace(), 8,
         "L2TableReadSm::insertSchanReadReq reqType " << req.reqType() << " modId " << req.modId() << " id "
                                                      << req.id() << " socket " << req.socket() << " numCmd "
                                                      << numCmd);
  // The cache is passed by both of its addresses, the bus address for the chip and the mapped
  // pointer for software. They must describe the same memory from the same first slot.
  appendL2TableReads(*batch, {.hver = keldaSchanHver(p->chipInfo()),
                              .cmdmask = p->cop().fapmask(),
                              .dmaBase = dmaBaseAddr(),
                              .count = n,
                              .chipModel = model,
                              .modId = req.modId(),
                              .dmabuf = buf_,
                              .schanAccelSm = p->schanAccelSm().ptr(),
                              .programmer = p.ptr()});
  p->schanAccelSm()->cmdBatchEnqIs(batch);
}

// ---- the result step ----------------------------------------------------------------------------------

void L2TableReadSm::closeComparisonAnswer(std::uint32_t socket) {
  std::string out = "[\n";
  // The modules whose table was not read first: their rows say nothing of their entries.
  for (std::string const& row : unreadComparisonRows_) out += "{\n" + row + "'},\n";
  unreadComparisonRows_.clear();
  for (auto it = mismatchEntryTableIterator(); it;) {
    out += "{\n";
    out += std::string(it.value());
    out += "'},\n";
    // The iterator moves on before its row is deleted, because a deleted row can't be stepped
    // from.
    auto here = it;
    ++it;
    mismatchEntryTableDel(here);
  }
  out += "]\n";
  writeAllFd(static_cast<int>(socket), out);
  ::close(static_cast<int>(socket));
}

// Does the work for one request once its table is in the cache, or closes the answer when the
// request names no module. It runs to its end within one review, then records the id as done.
void L2TableReadSm::handleL2TableReadResult(L2TableReadReq const& req) {
  QTRACE(macTrace(), 8,
         "L2TableReadSm::handleL2TableReadResult reqType " << req.reqType() << " modId " << req.modId()
                                                           << " id " << req.id() << " socket "
                                                           << req.socket());
  switch (req.reqType()) {
    case L2TableReadReq::recoverFromHw:
      buildL2xHardwareShadow(req.modId());
      break;
    case L2TableReadReq::showMacTblDiff:
      if (req.modId().isNull()) {
        closeComparisonAnswer(req.socket());
      } else {
        // The index is built for this module before its table is analyzed. The cache holds one
        // module at a time, so nothing built for the module before can be used again.
        buildIndex(req.modId().value());
        analyzeMacTableDiff(req.socket(), req.modId().value());
      }
      break;
    case L2TableReadReq::showMacTblMissing:
      if (req.modId().isNull()) {
        closeComparisonAnswer(req.socket());
      } else {
        buildIndex(req.modId().value());
        analyzeMacTableMissing(req.socket(), req.modId().value());
      }
      break;
    case L2TableReadReq::showMacTblHwAll:
      if (req.modId().isNull()) {
        QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadResult showMacTblHwAll close socket");
        ::close(static_cast<int>(req.socket()));
      } else {
        // Without a multicast group manager (the multicast agent not running) the listing is written
        // all the same, its multicast entries without members.
        if (mcastHelper_ == nullptr)
          QTRACE(macTrace(), 0,
                 "L2TableReadSm::handleL2TableReadResult showMacTblHwAll modId " << req.modId()
                                                                                 << " without mcastHelper");
        // Each module's part of the dump goes to the requester's socket directly. The socket stays
        // open for the next module and is closed by the request without module.
        macHelper_->showMacTableHw(req.socket(), req.modId().value(),
                                   Qit::Ptr<KeldaL2McastHelper>(mcastHelper_));
      }
      break;
    default:
      QIT_ASSERT_TEXT(false, "unknown L2Table read request");
  }
  // The request's own id, also when a read sent again before it took a higher one.
  if (req.id() != doneTransactionId()) {
    doneTransactionIdIs(req.id());
    QTRACE(macTrace(), 8, "L2TableReadSm::handleL2TableReadResult set doneTransactionId to " << req.id());
  }
}

}  // namespace KeldaL2
