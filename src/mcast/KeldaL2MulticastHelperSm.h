// KeldaL2::MulticastHelperSm: the multicast reactor machine, which turns every change on the multicast side
// into calls on the group manager.
//
// Role on the multicast road: the common multicast data builds one for its group manager. Its reactors watch
// the group manager (chip programmers, pending and programmed groups, read-back records, the router and MLAG
// bitmaps, the staging status), the common data (router interfaces, snooping flags), the forwarding
// library's common state-machine data (interfaces), and per module the programmer, its completion box and a
// cleanup clock. What they do:
//   - a module inserted: registered, shadow attached and checked, a completion box and an L2MC engine
//     installed, reported `unknown` to the staging, the flood group rewritten and every group resynced
//     (unless the module's table is being bulk read); removed: the reverse, reported `uninitialized`;
//   - a finished request: matched by transaction id; a success confirms the shadow entry and drops the
//     outstanding write, a time-out sends it again under a new id, a failure is counted and retried by the
//     group manager; a bulk read ends the module's recovery and reports it `initialized`;
//   - a pending group whose last write is acknowledged becomes programmed: index bit, then its waiting MAC
//     entries published; a freed group is dropped instead;
//   - the reserved groups 1 (flood), 2 (router ports without MLAG ports) and 3 (router ports), recomputed on
//     the timer wheel's next pass, coalesced per group;
//   - one reference-counted group per flow port list;
//   - a module listed for L2MC shadow recovery gets one bulk read of its whole table.
//
// Everything runs synchronously inside the change that notifies it; only the reserved-group recomputations
// and the completion-box cleanups wait for the timer wheel.
//
// Owns: its reactors (each holds a counted reference to what it watches), the flow group records. Borrows:
// the common data (plain pointer; the data owns this machine) and, through the reactors, the group manager.
//
// Invariants: at rest there is one chip programmer reactor per programmer of the group manager, one pending
// reactor per pending record and one read-back reactor per read-back record, each bound to its object; a
// reactor taken out of a collection is marked for deletion and runs no handler again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoPortList.h"
#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/HashMap.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"
#include "common/KeldaL2Helper.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2FlowL2Mcast.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "mcast/KeldaL2McastReadPendingGroup.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

// The log message raised when a module's recovery bulk read failed every attempt and the module is brought
// up from its zeroed shadow.
Qit::LogHandle& mcastBulkReadFailedLog();

class MulticastHelperSm : public Qit::PtrInterface {
 public:
  class QitReactScmd;
  class QitMcastHelper;
  class QitL2StagingStatus;
  class QitMcastChipProgrammer;
  template <class Record>
  class QitGroupRecord;
  using QitPendingMcastGroup = QitGroupRecord<PendingMcastGroup>;
  using QitReadPendingMcastGroup = QitGroupRecord<ReadPendingMcastGroup>;
  class QitUpdateClock;
  class QitAcsd;

  // How often a bulk read that completed `failed` (the table unread) is sent again, each after the re-post
  // delay of its failures in a row (retryDelay: at once, then from 0.05 s doubling, 6.35 s in all), before
  // the module comes up from its zeroed shadow (logged) and the table is read again every minute until it
  // reads: as the L2 table's read back, so that a table that fails for a few seconds is read back once it
  // heals and its groups keep their ids.
  static constexpr int maxBulkReadRetries = 8;

