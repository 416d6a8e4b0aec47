// The group manager's write road: groups to every chip module, the per-module requests, module attach and
// detach, resynchronising a module, and giving up on a write that keeps failing.
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Strep.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2Helper.h"
#include "common/KeldaL2RetryDelay.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

namespace {

// Words are printed from the highest index down, so the most significant bits stand on the left,
// and the word at index 4 gets no dash before it. Words are not padded with zeros: 0x1 in word 1
// and 0xa in word 0 end the text in "1-a".
std::string words(Kest::PerUnitBitmap const& b) {
  std::ostringstream os;
  os << std::hex;
  for (int w = Kest::PerUnitBitmap::words - 1; w >= 0; --w) os << (w == 4 ? "" : "-") << b.word(w);
  return os.str();
}

// A missing bitmap prints as "none", so the traces can print an operation's bitmap without testing
// it first.
std::string words(Qit::Ptr<SingleChipBitmap const> const& b) {
  return b ? words(b->bmp()) : std::string("none");
}

// Empty when the overflow object has no flood group. The index is widened to long long so that it
// compares directly with the value of a group id.
std::optional<long long> floodGroupId() {
  auto const index = Ozo::MulticastOverflow::instance().floodGroupIndex();
  if (!index) return std::nullopt;
  return static_cast<long long>(*index);
}

template <class T>
std::string textOf(T const& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// The name-in-use text of re-making the module's programmer (a pointer interface) with another value of
// constructor attribute `attr`.
std::string reinstantiateText(char const* attr, std::string const& given, std::string const& current) {
  return std::string("Reinstantiating the pointer interface where constructor parameter attribute ") + attr +
         " has a different value of " + given + " than the current value of " + current + " not allowed";
}

// A placeholder: the id notSent and a null bitmap say that nothing has gone to the module yet. It
// keeps the group pending for that module until syncPendingGroupsToModule replaces it with a real
// operation or drops it.
SchanMcastGroupPendingOperation deferredOperation(KeldaCentral::ModId modId) {
  return SchanMcastGroupPendingOperation(modId, SchanMcastGroupPendingOperation::notSent, nullptr);
}

// The format takes the group as a long long, then the module and the failure count as ints. The
// call in handleFailedWrite must pass them in this order and with these types.
Qit::LogHandle& writeGaveUpLog() {
  static Qit::LogHandle handle(
      "KELDAL2_MCAST_WRITE_FAILED", 3,
      "Writing multicast group %lld to chip module %d failed %d times; the group is left unwritten on that "
      "module",
      "A chip module kept refusing the write of a multicast group entry. Traffic of that group may not reach "
      "the module's ports until the group is written again: when it next changes, when the module's "
      "coprocessor attaches again, or a minute later.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

}  // namespace

// ---- writing a group ----

Qit::Ptr<SingleChipBitmap const> KeldaL2McastHelper::createSingleChipBitmapForModule(
    KeldaCentral::ModId modId, Qit::Ptr<HwGroup const> const& group) const {
  MTRACE(8, "createSingleChipBitmapForModule modId %u mcastId %lld bmp %s", modId.value(),
         group->groupIndex(), group->hardwareShadow().stringValue().c_str());
  // Without the pruning object no bitmap can be worked out for a module, so its absence stops here
  // instead of leading to a wrong entry on the chip.
  QIT_ASSERT_TEXT(pruningSm(), "pruningSm");
  // The group's full port bitmap is reduced for this one module, so the result belongs to modId
  // alone and has to be worked out again for each module.
  Kest::PerUnitBitmap const pruned =
      pruningSm()->getPrunedBitmap(group->hardwareShadow(), modId, false, intfToBitmapPositionMapper());
  MTRACE(5, "createSingleChipBitmapForModule modId %u bmp %s", modId.value(), words(pruned).c_str());
  return singleChipBitmapFactory(pruned);
}

Qit::Ptr<SingleChipBitmap const> KeldaL2McastHelper::moduleBitmap(
    Qit::Ptr<McastChipProgrammer> const& p, McastId const& mcastId,
    Qit::Ptr<HwGroup const> const& group) const {
  // The flood group takes the bitmap its programmer keeps for it and is not pruned here; other
  // groups are pruned for the module. The write and both resynchronising paths get their bitmaps
  // from this method, so they compare the shadow against the same value.
  std::optional<long long> const flood = floodGroupId();
  if (flood && *flood == mcastId.value()) return p->floodBmp();
  return createSingleChipBitmapForModule(p->modId(), group);
}

// True while the module still has groups to resynchronise or its table is being read. Either
// condition is enough, since in both cases the shadow cannot yet tell whether a write is needed.
bool KeldaL2McastHelper::moduleDefersWrites(Qit::Ptr<McastChipProgrammer> const& p) const {
  return p->unsyncedGroupSize() != 0 || p->bulkReadInProgress();
}

// Works in three passes: record the group as pending, decide for each module whether it needs a
// write, then send the writes. The shadow makes the decision, so a module that already holds the
// right entry gets no request. At the end the group either has no operation left and its pending
// record goes, or it stays pending and leaves the programmed groups.
void KeldaL2McastHelper::writeGroupToHardware(Qit::Ptr<HwGroup const> const& group) {
  McastId const id(group->groupIndex());
  MTRACE(8, "writeGroupToHardware mcastId %lld bmp %s", id.value(),
         group->hardwareShadow().stringValue().c_str());
  // Every group of these chips is made by their data factory; the record holds it as that object.
  Qit::Ptr<HardwareL2McastBitmap const> const own(dynamic_cast<HardwareL2McastBitmap const*>(group.ptr()));
  // The cast gives null for a group of another class. Callers by name get a type error for that
  // before they reach this point.
  QIT_ASSERT_TEXT(own, "hwBitmap");
  Qit::Ptr<PendingMcastGroup> const pending = pendingMcastGroupIs(id);
  pending->hwBitmapIs(own);
  // Every module's operation is recorded before any is sent: a module whose write fails at once (its
  // coprocessor detached) may give the group up while it is sent, and the group must then still wait for
  // the modules after it; were it complete, their completions would find no pending group and their
  // shadow entries would stay unconfirmed.
  struct Send {
    KeldaCentral::ModId modId;
    // Compared with the id in the group's pending operation just before sending, to tell whether
    // this write is still the wanted one.
    Qit::U64 tid;
    Qit::Ptr<SingleChipBitmap const> bmp;
  };
  std::vector<Send> sends;
  for (auto it = mcastChipProgrammerIteratorConst(); it; ++it) {
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    KeldaCentral::ModId const m = it.key();
    // A module being resynchronised, or whose table is being read back into its shadow, gets the group
    // later: its shadow is not to be trusted or touched until then.
    if (moduleDefersWrites(p)) {
      // Recording the placeholder keeps the group from counting as complete while this module has
      // not been given it.
      pending->pendingOperationIs(deferredOperation(m));
      continue;
    }
    // The id is taken before the shadow is asked, so a module that needs no write leaves an unused
    // id behind. Ids may therefore have gaps.
    Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
    Qit::Ptr<SingleChipBitmap const> const bmp = moduleBitmap(p, id, group);
    // One call both puts the wanted bitmap in the shadow and reports whether the chip differs from
    // it. Once it has asked for programming, the write must be sent, or the shadow would describe
    // an entry the chip never received.
    if (p->writeL2mcEntryToHwShadow(id, bmp, false) == L2McEntryStatus::hwProgrammingNotNeeded) {
      MTRACE(1, "writeGroupToHardware L2MC entry already correctly programmed for mcastId %lld modId %u",
             id.value(), m.value());
      // An earlier write of the same group may have left an operation for this module; if it
      // stayed, the group would go on waiting for it.
      pending->pendingOperationDel(m);
      continue;
    }
    pending->pendingOperationIs(SchanMcastGroupPendingOperation(m, tid, bmp));
    sends.push_back(Send{m, tid, bmp});
  }
  // Sending can change the record being worked on. For example, modules 3 and 4 are given ids 70
  // and 71; if module 4 is cleaned up while module 3 is being sent to, the record no longer holds
  // 71 for module 4 and that send is skipped.
  for (Send const& s : sends) {
    // A module cleaned up meanwhile (its operation dropped) is not sent to.
    if (!(pending->pendingOperation(s.modId).transactionId() == s.tid)) continue;
    addPendingOperation(s.modId, s.tid, id, s.bmp);
  }
  if (!pendingMcastGroup(id)) return;  // completed meanwhile, through the reactors
  // With no operation left the pending record has served its purpose. Otherwise the programmed
  // entry is removed, so that syncAllGroupsToModule treats the group as pending and does not also
  // write it as a programmed one.
  if (pending->pendingOperationSize() == 0)
    pendingMcastGroupDel(id);
  else
    hwMcastGrpEntryDel(id);
}

// ---- requests to one module ----

Qit::Ptr<MulticastSchanSm> KeldaL2McastHelper::engineOf(KeldaCentral::ModId modId) const {
  // Both the programmer and its engine must exist. The by-name methods call requireEngine first,
  // so that an unknown module gives their caller a range error and not a failed assertion.
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  QIT_ASSERT_TEXT(p, "mcastChipProgrammer");
  QIT_ASSERT_TEXT(p->mcastSchanSm(), "mcastSchanSm");
  return p->mcastSchanSm();
}

// Only queues the request. The caller must already have updated the shadow and recorded the
// transaction id in the pending group or the unsynced list, because the engine may fail the write
// before this call returns.
void KeldaL2McastHelper::addPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                             McastId const& mcastId,
                                             Qit::Ptr<SingleChipBitmap const> const& bmp) {
  Qit::Ptr<SchanMulticastOperation> const op =
      schanMulticastOperationFactory(transactionId, bmp, mcastId.value());
  MTRACE(
      1,
      "addPendingOperation to add an mcast group with mcastId %lld to modId %u: transactionId %llu ubmp %s",
      mcastId.value(), modId.value(), transactionId, words(bmp).c_str());
  engineOf(modId)->addPendingOperation(op);
}

// A read carries no bitmap to write, hence the null one; the raw bitmap is attached to the
// operation instead. The operation also takes the request id current at this moment, which ties it
// to the command that asked for the read.
void KeldaL2McastHelper::addReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                                 McastId const& mcastId,
                                                 Qit::Ptr<RawUnitBitmap> const& rawBmp) {
  Qit::Ptr<SchanMulticastOperation> const op =
      schanMulticastOperationFactory(transactionId, nullptr, mcastId.value());
  op->rawBmpIs(rawBmp);
  // Writes use the operation with the type the factory gives it, so a read has to change the type
  // before the engine receives it.
  op->opTypeIs(SchanNonUnicastOperationType::schanRead);
  op->reqIdIs(mcastGroupHwCliReqId());
  MTRACE(1,
         "addReadPendingOperation to read an mcast group with mcastId %lld from modId %u: transactionId %llu",
         mcastId.value(), modId.value(), transactionId);
  engineOf(modId)->addPendingOperation(op);
}

// Starts a read of bulkSize entries from mcastId on. The module's state is changed before the
// request is queued, so from then on writeGroupToHardware defers its groups for this module.
void KeldaL2McastHelper::addBulkReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                                     McastId const& mcastId, Qit::U32 bulkSize) {
  Qit::Ptr<SchanMulticastOperation> const op =
      schanMulticastOperationFactory(transactionId, nullptr, mcastId.value());
  op->opTypeIs(SchanNonUnicastOperationType::schanBulkRead);
  op->bulkSizeIs(bulkSize);
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  QIT_ASSERT_TEXT(p, "mcastChipProgrammer");
  // What the shadow held is discarded, since it is to be filled again from the table. A comparison
  // with the old contents could skip a write that is needed.
  p->resetL2mcHwShadow();
  // Set before the engine sees the operation: a group written in between would otherwise be
  // compared with the shadow just reset.
  p->bulkReadInProgressIs(true);
  p->bulkReadTransactionIdIs(transactionId);
  // Entry size and DMA address come from this module's programmer, as the table layout may differ
  // between chip models.
  op->entryWordSizeIs(p->l2mcEntryWords());
  op->dmaBaseAddrIs(p->dmaBaseAddr());
  MTRACE(1,
         "addBulkReadPendingOperation to bulk read mcast groups starting from mcastId %lld with bulk size %u "
         "from modId %u: transactionId %llu",
         mcastId.value(), bulkSize, modId.value(), transactionId);
  engineOf(modId)->addPendingOperation(op);
}

