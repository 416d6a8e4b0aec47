/*
 * Queues MAC commands, sends each to the modules it asks for, and gathers the answers.
 * handleAddrOp merges a new command with older ones of the same key; writeToHw passes a command to
 * the module programmers; handleModCmdResponse records answers by transaction id, and the last one
 * triggers completion, which updates the shadow and either drops the command or keeps it for
 * another try. The command's bitmaps carry the state through these steps: a module's bit leaves
 * the request bitmap on success and stays on failure, so all have answered once the request and
 * failure bitmaps are equal.
 */
#include "mac/program/KeldaL2MacQueueMgr.h"

#include <bit>
#include <sstream>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2ColdTrace.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// Module ids run from 0 to 63, one bit each: module 3 gives 0x8. The mask keeps the count below
// 64, since shifting a 64-bit value by 64 or more is undefined.
std::uint64_t bit(KeldaCentral::ModId m) { return std::uint64_t(1) << (m.value() & 63); }

// The cast is unchecked, so this manager must be given only KeldaMacAddrCmd objects.
KeldaMacAddrCmd* asKelda(Ozo::IndirectAccessMacCmd* cmd) { return static_cast<KeldaMacAddrCmd*>(cmd); }

struct Hex {
  std::uint64_t v;
};
std::ostream& operator<<(std::ostream& os, Hex h) { return os << std::hex << h.v << std::dec; }

// A module's answer and the command's bitmaps, as the answer's trace lines give them (out of line and cold:
// only a line that is written asks for it).
[[gnu::cold, gnu::noinline]] std::string describeAnswer(std::uint64_t transactionId,
                                                        Ozo::MacProgramStatus status,
                                                        KeldaMacAddrCmd const& cmd,
                                                        KeldaCentral::ModId modId) {
  std::ostringstream os;
  os << "txnId: " << transactionId << " status: " << status << " macAddr: " << cmd.key().mac().stringValue()
     << " vlanId: " << cmd.key().vlanId().value() << " op: " << cmd.op() << " modId: " << modId
     << " reqBitmap: 0x" << Hex{cmd.reqBitmap()} << " successBitmap: 0x" << Hex{cmd.successBitmap()}
     << " failureBitmap: 0x" << Hex{cmd.failureBitmap()};
  return os.str();
}

}  // namespace

// The two VXLAN routing resource messages are the MAC address state machine's (KeldaL2MacAddrSmHelper.cpp).

Qit::Ptr<KeldaL2MacQueueMgr> KeldaL2MacQueueMgr::KeldaL2MacQueueMgrIs(Qit::Ptr<Kest::TimerWheel> const& wheel,
                                                                      KeldaL2MacAddrSmHelperIf* helper) {
  Qit::Ptr<KeldaL2MacQueueMgr> m = new KeldaL2MacQueueMgr(wheel, helper);
  m->hasNotificationActiveIs(true);
  return m;
}