  // What the `reactScmd` reactor watches (uncounted).
  using ReactScmdObject = KeldaL2CommonMulticastData const*;

#define KELDAL2_MULTICAST_HELPER_SM_ATTRS(A)                                                                 \
  A(OPERATION, scmd, Scmd)                                                                                   \
  A(PROPERTY, reactScmd, ReactScmd, ReactScmdObject)                                                         \
  A(PROPERTY, mcastHelper, McastHelper, ::Qit::Ptr<::KeldaL2::KeldaL2McastHelper>)                           \
  A(OPERATION, timerWheel, TimerWheel)                                                                       \
  A(PROPERTY, l2StagingStatus, L2StagingStatus, ::Qit::Ptr<::KeldaL2::L2StagingStatus const>)                \
  A(INDEXED, flowL2McastIds, FlowL2McastIds, ::Ozo::OzoPortList, ::Qit::Ptr<::KeldaL2::FlowL2Mcast>)         \
  A(NAMED_OP, createOrUpdateFlowL2Mcast, CreateOrUpdateFlowL2Mcast,                                          \
    ("name", "portList", "update", "refCount"), ::Qit::String8, ::Ozo::OzoPortList, bool, bool)              \
  A(NAMED_OP, createFlowL2Mcast, CreateFlowL2Mcast, ("name", "portList", "update"), ::Qit::String8,          \
    ::Ozo::OzoPortList, bool)                                                                                \
  A(NAMED_OP, deleteOrUpdateFlowL2Mcast, DeleteOrUpdateFlowL2Mcast, ("name", "portList"), ::Qit::String8,    \
    ::Ozo::OzoPortList)                                                                                      \
  A(NAMED_OP, deleteFlowL2Mcast, DeleteFlowL2Mcast, ("name", "l2McIndex"), ::Qit::String8, ::Qit::I64)       \
  A(NAMED_OP_KEYLESS, handleMcastChipProgrammer, HandleMcastChipProgrammer, ("modId"),                       \
    ::KeldaCentral::ModId)                                                                                   \
  A(INDEXED, mcastChipProgrammer, McastChipProgrammer, ::KeldaCentral::ModId,                                \
    ::Qit::Ptr<::KeldaL2::McastChipProgrammer>)                                                              \
  A(NAMED_OP_KEYLESS, handlePendingMcastGroup, HandlePendingMcastGroup, ("mcastId"), ::KeldaL2::McastId)     \
  A(INDEXED, pendingMcastGroup, PendingMcastGroup, ::KeldaL2::McastId,                                       \
    ::Qit::Ptr<::KeldaL2::PendingMcastGroup>)                                                                \
  A(NAMED_OP_KEYLESS, handleHwMcastGrpEntry, HandleHwMcastGrpEntry, ("mcastId"), ::KeldaL2::McastId)         \
  A(NAMED_OP_KEYLESS, handleReadPendingMcastGroup, HandleReadPendingMcastGroup, ("mcastId"),                 \
    ::KeldaL2::McastId)                                                                                      \
  A(INDEXED, readPendingMcastGroup, ReadPendingMcastGroup, ::KeldaL2::McastId,                               \
    ::Qit::Ptr<::KeldaL2::ReadPendingMcastGroup>)                                                            \
  A(OPERATION, handleMlagIntfBitmap, HandleMlagIntfBitmap)                                                   \
  A(OPERATION, handleMrouterIntfBitmap, HandleMrouterIntfBitmap)                                             \
  A(PROPERTY, updateNonMlagPortFloodEntryClock, UpdateNonMlagPortFloodEntryClock,                            \
    ::Qit::Ptr<::Kest::TimerWheel const>)                                                                    \
  A(OPERATION, updateNonMlagPortFloodEntry, UpdateNonMlagPortFloodEntry)                                     \
  A(NAMED_OP, scheduleUpdateNonMlagPortFloodEntry, ScheduleUpdateNonMlagPortFloodEntry, ("immediate"), bool) \
  A(SCALAR, updateNonMlagPortFloodEntryScheduled, UpdateNonMlagPortFloodEntryScheduled, bool, false)         \
  A(PROPERTY, updateNonMlagPortUnknownMcastEntryClock, UpdateNonMlagPortUnknownMcastEntryClock,              \
    ::Qit::Ptr<::Kest::TimerWheel const>)                                                                    \
  A(OPERATION, updateNonMlagPortUnknownMcastEntry, UpdateNonMlagPortUnknownMcastEntry)                       \
  A(OPERATION, scheduleUpdateNonMlagPortUnknownMcastEntry, ScheduleUpdateNonMlagPortUnknownMcastEntry)       \
  A(SCALAR, updateNonMlagPortUnknownMcastEntryScheduled, UpdateNonMlagPortUnknownMcastEntryScheduled, bool,  \
    false)                                                                                                   \
  A(PROPERTY, updateUnknownMcastEntryClock, UpdateUnknownMcastEntryClock,                                    \
    ::Qit::Ptr<::Kest::TimerWheel const>)                                                                    \
  A(OPERATION, updateUnknownMcastEntry, UpdateUnknownMcastEntry)                                             \
  A(OPERATION, scheduleUpdateUnknownMcastEntry, ScheduleUpdateUnknownMcastEntry)                             \
  A(SCALAR, updateUnknownMcastEntryScheduled, UpdateUnknownMcastEntryScheduled, bool, false)                 \
  A(PROPERTY, acsd, Acsd, ::Qit::Ptr<::Ozo::OzoCommonSmData const>)                                          \
  A(NAMED_OP_KEYLESS, handleMrouterIntf, HandleMrouterIntf, ("intf"), ::Nexo::IntfId)                        \
  A(OPERATION, handleProgramUnknownMcastEntries, HandleProgramUnknownMcastEntries)                           \
  A(OPERATION, handleIgmpSnoopingEverEnabled, HandleIgmpSnoopingEverEnabled)                                 \
  A(NAMED_OP, hasNotificationActiveIs, HasNotificationActiveIs, ("on"), bool)                                \
  A(NAMED_OP, qitDoZombieReactors, QitDoZombieReactors, ("marked"), bool)
  QIT_DECLARE(MulticastHelperSm, Qit::PtrInterface, "KeldaL2::MulticastHelperSm",
              KELDAL2_MULTICAST_HELPER_SM_ATTRS)
#undef KELDAL2_MULTICAST_HELPER_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `scmd`, `mcastHelper` and `timerWheel`, through the factory.
  static Qit::Ptr<MulticastHelperSm> qitConstruct(Qit::GenericIf::List const& args);

