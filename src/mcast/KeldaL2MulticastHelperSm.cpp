// The multicast reactor machine's frame: construction, activation, the single reactors and the mirrored
// reactor collections, the pending and programmed groups, the reserved groups and the recovery staging.
// The chip programmer reactor and the completions are in KeldaL2MulticastHelperSmChips.cpp.
#include "mcast/KeldaL2MulticastHelperSm.h"

#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "common/KeldaL2FdWrite.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastHwGroup.h"

namespace KeldaL2 {

// Keeps a set of reactor objects attached to the multicast group manager and its related data, and
// turns their change notices into hardware group writes. The group manager is reached through its
// own reactor, which also mirrors the manager's chip programmers, pending groups and read-pending
// groups into maps of per-object reactors. Notices run a handler on the machine first and update
// the mirror afterwards, because a removal handler still needs the mirrored record. Interface and
// router-port changes edit bitmaps on the group manager; changes to those bitmaps schedule
// rewrites of reserved groups 1, 2 and 3, carried out by clock reactors. Handlers are gated by the
// zombie mark and the back pointer, so both must be cut before a reactor is released.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MulticastHelperSm, "KeldaL2::MulticastHelperSm", "Qit::PtrInterface")

// ---- construction ----

Qit::Ptr<MulticastHelperSm> MulticastHelperSm::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MulticastHelperSm", 3);
  Qit::Ptr<KeldaL2CommonMulticastData> const scmd = a.at<Qit::Ptr<KeldaL2CommonMulticastData>>(0, "scmd");
  Qit::Ptr<KeldaL2McastHelper> const helper = a.at<Qit::Ptr<KeldaL2McastHelper>>(1, "mcastHelper");
  Qit::Ptr<Kest::TimerWheel const> const wheel = a.at<Qit::Ptr<Kest::TimerWheel const>>(2, "timerWheel");
  // The machine receives the common data as a plain pointer and does not own it.
  // QitReactScmd::onZeroReferences clears that pointer when the data goes away.
  return multicastHelperSmFactory(scmd.ptr(), helper, wheel);
}