// Queues the clear and nothing more: neither the shadow nor a pending record is changed here. The
// index is a plain number and not a group id object.
void KeldaL2McastHelper::addClearPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                                  long long const& index) {
  Qit::Ptr<SchanMulticastOperation> const op = schanMulticastOperationFactory(transactionId, nullptr, index);
  op->opTypeIs(SchanNonUnicastOperationType::schanClear);
  MTRACE(1, "to clear an mcast group with mcastId %lld from modId %u with transactionId %llu", index,
         modId.value(), transactionId);
  engineOf(modId)->addPendingOperation(op);
}

// ---- modules ----

void KeldaL2McastHelper::handleModule(KeldaCentral::ModuleInfo const& modInfo,
                                      SchanAccel::Coprocessor const& cop, bool inserted) {
  MTRACE(8, "handleModule modId %u, inserted %d", modInfo.modId().value(), (inserted ? 1 : 0));
  // With this forwarding mode on, modules get no multicast programmer, so neither insertion nor
  // removal has anything to do here.
  if (KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) return;
  // The table is looked up only on insertion. A removal goes straight to mcastChipProgrammerDel,
  // which needs just the module id.
  if (inserted && !L2MemRegInfo::memRegParam(modInfo.chipInfo.chipModel, l2Mc)) {
    MTRACE(1, "handleModule modId %u has no L2MC table: no multicast programmer", modInfo.modId().value());
    return;
  }
  if (inserted)
    mcastChipProgrammerIs(modInfo, cop);
  else
    mcastChipProgrammerDel(modInfo.modId());
}