  // Builds the machine (every reactor bound; the mirrored ones run no handler) and switches it on.
  static Qit::Ptr<MulticastHelperSm> MulticastHelperSmIs(KeldaL2CommonMulticastData* scmd,
                                                         Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                                         Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
  MulticastHelperSm(KeldaL2CommonMulticastData* scmd, Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                    Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
  ~MulticastHelperSm() override;

  // Every reactor attribute is read by name as the object its reactor watches, and set by name as its
  // setter below; `xReactor()` gives the reactor itself.
  KeldaL2CommonMulticastData* scmd() const { return scmd_; }
  // The group manager the group-manager reactor watches, or null.
  Qit::Ptr<KeldaL2McastHelper> mcastHelper() const;
  Qit::Ptr<Kest::TimerWheel const> const& timerWheel() const { return timerWheel_; }

  // Binds a reactor through its own (virtual) binding, so that a reactor that replays on binding does.
  template <class R, class T>
  static void bindReactor(R& reactor, Qit::Ptr<T> const& object) {
    static_cast<Qit::PtrInterface::NotifieeConst&>(reactor).notifierIs(
        Qit::Ptr<Qit::PtrInterface const>(object));
  }

  // ---- activation ----
  // Passes a change on to every reactor (the common data's, the group manager's, the staging status's, the
  // modules', the pending and read-back records', the three clocks, the common state-machine data's).
  void hasNotificationActiveIs(bool on) override;
  void qitDoZombieReactors(bool marked) override;
  bool marked() const { return marked_; }

  // ---- single reactors ----
  // The common data the `reactScmd` reactor watches (weakly), or null.
  KeldaL2CommonMulticastData const* reactScmd() const;
  Qit::Ptr<QitReactScmd> const& reactScmdReactor() const { return reactScmd_; }
  void reactScmdIs(KeldaL2CommonMulticastData const* scmd);
  void reactScmdDel();
  Qit::Ptr<QitMcastHelper> const& mcastHelperReactor() const { return mcastHelper_; }
  void mcastHelperIs(Qit::Ptr<KeldaL2McastHelper> const& helper);
  Qit::Ptr<KeldaL2McastHelper> mcastHelperDel();
  Qit::Ptr<L2StagingStatus const> l2StagingStatus() const;
  Qit::Ptr<QitL2StagingStatus> const& l2StagingStatusReactor() const { return l2StagingStatus_; }
  void l2StagingStatusIs(Qit::Ptr<L2StagingStatus const> const& status);
  Qit::Ptr<L2StagingStatus const> l2StagingStatusDel();
  Qit::Ptr<Ozo::OzoCommonSmData const> acsd() const;
  Qit::Ptr<QitAcsd> const& acsdReactor() const { return acsd_; }
  void acsdIs(Qit::Ptr<Ozo::OzoCommonSmData const> const& acsd);
  Qit::Ptr<Kest::TimerWheel const> updateNonMlagPortFloodEntryClock() const { return wheelOf(floodClock_); }
  Qit::Ptr<QitUpdateClock> const& updateNonMlagPortFloodEntryClockReactor() const { return floodClock_; }
  void updateNonMlagPortFloodEntryClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel);
  Qit::Ptr<Kest::TimerWheel const> updateNonMlagPortUnknownMcastEntryClock() const {
    return wheelOf(nonMlagClock_);
  }
  Qit::Ptr<QitUpdateClock> const& updateNonMlagPortUnknownMcastEntryClockReactor() const {
    return nonMlagClock_;
  }
  void updateNonMlagPortUnknownMcastEntryClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel);
  Qit::Ptr<Kest::TimerWheel const> updateUnknownMcastEntryClock() const { return wheelOf(unknownClock_); }
  Qit::Ptr<QitUpdateClock> const& updateUnknownMcastEntryClockReactor() const { return unknownClock_; }
  void updateUnknownMcastEntryClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel);

  // ---- mirrored reactor collections ----
  // The programmer watched by the module's reactor, or null.
  Qit::Ptr<McastChipProgrammer> mcastChipProgrammer(KeldaCentral::ModId modId) const;
  Qit::Ptr<QitMcastChipProgrammer> mcastChipProgrammerReactor(KeldaCentral::ModId modId) const;
  std::size_t mcastChipProgrammerSize() const { return programmers_.size(); }
  // A reactor for `programmer` under its module id (null: the range error).
  Qit::Ptr<QitMcastChipProgrammer> mcastChipProgrammerIs(Qit::Ptr<McastChipProgrammer> const& programmer);
  // The same under `modId`, which must be the programmer's own (else the range error); the by-name set.
  Qit::Ptr<QitMcastChipProgrammer> mcastChipProgrammerIs(KeldaCentral::ModId modId,
                                                         Qit::Ptr<McastChipProgrammer> const& programmer);
  Qit::Ptr<McastChipProgrammer> mcastChipProgrammerDel(KeldaCentral::ModId modId);
  void mcastChipProgrammerDelAll();

  Qit::Ptr<PendingMcastGroup> pendingMcastGroup(McastId const& mcastId) const;
  std::size_t pendingMcastGroupSize() const { return pending_.size(); }
  Qit::Ptr<QitPendingMcastGroup> pendingMcastGroupIs(Qit::Ptr<PendingMcastGroup> const& record);
  Qit::Ptr<QitPendingMcastGroup> pendingMcastGroupIs(McastId const& mcastId,
                                                     Qit::Ptr<PendingMcastGroup> const& record);
  Qit::Ptr<PendingMcastGroup> pendingMcastGroupDel(McastId const& mcastId);
  void pendingMcastGroupDelAll();

  Qit::Ptr<ReadPendingMcastGroup> readPendingMcastGroup(McastId const& mcastId) const;
  std::size_t readPendingMcastGroupSize() const { return readPending_.size(); }
  Qit::Ptr<QitReadPendingMcastGroup> readPendingMcastGroupIs(Qit::Ptr<ReadPendingMcastGroup> const& record);
  Qit::Ptr<QitReadPendingMcastGroup> readPendingMcastGroupIs(McastId const& mcastId,
                                                             Qit::Ptr<ReadPendingMcastGroup> const& record);
  Qit::Ptr<ReadPendingMcastGroup> readPendingMcastGroupDel(McastId const& mcastId);
  void readPendingMcastGroupDelAll();

  // ---- flow port groups ----
  // The group id of the port list's group, made on first use (with one reference, whatever `refCount`
  // says); later requests return it, add a reference with `refCount` and rewrite it in place with `update`.
  // With no group id left the range error of the id reaches the caller and no record is made.
  Qit::I64 createOrUpdateFlowL2Mcast(Qit::String8 const& name, Ozo::OzoPortList const& portList, bool update,
                                     bool refCount);
  // The port list's bitmap written as a new group (`update` false) or as the list's existing group.
  Qit::I64 createFlowL2Mcast(Qit::String8 const& name, Ozo::OzoPortList const& portList, bool update);
  // Drops one reference; the last one frees the group. A list without a group (its request failed) is a
  // no-op.
  void deleteOrUpdateFlowL2Mcast(Qit::String8 const& name, Ozo::OzoPortList const& portList);
  // Frees the group id, unless it is free already.
  void deleteFlowL2Mcast(Qit::String8 const& name, Qit::I64 const& l2McIndex);
  Qit::Ptr<FlowL2Mcast> flowL2McastIds(Ozo::OzoPortList const& portList) const;
  void flowL2McastIdsIs(Ozo::OzoPortList const& portList, Qit::Ptr<FlowL2Mcast> const& record);
  Qit::Ptr<FlowL2Mcast> flowL2McastIdsDel(Ozo::OzoPortList const& portList);
  void flowL2McastIdsDelAll() { flowL2McastIds_.clear(); }
  std::size_t flowL2McastIdsSize() const { return flowL2McastIds_.size(); }

  // ---- modules ----
  // A programmer added (the module inserted) or dropped (removed).
  void handleMcastChipProgrammer(KeldaCentral::ModId modId);
  // Every programmer of the group manager, in ascending module id.
  void handleMcastChipProgrammer();

  // ---- pending and programmed groups ----
  // A pending record added (traced) or dropped: a drained group becomes programmed; a freed one is dropped.
  void handlePendingMcastGroup(McastId const& mcastId);
  void handlePendingMcastGroup() {}
  // A programmed record set (index bit, then the waiting MAC entries) or removed (out of every resync list).
  void handleHwMcastGrpEntry(McastId const& mcastId);
  void handleHwMcastGrpEntry();
  void handleReadPendingMcastGroup(McastId const&) {}
  void handleReadPendingMcastGroup() {}

  // ---- reserved groups ----
  void handleMlagIntfBitmap();
  void handleMrouterIntfBitmap();
  void updateNonMlagPortFloodEntry();
  // `immediate`: recomputed at once (a pending delayed run is replaced); else on the wheel's next pass.
  void scheduleUpdateNonMlagPortFloodEntry(bool immediate);
  void updateNonMlagPortUnknownMcastEntry();
  void scheduleUpdateNonMlagPortUnknownMcastEntry();
  void updateUnknownMcastEntry();
  void scheduleUpdateUnknownMcastEntry();
  // One router interface's bit in the group manager's router bitmap; an interface without a port is ignored.
  void handleMrouterIntf(Nexo::IntfId const& intf);
  void handleMrouterIntf();
  void handleProgramUnknownMcastEntries();
  void handleIgmpSnoopingEverEnabled();

  // ---- bulk reads ----
  // A failed recovery bulk read of `modId`: counts it and says whether it is to be sent again; a success
  // (`bulkReadSucceeded`) or the module's removal forgets the count.
  bool bulkReadFailed(KeldaCentral::ModId modId);
  void bulkReadSucceeded(KeldaCentral::ModId modId) { bulkReadFailures_.erase(modId.value()); }
  // Sends module `modId`'s bulk read again after the re-post delay of its failures in a row; `failedId` is
  // the read that failed: a module whose read changed meanwhile (removed, inserted again) is left alone.
  void repostBulkRead(KeldaCentral::ModId modId, Qit::U64 failedId);
  // The same after `delay`.
  void repostBulkRead(KeldaCentral::ModId modId, Qit::U64 failedId, Qit::Seconds delay);
  // Sends the bulk reads whose re-post is due.
  void handleBulkReadReposts();

  // Whether group 1 (flood) is programmed or pending in the group manager.
  bool floodGroupPresent() const;

 private:
  template <class R>
  void retire(Qit::Ptr<R> const& r);
  template <class R>
  void adopt(Qit::Ptr<R> const& r);
  // A mirrored collection's reactor for `object` under `key`: made bound (no handler), or re-bound.
  template <class K, class R, class O>
  Qit::Ptr<R> mirroredIs(std::map<K, Qit::Ptr<R>>& reactors, K key, Qit::Ptr<O> const& object);
  // Takes the reactor under `key` out (retired); returns what it watched.
  template <class K, class R>
  auto mirroredDel(std::map<K, Qit::Ptr<R>>& reactors, K key) -> decltype(std::declval<R&>().notifier());
  static Qit::Ptr<Kest::TimerWheel const> wheelOf(Qit::Ptr<QitUpdateClock> const& clock);
  void updateClockIs(Qit::Ptr<QitUpdateClock>& slot, Qit::Ptr<Kest::TimerWheel const> const& wheel,
                     void (MulticastHelperSm::*update)());
  void writeReservedGroup(OzoTypes::Bitmap const& bmp, long long id);
  template <class F>
  void eachReactor(F const& f);

  KeldaL2CommonMulticastData* scmd_;
  Qit::Ptr<QitReactScmd> reactScmd_;
  Qit::Ptr<QitMcastHelper> mcastHelper_;
  Qit::Ptr<Kest::TimerWheel const> const timerWheel_;
  Qit::Ptr<QitL2StagingStatus> l2StagingStatus_;
  std::map<Ozo::OzoPortList, Qit::Ptr<FlowL2Mcast>> flowL2McastIds_;
  std::map<std::uint16_t, Qit::Ptr<QitMcastChipProgrammer>> programmers_;
  std::map<long long, Qit::Ptr<QitPendingMcastGroup>> pending_;
  std::map<long long, Qit::Ptr<QitReadPendingMcastGroup>> readPending_;
  Qit::Ptr<QitUpdateClock> floodClock_;
  Qit::Ptr<QitUpdateClock> nonMlagClock_;
  Qit::Ptr<QitUpdateClock> unknownClock_;
  Qit::Ptr<QitAcsd> acsd_;
  std::map<std::uint16_t, int> bulkReadFailures_;
  // The bulk reads waiting for their re-post: module, (when, the read that failed).
  std::map<std::uint16_t, std::pair<double, Qit::U64>> bulkReadReposts_;
  struct BulkReadRepost : Qit::Clock::NotifieeConst {
    explicit BulkReadRepost(MulticastHelperSm* o)
        : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner(o) {}
    void onTime() override { owner->handleBulkReadReposts(); }
    MulticastHelperSm* owner;
  };
  std::unique_ptr<BulkReadRepost> bulkReadRepost_;
  bool marked_ = false;
};

