/*
 * Removes the dynamic MAC entries that a flush command selects by interface, by VLAN, by both, or
 * all of them, in slices of limited time. `flush` stores the command and wakes the clock notifiee;
 * `processBacklog` does the walking, over the shadow's indexes or over the shadow itself. A slice
 * that runs out of time leaves a bookmark, and the next one resumes from it as long as the request
 * still carries the transaction id being worked on. A finished walk sets the status to smDone and
 * tells the MAC queue manager.
 */
#include "mac/shadow/KeldaL2FlushSm.h"

#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  return handle;
}

// These are the operations whose walk builds a VlanId from the command's key, so only they need
// the range check in `flush`. The other flushes do not use the key's VLAN.
bool vlanFlushType(Ozo::IndirectAccessMacCmdType op) {
  return op == Ozo::macCmdFlushVlanPort || op == Ozo::macCmdFlushVlan || op == Ozo::macCmdFlushVlanLag;
}

bool vlanInRange(std::uint16_t v) { return v >= Bridging::VlanId::min() && v <= Bridging::VlanId::max(); }

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::FlushSm, "KeldaL2::FlushSm")
QIT_DEFINE_VALUE_TYPE(KeldaL2::FlushBookmark, "KeldaL2::FlushBookmark", "")

Qit::Ptr<FlushSm> FlushSm::FlushSmIs(Qit::Ptr<Qit::Clock const> const& clock, MacTblShadow* macTblShadow) {
  return new FlushSm(clock, macTblShadow);
}

FlushSm::FlushSm(Qit::Ptr<Qit::Clock const> const& clock, MacTblShadow* macTblShadow)
    : Kest::CodefBase(clock), macTblShadow_(macTblShadow) {
  handleInitialized();
}

Qit::Ptr<FlushSm> FlushSm::qitConstruct(Qit::GenericIf::List const& args) {
  static constexpr char const* params[] = {"clock", "macTblShadow"};
  Qit::Reflect::NamedListArgs const in(args, "FlushSm", params);
  Qit::Ptr<Qit::Clock const> const clock = in.at<Qit::Ptr<Qit::Clock const>>(0);
  if (!clock) Qit::GenericIf::throwTypeException(params[0]);
  Qit::Ptr<MacTblShadow> const shadow = in.at<Qit::Ptr<MacTblShadow>>(1);
  if (!shadow) Qit::GenericIf::throwTypeException(params[1]);
  Qit::Ptr<FlushSm> const worker = FlushSmIs(clock, shadow.ptr());
  // The constructor is handed only a plain pointer, so on this path the worker also stores the
  // reference it was given.
  worker->heldShadow_ = shadow;
  return worker;
}

Qit::Ptr<MacTblShadow> FlushSm::byNameMacTblShadow() const { return Qit::Ptr<MacTblShadow>(macTblShadow_); }

void FlushSm::handleInitialized() {
  QTRACE(_defaultTraceHandle(), 1, "FlushSm::handleInitialized");
  statusIs(smIdle);
  flushReqIs(nullptr);
  workingOnTransactionIdIs(0);
  backlogQuantumIs(timeQuantum);
}

// Only records the request and asks to be run at once; no entry is removed in this call. The
// command must not be null.
Ozo::MacProgramStatus FlushSm::flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) {
  QIT_ASSERT(cmd);
  QTRACE(_defaultTraceHandle(), 1,
         "FlushSm::flush"
             << " op: " << cmd->op() << " vlanId: " << cmd->key().vlanId().value()
             << " intf: " << cmd->intf().stringValue() << " transactionId: " << cmd->transactionId()
             << " status: " << status());
  bool sameTxn = flushReq() && flushReq()->transactionId() == cmd->transactionId();
  if (status() == smDone && sameTxn) return Ozo::macProgramSuccess;
  if (vlanFlushType(cmd->op()) && !vlanInRange(cmd->key().vlanId().value())) {
    // Such a command can never be walked: refuse it at once rather than hold it busy forever. It ends
    // there, so it ends failed: a command keeps the success status it was made with until told otherwise.
    QTRACE(_defaultTraceHandle(), 0,
           "FlushSm::flush"
               << " refused: vlanId " << cmd->key().vlanId().value() << " out of range for op " << cmd->op()
               << " transactionId: " << cmd->transactionId());
    cmd->statusIs(Ozo::macProgramFailed);
    return Ozo::macProgramFailed;
  }
  // The same transaction sent again replaces the stored command object but is not counted as a new
  // update, and a walk under way keeps its place because the id has not changed.
  if (status() != smIdle && sameTxn) {
    flushReqIs(cmd);
    clockNotifiee()->timeMinIs(0.0);
    return Ozo::macProgramBusy;
  }
  updatesSeenInc(1);
  flushReqIs(cmd);
  clockNotifiee()->timeMinIs(0.0);
  return Ozo::macProgramBusy;
}

