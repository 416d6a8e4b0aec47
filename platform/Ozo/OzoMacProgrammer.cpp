#include "Ozo/OzoMacProgrammer.h"

#include "Qit/Clock.h"

namespace Ozo {

OzoMacProgrammer::OzoMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel) : timerWheel_(timerWheel) {
  if (timerWheel_) {
    updatePendingAddressClock_ = new PendingClock(timerWheel_, this);
    pollReqClock_ = new PollClock(timerWheel_, this);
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

std::uint32_t OzoMacProgrammer::pendingMacOpEnq(CmdPtr const& cmd) {
  return pendingMacOp_.enqueue(cmd)->key();
}

OzoMacProgrammer::CmdPtr OzoMacProgrammer::pendingMacOpDeq() {
  CmdPtr out;
  pendingMacOp_.dequeue(out);
  return out;
}

void OzoMacProgrammer::suspendPendingIs(bool v) {
  if (v == suspendPending_) return;
  suspendPending_ = v;
  if (!v && updatePendingAddressClock_) updatePendingAddressClock_->timeMinIs(Qit::now());
}

void OzoMacProgrammer::leaveInProgress(CmdPtr const& cmd) {
  auto it = inProgMacOp_.find(cmd->transactionId());
  if (it != inProgMacOp_.end() && it->second == cmd) inProgMacOp_.erase(it);
  if (cmd->addrOp()) {
    auto k = inProgAddrOp_.find(cmd->key());
    if (k != inProgAddrOp_.end() && k->second == cmd) inProgAddrOp_.erase(k);
  }
}

void OzoMacProgrammer::startAddrOp(CmdPtr const& cmd) {
  auto p = pendingAddrOp_.find(cmd->key());
  if (p != pendingAddrOp_.end() && p->second == cmd) pendingAddrOp_.erase(p);
  inProgMacOp_[cmd->transactionId()] = cmd;
  inProgAddrOp_[cmd->key()] = cmd;
  cmd->execStartTimeIs(Qit::now());
  // Held across the call: an answer inside it may complete the command and drop it from progress.
  CmdPtr const keep = cmd;
  MacProgramStatus const status = writeToHw(keep);
  if (status == macProgramSuccess) leaveInProgress(keep);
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
    CmdPtr const cmd = pendingMacOpDeq();
    if (!cmd) continue;
    if (!cmd->valid()) {
      // Superseded while it waited: its key's pending entry (if still its own) goes with it.
      auto p = pendingAddrOp_.find(cmd->key());
      if (cmd->addrOp() && p != pendingAddrOp_.end() && p->second == cmd) pendingAddrOp_.erase(p);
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
  armPollClock();
}

void OzoMacProgrammer::armPollClock() {
  if (!pollReqClock_ || pollReqClock_->timeMin() != Qit::infinity) return;
  for (auto const& [txn, cmd] : inProgMacOp_) {
    MacProgramStatus const s = cmd->status();
    if (s != macProgramSuccess && s != macProgramInProgress) {
      pollReqClock_->timeMinIs(Qit::now() + pollReqFreq_);
      return;
    }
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
    if (writeToHw(cmd) == macProgramSuccess) leaveInProgress(cmd);
  }
  armPollClock();
}

void OzoMacProgrammer::hasNotificationActiveIs(bool on) {
  if (on == hasNotificationActive()) return;
  Qit::PtrInterface::hasNotificationActiveIs(on);
  if (updatePendingAddressClock_) updatePendingAddressClock_->hasNotificationActiveIs(on);
  if (pollReqClock_) pollReqClock_->hasNotificationActiveIs(on);
}

}  // namespace Ozo