Qit::Ptr<MulticastHelperSm> MulticastHelperSm::MulticastHelperSmIs(
    KeldaL2CommonMulticastData* scmd, Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
    Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  Qit::Ptr<MulticastHelperSm> const sm = new MulticastHelperSm(scmd, mcastHelper, timerWheel);
  // Activation comes after the constructor has built the reactors and a Qit::Ptr holds the
  // machine, so one call reaches the whole set through eachReactor.
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<MulticastHelperSm> multicastHelperSmFactory(KeldaL2CommonMulticastData* scmd,
                                                     Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  return MulticastHelperSm::MulticastHelperSmIs(scmd, mcastHelper, timerWheel);
}

MulticastHelperSm::MulticastHelperSm(KeldaL2CommonMulticastData* scmd,
                                     Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel)
    : scmd_(scmd), timerWheel_(timerWheel) {
  // The group manager is attached inside the reactor's constructor, which runs no handlers, unlike
  // a later bind through mcastHelperIs. It has to exist before the common data is bound, since
  // handlers such as handleMrouterIntf return early while mcastHelper() is null.
  if (mcastHelper) mcastHelper_ = new QitMcastHelper(this, mcastHelper);
  reactScmdIs(scmd);
  l2StagingStatusIs(mcastHelper ? mcastHelper->l2StagingStatus() : nullptr);
  if (mcastHelper_) {
    // The mirrors are filled by hand here because attaching in the reactor's constructor does not
    // fill them. No add handlers run for the objects found.
    mcastHelper_->mirrorMcastChipProgrammer();
    mcastHelper_->mirrorPendingMcastGroup();
    mcastHelper_->mirrorReadPendingMcastGroup();
  }
  // Binding a clock runs its update at once. A reserved group that was flagged as scheduled while
  // its clock was still null, and so could not arm a timer, is therefore written here.
  updateNonMlagPortFloodEntryClockIs(timerWheel);
  updateNonMlagPortUnknownMcastEntryClockIs(timerWheel);
  updateUnknownMcastEntryClockIs(timerWheel);
  // The interface data comes last. Its handlers change the MLAG and router bitmaps, and the
  // updates which follow from that find their clocks already in place.
  acsdIs(mcastHelper ? Qit::Ptr<Ozo::OzoCommonSmData const>(mcastHelper->acsd()) : nullptr);
}

MulticastHelperSm::~MulticastHelperSm() {
  // Marking comes first so that the handlers' qitZombie() checks already fail while the back
  // pointers are being cut and the reactors released. Reactors can outlive the machine if someone
  // else holds a reference, hence the explicit cut before the pointers are dropped.
  qitDoZombieReactors(true);
  eachReactor([](auto& r) { r->multicastHelperSmIs(nullptr); });
  acsd_ = nullptr;
  unknownClock_ = nullptr;
  nonMlagClock_ = nullptr;
  floodClock_ = nullptr;
  readPending_.clear();
  pending_.clear();
  programmers_.clear();
  l2StagingStatus_ = nullptr;
  mcastHelper_ = nullptr;
  reactScmd_ = nullptr;
}

// Applies f to the reactors that exist at this moment, skipping empty slots. Anything that must
// reach the whole set, such as activation or marking, goes through here, so a new kind of reactor
// has to be added to this list as well as to the destructor.
template <class F>
void MulticastHelperSm::eachReactor(F const& f) {
  if (reactScmd_) f(reactScmd_);
  if (mcastHelper_) f(mcastHelper_);
  if (l2StagingStatus_) f(l2StagingStatus_);
  // The loops run over copies of the maps. A callback may add or remove mirrored reactors without
  // invalidating the iteration, and the copied pointers keep the reactors alive until the loop
  // ends.
  for (auto& [k, r] : std::map(programmers_)) f(r);
  for (auto& [k, r] : std::map(pending_)) f(r);
  for (auto& [k, r] : std::map(readPending_)) f(r);
  if (floodClock_) f(floodClock_);
  if (nonMlagClock_) f(nonMlagClock_);
  if (unknownClock_) f(unknownClock_);
  if (acsd_) f(acsd_);
}

// The reactor's notifier is the source for the current group manager, so the result becomes null
// as soon as mcastHelperDel empties the slot. Handlers take the result into a local Qit::Ptr and
// test it before use.
Qit::Ptr<KeldaL2McastHelper> MulticastHelperSm::mcastHelper() const {
  return mcastHelper_ ? mcastHelper_->notifier() : nullptr;
}

KeldaL2CommonMulticastData const* MulticastHelperSm::reactScmd() const {
  return reactScmd_ ? reactScmd_->notifier().ptr() : nullptr;
}

Qit::Ptr<L2StagingStatus const> MulticastHelperSm::l2StagingStatus() const {
  return l2StagingStatus_ ? l2StagingStatus_->notifier() : nullptr;
}

Qit::Ptr<Ozo::OzoCommonSmData const> MulticastHelperSm::acsd() const {
  return acsd_ ? acsd_->notifier() : nullptr;
}

Qit::Ptr<Kest::TimerWheel const> MulticastHelperSm::wheelOf(Qit::Ptr<QitUpdateClock> const& clock) {
  return clock ? clock->notifier() : nullptr;
}

// ---- activation and marking ----

void MulticastHelperSm::hasNotificationActiveIs(bool on) {
  if (hasNotificationActive() == on) return;
  // The machine itself changes state before its reactors do. The check above makes a repeated call
  // a no-op.
  Qit::PtrInterface::hasNotificationActiveIs(on);
  eachReactor([on](auto& r) { r->hasNotificationActiveIs(on); });
}

void MulticastHelperSm::qitDoZombieReactors(bool marked) {
  if (marked_ == marked) return;
  eachReactor([marked](auto& r) { r->qitDoZombieReactors(marked); });
  // The state is remembered so that adopt can bring reactors created or rebound later into line
  // with the rest.
  marked_ = marked;
}

// Takes a reactor out of service after its slot has been emptied. It is marked first so that
// guarded handlers stop, then loses its pointer to the machine and its owner, and is deactivated
// last. A null reactor is accepted, so callers need not test the slot.
template <class R>
void MulticastHelperSm::retire(Qit::Ptr<R> const& r) {
  if (!r) return;
  r->qitDoZombieReactors(true);
  r->multicastHelperSmIs(nullptr);
  r->qitOwnerIs(nullptr);
  r->hasNotificationActiveIs(false);
}

// Gives a reactor the machine's current mark. Without it, a reactor created while the machine is
// marked would go on handling notices that the others ignore.
template <class R>
void MulticastHelperSm::adopt(Qit::Ptr<R> const& r) {
  if (r->qitZombie() != marked_) r->qitDoZombieReactors(marked_);
}

// ---- single reactors ----

void MulticastHelperSm::reactScmdIs(KeldaL2CommonMulticastData const* scmd) {
  if (reactScmd_ && reactScmd_->notifier().ptr() == scmd) return;
  if (!scmd) {
    reactScmdDel();
    return;
  }
  if (!reactScmd_) reactScmd_ = new QitReactScmd(this);
  bindReactor(*reactScmd_, Qit::Ptr<KeldaL2CommonMulticastData const>(scmd));
  adopt(reactScmd_);
}

void MulticastHelperSm::reactScmdDel() {
  // The slot is emptied before the reactor is retired, so reactScmd() and eachReactor no longer
  // see it while it is being taken apart.
  Qit::Ptr<QitReactScmd> const old = std::move(reactScmd_);
  retire(old);
}

void MulticastHelperSm::mcastHelperIs(Qit::Ptr<KeldaL2McastHelper> const& helper) {
  if (mcastHelper_ && mcastHelper_->notifier() == helper) return;
  if (!helper) {
    mcastHelperDel();
    return;
  }
  // The reactor starts without a group manager, so the bind that follows sees a change and can run
  // the full replay in notifierIs. Passing the helper to the constructor would attach it silently.
  if (!mcastHelper_) mcastHelper_ = new QitMcastHelper(this, nullptr);
  bindReactor(*mcastHelper_, helper);
  adopt(mcastHelper_);
}

Qit::Ptr<KeldaL2McastHelper> MulticastHelperSm::mcastHelperDel() {
  Qit::Ptr<QitMcastHelper> const old = std::move(mcastHelper_);
  if (!old) return nullptr;
  // The group manager is read from the reactor before the reactor is retired, so that it can be
  // handed back to the caller. The result is null if there was no reactor.
  Qit::Ptr<KeldaL2McastHelper> const helper = old->notifier();
  retire(old);
  return helper;
}

void MulticastHelperSm::l2StagingStatusIs(Qit::Ptr<L2StagingStatus const> const& status) {
  if (l2StagingStatus_ && l2StagingStatus_->notifier() == status) return;
  if (!status) {
    l2StagingStatusDel();
    return;
  }
  if (!l2StagingStatus_) l2StagingStatus_ = new QitL2StagingStatus(this);
  bindReactor(*l2StagingStatus_, status);
  adopt(l2StagingStatus_);
}

Qit::Ptr<L2StagingStatus const> MulticastHelperSm::l2StagingStatusDel() {
  Qit::Ptr<QitL2StagingStatus> const old = std::move(l2StagingStatus_);
  if (!old) return nullptr;
  // The status is held here so that the caller still receives it after its reactor has been
  // retired.
  Qit::Ptr<L2StagingStatus const> const status = old->notifier();
  retire(old);
  return status;
}

// Follows the same rules as the other single reactors: the same data changes nothing, null retires
// the reactor, and new data reuses the slot. Binding data replays the known interfaces through
// QitAcsd::handleIntf.
void MulticastHelperSm::acsdIs(Qit::Ptr<Ozo::OzoCommonSmData const> const& acsd) {
  if (acsd_ && acsd_->notifier() == acsd) return;
  if (!acsd) {
    Qit::Ptr<QitAcsd> const old = std::move(acsd_);
    retire(old);
    return;
  }
  if (!acsd_) acsd_ = new QitAcsd(this);
  bindReactor(*acsd_, acsd);
  adopt(acsd_);
}

// Shared body for the three update clocks. The slot is passed by reference because the call may
// fill or empty it, and update is the member function the reactor calls when its time comes. A
// reused slot keeps the update it was created with, so a slot must be paired with the same
// function on each call.
void MulticastHelperSm::updateClockIs(Qit::Ptr<QitUpdateClock>& slot,
                                      Qit::Ptr<Kest::TimerWheel const> const& wheel,
                                      void (MulticastHelperSm::*update)()) {
  if (slot && slot->notifier() == wheel) return;
  if (!wheel) {
    Qit::Ptr<QitUpdateClock> const old = std::move(slot);
    retire(old);
    return;
  }
  if (!slot) slot = new QitUpdateClock(this, update);
  // Attaching the wheel also calls the update function. That does nothing unless the matching
  // scheduled flag is set.
  slot->notifierIs(wheel);
  adopt(slot);
}

void MulticastHelperSm::updateNonMlagPortFloodEntryClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  updateClockIs(floodClock_, wheel, &MulticastHelperSm::updateNonMlagPortFloodEntry);
}

void MulticastHelperSm::updateNonMlagPortUnknownMcastEntryClockIs(
    Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  updateClockIs(nonMlagClock_, wheel, &MulticastHelperSm::updateNonMlagPortUnknownMcastEntry);
}

void MulticastHelperSm::updateUnknownMcastEntryClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  updateClockIs(unknownClock_, wheel, &MulticastHelperSm::updateUnknownMcastEntry);
}

// ---- mirrored collections ----