KeldaL2MacQueueMgr::KeldaL2MacQueueMgr(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                                       KeldaL2MacAddrSmHelperIf* helper)
    : Ozo::OzoMacProgrammer(timerWheel), macHelper_(helper) {
  cmdBytesIs(sizeof(KeldaMacAddrCmd));
}

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] void KeldaL2MacQueueMgr::handleAddrOp(CmdPtr const& c) {
  // A command replaces older ones with the same key and takes over their requested modules, so
  // that none is left with the old entry. If the new one asks for modules 0 and 1 (0x3) and an
  // older one still had 0 and 2 open (0x5), the new one goes to 0x7.
  KeldaMacAddrCmd* const cmd = asKelda(c.ptr());
  KELDA_QTRACE(macTrace(), 8,
               "virtual void KeldaL2::KeldaL2MacQueueMgr::handleAddrOp(const Ptr&)"
                   << " cmd: " << static_cast<void const*>(cmd) << " entry: " << cmd->key()
                   << " transactionId: " << cmd->transactionId() << " op: " << cmd->op() << " reqBitmap: 0x"
                   << Hex{cmd->reqBitmap()} << " entryType: " << cmd->entryType()
                   << " classId: " << cmd->classId());
  BLINKLOG(1,
           "handleAddrOp cmd: %u mac %llx vlan %u transactionId: %llu op: %u reqBitmap: 0x%llx classId: %u",
           1u, static_cast<unsigned long long>(cmd->key().mac().toU64()),
           unsigned(cmd->key().vlanId().value()), static_cast<unsigned long long>(cmd->transactionId()),
           unsigned(cmd->op()), static_cast<unsigned long long>(cmd->reqBitmap()), cmd->classId());
  QIT_ASSERT(cmd->addrOp());
  auto found = [&](KeldaMacAddrCmd const* old, char const* where) {
    KELDA_QTRACE(macTrace(), 8,
                 "handleAddrOp"
                     << " Found an entry " << old->key() << "transactionId: " << old->transactionId()
                     << " oldCmd: " << static_cast<void const*>(old) << " oldOp: " << old->op()
                     << " old reqBitmap: 0x" << Hex{old->reqBitmap()} << where);
    cmd->reqBitmapIs(cmd->reqBitmap() | old->reqBitmap());
  };
  auto updated = [&](char const* what) {
    KELDA_QTRACE(macTrace(), 8,
                 "handleAddrOp"
                     << " updated op reqBitmap 0x" << Hex{cmd->reqBitmap()} << what);
  };
  // The overflow collection is most often empty: its look-up is skipped then.
  if (!overflowAddrOp().empty()) {
    Ozo::MacEntryKey const key = cmd->key();
    if (CmdPtr const old = overflowAddrOp(key)) {
      found(asKelda(old.ptr()), " in overflow queue");
      updated(" Removing old overflow op");
      overflowAddrOpDel(key);
    }
  }
  // The key's in-progress command leaves progress and its pending one is replaced, in one look-up.
  DisplacedAddrOps const old = pendingAddrOpReplace(c);
  if (old.inProg) {
    found(asKelda(old.inProg.ptr()), " in in-progress queue");
    updated(" Invalidating and removing old in-progress op");
    // An answer to the old command may still arrive and complete it. Being invalid, it then leaves
    // the key's in-progress record alone, which by that time may belong to the new command; see
    // the valid() test in complete.
    old.inProg->validIs(false);
  }
  if (old.pending) {
    found(asKelda(old.pending.ptr()), " in pending queue");
    updated(" Invalidating old pending op");
    old.pending->validIs(false);
  }
  pendingMacOpEnq(c);
  if (updatePendingAddressClock() != nullptr) updatePendingAddressClock()->timeMinIs(Qit::now());
}