Qit::Ptr<MulticastHelperSm> multicastHelperSmFactory(KeldaL2CommonMulticastData* scmd,
                                                     Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
                                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel);

// ---- the reactors ----

// The common data's router interfaces and snooping flags; a weak watch (the data owns the machine).
class MulticastHelperSm::QitReactScmd : public KeldaL2CommonMulticastData::NotifieeConst {
 public:
  explicit QitReactScmd(MulticastHelperSm* sm);
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  // Bound to another object: the router interfaces and both flags replayed.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onMrouterIntf(Nexo::IntfId const& intf) override;
  void onMrouterIntfqitImmediate() override;
  void onProgramUnknownMcastEntries() override;
  void onIgmpSnoopingEverEnabled() override;
  void onZeroReferences() override;

 private:
  MulticastHelperSm* sm_;
};

// The group manager: its programmers, pending, programmed and read-back records, bitmaps, staging status.
class MulticastHelperSm::QitMcastHelper : public KeldaL2McastHelper::Notifiee {
 public:
  // Bound to `helper` without running a handler.
  QitMcastHelper(MulticastHelperSm* sm, Qit::Ptr<KeldaL2McastHelper> const& helper);
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  // Bound to another group manager: everything it holds handled and mirrored (see the header of the type).
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onL2StagingStatus() override;
  void onMcastChipProgrammer(KeldaCentral::ModId modId) override;
  void onMcastChipProgrammerqitImmediate() override;
  void onPendingMcastGroup(McastId mcastId) override;
  void onPendingMcastGroupqitImmediate() override;
  void onReadPendingMcastGroup(McastId mcastId) override;
  void onReadPendingMcastGroupqitImmediate() override;
  void onHwMcastGrpEntry(McastId mcastId) override;
  void onHwMcastGrpEntryqitImmediate() override;
  void onMlagIntfBitmap() override;
  void onMrouterIntfBitmap() override;