template <class K, class R, class O>
Qit::Ptr<R> MulticastHelperSm::mirroredIs(std::map<K, Qit::Ptr<R>>& reactors, K key,
                                          Qit::Ptr<O> const& object) {
  Qit::Ptr<R>& slot = reactors[key];
  if (!slot)
    slot = new R(object, this);
  else if (slot->notifier() != object)
    bindReactor(*slot, object);
  // A copy is taken so that the reactor stays alive and can be returned whatever happens to the
  // map entry afterwards.
  Qit::Ptr<R> const r = slot;
  adopt(r);
  return r;
}

// Removes one mirrored reactor and returns the object it was following, or null for an unknown
// key, so deleting twice is harmless.
template <class K, class R>
auto MulticastHelperSm::mirroredDel(std::map<K, Qit::Ptr<R>>& reactors, K key)
    -> decltype(std::declval<R&>().notifier()) {
  auto const it = reactors.find(key);
  if (it == reactors.end()) return nullptr;
  Qit::Ptr<R> const r = it->second;
  // The entry leaves the map before the reactor is retired, so a lookup made meanwhile does not
  // find a reactor that is being taken down. The local r keeps it alive past the erase.
  reactors.erase(it);
  auto const object = r->notifier();
  retire(r);
  return object;
}

Qit::Ptr<MulticastHelperSm::QitMcastChipProgrammer> MulticastHelperSm::mcastChipProgrammerReactor(
    KeldaCentral::ModId modId) const {
  auto const it = programmers_.find(modId.value());
  return it == programmers_.end() ? nullptr : it->second;
}

// Answers from the mirror rather than from the group manager. While a removal is being handled,
// the two can differ until the mirror is brought up to date.
Qit::Ptr<McastChipProgrammer> MulticastHelperSm::mcastChipProgrammer(KeldaCentral::ModId modId) const {
  Qit::Ptr<QitMcastChipProgrammer> const r = mcastChipProgrammerReactor(modId);
  return r ? r->notifier() : nullptr;
}

Qit::Ptr<MulticastHelperSm::QitMcastChipProgrammer> MulticastHelperSm::mcastChipProgrammerIs(
    Qit::Ptr<McastChipProgrammer> const& programmer) {
  if (!programmer)
    Qit::throwRangeException(
        "null _mcastChipProgrammer parameter to mutator for KeldaL2::MulticastHelperSm::mcastChipProgrammer "
        "not allowed\"");
  // The key comes from the programmer itself, so a programmer is filed under the module id it
  // reports at this moment.
  return mirroredIs(programmers_, programmer->modId().value(), programmer);
}

Qit::Ptr<MulticastHelperSm::QitMcastChipProgrammer> MulticastHelperSm::mcastChipProgrammerIs(
    KeldaCentral::ModId modId, Qit::Ptr<McastChipProgrammer> const& programmer) {
  // A programmer may only be filed under its own module id; one of module 4 offered under module 3
  // throws. Null passes this check and is rejected by the overload called below.
  if (programmer && programmer->modId() != modId)
    Qit::throwRangeException("_mcastChipProgrammer of modId " + std::to_string(programmer->modId().value()) +
                             " filed under modId " + std::to_string(modId.value()) + " not allowed");
  return mcastChipProgrammerIs(programmer);
}

Qit::Ptr<McastChipProgrammer> MulticastHelperSm::mcastChipProgrammerDel(KeldaCentral::ModId modId) {
  return mirroredDel(programmers_, modId.value());
}

// Deletes by key until the map is empty, so each reactor is properly retired. A bare clear() would
// drop the pointers but leave reactors held elsewhere still attached to the machine.
void MulticastHelperSm::mcastChipProgrammerDelAll() {
  while (!programmers_.empty()) mcastChipProgrammerDel(KeldaCentral::ModId(programmers_.begin()->first));
}

// Returns the mirrored record, which can still be there after the group manager has dropped its
// own. The removal path of handlePendingMcastGroup depends on this to read the finished group's
// bitmap.
Qit::Ptr<PendingMcastGroup> MulticastHelperSm::pendingMcastGroup(McastId const& mcastId) const {
  auto const it = pending_.find(mcastId.value());
  return it == pending_.end() ? nullptr : it->second->notifier();
}

Qit::Ptr<MulticastHelperSm::QitPendingMcastGroup> MulticastHelperSm::pendingMcastGroupIs(
    Qit::Ptr<PendingMcastGroup> const& record) {
  if (!record)
    Qit::throwRangeException(
        "null _pendingMcastGroup parameter to mutator for KeldaL2::MulticastHelperSm::pendingMcastGroup not "
        "allowed\"");
  // Records are filed under the id they carry, which lets a reactor and the group manager be
  // matched by McastId alone.
  return mirroredIs(pending_, record->mcastId().value(), record);
}

Qit::Ptr<MulticastHelperSm::QitPendingMcastGroup> MulticastHelperSm::pendingMcastGroupIs(
    McastId const& mcastId, Qit::Ptr<PendingMcastGroup> const& record) {
  // The stated id must match the record's own id. Null goes on to the overload below, which throws
  // for it.
  if (record && record->mcastId() != mcastId)
    Qit::throwRangeException("_pendingMcastGroup of mcastId " + std::to_string(record->mcastId().value()) +
                             " filed under mcastId " + std::to_string(mcastId.value()) + " not allowed");
  return pendingMcastGroupIs(record);
}

Qit::Ptr<PendingMcastGroup> MulticastHelperSm::pendingMcastGroupDel(McastId const& mcastId) {
  return mirroredDel(pending_, mcastId.value());
}

// Removes the reactors from the mirror only; the group manager's own pending groups are left as
// they are.
void MulticastHelperSm::pendingMcastGroupDelAll() {
  while (!pending_.empty()) pendingMcastGroupDel(McastId(pending_.begin()->first));
}

Qit::Ptr<ReadPendingMcastGroup> MulticastHelperSm::readPendingMcastGroup(McastId const& mcastId) const {
  auto const it = readPending_.find(mcastId.value());
  return it == readPending_.end() ? nullptr : it->second->notifier();
}

Qit::Ptr<MulticastHelperSm::QitReadPendingMcastGroup> MulticastHelperSm::readPendingMcastGroupIs(
    Qit::Ptr<ReadPendingMcastGroup> const& record) {
  if (!record)
    Qit::throwRangeException(
        "null _readPendingMcastGroup parameter to mutator for "
        "KeldaL2::MulticastHelperSm::readPendingMcastGroup "
        "not allowed\"");
  return mirroredIs(readPending_, record->mcastId().value(), record);
}

Qit::Ptr<MulticastHelperSm::QitReadPendingMcastGroup> MulticastHelperSm::readPendingMcastGroupIs(
    McastId const& mcastId, Qit::Ptr<ReadPendingMcastGroup> const& record) {
  // The same rule as for pending groups: the id given and the id in the record must agree, and
  // null is refused by the overload that follows.
  if (record && record->mcastId() != mcastId)
    Qit::throwRangeException("_readPendingMcastGroup of mcastId " +
                             std::to_string(record->mcastId().value()) + " filed under mcastId " +
                             std::to_string(mcastId.value()) + " not allowed");
  return readPendingMcastGroupIs(record);
}