// Repeating the call with the same module and coprocessor returns the existing programmer, so an
// insertion may be reported twice. Different values are refused with an exception and the existing
// programmer stays as it was.
Qit::Ptr<McastChipProgrammer> KeldaL2McastHelper::mcastChipProgrammerIs(
    KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) {
  KeldaCentral::ModId const m = modInfo.modId();
  if (Qit::Ptr<McastChipProgrammer> const existing = mcastChipProgrammer(m)) {
    // Module information is compared first, so when both values differ the error names _modInfo.
    if (!(existing->modInfo() == modInfo))
      Qit::throwNameInUseException(
          reinstantiateText("_modInfo", textOf(modInfo), textOf(existing->modInfo())));
    if (!(existing->cop() == cop))
      Qit::throwNameInUseException(reinstantiateText("_cop", textOf(cop), textOf(existing->cop())));
    return existing;
  }
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammerFactory(modInfo, cop);
  mcastChipProgrammerIs(m, p);
  return p;
}

void KeldaL2McastHelper::doModuleCleanup(KeldaCentral::ModId modId) {
  MTRACE(8, "doModuleCleanup modId %u", modId.value());
  // Waiting work is dropped without being run, since the read it waited for belongs to the module
  // that is going.
  bulkReadWaiters_.erase(modId.value());
  // A module inserted again starts with no failed writes counted against it.
  std::erase_if(writeFailures_, [&](auto const& f) { return f.first.first == modId.value(); });
  // The give-up marks go too, so that retryGivenUpWrites and meantL2mcEntry no longer take this
  // module into account.
  std::erase_if(givenUp_, [&](auto const& g) { return g.first == modId.value(); });
  bulkReadGivenUp_.erase(modId.value());
  // Each pending group stops waiting for the module. For a group that waited for this module
  // alone, that was its last operation.
  for (auto it = pendingMcastGroupIteratorConst(); it; ++it) {
    Qit::Ptr<PendingMcastGroup> const pending = it.value();
    pending->pendingOperationDel(modId);
  }
  // An outstanding read-back no longer waits for the module (nor prints it): a group whose last read it
  // was is printed now, and the request ends with its last group.
  for (auto it = readPendingMcastGroupIteratorConst(); it; ++it) {
    Qit::Ptr<ReadPendingMcastGroup> const reading = it.value();
    // The raw bitmap must go before the operation: removing the last operation prints the group,
    // and the departed module would still appear in the output if its bitmap were there.
    reading->rawUnitBmpDel(modId);
    reading->pendingOperationDel(modId);
  }
}

