#include "Ozo/OzoMacProgrammer.h"

#include <iterator>
#include <utility>

#include "Qit/Clock.h"
#include "Qit/Prefetch.h"

namespace Ozo {

OzoMacProgrammer::OzoMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel) : timerWheel_(timerWheel) {
  if (timerWheel_) {
    updatePendingAddressClock_ = new PendingClock(timerWheel_, this);
    pollReqClock_ = new PollClock(timerWheel_, this);
    inFlightClock_ = new PendingClock(timerWheel_, this);
  }
}

OzoMacProgrammer::~OzoMacProgrammer() {
  if (updatePendingAddressClock_) {
    updatePendingAddressClock_->ownerIs(nullptr);
    updatePendingAddressClock_->notifierIs(nullptr);
  }
  if (pollReqClock_) {
    pollReqClock_->ownerIs(nullptr);
    pollReqClock_->notifierIs(nullptr);
  }
  if (inFlightClock_) {
    inFlightClock_->ownerIs(nullptr);
    inFlightClock_->notifierIs(nullptr);
  }
}

void OzoMacProgrammer::handleFlushOp(CmdPtr const& cmd) {
  if (!cmd) return;
  pendingMacOpEnq(cmd);
  if (updatePendingAddressClock_) updatePendingAddressClock_->timeMinIs(Qit::now());
}

void OzoMacProgrammer::handleAddrOp(CmdPtr const& cmd) {
  if (!cmd) return;
  pendingAddrOpIs(cmd);
  pendingMacOpEnq(cmd);
  if (updatePendingAddressClock_) updatePendingAddressClock_->timeMinIs(Qit::now());
}

void OzoMacProgrammer::handleCmdResponse(std::uint64_t const&, std::uint32_t, MacProgramStatus) {}

MacProgramStatus OzoMacProgrammer::writeToHw(CmdPtr const&) { return macProgramFailed; }

void OzoMacProgrammer::writeToHwShadow(CmdPtr const&) {}

OzoMacProgrammer::CmdPtr OzoMacProgrammer::pendingMacOpDeq() { return pendingMacOp_.dequeue(); }

void OzoMacProgrammer::addrOpReserve(std::size_t n) {
  addrOps_.reserve(addrOps_.size() + n);
  pendingMacOp_.reserve(pendingMacOp_.size() + n);
  // Under the bound only a slice of them is in progress at once.
  inProgMacOp_.reserve(inProgMacOp_.size() + (inFlightMax_ != 0 && inFlightMax_ < n ? inFlightMax_ : n));
}

void OzoMacProgrammer::inFlightMaxIs(std::uint32_t n) {
  if (n == inFlightMax_) return;
  inFlightMax_ = n;
  // A changed bound applies from the next start; a held queue looks again now.
  if (inFlightHeld_) {
    inFlightHeld_ = false;
    if (updatePendingAddressClock_) updatePendingAddressClockNow();
  }
  if (n == 0) inFlight_.clear();
}

void OzoMacProgrammer::updatePendingAddressClockNow() { updatePendingAddressClock_->timeMinIs(Qit::now()); }

bool OzoMacProgrammer::inFlightRoomAtBound() {
  if (inFlightHeld_ && inFlightSettled_ < inFlightWake_ && Qit::now() < inFlightLookAgain_) return false;
  // A command has settled when it has left progress or waits in it with a failure status for the poll
  // clock's retry.
  inProgMacOp_.keepInProgress(inFlight_);
  std::size_t const resume = inFlightMax_ / 2;
  inFlightHeld_ = inFlight_.size() > resume;
  if (!inFlightHeld_) return true;
  inFlightSettled_ = 0;
  inFlightWake_ = inFlight_.size() - resume;
  inFlightLookAgain_ = Qit::now() + inFlightRecheck;
  if (inFlightClock_) inFlightClock_->timeMinIs(inFlightLookAgain_);
  return false;
}

void OzoMacProgrammer::suspendPendingIs(bool v) {
  if (v == suspendPending_) return;
  suspendPending_ = v;
  if (!v && updatePendingAddressClock_) updatePendingAddressClock_->timeMinIs(Qit::now());
}

OzoMacProgrammer::CmdPtr OzoMacProgrammer::addrOp(MacEntryKey const& key, AddrOpSlot slot) const {
  AddrOps const* ops = addrOps_.find(key);
  return ops ? ops->*slot : CmdPtr();
}