Qit::Ptr<ReadPendingMcastGroup> MulticastHelperSm::readPendingMcastGroupDel(McastId const& mcastId) {
  return mirroredDel(readPending_, mcastId.value());
}

void MulticastHelperSm::readPendingMcastGroupDelAll() {
  while (!readPending_.empty()) readPendingMcastGroupDel(McastId(readPending_.begin()->first));
}

// ---- the common data's reactor ----

MulticastHelperSm::QitReactScmd::QitReactScmd(MulticastHelperSm* sm) : NotifieeConst(sm), sm_(sm) {
  // The reactor must not be what keeps the common data alive. Because of that, onZeroReferences
  // has to let go of the data when its last real reference disappears.
  isWeakReferenceIs(true);
}

void MulticastHelperSm::QitReactScmd::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  // An object of another type casts to null and is treated like a detach.
  auto const* scmd = dynamic_cast<KeldaL2CommonMulticastData const*>(n.ptr());
  if (scmd == notifier().ptr()) return;
  qitAttach(scmd);
  if (!scmd || !sm_ || qitZombie()) return;
  // New data is replayed as if each of its attributes had just changed. The mark and the back
  // pointer are tested again between steps because a handler can lead to this reactor being
  // retired.
  sm_->handleMrouterIntf();
  if (qitZombie() || !sm_) return;
  sm_->handleProgramUnknownMcastEntries();
  if (qitZombie() || !sm_) return;
  sm_->handleIgmpSnoopingEverEnabled();
}

void MulticastHelperSm::QitReactScmd::onMrouterIntf(Nexo::IntfId const& intf) {
  if (sm_ && !qitZombie()) sm_->handleMrouterIntf(intf);
}

void MulticastHelperSm::QitReactScmd::onMrouterIntfqitImmediate() {
  if (sm_ && !qitZombie()) sm_->handleMrouterIntf();
}

void MulticastHelperSm::QitReactScmd::onProgramUnknownMcastEntries() {
  if (sm_ && !qitZombie()) sm_->handleProgramUnknownMcastEntries();
}

void MulticastHelperSm::QitReactScmd::onIgmpSnoopingEverEnabled() {
  if (sm_ && !qitZombie()) sm_->handleIgmpSnoopingEverEnabled();
}

void MulticastHelperSm::QitReactScmd::onZeroReferences() {
  // The machine's address is kept in a local because reactScmdDel cuts sm_ and may drop the last
  // reference to this reactor. After that call no member of the reactor may be used.
  MulticastHelperSm* const sm = sm_;
  if (!sm) return;
  sm->reactScmdDel();
  // The common data is going: nothing may reach it through the plain pointer any more.
  sm->scmd_ = nullptr;
}

// ---- the group manager's reactor ----

MulticastHelperSm::QitMcastHelper::QitMcastHelper(MulticastHelperSm* sm,
                                                  Qit::Ptr<KeldaL2McastHelper> const& h)
    : Notifiee(sm), sm_(sm) {
  qitAttach(h.ptr());
}

void MulticastHelperSm::QitMcastHelper::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  auto const* helper = dynamic_cast<KeldaL2McastHelper const*>(n.ptr());
  if (helper == notifier().ptr()) return;
  qitAttach(helper);
  if (!helper || !sm_) return;
  // This local reference keeps the group manager alive through the whole replay, even if a handler
  // rebinds the reactor.
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  sm_->l2StagingStatusIs(h->l2StagingStatus());
  // For each collection the handler runs before the mirror is updated, in the same order as for
  // single notices. The mirrors are updated even when the reactor is marked; only the handlers are
  // held back, so the maps keep matching the group manager.
  if (!qitZombie()) sm_->handleMcastChipProgrammer();
  mirrorMcastChipProgrammer();
  if (!qitZombie()) sm_->handlePendingMcastGroup();
  mirrorPendingMcastGroup();
  if (!qitZombie()) sm_->handleHwMcastGrpEntry();
  if (!qitZombie()) sm_->handleReadPendingMcastGroup();
  mirrorReadPendingMcastGroup();
  if (!qitZombie()) sm_->handleMlagIntfBitmap();
  if (!qitZombie()) sm_->handleMrouterIntfBitmap();
  // The interface data is bound after the bitmaps have been handled. Its replay may edit those
  // same bitmaps on the group manager.
  if (sm_) sm_->acsdIs(h->acsd());
}

// Brings the mirror level with the group manager in two passes: first add or rebind what it has,
// then drop what it no longer has. The entries to drop are collected beforehand, since erasing
// inside the loop would invalidate its iterator.
void MulticastHelperSm::QitMcastHelper::mirrorMcastChipProgrammer() {
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  for (auto it = h->mcastChipProgrammerIteratorConst(); it; ++it) sm_->mcastChipProgrammerIs(it.value());
  std::vector<std::uint16_t> gone;
  for (auto const& [m, r] : sm_->programmers_) {
    KeldaCentral::ModId const id = r->modId();
    // An entry also goes when its key no longer matches the id its reactor reports. A reactor
    // filed under 3 that now reports 4 is dropped from key 3, even though the group manager does
    // have module 4.
    if (id.value() != m || !h->mcastChipProgrammer(id)) gone.push_back(m);
  }
  for (std::uint16_t m : gone) sm_->mcastChipProgrammerDel(KeldaCentral::ModId(m));
}

void MulticastHelperSm::QitMcastHelper::mirrorPendingMcastGroup() {
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  for (auto it = h->pendingMcastGroupIteratorConst(); it; ++it) sm_->pendingMcastGroupIs(it.value());
  std::vector<long long> gone;
  // Leftovers are judged by id alone. A record replaced under the same id has already been rebound
  // by the first pass and therefore stays.
  for (auto const& [id, r] : sm_->pending_)
    if (!h->pendingMcastGroup(McastId(id))) gone.push_back(id);
  for (long long id : gone) sm_->pendingMcastGroupDel(McastId(id));
}

void MulticastHelperSm::QitMcastHelper::mirrorReadPendingMcastGroup() {
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  for (auto it = h->readPendingMcastGroupIteratorConst(); it; ++it) sm_->readPendingMcastGroupIs(it.value());
  std::vector<long long> gone;
  for (auto const& [id, r] : sm_->readPending_)
    if (!h->readPendingMcastGroup(McastId(id))) gone.push_back(id);
  for (long long id : gone) sm_->readPendingMcastGroupDel(McastId(id));
}

void MulticastHelperSm::QitMcastHelper::onL2StagingStatus() {
  // There is no zombie check here: the binding follows the group manager even while marked, and
  // adopt passes the mark on to the staging reactor.
  if (sm_ && notifier()) sm_->l2StagingStatusIs(notifier()->l2StagingStatus());
}