// ---- resynchronising a module ----

void KeldaL2McastHelper::syncAllGroupsToModule(KeldaCentral::ModId modId) {
  // Brings one module in line with all known groups, programmed ones first and pending ones after.
  // If a programmed group needs a write, it goes on the unsynced list and the pending groups keep
  // their placeholders. With three programmed groups of which one differs, the list has one member
  // unless its write ends at once, and the pending groups are not compared here.
  MTRACE(8, "syncAllGroupsToModule modId %u", modId.value());
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  QIT_ASSERT_TEXT(p, "mcastChipProgrammer");
  // Operations already recorded for this module are replaced by placeholders, so an older
  // transaction id no longer matches and each pending group is compared afresh later.
  for (auto it = pendingMcastGroupIteratorConst(); it; ++it)
    it.value()->pendingOperationIs(deferredOperation(modId));
  for (auto it = hwMcastGrpEntryIteratorConst(); it; ++it) syncProgrammedGroupToModule(modId, it.key());
  // The waiters run once the programmed groups have been compared with the shadow and before the
  // pending ones are.
  runBulkReadWaiters(modId);
  // The list is also empty when every programmed group matched the shadow, or when there was none;
  // no completion would then follow to continue the work, so it continues here.
  if (p->unsyncedGroupSize() == 0) {
    MTRACE(1, "Syncing process done for all existing l2mcast groups for modId %u", modId.value());
    syncPendingGroupsToModule(modId);
  }
}