std::uint64_t FlushSm::backlogSize() const {
  QTRACE(_defaultTraceHandle(), 1,
         "FlushSm::backlogSize"
             << " status: " << status());
  switch (status()) {
    case smIdle:
      return 0;
    case smBusy:
      return 1;
    case smDone:
      // After a finished walk there is work only if a newer request has arrived: with 7 worked on
      // and 8 stored the size is 1, with 7 stored it is 0.
      return flushReq() && flushReq()->transactionId() != workingOnTransactionId() ? 1 : 0;
  }
  return 0;
}

// Marks where the next slice takes up the walk. Only a valid bookmark makes `processBacklog`
// resume.
void FlushSm::stopAt(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf) {
  bookmarkIs(FlushBookmark(key, true, intf));
}

// Only the valid flag and the interface are cleared. The old key stays in the bookmark, which is
// harmless because the walks read it only when resuming. The status is settled before the queue
// manager is called, so whatever it asks of this machine already sees the walk as done.
void FlushSm::finish() {
  FlushBookmark b = bookmark();
  b.validIs(false);
  b.intfIdIs(Nexo::IntfId());
  bookmarkIs(b);
  allWalk_ = MacAddrTblShadow::MacEntryIteratorConst();
  statusIs(smDone);
  if (MacShadowHelperIf* helper = macTblShadow_->macHelper()) {
    if (MacQueueMgrIf* q = helper->macQueueMgr()) q->handleFlushOpCompleted();
  }
}

// The id and the busy status set here are what later slices compare to tell a walk in progress
// from a new request.
void FlushSm::startWalk() {
  workingOnTransactionIdIs(flushReq()->transactionId());
  FlushBookmark b = bookmark();
  b.validIs(false);
  b.intfIdIs(Nexo::IntfId());
  bookmarkIs(b);
  allWalk_ = MacAddrTblShadow::MacEntryIteratorConst();
  statusIs(smBusy);
}

std::uint64_t FlushSm::processBacklog(Qit::Seconds const& startTime) {
  QTRACE(_defaultTraceHandle(), 1,
         "FlushSm::processBacklog"
             << " status: " << status());
  QIT_ASSERT(macTblShadow_);
  if (!flushReq()) {
    QTRACE(_defaultTraceHandle(), 1,
           "FlushSm::processBacklog"
               << " no request");
    return 0;
  }
  bool resume = false;
  // With 7 being worked on and 7 stored, the walk goes on or is already done; with 8 stored, the
  // else branch starts again from the beginning for 8.
  if (status() != smIdle && flushReq()->transactionId() == workingOnTransactionId()) {
    if (status() == smDone) {
      QTRACE(_defaultTraceHandle(), 1,
             "FlushSm::processBacklog"
                 << " request already done");
      return 0;
    }
    resume = bookmark().valid();
  } else {
    startWalk();
  }
  // The limit is checked before each key, not during a removal, so a slice can run over by the
  // length of its last removal. For example, a slice started at 100.0 with a quantum of 0.5 takes
  // up no further key from 100.5 on.
  Qit::Seconds stopTime = startTime + backlogQuantum();
  Ozo::IndirectAccessMacCmd const& req = *flushReq();
  bool done = false;
  switch (req.op()) {
    case Ozo::macCmdFlushVlanPort:
    case Ozo::macCmdFlushVlanLag:
      done = walkList(stopTime, req.intf(), Bridging::VlanId(req.key().vlanId().value()), true, resume);
      break;
    case Ozo::macCmdFlushPort:
    case Ozo::macCmdFlushLag:
      // The VLAN argument is a filler: `walkList` does not read it when `oneVlan` is false.
      done = walkList(stopTime, req.intf(), Bridging::VlanId::unchecked(0), false, resume);
      break;
    case Ozo::macCmdFlushVlan:
      done = walkVlan(stopTime, Bridging::VlanId(req.key().vlanId().value()), resume);
      break;
    case Ozo::macCmdFlushAll:
      done = walkAll(stopTime, resume);
      break;
    default:
      QIT_ASSERT_TEXT(false, "0 && \"unexpected flush command type\"");
  }
  // Out of time: the status stays smBusy and the bookmark valid, so the next call resumes. The
  // return value is 1 only for the slice that completes the request.
  if (!done) return 0;
  finish();
  return 1;
}

// Walks one interface's keys (of one VLAN, or of all); true when the walk is over.
bool FlushSm::walkList(Qit::Seconds stopTime, Nexo::IntfId const& intf, Bridging::VlanId vlan, bool oneVlan,
                       bool resume) {
  MacEntryDb const& db = *macTblShadow_->macEntryDb();
  Bridging::MacVlanPair none;
  // A default key stands for the front of the list here, and as a result of `macListWalk` it means
  // that the end was reached.
  Bridging::MacVlanPair from = resume ? bookmark().key() : none;
  auto step = [&](Bridging::MacVlanPair const& k) { return removeIfValidDynamicEntry(stopTime, k); };
  Bridging::MacVlanPair stopped;
  if (oneVlan) {
    Qit::Ptr<VlanMacDb> vnode = db.vlanMacDb(vlan);
    Qit::Ptr<PortVlanMacDb> node = vnode ? vnode->portVlanMacDb(intf) : nullptr;
    // An interface without a node has no keys to flush, so the walk is over. This also covers a
    // node that went away between two slices.
    if (!node) return true;
    stopped = node->macListWalk(from, db.changeCount(), step);
  } else {
    Qit::Ptr<PortMacDb> node = db.portMacDb(intf);
    if (!node) return true;
    stopped = node->macListWalk(from, db.changeCount(), step);
  }
  if (stopped == none) return true;
  // No interface needs to be stored, since the resumed walk takes it from the request.
  stopAt(stopped, Nexo::IntfId());
  return false;
}