void MulticastHelperSm::QitMcastHelper::onMcastChipProgrammer(KeldaCentral::ModId modId) {
  if (sm_ && !qitZombie()) sm_->handleMcastChipProgrammer(modId);
  // Fetched after the handler has run, so the mirror follows the state the handler left behind,
  // including a detached group manager.
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  if (Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(modId))
    sm_->mcastChipProgrammerIs(p);
  else
    sm_->mcastChipProgrammerDel(modId);
}

void MulticastHelperSm::QitMcastHelper::onMcastChipProgrammerqitImmediate() {
  if (sm_ && !qitZombie()) sm_->handleMcastChipProgrammer();
  mirrorMcastChipProgrammer();
}

void MulticastHelperSm::QitMcastHelper::onPendingMcastGroup(McastId mcastId) {
  // The handler has to run before the mirror changes. On a removal the group manager has already
  // dropped the record, and the mirrored reactor is the remaining way to reach its bitmap.
  // Deleting first would trip the assertion in handlePendingMcastGroup.
  if (sm_ && !qitZombie()) sm_->handlePendingMcastGroup(mcastId);
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  if (Qit::Ptr<PendingMcastGroup> const record = h->pendingMcastGroup(mcastId))
    sm_->pendingMcastGroupIs(record);
  else
    sm_->pendingMcastGroupDel(mcastId);
}

void MulticastHelperSm::QitMcastHelper::onPendingMcastGroupqitImmediate() {
  if (sm_ && !qitZombie()) sm_->handlePendingMcastGroup();
  mirrorPendingMcastGroup();
}

void MulticastHelperSm::QitMcastHelper::onReadPendingMcastGroup(McastId mcastId) {
  // Handler first and mirror second, as for pending groups, so the handler can still find a
  // removed record in the mirror.
  if (sm_ && !qitZombie()) sm_->handleReadPendingMcastGroup(mcastId);
  Qit::Ptr<KeldaL2McastHelper> const h = notifier();
  if (!h || !sm_) return;
  if (Qit::Ptr<ReadPendingMcastGroup> const record = h->readPendingMcastGroup(mcastId))
    sm_->readPendingMcastGroupIs(record);
  else
    sm_->readPendingMcastGroupDel(mcastId);
}

void MulticastHelperSm::QitMcastHelper::onReadPendingMcastGroupqitImmediate() {
  if (sm_ && !qitZombie()) sm_->handleReadPendingMcastGroup();
  mirrorReadPendingMcastGroup();
}

void MulticastHelperSm::QitMcastHelper::onHwMcastGrpEntry(McastId mcastId) {
  // Programmed groups have no reactors of their own, so there is no mirror to update here.
  if (sm_ && !qitZombie()) sm_->handleHwMcastGrpEntry(mcastId);
}

void MulticastHelperSm::QitMcastHelper::onHwMcastGrpEntryqitImmediate() {
  if (sm_ && !qitZombie()) sm_->handleHwMcastGrpEntry();
}

void MulticastHelperSm::QitMcastHelper::onMlagIntfBitmap() {
  if (sm_ && !qitZombie()) sm_->handleMlagIntfBitmap();
}

void MulticastHelperSm::QitMcastHelper::onMrouterIntfBitmap() {
  if (sm_ && !qitZombie()) sm_->handleMrouterIntfBitmap();
}

// ---- pending and programmed groups ----

namespace {

// What the group-record reactor does with each kind of record.
template <class Record>
struct GroupRecordRoad;

// The specialisations hold what differs between the two record kinds: the trace name, the lookup
// on the group manager and the action once nothing is pending. QitGroupRecord can then share one
// body for both.
template <>
struct GroupRecordRoad<PendingMcastGroup> {
  static constexpr char const* reactor = "QitPendingMcastGroup";
  static Qit::Ptr<PendingMcastGroup> record(KeldaL2McastHelper const& h, McastId const& id) {
    return h.pendingMcastGroup(id);
  }
  // Every module answered: the record goes, and the group manager's reactor makes the group programmed.
  static void drained(KeldaL2McastHelper& h, McastId const& id) { h.pendingMcastGroupDel(id); }
};

template <>
struct GroupRecordRoad<ReadPendingMcastGroup> {
  static constexpr char const* reactor = "QitReadPendingMcastGroup";
  static Qit::Ptr<ReadPendingMcastGroup> record(KeldaL2McastHelper const& h, McastId const& id) {
    return h.readPendingMcastGroup(id);
  }
  // Every module's entry read back: the group is printed, the record goes, the last one closes the request.
  static void drained(KeldaL2McastHelper& h, McastId const& id) {
    // The group is printed while its record still exists. The size test comes after the delete, so
    // it reaches zero exactly when this was the last group being read.
    h.showHardwareMcastGroupEntry(id);
    h.readPendingMcastGroupDel(id);
    if (h.readPendingMcastGroupSize() == 0) h.mcastGroupHwCliRequestCleanup();
  }
};

}  // namespace

template <class Record>
MulticastHelperSm::QitGroupRecord<Record>::QitGroupRecord(Qit::Ptr<Record> const& record,
                                                          MulticastHelperSm* sm)
    : Record::Notifiee(sm), sm_(sm) {
  this->qitAttach(record.ptr());
}

template <class Record>
McastId MulticastHelperSm::QitGroupRecord<Record>::mcastId() const {
  // A detached reactor reports a default-built McastId instead of failing.
  return this->notifier() ? this->notifier()->mcastId() : McastId();
}

template <class Record>
void MulticastHelperSm::QitGroupRecord<Record>::onPendingOperation(KeldaCentral::ModId modId) {
  if (sm_ && !this->qitZombie()) handlePendingOperation(modId);
}

// Runs when a module's pending operation changes and finishes the record once none are left.
// Callers have already checked sm_, so it is used here without a test.
template <class Record>
void MulticastHelperSm::QitGroupRecord<Record>::handlePendingOperation(KeldaCentral::ModId modId) {
  Qit::Ptr<KeldaL2McastHelper> const h = sm_->mcastHelper();
  if (!h || !this->notifier()) return;
  McastId const id = mcastId();
  // The record is looked up again on the group manager by id. If it has already been removed
  // there, nothing more is done, so a late notice cannot finish the group a second time.
  Qit::Ptr<Record> const record = GroupRecordRoad<Record>::record(*h, id);
  if (!record) return;
  MTRACE(8, "MulticastHelperSm::%s::handlePendingOperation mcastId %lld modId %u",
         GroupRecordRoad<Record>::reactor, id.value(), modId.value());
  // With operations outstanding for modules 3 and 4, the answer from 3 leaves a size of 1 and
  // returns here; the answer from 4 leaves 0 and goes on to drained.
  if (record->pendingOperationSize() != 0) return;
  GroupRecordRoad<Record>::drained(*h, id);
}

// The member bodies are defined in this source file and not in the header, so both instantiations
// must be emitted here for other users of the header to link.
template class MulticastHelperSm::QitGroupRecord<PendingMcastGroup>;
template class MulticastHelperSm::QitGroupRecord<ReadPendingMcastGroup>;