  void mirrorMcastChipProgrammer();
  void mirrorPendingMcastGroup();
  void mirrorReadPendingMcastGroup();

 private:
  MulticastHelperSm* sm_;
};

// The staging status: a module listed for L2MC shadow recovery gets one bulk read of its whole table.
class MulticastHelperSm::QitL2StagingStatus : public L2StagingStatus::NotifieeConst {
 public:
  explicit QitL2StagingStatus(MulticastHelperSm* sm);
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onL2mcShadowRecoveringModId(KeldaCentral::ModId modId) override;
  void onL2mcShadowRecoveringModIdqitImmediate() override;
  void handleL2mcShadowRecoveringModId(KeldaCentral::ModId modId);
  void handleL2mcShadowRecoveringModId();

 private:
  MulticastHelperSm* sm_;
};

// One module's programmer, with the reactor on its completion box and the box's cleanup clock.
class MulticastHelperSm::QitMcastChipProgrammer : public McastChipProgrammer::Notifiee {
 public:
  class QitSchanReqCompletion;
  class QitSchanReqCompletionCleanupClock;

  QitMcastChipProgrammer(Qit::Ptr<McastChipProgrammer> const& programmer, MulticastHelperSm* sm);
  ~QitMcastChipProgrammer() override;

  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  // The watched programmer's module, 64 when it watches none.
  KeldaCentral::ModId modId() const;
  KeldaCentral::ModId fwkKey() const { return modId(); }

  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void hasNotificationActiveIs(bool on) override;
  void onUnsyncedGroup(McastId mcastId) override;
  void onSchanReqCompletion() override;
  // The last resync record of the module gone: its pending groups are written to it.
  void handleUnsyncedGroup(McastId const& mcastId);