// Walks every interface of one VLAN (in name order), each interface's keys in list order.
bool FlushSm::walkVlan(Qit::Seconds stopTime, Bridging::VlanId vlan, bool resume) {
  MacEntryDb const& db = *macTblShadow_->macEntryDb();
  Bridging::MacVlanPair none;
  Qit::Ptr<VlanMacDb> vnode = db.vlanMacDb(vlan);
  if (!vnode) return true;
  // A fresh walk passes an empty interface id to begin with the first one; a resumed walk passes
  // the interface it stopped on.
  Qit::Ptr<PortVlanMacDb> node = vnode->portVlanMacDbAtOrAfter(resume ? bookmark().intfId() : Nexo::IntfId());
  // The bookmarked key's position applies only within the interface the walk resumes on.
  Bridging::MacVlanPair from = resume ? bookmark().key() : none;
  auto step = [&](Bridging::MacVlanPair const& k) { return removeIfValidDynamicEntry(stopTime, k); };
  while (node) {
    Nexo::IntfId intf = node->intfId();
    Bridging::MacVlanPair stopped = node->macListWalk(from, db.changeCount(), step);
    if (!(stopped == none)) {
      // The interface is stored with the key because the next slice must find the right list
      // before it can find the place in it.
      stopAt(stopped, intf);
      return false;
    }
    from = none;
    // The removals may have emptied and dropped this node: continue after its name.
    vnode = db.vlanMacDb(vlan);
    // The whole VLAN may have gone with its last key, which leaves nothing more to walk.
    if (!vnode) return true;
    node = vnode->portVlanMacDbNext(intf);
  }
  return true;
}

// Walks the shadow itself, which also reaches the entries that are in no index.
bool FlushSm::walkAll(Qit::Seconds stopTime, bool resume) {
  MacAddrTblShadow const& tbl = *macTblShadow_->tbl();
  // Unlike the index walks, this one resumes from the iterator kept in `allWalk_`, not from the
  // bookmarked key. If the iterator has no entry, the walk starts over.
  if (!resume || !allWalk_.qitEntry()) allWalk_ = tbl.macEntryIteratorConst();
  // The member the walk stood on may have gone since the last slice: go on with the one that followed it.
  if (allWalk_.qitEntry() && allWalk_.qitEntry()->removed()) ++allWalk_;
  for (; allWalk_; ++allWalk_) {
    Bridging::MacVlanPair k = allWalk_.key();
    // The iterator is not advanced on a stop, so the next slice tries this same key again.
    if (!removeIfValidDynamicEntry(stopTime, k)) {
      stopAt(k, Nexo::IntfId());
      return false;
    }
  }
  allWalk_ = MacAddrTblShadow::MacEntryIteratorConst();
  return true;
}

// The walks give only keys of the shadow, whose indexes hold nothing else; a key given by name is outside
// input: one the shadow does not hold is refused (nothing is removed) where the walk's own would be a broken
// invariant.
bool FlushSm::byNameRemoveIfValidDynamicEntry(Qit::Seconds stopTime, Bridging::MacVlanPair const& key) {
  // The time is checked first: after the stop time an unknown key is not refused, and the call
  // just returns false.
  if (Qit::now() < stopTime && !(macTblShadow_->macEntry(key).key() == key))
    Qit::throwRangeException("key " + key.stringValue() + ": not in the MAC table shadow");
  return removeIfValidDynamicEntry(stopTime, key);
}

// False means only that the time ran out and the key was not looked at. Entries that are left
// alone also return true, so that the walk moves on past them.
bool FlushSm::removeIfValidDynamicEntry(Qit::Seconds stopTime, Bridging::MacVlanPair const& key) {
  if (Qit::now() >= stopTime) return false;
  MacEntry entry = macTblShadow_->macEntry(key);
  QIT_ASSERT_TEXT(entry.key() == key, "macTblShadow()->macEntry( key )");
  // Its removal is already under way, so `removeHost` is not called for it a second time.
  if (entry.markedForDeletion()) {
    QTRACE(_defaultTraceHandle(), 6,
           "FlushSm::removeIfValidDynamicEntry"
               << " the entry has been marked for deletion");
    return true;
  }
  // Static entries survive every kind of flush.
  if (entry.staticEntry()) return true;
  if (MacShadowHelperIf* helper = macTblShadow_->macHelper()) helper->removeHost(key, Bridging::EntryType(0));
  return true;
}

}  // namespace KeldaL2