// An added pending group is merely traced, because its writes are still outstanding. The removal
// is the event that counts: it means the writes are over, and the group then becomes programmed or
// is dropped.
void MulticastHelperSm::handlePendingMcastGroup(McastId const& mcastId) {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  if (h->pendingMcastGroup(mcastId)) {
    MTRACE(8, "handlePendingMcastGroup add mcastId %lld", mcastId.value());
    return;
  }
  MTRACE(8, "handlePendingMcastGroup del mcastId %lld", mcastId.value());
  // The group manager no longer has the record, so it is taken from the mirror. The assertion
  // holds because onPendingMcastGroup calls this before it deletes the mirrored reactor.
  Qit::Ptr<PendingMcastGroup> const record = pendingMcastGroup(mcastId);
  QIT_ASSERT_TEXT(record, "pendingMcastGroup( mcastId )");
  if (h->recycledMcastIdIteratorConst().isMemberOf(mcastId.value())) {
    // The group was freed while writes were outstanding: it is not programmed, its index bit stays clear
    // and the MAC entries that waited for it are dropped.
    MTRACE(1, "handlePendingMcastGroup mcastId %lld freed while pending: dropped", mcastId.value());
    if (Qit::Ptr<McastMacAddrPendingQueue> const queue = h->mcastMacAddrPendingQueue(mcastId)) {
      std::vector<Bridging::MacVlanPair> keys;
      // The keys are copied out first, so deleting addresses cannot disturb the iteration if the
      // queue changes underneath it.
      for (auto it = queue->pendingAddrIteratorConst(); it; ++it) keys.push_back(it.value()->key());
      for (auto const& key : keys) h->deletePendingMcastMacAddr(key);
      h->mcastMacAddrPendingQueueDel(mcastId);
    }
  } else {
    // Publishing the bitmap makes the group programmed. The resulting notice leads to
    // handleHwMcastGrpEntry, which sets the index bit and programs the MAC entries.
    h->hwMcastGrpEntryIs(mcastId, record->hwBitmap());
  }
  // A resync request is answered once no group is pending any longer. The result of the write is
  // ignored on purpose, so the request is cleaned up even if the client has already gone.
  if (h->pendingMcastGroupSize() == 0 && !h->mcastGroupShadowCliRequest().empty()) {
    (void)writeAllFd(static_cast<int>(h->mcastGroupShadowCliRequest().socket()),
                     "Successfully resync'ed hardware and shadow state from the software\n");
    h->mcastGroupShadowCliRequestCleanup();
  }
}

void MulticastHelperSm::handleHwMcastGrpEntry(McastId const& mcastId) {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  if (h->hwMcastGrpEntry(mcastId)) {
    MTRACE(8, "handleHwMcastGrpEntry add mcastId %lld", mcastId.value());
    // The index is recorded in the hardware shadow before the MAC entries that point to the group
    // are programmed.
    h->setL2mcIndexInHwShadow(mcastId);
    h->programMcastMacAddrInHardware(mcastId);
    return;
  }
  MTRACE(8, "handleHwMcastGrpEntry del mcastId %lld", mcastId.value());
  // The programmers are copied into a vector first, so the calls below cannot invalidate the group
  // manager's iterator and each programmer stays alive while it is used. Each is told to forget
  // the group as unsynced, since it no longer exists.
  std::vector<Qit::Ptr<McastChipProgrammer>> programmers;
  for (auto it = h->mcastChipProgrammerIteratorConst(); it; ++it) programmers.push_back(it.value());
  for (auto const& p : programmers) p->unsyncedGroupDel(mcastId);
}

void MulticastHelperSm::handleHwMcastGrpEntry() {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  MTRACE(8, "handleHwMcastGrpEntry");
  // Handling one group may change the collection, so the ids are copied first and each is looked
  // up again. A group that has vanished meanwhile is skipped instead of being handled as a
  // removal.
  std::vector<McastId> ids;
  for (auto it = h->hwMcastGrpEntryIteratorConst(); it; ++it) ids.push_back(it.key());
  for (McastId const& id : ids)
    if (h->hwMcastGrpEntry(id)) handleHwMcastGrpEntry(id);
}

// ---- reserved groups ----

bool MulticastHelperSm::floodGroupPresent() const {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return false;
  McastId const flood(1);
  // A flood group whose writes are still outstanding counts as present, as does one already
  // programmed.
  return h->hwMcastGrpEntry(flood) || h->pendingMcastGroup(flood);
}

// Builds a hardware group from the bitmap, gives it the reserved index and writes it. The group
// manager is not tested here; a caller must have made sure that it is set, as the three update
// functions do.
void MulticastHelperSm::writeReservedGroup(OzoTypes::Bitmap const& bmp, long long id) {
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  Qit::Ptr<HardwareL2McastBitmap> const group = hardwareL2McastBitmapFactory(bmp, h.ptr());
  group->groupIndexIs(id);
  h->writeGroupToHardware(group);
}

// Rebuilds reserved group 1 from the chips' flood ports plus the CPU, without the MLAG ports. With
// flood ports 1, 2 and 5 and MLAG port 2, the group written holds 1, 5 and the CPU.
void MulticastHelperSm::updateNonMlagPortFloodEntry() {
  // The flag is the real request; the clock only decides when to look at it. Binding a clock or a
  // stray tick therefore does nothing unless an update was asked for.
  if (!updateNonMlagPortFloodEntryScheduled()) return;
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  // The flag stays set when there is no group manager, so the request is kept for a later run.
  if (!h) return;
  MTRACE(8, "updateNonMlagPortFloodEntry");
  OzoTypes::Bitmap b;
  auto const& mapper = h->intfToBitmapPositionMapper();
  for (auto it = h->mcastChipProgrammerIteratorConst(); it; ++it) {
    std::optional<std::uint32_t> const index = mapper->unitIdToBmpIndex(it.key());
    // A chip without a bitmap index has no place in the group and is skipped. A chip with an index
    // but no flood bitmap contributes an empty set of ports.
    if (!index) continue;
    Qit::Ptr<SingleChipBitmap const> const flood = it.value()->floodBmp();
    b.unitIs(*index, flood ? flood->bmp() : Kest::PerUnitBitmap());
  }
  b.bitSet(mapper->intfToBitmapPosition(Nexo::IntfId("Cpu")));
  b.bitmapAndNot(h->mlagIntfBitmap());
  writeReservedGroup(b, 1);
  updateNonMlagPortFloodEntryScheduledIs(false);
}