// Compares one programmed group with the module's shadow and sends a write only on a difference.
// The group must be among the programmed ones and the module must have its programmer, or the
// assertions fail.
void KeldaL2McastHelper::syncProgrammedGroupToModule(KeldaCentral::ModId modId, McastId const& mcastId) {
  MTRACE(8, "syncProgrammedGroupToModule modId %u mcastId %lld", modId.value(), mcastId.value());
  Qit::Ptr<HwGroup const> const group = hwMcastGrpEntry(mcastId);
  QIT_ASSERT_TEXT(group, "hwBitmap");
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  QIT_ASSERT_TEXT(p, "mcastChipProgrammer");
  Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
  Qit::Ptr<SingleChipBitmap const> const bmp = moduleBitmap(p, mcastId, group);
  if (p->writeL2mcEntryToHwShadow(mcastId, bmp, false) == L2McEntryStatus::hwProgrammingNotNeeded) {
    MTRACE(1,
           "syncProgrammedGroupToModule L2MC entry already correctly programmed for mcastId %lld modId: %u",
           mcastId.value(), modId.value());
    // The group may still be on the list from an earlier resynchronisation; left there, it would
    // keep the module deferring writes.
    p->unsyncedGroupDel(mcastId);
    return;
  }
  MTRACE(1, "adding to unsyncedGroup list for modId %u mcastId %lld transactionId %llu ubmp %s",
         modId.value(), mcastId.value(), tid, words(bmp).c_str());
  // Listed before the request is sent, because handleFailedWrite looks at this list to recognise a
  // resynchronising write, and the failure may come during the send.
  p->unsyncedGroupIs(UnsyncedGroup(mcastId, tid, bmp));
  addPendingOperation(modId, tid, mcastId, bmp);
}

// Replaces the placeholders of the pending groups with real operations, using the bitmap each
// record holds. Call it once the programmed groups are done, as syncAllGroupsToModule does.
void KeldaL2McastHelper::syncPendingGroupsToModule(KeldaCentral::ModId modId) {
  MTRACE(8, "syncPendingGroupsToModule modId %u", modId.value());
  for (auto it = pendingMcastGroupIteratorConst(); it; ++it) {
    Qit::Ptr<PendingMcastGroup> const pending = it.value();
    McastId const id = it.key();
    Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
    QIT_ASSERT_TEXT(p, "mcastChipProgrammer");
    Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
    Qit::Ptr<SingleChipBitmap const> const bmp = moduleBitmap(p, id, pending->hwBitmap());
    if (p->writeL2mcEntryToHwShadow(id, bmp, false) != L2McEntryStatus::hwProgrammingNotNeeded) {
      // The operation is recorded before the request is queued, so that even an immediate
      // completion or failure finds its transaction id.
      pending->pendingOperationIs(SchanMcastGroupPendingOperation(modId, tid, bmp));
      addPendingOperation(modId, tid, id, bmp);
      continue;
    }
    MTRACE(1, "syncPendingGroupsToModule L2MC entry already correctly programmed for mcastId %lld modId %u",
           id.value(), modId.value());
    // The module already holds the entry, so the group stops waiting for it; this may have been
    // the group's last operation.
    pending->pendingOperationDel(modId);
  }
}