void OzoMacProgrammer::addrOpIs(CmdPtr const& cmd, AddrOpSlot slot) {
  CmdPtr& held = addrOps_.at(addrOpMade(*cmd)).*slot;
  if (!held) ++addrOpCount(slot);
  held = cmd;
}

OzoMacProgrammer::AddrOpMap::Handle OzoMacProgrammer::addrOpMade(IndirectAccessMacCmd& cmd) {
  AddrOpMap::Handle const h = addrOps_.insert(cmd.key()).first;
  cmd.addrOpHandle_ = h;
  return h;
}

OzoMacProgrammer::CmdPtr OzoMacProgrammer::addrOpTake(AddrOpMap::Handle h, AddrOpSlot slot) {
  if (h == AddrOpMap::noHandle) return CmdPtr();
  CmdPtr out = std::move(addrOps_.at(h).*slot);
  if (out) --addrOpCount(slot);
  addrOpPrune(h);
  return out;
}

OzoMacProgrammer::CmdPtr OzoMacProgrammer::inProgAddrOpDel(CmdPtr const& cmd) {
  AddrOps* const ops = addrOpsOf(*cmd);
  if (ops == nullptr) return CmdPtr();
  CmdPtr out = std::move(ops->inProg);
  if (out) --inProgAddrOps_;
  if (!ops->pending) addrOps_.eraseClearedAt(cmd->addrOpHandle_);
  return out;
}

OzoMacProgrammer::AddrOps* OzoMacProgrammer::addrOpsLookUp(IndirectAccessMacCmd& cmd) {
  AddrOpMap::Handle const h = addrOps_.handleOf(cmd.key());
  if (h == AddrOpMap::noHandle) return nullptr;
  cmd.addrOpHandle_ = h;
  return &addrOps_.at(h);
}

void OzoMacProgrammer::addrOpPrune(AddrOpMap::Handle h) {
  AddrOps const& ops = addrOps_.at(h);
  if (!ops.pending && !ops.inProg) addrOps_.eraseAt(h);
}

void OzoMacProgrammer::addrOpDelIfOwn(AddrOpSlot slot, CmdPtr const& cmd) {
  AddrOps* const ops = addrOpsOf(*cmd);
  if (ops == nullptr) return;
  CmdPtr& held = ops->*slot;
  if (held != cmd) return;
  held = nullptr;
  --addrOpCount(slot);
  if (!ops->pending && !ops->inProg) addrOps_.eraseClearedAt(cmd->addrOpHandle_);
}

void OzoMacProgrammer::leaveInProgress(CmdPtr const& cmd) {
  inFlightSettledOne();
  inProgMacOp_.take(cmd->transactionId(), cmd.ptr());
  if (cmd->addrOp()) addrOpDelIfOwn(&AddrOps::inProg, cmd);
}

void OzoMacProgrammer::startAddrOp(CmdPtr const& cmd) {
  // The key's member through the command's handle: its pending command (when still this one) becomes
  // its in-progress one.
  AddrOps* ops = addrOpsOf(*cmd);
  if (ops == nullptr) ops = &addrOps_.at(addrOpMade(*cmd));
  if (!ops->inProg) ++inProgAddrOps_;
  if (ops->pending == cmd) {
    --pendingAddrOps_;
    ops->inProg = std::move(ops->pending);  // the same reference, from one slot to the other
  } else {
    ops->inProg = cmd;
  }
  // Transaction ids grow: a new one goes at the end of the collection without a search.
  placeInProgress(cmd);
  cmd->execStartTimeIs(Qit::now());
  // `cmd` is the caller's own reference (processPendingOps'), which holds the command across the call: an
  // answer inside it may complete the command and drop it from progress.
  MacProgramStatus const status = writeToHw(cmd);
  if (status == macProgramSuccess) {
    leaveInProgress(cmd);
  } else if (inFlightMax_ != 0) {
    if (inFlight_.empty()) inFlight_.reserve(inFlightMax_);
    inFlight_.push_back(cmd->transactionId());
  }
}