[[gnu::hot]] Ozo::MacProgramStatus KeldaL2MacQueueMgr::writeToHw(CmdPtr const& c) {
  // Three roads: an empty request is answered at once, a flush goes to the shadow, and an address
  // command goes to the programmer of each requested module. With no shadow a flush counts as
  // done.
  KeldaMacAddrCmd* const cmd = asKelda(c.ptr());
  KELDA_QTRACE(macTrace(), 7,
               "KeldaL2MacQueueMgr::"
                   << "writeToHw"
                   << " macAddr: " << cmd->key().mac().stringValue() << " vlanId: "
                   << cmd->key().vlanId().value() << " intf: " << cmd->intf() << " op: " << cmd->op()
                   << " txnId: " << cmd->transactionId() << " reqBitmap: 0x" << Hex{cmd->reqBitmap()}
                   << " entryType: " << cmd->entryType() << " classId: " << cmd->classId());
  BLINKLOG(7, "KeldaL2MacQueueMgr::writeToHw macAddr: %llx vlanId: %u op: %u txnId: %llu reqBitmap: 0x%llx",
           static_cast<unsigned long long>(cmd->key().mac().toU64()), unsigned(cmd->key().vlanId().value()),
           unsigned(cmd->op()), static_cast<unsigned long long>(cmd->transactionId()),
           static_cast<unsigned long long>(cmd->reqBitmap()));
  // The shadow is looked up only for the commands that go to it instead of the modules.
  auto shadowOf = [this]() -> MacTblShadowIf* {
    return macHelper_ != nullptr ? macHelper_->macTblShadowPtr() : nullptr;
  };
  // With no module asked, no answer will come to run the completion that normally updates the
  // shadow. A delete is therefore applied to the shadow here, but only when no module is inserted.
  if (cmd->reqBitmap() == 0) {
    if (cmd->op() == Ozo::macCmdDelete)
      if (MacTblShadowIf* const shadow = shadowOf(); shadow != nullptr && shadow->modInserted() == 0)
        shadow->entryDel(Qit::Ptr<KeldaMacAddrCmd>(cmd));
    return Ozo::macProgramSuccess;
  }
  if (!cmd->addrOp()) {
    MacTblShadowIf* const shadow = shadowOf();
    return shadow != nullptr ? shadow->flush(c) : Ozo::macProgramSuccess;
  }
  // Walks the requested modules by id; an immediate answer may complete the command meanwhile.
  std::uint64_t const transactionId = cmd->transactionId();
  // With request bits 0x12, m = 0 skips 1 place to module 1, then m = 2 sees 0x4 and skips 2 to
  // module 4, and m = 5 sees 0 and stops. The bitmap is read again each turn because an immediate
  // answer clears its module's bit.
  for (unsigned m = 0; m < 64; ++m) {
    std::uint64_t const ahead = cmd->reqBitmap() >> m;
    if (ahead == 0) break;
    m += static_cast<unsigned>(std::countr_zero(ahead));
    // The helper keeps its programmers while their modules are there.
    KeldaSchanMacProgrammer* const p =
        macHelper_ != nullptr ? macHelper_->macProgrammerPtr(KeldaCentral::ModId(m)) : nullptr;
    if (p == nullptr) continue;
    if (p->writeToHw(c) == Ozo::macProgramSuccess)
      handleModCmdResponse(transactionId, KeldaCentral::ModId(m), 0, Ozo::macProgramSuccess);
  }
  cmd->statusIs(Ozo::macProgramInProgress);
  return Ozo::macProgramInProgress;
}