void MulticastHelperSm::scheduleUpdateNonMlagPortFloodEntry(bool immediate) {
  // Requests are merged: while one is waiting, further ordinary calls do nothing and a single
  // write covers them all. An immediate call goes through regardless.
  if (updateNonMlagPortFloodEntryScheduled() && !immediate) return;
  MTRACE(8, "scheduleUpdateNonMlagPortFloodEntry immediate %d", (immediate ? 1 : 0));
  updateNonMlagPortFloodEntryScheduledIs(true);
  if (immediate) {
    // The write is done in this call, so the timer that may be armed for the same request is
    // pushed out to infinity.
    if (floodClock_) floodClock_->timeMinIs(Qit::infinity);
    updateNonMlagPortFloodEntry();
  } else if (floodClock_) {
    // Setting the time to now leaves the write to the clock's onTime. Without a clock just the
    // flag is set, and attaching a wheel later carries out the update.
    floodClock_->timeMinIs(Qit::now());
  }
}

void MulticastHelperSm::updateNonMlagPortUnknownMcastEntry() {
  if (!updateNonMlagPortUnknownMcastEntryScheduled()) return;
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  MTRACE(8, "updateNonMlagPortUnknownMcastEntry");
  // Reserved group 2 holds the router ports without the MLAG ports. Router ports 4, 7 and 9 with
  // MLAG port 7 give 4 and 9. The work is done on a copy, so the group manager's router bitmap is
  // unchanged.
  OzoTypes::Bitmap b = h->mrouterIntfBitmap();
  b.bitmapAndNot(h->mlagIntfBitmap());
  writeReservedGroup(b, 2);
  updateNonMlagPortUnknownMcastEntryScheduledIs(false);
}

void MulticastHelperSm::scheduleUpdateNonMlagPortUnknownMcastEntry() {
  // A waiting request already covers this one, because the bitmaps are read when the update runs
  // and not when it is scheduled.
  if (updateNonMlagPortUnknownMcastEntryScheduled()) return;
  MTRACE(8, "scheduleUpdateNonMlagPortUnknownMcastEntry");
  if (nonMlagClock_) nonMlagClock_->timeMinIs(Qit::now());
  updateNonMlagPortUnknownMcastEntryScheduledIs(true);
}

void MulticastHelperSm::updateUnknownMcastEntry() {
  if (!updateUnknownMcastEntryScheduled()) return;
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h) return;
  MTRACE(8, "updateUnknownMcastEntry");
  // Reserved group 3 takes the router ports as they are, MLAG ports included, which is what sets
  // it apart from group 2.
  writeReservedGroup(h->mrouterIntfBitmap(), 3);
  updateUnknownMcastEntryScheduledIs(false);
}

void MulticastHelperSm::scheduleUpdateUnknownMcastEntry() {
  if (updateUnknownMcastEntryScheduled()) return;
  MTRACE(8, "scheduleUpdateUnknownMcastEntry");
  // With no clock the flag set below is enough: the update runs when a wheel is attached.
  if (unknownClock_) unknownClock_->timeMinIs(Qit::now());
  updateUnknownMcastEntryScheduledIs(true);
}

// Both unknown-multicast groups are built from the router ports, so both are rewritten. The flood
// group does not use this bitmap and is left alone.
void MulticastHelperSm::handleMrouterIntfBitmap() {
  MTRACE(8, "handleMrouterIntfBitmap");
  scheduleUpdateNonMlagPortUnknownMcastEntry();
  scheduleUpdateUnknownMcastEntry();
}

// Groups 1 and 2 subtract the MLAG ports and depend on this bitmap, while group 3 does not. Group
// 2 is rescheduled here only when the common data asks for unknown-multicast entries.
void MulticastHelperSm::handleMlagIntfBitmap() {
  MTRACE(8, "handleMlagIntfBitmap");
  scheduleUpdateNonMlagPortFloodEntry(false);
  if (scmd_ && scmd_->programUnknownMcastEntries()) scheduleUpdateNonMlagPortUnknownMcastEntry();
}

void MulticastHelperSm::handleProgramUnknownMcastEntries() {
  MTRACE(8, "handleProgramUnknownMcastEntries");
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!scmd_ || !h || !scmd_->programUnknownMcastEntries()) return;
  // Both groups must be written even when they are empty. A router bitmap that has never held a
  // port may not have caused a change notice to schedule them, so that case is covered here; a
  // non-empty bitmap is left to handleMrouterIntfBitmap.
  if (!(h->mrouterIntfBitmap() == OzoTypes::Bitmap())) return;
  scheduleUpdateNonMlagPortUnknownMcastEntry();
  scheduleUpdateUnknownMcastEntry();
}

void MulticastHelperSm::handleIgmpSnoopingEverEnabled() {
  MTRACE(8, "handleIgmpSnoopingEverEnabled");
  // Switching the attribute on schedules the flood group; a notice that finds it off changes
  // nothing.
  if (scmd_ && scmd_->igmpSnoopingEverEnabled()) scheduleUpdateNonMlagPortFloodEntry(false);
}

// Brings one interface's bit in the router bitmap in line with the common data: set while it is
// listed as a router port, cleared otherwise. The same function thus serves both additions and
// removals.
void MulticastHelperSm::handleMrouterIntf(Nexo::IntfId const& intf) {
  MTRACE(8, "handleMrouterIntf intf %s", intf.stringValue().c_str());
  Qit::Ptr<KeldaL2McastHelper> const h = mcastHelper();
  if (!h || !scmd_) return;
  OzoTypes::BitmapPosition const pos = h->intfToBitmapPositionMapper()->intfToBitmapPosition(intf);
  if (pos.invalid) return;
  // The bitmap is copied, changed by one bit and stored back through the mutator. The group
  // manager can then notice the change, which is what reaches handleMrouterIntfBitmap.
  OzoTypes::Bitmap b = h->mrouterIntfBitmap();
  if (scmd_->mrouterIntf(intf))
    b.bitSet(pos);
  else
    b.bitClear(pos);
  h->mrouterIntfBitmapIs(b);
}

void MulticastHelperSm::handleMrouterIntf() {
  MTRACE(8, "handleMrouterIntf");
  if (!scmd_) return;
  // The interfaces are copied before they are handled. Each turn tests scmd_ and the membership
  // again, because handling one interface may change the list or end with the common data going
  // away.
  std::vector<Nexo::IntfId> intfs;
  for (auto it = scmd_->mrouterIntfIteratorConst(); it; ++it) intfs.push_back(it.key());
  for (auto const& intf : intfs)
    if (scmd_ && scmd_->mrouterIntfIteratorConst().isMemberOf(intf)) handleMrouterIntf(intf);
}

// ---- the clocks ----

MulticastHelperSm::QitUpdateClock::QitUpdateClock(MulticastHelperSm* sm, void (MulticastHelperSm::*update)())
    : NotifieeConst(nullptr, sm), sm_(sm), update_(update) {}

void MulticastHelperSm::QitUpdateClock::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  if (wheel == notifier()) return;
  Kest::TimerWheel::NotifieeConst::notifierIs(wheel);
  // Work requested before there was a clock is caught up here. The update function checks its own
  // scheduled flag, so attaching a wheel without a waiting request writes nothing.
  if (wheel && sm_ && !qitZombie()) (sm_->*update_)();
}

void MulticastHelperSm::QitUpdateClock::onTime() {
  if (sm_ && !qitZombie()) (sm_->*update_)();
}