void OzoMacProgrammer::processPendingOps() {
  if (suspendPending_) return;
  if (flushInProgress_) {
    CmdPtr const flush = flushInProgress_;
    if (writeToHw(flush) == macProgramBusy) return;
    flushInProgress_ = nullptr;
  }
  std::uint32_t started = 0;
  while (!pendingMacOp_.empty() && !suspendPending_) {
    if (started >= updateQuantum_) {
      if (updatePendingAddressClock_) updatePendingAddressClock_->timeMinIs(Qit::now());
      return;
    }
    // The run walks commands made long before, in queue order: the one eight places on is fetched now,
    // and the key member of the one four places on (through its handle, fetched with it).
    if (IndirectAccessMacCmd const* ahead = pendingMacOp_.peek(8)) {
      asm("" : : "r"(ahead));  // g++ 12 drops a prefetch under a condition without it
      Qit::prefetchBytes(ahead, cmdBytes_);
    }
    if (IndirectAccessMacCmd const* near = pendingMacOp_.peek(4)) addrOps_.prefetchAt(near->addrOpHandle_);
    // An address command waits while the bound holds (the settles of those in flight wake the queue).
    if (IndirectAccessMacCmd const* head = pendingMacOp_.peek(0);
        head && head->valid() && head->addrOp() && !inFlightRoom())
      return;
    CmdPtr const cmd = pendingMacOpDeq();
    if (!cmd) continue;
    if (!cmd->valid()) {
      // Superseded while it waited: its key's pending entry (if still its own) goes with it.
      if (cmd->addrOp()) addrOpDelIfOwn(&AddrOps::pending, cmd);
      continue;
    }
    ++started;
    if (cmd->addrOp()) {
      startAddrOp(cmd);
      continue;
    }
    if (writeToHw(cmd) == macProgramBusy) {
      flushInProgress_ = cmd;
      return;
    }
  }
  pollClockArm();
}

void OzoMacProgrammer::pollClockArm() {
  if (!pollReqClock_ || pollReqClock_->timeMin() != Qit::infinity) return;
  // Each run of the pending clock ends here, with every started command still in progress. A command
  // placed since the last time none was found failed was asked as it was placed, and any failure status
  // stored since counts in failureStatusStores: while that count holds still and none came failed, no
  // command is asked. When only a failed one came, just the commands placed since are asked.
  std::uint64_t const stores = IndirectAccessMacCmd::failureStatusStores();
  bool const since = stores == cleanWalkStores_;
  bool isFailed = false;
  if (since && !failedPlaced_)
    inProgMacOp_.allClean();
  else
    isFailed =
        inProgMacOp_.anySince([](IndirectAccessMacCmd const& cmd) { return failed(cmd.status()); }, since);
  if (isFailed) {
    pollReqClock_->timeMinIs(Qit::now() + pollReqFreq_);
  } else {
    cleanWalkStores_ = stores;
    failedPlaced_ = false;
  }
}

void OzoMacProgrammer::pollInProgressOps() {
  // Retries walk by transaction id from the last one handled: an answer may change the collection.
  std::uint64_t next = 0;
  bool first = true;
  for (;;) {
    auto it = first ? inProgMacOp_.begin() : inProgMacOp_.upper_bound(next);
    first = false;
    if (it == inProgMacOp_.end()) break;
    next = it->first;
    CmdPtr const cmd = it->second;
    MacProgramStatus const s = cmd->status();
    if (s == macProgramSuccess || s == macProgramInProgress) continue;
    if (!cmd->valid()) {
      leaveInProgress(cmd);
      continue;
    }
    if (s == macProgramTableFull) {
      if (cmd->tableFullWait_ > 0) {
        --cmd->tableFullWait_;
        continue;
      }
      std::uint8_t const n = cmd->tableFullRetries_;
      cmd->tableFullWait_ = static_cast<std::uint8_t>((1u << n) - 1);
      if (n < maxTableFullDoublings) cmd->tableFullRetries_ = static_cast<std::uint8_t>(n + 1);
    } else {
      cmd->tableFullRetries_ = 0;
      cmd->tableFullWait_ = 0;
    }
    if (writeToHw(cmd) == macProgramSuccess) leaveInProgress(cmd);
  }
  pollClockArm();
}

void OzoMacProgrammer::hasNotificationActiveIs(bool on) {
  if (on == hasNotificationActive()) return;
  Qit::PtrInterface::hasNotificationActiveIs(on);
  if (updatePendingAddressClock_) updatePendingAddressClock_->hasNotificationActiveIs(on);
  if (pollReqClock_) pollReqClock_->hasNotificationActiveIs(on);
  if (inFlightClock_) inFlightClock_->hasNotificationActiveIs(on);
}

}  // namespace Ozo