  Qit::Ptr<QitSchanReqCompletion> const& schanReqCompletion() const { return completion_; }
  void schanReqCompletionIs(Qit::Ptr<SchanReqCompletion> const& box);
  Qit::Ptr<SchanReqCompletion> schanReqCompletionDel();
  Qit::Ptr<QitSchanReqCompletionCleanupClock> const& schanReqCompletionCleanupClock() const {
    return cleanupClock_;
  }
  void schanReqCompletionCleanupClockIs(Qit::Ptr<Kest::TimerWheel const> const& wheel);
  bool schanReqCompletionCleanupScheduled() const { return cleanupScheduled_; }
  void schanReqCompletionCleanupScheduledIs(bool v) { cleanupScheduled_ = v; }
  // Arms the box's cleanup for the wheel's next pass, once per burst of completions.
  void scheduleSchanReqCompletionCleanup();
  // Empties the box (when armed and the box holds requests) and disarms.
  void doSchanReqCompletionCleanup();

 private:
  MulticastHelperSm* sm_;
  Qit::Ptr<QitSchanReqCompletionCleanupClock> cleanupClock_;
  bool cleanupScheduled_ = false;
  Qit::Ptr<QitSchanReqCompletion> completion_;
};

class MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletion : public SchanReqCompletion::Notifiee {
 public:
  explicit QitSchanReqCompletion(QitMcastChipProgrammer* owner);
  QitMcastChipProgrammer* owner() const { return owner_; }
  void ownerIs(QitMcastChipProgrammer* o) { owner_ = o; }
  // Bound to another box: every request it holds handled.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onOperation(Qit::U64 transactionId) override;
  void onOperationqitImmediate() override;
  void handleOperation();
  void handleOperation(Qit::U64 const& transactionId);
  // The box of the module as the group manager holds it now (null when the chain is broken).
  Qit::Ptr<SchanReqCompletion> notifyingSchanReqCompletion() const;