// ---- work waiting for a module's bulk read ----

void KeldaL2McastHelper::whenBulkReadDone(KeldaCentral::ModId modId, std::function<void()> work) {
  // Only stores the work and does not look whether a read is running. It runs at the module's next
  // syncAllGroupsToModule, or is dropped if the module is cleaned up first.
  bulkReadWaiters_[modId.value()].push_back(std::move(work));
}

void KeldaL2McastHelper::runBulkReadWaiters(KeldaCentral::ModId modId) {
  auto const it = bulkReadWaiters_.find(modId.value());
  if (it == bulkReadWaiters_.end()) return;
  // The list is moved out and its entry erased before anything runs. Work that calls
  // whenBulkReadDone again then starts a new list for the next round and does not disturb this
  // loop.
  std::vector<std::function<void()>> work = std::move(it->second);
  bulkReadWaiters_.erase(it);
  for (auto& w : work) w();
}

// ---- a write that keeps failing ----

bool KeldaL2McastHelper::handleFailedWrite(KeldaCentral::ModId modId, McastId const& mcastId,
                                           Qit::Ptr<SingleChipBitmap const> const& bmp) {
  // Returns true when the write was sent again and false when nothing more is under way for it. A
  // module without a programmer has gone, so its failure is not counted.
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  if (!p) return false;
  auto const key = std::make_pair(modId.value(), mcastId.value());
  // A missing count starts at zero, so the first failure gives 1.
  int const failures = ++writeFailures_[key];
  bool const resync = p->unsyncedGroupIteratorConst().isMemberOf(mcastId);
  Qit::Ptr<PendingMcastGroup> const pending = pendingMcastGroup(mcastId);
  // The first write is not itself a retry: with a limit of 3, failures 1, 2 and 3 each send the
  // write again and failure 4 gives up, after four attempts in all.
  if (failures <= maxWriteRetries) {
    Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
    MTRACE(1, "handleFailedWrite mcastId %lld modId %u retry %d", mcastId.value(), modId.value(), failures);
    // The new id goes where the old one was kept: the unsynced list if the group is on it, else
    // the pending record. If neither waits for the write, it is no longer wanted and nothing is
    // sent.
    if (resync)
      p->unsyncedGroupIs(UnsyncedGroup(mcastId, tid, bmp));
    else if (pending)
      pending->pendingOperationIs(SchanMcastGroupPendingOperation(modId, tid, bmp));
    else
      return false;
    addPendingOperation(modId, tid, mcastId, bmp);
    return true;
  }
  // The count is cleared so that a later write of this group starts with its full number of
  // retries.
  writeFailures_.erase(key);
  // Marked before the operation is dropped below, so that whatever reacts to the drop already sees
  // the write as given up.
  givenUp_.insert(key);
  if (!givenUpRetry_) givenUpRetry_ = std::make_unique<GivenUpRetry>(this);
  // The time is set only when none is set. Later failures therefore share the first deadline and
  // cannot keep pushing it back.
  if (givenUpRetry_->timeMin() == Qit::infinity) givenUpRetry_->timeMinIs(Qit::now() + kLongestRetryDelay);
  // The shadow still holds the bitmap the chip refused. Unless it is invalidated, the next
  // comparison would find the entry correct and skip the write.
  p->invalidateL2mcEntryInHwShadow(mcastId);
  MTRACE(1, "handleFailedWrite mcastId %lld modId %u given up", mcastId.value(), modId.value());
  Qit::log(writeGaveUpLog(), mcastId.value(), static_cast<int>(modId.value()), failures);
  // The group stops waiting for this module, so one failing module does not hold up the others or
  // the rest of a resynchronisation.
  if (resync)
    p->unsyncedGroupDel(mcastId);
  else if (pending)
    pending->pendingOperationDel(modId);
  return false;
}

// Clearing the count on success means that failures are counted in a row: a group that fails
// twice, succeeds and fails again is back at 1.
void KeldaL2McastHelper::writeSucceeded(KeldaCentral::ModId modId, McastId const& mcastId) {
  writeFailures_.erase(std::make_pair(modId.value(), mcastId.value()));
  givenUp_.erase(std::make_pair(modId.value(), mcastId.value()));
}