[[gnu::always_inline]] inline void KeldaL2MacQueueMgr::shadowWrite(Qit::Ptr<KeldaMacAddrCmd> const& c) {
  KeldaMacAddrCmd* const cmd = c.ptr();
  // The shadow is looked up for the trace lines only while they are on, else only for an update.
  auto shadowOf = [this]() -> MacTblShadowIf* {
    return macHelper_ != nullptr ? macHelper_->macTblShadowPtr() : nullptr;
  };
  if (!Qit::TraceHandle::quietAt(7, macTrace)) {
    MacTblShadowIf* const shadow = shadowOf();
    KELDA_QTRACE(macTrace(), 7,
                 "KeldaL2MacQueueMgr::"
                     << "writeToHwShadow"
                     << " macAddr: " << cmd->key().mac().stringValue()
                     << " vlanId: " << cmd->key().vlanId().value() << " intf: " << cmd->intf()
                     << " op: " << cmd->op() << " txnId: " << cmd->transactionId() << " successBitmap: 0x"
                     << Hex{cmd->successBitmap()});
    KELDA_QTRACE(macTrace(), 7,
                 "KeldaL2MacQueueMgr::"
                     << "writeToHwShadow"
                     << " markedForDel: "
                     << ((shadow && shadow->tbl() &&
                          shadow->tbl()->macEntry(cmd->key().macVlanPair()).markedForDeletion())
                             ? 1
                             : 0));
  }
  // One module's success is enough to change the shadow; when none took the command, the shadow
  // keeps its earlier entry.
  if (cmd->successBitmap() == 0) return;
  switch (cmd->op()) {
    case Ozo::macCmdAddUnicast:
    case Ozo::macCmdAddMulticast:
      if (MacTblShadowIf* const shadow = shadowOf()) shadow->entryIs(c);
      return;
    case Ozo::macCmdDelete:
      if (MacTblShadowIf* const shadow = shadowOf()) shadow->entryDel(c);
      return;
    case Ozo::macCmdFlushVlanPort:
    case Ozo::macCmdFlushPort:
    case Ozo::macCmdFlushVlan:
    case Ozo::macCmdFlushVlanLag:
    case Ozo::macCmdFlushLag:
    case Ozo::macCmdFlushAll:
      Qit::assertFailed("0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
  }
}

void KeldaL2MacQueueMgr::writeToHwShadow(CmdPtr const& c) {
  shadowWrite(Qit::Ptr<KeldaMacAddrCmd>(asKelda(c.ptr())));
}

// Inline in the answer of a module (the completion of nearly every command) and in the completion asked by
// name.
[[gnu::always_inline]] inline void KeldaL2MacQueueMgr::complete(Qit::Ptr<KeldaMacAddrCmd> const& c) {
  Qit::TraceHandle& trace = macTrace();
  KeldaMacAddrCmd* const cmd = c.ptr();
  KELDA_QTRACE(trace, 8, "processKeldaMacAddrCmdCompletion");
  // The modules still requested must be exactly those that failed. With modules 0 and 2 asked, 0
  // taking the command and 2 failing, both bitmaps are 0x4; with both taking it, both are 0.
  QIT_ASSERT(cmd->reqBitmap() == cmd->failureBitmap());
  if (cmd->addrOp()) shadowWrite(c);
  if (cmd->failureBitmap() == 0) {
    cmd->statusIs(Ozo::macProgramSuccess);
    KELDA_QTRACE(trace, 8,
                 "KeldaL2 "
                     << "processKeldaMacAddrCmdCompletion"
                     << " complete/remove txnId: " << cmd->transactionId() << " key " << cmd->key());
    // The caller's counted pointer keeps the command alive after progress lets go of it; it is
    // still read below.
    inProgMacOpDrop(cmd->transactionId());
    if (cmd->addrOp() && cmd->valid()) inProgAddrOpDrop(*cmd);
  } else {
    // A specific status is given only when it covers all failed modules: failure bits 0x6 with
    // parity bits 0x2 and full bits 0x4 match neither and stay macProgramFailed.
    Ozo::MacProgramStatus s = Ozo::macProgramFailed;
    if (cmd->failureBitmap() == cmd->parityErrorBitmap())
      s = Ozo::macProgramParityError;
    else if (cmd->failureBitmap() == cmd->tblFullBitmap())
      s = Ozo::macProgramTableFull;
    cmd->statusIs(s);
    // The command stays in progress with its failed modules still requested. Their failure bits
    // are cleared so that a later answer from them passes the check in handleModCmdResponse, and
    // the success bits so that shadowWrite counts only the next round.
    cmd->successBitmapIs(0);
    cmd->clearAllFailureBitmaps();
    armPollClock();
  }
  // The flag on the command pairs the two messages: the first failure logs that resources are
  // full, repeated failures log nothing, and the success that follows logs normal once and clears
  // the flag.
  if (macHelper_ != nullptr &&
      macHelper_->isVxlanStaticRouterMac(cmd->key().mac(), cmd->key().vlanId().value(), cmd->intf())) {
    if (cmd->status() == Ozo::macProgramSuccess) {
      if (cmd->failureLogged()) {
        Qit::log(keldaVxlanRoutingResourceNormal(), cmd->key().mac().stringValue(),
                 static_cast<unsigned>(cmd->key().vlanId().value()));
        cmd->failureLoggedIs(false);
      }
    } else if (!cmd->failureLogged()) {
      Qit::log(keldaVxlanRoutingResourceFull(), cmd->key().mac().stringValue(),
               static_cast<unsigned>(cmd->key().vlanId().value()));
      cmd->failureLoggedIs(true);
    }
  }
}

// Records one module's answer and completes the command when it was the last one missing. With
// request bits 0x6, success from module 1 leaves 0x4 requested and no failure, so the command
// waits; a table-full answer from module 2 then makes both bitmaps 0x4 and completes it.
[[gnu::hot]] void KeldaL2MacQueueMgr::handleModCmdResponse(std::uint64_t const& transactionId,
                                                           KeldaCentral::ModId modId, std::uint32_t tblIndex,
                                                           Ozo::MacProgramStatus status) {
  Qit::TraceHandle& trace = macTrace();
  // A module answers its commands in id order, each made long before: the next ones are fetched now.
  Ozo::IndirectAccessMacCmd* const c = inProgMacOpInOrder(transactionId, sizeof(KeldaMacAddrCmd));
  // The look-up result is checked against the id again, so an answer for a command that already
  // left progress is dropped.
  if (c == nullptr || c->transactionId() != transactionId) {
    KELDA_QTRACE(trace, 0,
                 "KeldaL2MacQueueMgr::"
                     << "handleModCmdResponse"
                     << ": Can't find in progress command for transaction id: " << transactionId);
    return;
  }
  // Progress holds the command until its completion, which is given a reference of its own.
  KeldaMacAddrCmd* const cmd = asKelda(c);
  std::uint64_t const b = bit(modId);
  if ((cmd->reqBitmap() & b) == 0 || (cmd->failureBitmap() & b) != 0 || (cmd->successBitmap() & b) != 0) {
    KELDA_QTRACE(trace, 0,
                 "handleModCmdResponse cmd bitmap status not sane: " << describeAnswer(transactionId, status,
                                                                                       *cmd, modId));
    BLINKLOG(0, "handleModCmdResponse cmd bitmap status not sane txnId: %llu modId: %u",
             static_cast<unsigned long long>(transactionId), unsigned(modId.value()));
    Qit::assertFailed("0 && \"cmd bitmap status not sane\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
  }
  if (status == Ozo::macProgramSuccess) {
    cmd->successBitmapIs(cmd->successBitmap() | b);
    cmd->reqBitmapIs(cmd->reqBitmap() & ~b);
    cmd->tblIndexIs(tblIndex);
    KELDA_QTRACE(trace, 0, "txnId: " << transactionId << " status: " << status);
  } else {
    KELDA_QTRACE(trace, 0, describeAnswer(transactionId, status, *cmd, modId));
    BLINKLOG(0, "handleModCmdResponse txnId: %llu status: %u modId: %u",
             static_cast<unsigned long long>(transactionId), unsigned(status), unsigned(modId.value()));
    switch (status) {
      case Ozo::macProgramParityError:
        cmd->parityErrorBitmapIs(cmd->parityErrorBitmap() | b);
        cmd->genericErrBitmapIs(cmd->genericErrBitmap() | b);
        if (macHelper_ != nullptr) macHelper_->numMacProgramParityErrorInc(1);
        break;
      case Ozo::macProgramBusy:
        cmd->genericErrBitmapIs(cmd->genericErrBitmap() | b);
        if (macHelper_ != nullptr) macHelper_->numMacProgramBusyInc(1);
        break;
      case Ozo::macProgramTableFull:
        cmd->tblFullBitmapIs(cmd->tblFullBitmap() | b);
        if (macHelper_ != nullptr) macHelper_->numMacProgramFullInc(1);
        break;
      default:
        cmd->genericErrBitmapIs(cmd->genericErrBitmap() | b);
        if (macHelper_ != nullptr) macHelper_->numMacProgramFailedInc(1);
        break;
    }
  }
  KELDA_QTRACE(trace, 8, describeAnswer(transactionId, status, *cmd, modId));
  if (cmd->reqBitmap() == cmd->failureBitmap()) complete(Qit::Ptr<KeldaMacAddrCmd>(cmd));
}

void KeldaL2MacQueueMgr::processKeldaMacAddrCmdCompletion(Qit::Ptr<KeldaMacAddrCmd> const& cmd) {
  complete(cmd);
}

// An inserted module is added only to commands not yet sent (pending and overflow). A removed one
// is taken out of those and also out of commands in progress, which may complete by it, since they
// no longer wait for its answer.
void KeldaL2MacQueueMgr::handleModule(KeldaCentral::ModId modId, bool inserted) {
  std::uint64_t const b = bit(modId);
  auto adjust = [&](KeldaMacAddrCmd* cmd) {
    if (inserted) {
      cmd->reqBitmapIs(cmd->reqBitmap() | b);
    } else {
      cmd->reqBitmapIs(cmd->reqBitmap() & ~b);
      cmd->successBitmapIs(cmd->successBitmap() & ~b);
      cmd->clearFailureBitmapForModule(modId.value());
    }
  };
  for (auto it = pendingMacOp().iteratorConst(); it; ++it) adjust(asKelda(it.value().ptr()));
  for (auto it = overflowAddrOpRef().begin(); it != overflowAddrOpRef().end();) {
    KeldaMacAddrCmd* const cmd = asKelda(it->second.ptr());
    adjust(cmd);
    // An overflow command with no module left is dropped here; a pending one stays queued, and
    // writeToHw answers it for its empty request.
    if (!inserted && cmd->reqBitmap() == 0)
      it = overflowAddrOpDel(it);
    else
      ++it;
  }
  if (inserted) return;
  // Completions remove commands from the collection: the walk resumes after the last id handled.
  std::uint64_t last = 0;
  bool first = true;
  for (;;) {
    // The flag is needed for id 0: upper_bound(0) alone would start behind it.
    auto it = first ? inProgMacOp().begin() : inProgMacOp().upper_bound(last);
    first = false;
    if (it == inProgMacOp().end()) break;
    last = it->first;
    // A counted copy, because the completion can remove the map's entry and the reference it
    // holds.
    Qit::Ptr<KeldaMacAddrCmd> const cmd = asKelda(it->second.ptr());
    adjust(cmd.ptr());
    // A command waiting after a failure has no failure bits: with request bits 0x2, removing
    // module 1 leaves 0 on both sides, so it completes as a success, with no success bit and thus
    // no change to the shadow.
    if (cmd->reqBitmap() == cmd->failureBitmap()) processKeldaMacAddrCmdCompletion(cmd);
  }
}

std::map<std::uint32_t, KeldaL2MacQueueMgr::NotTaken> KeldaL2MacQueueMgr::entriesNotTaken() const {
  std::map<std::uint32_t, NotTaken> out;
  for (auto const& [txn, op] : inProgMacOp()) {
    if (!op || !op->valid() || op->op() == Ozo::macCmdDelete || !op->addrOp()) continue;
    Ozo::MacProgramStatus const s = op->status();
    if (s == Ozo::macProgramSuccess || s == Ozo::macProgramInProgress) continue;
    // A failed command keeps exactly its failed modules requested.
    for (std::uint64_t left = asKelda(op.ptr())->reqBitmap(); left != 0; left &= left - 1) {
      // The loop step drops the lowest set bit: 0x5 counts for module 0, becomes 0x4, counts for
      // module 2 and ends at 0. A module gets a record only at its first failed entry.
      NotTaken& n = out[static_cast<std::uint32_t>(__builtin_ctzll(left))];
      ++n.entries;
      // The status is the command's, not the module's: if one module was full and another had a
      // parity error, it is macProgramFailed and neither counts as full.
      if (s == Ozo::macProgramTableFull) ++n.tableFull;
    }
  }
  return out;
}

// Sets the clock that handleAddrOp also sets, so that pending address commands are looked at right
// after a flush instead of at the clock's next due time.
void KeldaL2MacQueueMgr::handleFlushOpCompleted() {
  QTRACE(macTrace(), 8, "KeldaL2MacQueueMgr::handleFlushOpCompleted");
  BLINKLOG(0, "KeldaL2MacQueueMgr::handleFlushOpCompleted");
  if (updatePendingAddressClock() != nullptr) updatePendingAddressClock()->timeMinIs(Qit::now());
}

}  // namespace KeldaL2