 private:
  void handleReadOperation(Qit::Ptr<SchanMulticastOperation> const& op, Qit::Ptr<KeldaL2McastHelper> const& h,
                           KeldaCentral::ModId modId);
  void handleBulkReadOperation(Qit::Ptr<SchanMulticastOperation> const& op,
                               Qit::Ptr<KeldaL2McastHelper> const& h, KeldaCentral::ModId modId);
  QitMcastChipProgrammer* owner_;
};

class MulticastHelperSm::QitMcastChipProgrammer::QitSchanReqCompletionCleanupClock
    : public Kest::TimerWheel::NotifieeConst {
 public:
  explicit QitSchanReqCompletionCleanupClock(QitMcastChipProgrammer* owner);
  QitMcastChipProgrammer* owner() const { return owner_; }
  void ownerIs(QitMcastChipProgrammer* o) { owner_ = o; }
  using Kest::TimerWheel::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  void onTime() override;

 private:
  QitMcastChipProgrammer* owner_;
};

// One pending group (`PendingMcastGroup`) or one read-back record (`ReadPendingMcastGroup`): once its last
// outstanding operation is gone the group manager drops the record; a read-back record's group is printed
// first (and the debug request closed after the last record).
template <class Record>
class MulticastHelperSm::QitGroupRecord : public Record::Notifiee {
 public:
  QitGroupRecord(Qit::Ptr<Record> const& record, MulticastHelperSm* sm);
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  McastId mcastId() const;
  McastId fwkKey() const { return mcastId(); }
  void onPendingOperation(KeldaCentral::ModId modId) override;
  void handlePendingOperation(KeldaCentral::ModId modId);