bool KeldaL2McastHelper::writeGivenUp(KeldaCentral::ModId modId, McastId const& mcastId) const {
  return givenUp_.count(std::make_pair(modId.value(), mcastId.value())) != 0;
}

void KeldaL2McastHelper::moduleAttached(std::uint32_t module) {
  KeldaCentral::ModId const modId(module);
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  // Pairs are ordered by module and then by group, so the smallest possible group number leads to
  // the module's first pair. With (3, 9) and (5, 2) in the set, a search for module 4 lands on (5,
  // 2), whose module differs, so module 4 has none.
  auto const first =
      givenUp_.lower_bound(std::make_pair(modId.value(), std::numeric_limits<long long>::min()));
  bool const anyGivenUp = first != givenUp_.end() && first->first == modId.value();
  bool const unread = bulkReadGivenUp_.count(modId.value()) != 0;
  MTRACE(1, "moduleAttached modId %u groups given up there: %s, table read back: %s", modId.value(),
         (anyGivenUp ? "some" : "none"), (unread ? "no" : "yes"));
  if (!p || !p->mcastSchanSm()) return;
  // A table whose read was given up is read now (the coprocessor may have been what failed it).
  if (unread) {
    // The mark is removed before the read is requested, so a read that fails during the call can
    // set it again.
    bulkReadGivenUp_.erase(modId.value());
    addBulkReadPendingOperation(modId, p->mcastSchanSm()->createTransactionId(), McastId(0),
                                MaxL2MulticastGroupsAll());
    return;
  }
  // A module whose table is being read back is resynchronised when the read ends.
  if (p->bulkReadInProgress()) return;
  // The whole module is compared, not just the groups given up. Groups whose shadow matches cost
  // no write, while those given up had their shadow entry invalidated and are sent again.
  if (anyGivenUp) syncAllGroupsToModule(modId);
}

// The helper holds this timer in givenUpRetry_, so the timer keeps only a plain pointer back to
// it.
KeldaL2McastHelper::GivenUpRetry::GivenUpRetry(KeldaL2McastHelper* o)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner(o) {}

void KeldaL2McastHelper::retryGivenUpWrites() {
  // Module numbers are collected first because the resynchronisation below can add to or erase
  // from givenUp_ while it runs. The set also makes a module with many such groups be handled
  // once.
  std::set<std::uint16_t> modules;
  for (auto const& [module, group] : givenUp_) modules.insert(module);
  MTRACE(1, "retryGivenUpWrites modules with groups given up: %zu", modules.size());
  for (std::uint16_t const module : modules) {
    KeldaCentral::ModId const modId(module);
    Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
    if (!p || !p->mcastSchanSm()) continue;
    // A module being read back or resynchronised is left to that work, and looked at again later.
    if (moduleDefersWrites(p)) {
      // The timer is set again here because nothing is sent for this module now; otherwise its
      // groups might not be looked at again.
      givenUpRetry_->timeMinIs(Qit::now() + kLongestRetryDelay);
      continue;
    }
    // A group that fails again goes through its retries anew, and giving it up once more sets the
    // timer for another round.
    syncAllGroupsToModule(modId);
  }
}

Qit::Ptr<SingleChipBitmap const> KeldaL2McastHelper::meantL2mcEntry(KeldaCentral::ModId modId,
                                                                    McastId const& mcastId) const {
  // Gives the entry the module is meant to have, which differs from its shadow after a give-up:
  // the shadow entry was invalidated then, so the bitmap is worked out from the group. If the
  // group is no longer known, the shadow answers. Null means the module has no programmer.
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  if (!p) return nullptr;
  if (writeGivenUp(modId, mcastId)) {
    if (Qit::Ptr<HwGroup const> const group = groupOf(mcastId)) return moduleBitmap(p, mcastId, group);
  }
  return p->readL2mcEntryFromHwShadow(mcastId);
}

// ---- by name ----