// ---- the common state-machine data's reactor ----

MulticastHelperSm::QitAcsd::QitAcsd(MulticastHelperSm* sm) : NotifieeConst(sm), sm_(sm) {}

void MulticastHelperSm::QitAcsd::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  auto const* acsd = dynamic_cast<Ozo::OzoCommonSmData const*>(n.ptr());
  if (acsd == notifier().ptr()) return;
  qitAttach(acsd);
  // Interfaces that already exist in newly attached data raise no notices of their own, so they
  // are replayed here.
  if (acsd && sm_ && !qitZombie()) handleIntf();
}

void MulticastHelperSm::QitAcsd::onIntf(Nexo::IntfId const& intf) {
  if (sm_ && !qitZombie()) handleIntf(intf);
}

void MulticastHelperSm::QitAcsd::onIntfqitImmediate() {
  if (sm_ && !qitZombie()) handleIntf();
}

// Updates the router and MLAG bitmaps for one interface that appeared or went away. The two are
// handled separately, so an interface that is both changes both, and one that is neither changes
// nothing. Callers have already checked sm_.
void MulticastHelperSm::QitAcsd::handleIntf(Nexo::IntfId const& intf) {
  Qit::Ptr<KeldaL2McastHelper> const h = sm_->mcastHelper();
  Qit::Ptr<Ozo::OzoCommonSmData const> const acsd = notifier();
  if (!h || !acsd) return;
  OzoTypes::BitmapPosition const pos = h->intfToBitmapPositionMapper()->intfToBitmapPosition(intf);
  // An interface without a chip port has no bit to set or clear.
  if (pos.invalid) {
    MTRACE(8, "MulticastHelperSm::QitAcsd::handleIntf intf %s has no bitmap position",
           intf.stringValue().c_str());
    return;
  }
  bool const present = acsd->intf(intf);
  if (present)
    MTRACE(8, "MulticastHelperSm::QitAcsd::handleIntf add intf %s", intf.stringValue().c_str());
  else
    MTRACE(8, "MulticastHelperSm::QitAcsd::handleIntf del intf %s", intf.stringValue().c_str());
  // The machine's plain pointer may be null once the common data has gone. In that case the router
  // bitmap is left alone and the MLAG part still runs.
  KeldaL2CommonMulticastData const* scmd = sm_->scmd();
  if (scmd && scmd->mrouterIntf(intf)) {
    OzoTypes::Bitmap b = h->mrouterIntfBitmap();
    // The bit follows the presence of the interface, even though it is still configured as a
    // router port. If router port 7 disappears, bit 7 is cleared and the reserved groups built
    // from this bitmap are rescheduled.
    if (present)
      b.bitSet(pos);
    else
      b.bitClear(pos);
    h->mrouterIntfBitmapIs(b);
  }
  // MLAG membership is asked for even when the interface itself is gone, so that its bit can be
  // cleared.
  if (acsd->mlagIntfPort(intf)) {
    OzoTypes::Bitmap b = h->mlagIntfBitmap();
    if (present)
      b.bitSet(pos);
    else
      b.bitClear(pos);
    h->mlagIntfBitmapIs(b);
  }
}

void MulticastHelperSm::QitAcsd::handleIntf() {
  MTRACE(8, "MulticastHelperSm::QitAcsd::handleIntf");
  Qit::Ptr<Ozo::OzoCommonSmData const> const acsd = notifier();
  if (!acsd) return;
  // The keys are copied first because handling an interface can set off further notices. The keyed
  // version reads the presence itself, so an interface that has gone by then is treated as a
  // removal.
  std::vector<Nexo::IntfId> intfs;
  for (auto it = acsd->intfIteratorConst(); it; ++it) intfs.push_back(it.key());
  for (auto const& intf : intfs) handleIntf(intf);
}

// ---- the staging status's reactor ----

MulticastHelperSm::QitL2StagingStatus::QitL2StagingStatus(MulticastHelperSm* sm)
    : NotifieeConst(sm), sm_(sm) {}

void MulticastHelperSm::QitL2StagingStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  auto const* status = dynamic_cast<L2StagingStatus const*>(n.ptr());
  if (status == notifier().ptr()) return;
  qitAttach(status);
  // Modules that were already listed as recovering when the status was attached are handled now,
  // as no separate notice comes for them.
  if (status && sm_ && !qitZombie()) handleL2mcShadowRecoveringModId();
}

void MulticastHelperSm::QitL2StagingStatus::onL2mcShadowRecoveringModId(KeldaCentral::ModId modId) {
  if (sm_ && !qitZombie()) handleL2mcShadowRecoveringModId(modId);
}

void MulticastHelperSm::QitL2StagingStatus::onL2mcShadowRecoveringModIdqitImmediate() {
  if (sm_ && !qitZombie()) handleL2mcShadowRecoveringModId();
}

// Starts a bulk read of the multicast groups for a module that is listed as recovering. A notice
// for a module that is no longer listed ends at the first check, so withdrawing a module starts
// nothing.
void MulticastHelperSm::QitL2StagingStatus::handleL2mcShadowRecoveringModId(KeldaCentral::ModId modId) {
  Qit::Ptr<L2StagingStatus const> const status = notifier();
  if (!status || !status->l2mcShadowRecoveringModId(modId)) return;
  MTRACE(1, "handleL2mcShadowRecoveringModId modId %u", modId.value());
  Qit::Ptr<KeldaL2McastHelper> const h = sm_->mcastHelper();
  if (!h) return;
  Qit::Ptr<McastChipProgrammer> const p = h->mcastChipProgrammer(modId);
  // A module's report is withdrawn when its programmer goes, so a listed module has one; without one (or
  // without its engine) there is nothing to read into.
  if (!p || !p->mcastSchanSm()) {
    MTRACE(1, "handleL2mcShadowRecoveringModId modId %u has no multicast programmer: nothing read",
           modId.value());
    return;
  }
  // The transaction id comes from the module's own engine and is handed over with the read, which
  // starts at group 0 and is bounded by MaxL2MulticastGroupsAll().
  Qit::U64 const tid = p->mcastSchanSm()->createTransactionId();
  h->addBulkReadPendingOperation(modId, tid, McastId(0), MaxL2MulticastGroupsAll());
}

void MulticastHelperSm::QitL2StagingStatus::handleL2mcShadowRecoveringModId() {
  MTRACE(8, "handleL2mcShadowRecoveringModId");
  Qit::Ptr<L2StagingStatus const> const status = notifier();
  if (!status) return;
  // Starting a read may lead to changes in the status, so the modules are copied first. The keyed
  // version checks again that each is still listed before it reads.
  std::vector<KeldaCentral::ModId> mods;
  for (auto it = status->l2mcShadowRecoveringModIdIteratorConst(); it; ++it) mods.push_back(it.key());
  for (KeldaCentral::ModId m : mods) handleL2mcShadowRecoveringModId(m);
}

}  // namespace KeldaL2