 private:
  MulticastHelperSm* sm_;
};

// The clock of one reserved group's recomputation.
class MulticastHelperSm::QitUpdateClock : public Kest::TimerWheel::NotifieeConst {
 public:
  QitUpdateClock(MulticastHelperSm* sm, void (MulticastHelperSm::*update)());
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  using Kest::TimerWheel::NotifieeConst::notifierIs;
  // Bound to another wheel: the recomputation runs (nothing unless one is scheduled).
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  void onTime() override;

 private:
  MulticastHelperSm* sm_;
  void (MulticastHelperSm::*update_)();
};

// The forwarding library's interfaces: an interface that comes or goes sets or clears its router and MLAG
// bits.
class MulticastHelperSm::QitAcsd : public Ozo::OzoCommonSmData::NotifieeConst {
 public:
  explicit QitAcsd(MulticastHelperSm* sm);
  MulticastHelperSm* multicastHelperSm() const { return sm_; }
  void multicastHelperSmIs(MulticastHelperSm* sm) { sm_ = sm; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onIntf(Nexo::IntfId const& intf) override;
  void onIntfqitImmediate() override;
  void handleIntf(Nexo::IntfId const& intf);
  void handleIntf();

 private:
  MulticastHelperSm* sm_;
};

}  // namespace KeldaL2