namespace {

// A module by name: it must have its programmer and engine.
void requireEngine(KeldaL2McastHelper const& h, KeldaCentral::ModId modId) {
  Qit::Ptr<McastChipProgrammer> const p = h.mcastChipProgrammer(modId);
  // Raises a range error for what engineOf would treat as a failed assertion, since a caller by
  // name may pass any module number.
  if (!p || !p->mcastSchanSm())
    Qit::throwRangeException("no multicast programmer for modId " + std::to_string(modId.value()));
}

// The parameter name goes into the type error, so the caller learns which argument was null.
template <class P>
void requirePointer(P const& p, char const* param) {
  if (!p) Qit::GenericIf::throwTypeException(param);
}

}  // namespace

// Like the other by-name methods, checks its arguments and then forwards to the plain method. The
// check has to come first, as the plain method asserts what is tested here.
void KeldaL2McastHelper::byNameAddPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                                   McastId const& mcastId,
                                                   Qit::Ptr<SingleChipBitmap const> const& bmp) {
  requireEngine(*this, modId);
  addPendingOperation(modId, transactionId, mcastId, bmp);
}

void KeldaL2McastHelper::byNameAddReadPendingOperation(KeldaCentral::ModId modId,
                                                       Qit::U64 const& transactionId, McastId const& mcastId,
                                                       Qit::Ptr<RawUnitBitmap> const& rawBmp) {
  requireEngine(*this, modId);
  addReadPendingOperation(modId, transactionId, mcastId, rawBmp);
}

// The check matters before the forwarded call, which resets the shadow and marks the read as
// running before it asks for the engine.
void KeldaL2McastHelper::byNameAddBulkReadPendingOperation(KeldaCentral::ModId modId,
                                                           Qit::U64 const& transactionId,
                                                           McastId const& mcastId, Qit::U32 bulkSize) {
  requireEngine(*this, modId);
  addBulkReadPendingOperation(modId, transactionId, mcastId, bulkSize);
}

void KeldaL2McastHelper::byNameAddClearPendingOperation(KeldaCentral::ModId modId,
                                                        Qit::U64 const& transactionId,
                                                        long long const& index) {
  requireEngine(*this, modId);
  addClearPendingOperation(modId, transactionId, index);
}

// No engine is required: the bitmap is worked out from the module id and the group, without the
// module's programmer.
Qit::Ptr<SingleChipBitmap const> KeldaL2McastHelper::byNameCreateSingleChipBitmapForModule(
    KeldaCentral::ModId modId, Qit::Ptr<HwGroup const> const& group) {
  requirePointer(group, "group");
  return createSingleChipBitmapForModule(modId, group);
}

void KeldaL2McastHelper::byNameSyncAllGroupsToModule(KeldaCentral::ModId modId) {
  // The resynchronisation takes transaction ids from the engine without testing for it, so the
  // engine must be known to exist.
  requireEngine(*this, modId);
  syncAllGroupsToModule(modId);
}

void KeldaL2McastHelper::byNameSyncProgrammedGroupToModule(KeldaCentral::ModId modId,
                                                           McastId const& mcastId) {
  requireEngine(*this, modId);
  // A group that is still pending is refused as well, unless it is also among the programmed ones,
  // where the forwarded method looks for it.
  if (!hwMcastGrpEntry(mcastId))
    Qit::throwRangeException("no programmed multicast group " + std::to_string(mcastId.value()));
  syncProgrammedGroupToModule(modId, mcastId);
}

void KeldaL2McastHelper::byNameSyncPendingGroupsToModule(KeldaCentral::ModId modId) {
  requireEngine(*this, modId);
  syncPendingGroupsToModule(modId);
}

void KeldaL2McastHelper::byNameWriteGroupToHardware(Qit::Ptr<HwGroup const> const& group) {
  requirePointer(group, "group");
  // A group these chips did not make (not a `HardwareL2McastBitmap`) is the type error naming it.
  if (!dynamic_cast<HardwareL2McastBitmap const*>(group.ptr())) Qit::GenericIf::throwTypeException("group");
  writeGroupToHardware(group);
}

bool KeldaL2McastHelper::byNameUpdateMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry) {
  requirePointer(entry, "entry");
  return updateMacTableEntry(entry);
}

bool KeldaL2McastHelper::byNameDeleteMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry) {
  requirePointer(entry, "entry");
  return deleteMacTableEntry(entry);
}

}  // namespace KeldaL2
