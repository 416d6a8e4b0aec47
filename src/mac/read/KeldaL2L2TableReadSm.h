// KeldaL2::L2TableReadSm: the L2 table reader of the MAC address state machine.
//
// Role on the MAC road: serves a queue of L2TableReadReq one at a time. For each request it reads one chip
// module's whole L2 table by DMA into its read cache (one batch of bulk reads on the module's command ring),
// waits for the batch's completion, then runs the request's result step: after a warm restart the rebuild of
// the MAC table shadow from the chips (the first module processed is the reference; every later module is
// compared with the shadow and cleared where it disagrees), or the comparison reports of "MACT_DIFF" and
// "MACT_MISSING", answered on the requester's socket once all named modules are read. A request without a
// module (64) reads nothing: it closes a debug answer.
//
// Pacing: an event (a new request, a completion, a finished result step) only records what happened and asks
// for a review 10 ms later; the review (`handleL2TableReadReq`) changes the state and re-arms the timer for
// the next review or for the current state's deadline, `maxDelay` after the state was entered.
//
// Owns: the request queue, the review timer on the helper's timer wheel, the comparison rows and the index
// of the table read last, and the named DMA read cache "KeldaL2-HwMacTblReadCache", allocated once and never
// released. The cache is at least 0x480000 bytes and large enough for the largest L2 table of any supported
// chip model; a read never clears or fills past it. Borrows: the MAC helper (plain pointer: the helper owns
// the reader), and through it the module programmers, the MAC table shadow and the staging record.
//
// Invariants: in the reading and result-handling states the request served is the head of the queue; at
// most one table read is outstanding and the cache holds the head request's table only; transaction ids come
// from `createTransactionId` (1, 2, 3, ...), shared by every requester, so they rise in queue order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/HashMap.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/ObjectRef.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/read/KeldaL2L2TableReadReq.h"
#include "mac/read/KeldaL2LateWalkSm.h"
#include "schan/KeldaL2TableReadSmIf.h"
#include "types/KeldaL2MacEntry.h"

// A transaction id whose new value wakes the reader: stored and read like a scalar (also by name), announced,
// and then a review is requested; the stored value changes nothing.
#define QIT_STORE_KELDA_REVIEW_ID(name, Name, Type, ...) Type name##_{__VA_ARGS__};
#define QIT_CB_KELDA_REVIEW_ID(name, Name, Type, ...) \
  virtual void on##Name() {}
#define QIT_ACC_KELDA_REVIEW_ID(name, Name, Type, ...)  \
  Type const& name() const noexcept { return name##_; } \
  void name##Is(Type qitV) {                            \
    if (qitV == name##_) return;                        \
    name##_ = qitV;                                     \
    this->qitChanged();                                 \
    QIT_NOTIFY_(name, on##Name());                      \
    scheduleReview();                                   \
  }
#define QIT_ROP_KELDA_REVIEW_ID(...) QIT_ROP_SCALAR(__VA_ARGS__)

namespace KeldaL2 {

class KeldaL2McastHelper;
class L2Entry;

// The short text of one MAC entry in the comparison rows: " Invalid Entry", " dstDiscard", " static",
// " mcastId=%u" / " trunkId=%u" / " port=%u mod=%d", " classId=%u".
Qit::String8 macEntryToString(MacEntry const& entry);

// The log message raised when a recovery read of a module never completed and the module is given up.
Qit::LogHandle& keldaL2TableRecoveryReadFailed();
// The log message raised when the FIFO enable register of a module could not be read at a warm start.
Qit::LogHandle& keldaL2FifoEnableReadFailed();
// The log message raised when a comparison ("MACT_DIFF", "MACT_MISSING") could not read a module's table.
Qit::LogHandle& keldaL2TableComparisonReadFailed();
// The log message raised when a late read's walk of a module was not taken (it is sent again later).
Qit::LogHandle& keldaL2LateReadFailed();

class L2TableReadSm : public Qit::PtrInterface, public L2TableReadSmIf {
 public:
  class QitL2TableReadTimer;

#define KELDA_L2_TABLE_READ_SM_STATES(E) \
  E(l2TableReadSmIdle, 0)                \
  E(l2TableReadSmReading, 1)             \
  E(l2TableReadSmHandlingResult, 2)
  QIT_NESTED_ENUM(L2TableReadSmState, Qit::U32, "L2TableReadSm::L2TableReadSmState",
                  KELDA_L2_TABLE_READ_SM_STATES)
#undef KELDA_L2_TABLE_READ_SM_STATES

  static constexpr char const* readCacheName = "KeldaL2-HwMacTblReadCache";
  static constexpr std::uint32_t readCacheMinBytes = 0x480000;
  static constexpr double reviewDelay = 0.01;
  // How often a recovery read that never completes is sent again before the module is given up.
  static constexpr std::uint32_t maxRecoveryReadRetries = 3;
  // How often a read the chip answered without reading (the table read, or the FIFO enable register read
  // of the staging status machine) is made again, each after the re-post delay of its failures in a row
  // (retryDelay: at once, then from 0.05 s doubling, 6.35 s in all), before the module is given up.
  static constexpr std::uint32_t maxFailedReadRetries = 8;
  // Clearing writes per batch.
  static constexpr std::uint32_t clearBatchCmds = 128;

  // By name the helper, the wheel, the multicast helper and the review timer read as the objects themselves
  // (only the multicast helper is replaced), and the read cache as its address in the process.
#define KELDA_L2_TABLE_READ_SM_ATTRS(A)                                                                    \
  A(OBJECT_REF, macHelper, MacHelper)                                                                      \
  A(OBJECT_REF, timerWheel, TimerWheel)                                                                    \
  A(OBJECT_REF, mcastHelper, McastHelper)                                                                  \
  A(SCALAR, state, State, L2TableReadSmState, l2TableReadSmIdle)                                           \
  A(SCALAR, enterStateTime, EnterStateTime, double, 0.0)                                                   \
  A(QUEUE, l2TableReadReqQueue, L2TableReadReqQueue, ::KeldaL2::L2TableReadReq)                            \
  A(OBJECT_REF, l2TableReadTimer, L2TableReadTimer)                                                        \
  A(SCALAR, reviewTime, ReviewTime, double, 0.0)                                                           \
  A(SCALAR, maxDelay, MaxDelay, double, 30.0)                                                              \
  A(COLL, mismatchEntryTable, MismatchEntryTable, ::Qit::HashMap, ::Bridging::MacVlanPair, ::Qit::String8) \
  A(KELDA_REVIEW_ID, readTransactionId, ReadTransactionId, ::Qit::U64, 0)                                  \
  A(KELDA_REVIEW_ID, doneTransactionId, DoneTransactionId, ::Qit::U64, 0)                                  \
  A(SCALAR, nextTransactionId, NextTransactionId, ::Qit::U64, 0)                                           \
  A(SCALAR, dmaBaseAddr, DmaBaseAddr, ::Qit::U32, 0)                                                       \
  A(OBJECT_REF, buf, Buf)                                                                                  \
  A(SCALAR, readCacheBytes, ReadCacheBytes, ::Qit::U32, 0)                                                 \
  A(COLL, tblIndex, TblIndex, ::Qit::HashMap, ::Bridging::MacVlanPair, ::Qit::U32)                         \
  A(COLL, clearPendingL2xEntryId, ClearPendingL2xEntryId, ::Qit::HashMap, ::Qit::U32, bool)                \
  A(SCALAR, l2xHwShadowRecoveredFromReferenceModule, L2xHwShadowRecoveredFromReferenceModule, bool, false) \
  A(SCALAR, invalidVlanEntries, InvalidVlanEntries, ::Qit::U32, 0)                                         \
  A(SCALAR, inconsistentWideEntries, InconsistentWideEntries, ::Qit::U32, 0)                               \
  A(SCALAR, initialized, Initialized, bool, false)                                                         \
  A(NAMED_OP, enterState, EnterState, ("state"), L2TableReadSmState)                                       \
  A(OPERATION, handleL2TableReadReq, HandleL2TableReadReq)                                                 \
  A(OPERATION, maybeRemoveL2TableReadReq, MaybeRemoveL2TableReadReq)                                       \
  A(NAMED_OP, insertSchanReadReq, InsertSchanReadReq, ("req"), ::KeldaL2::L2TableReadReq)                  \
  A(NAMED_OP, handleL2TableReadResult, HandleL2TableReadResult, ("req"), ::KeldaL2::L2TableReadReq)        \
  A(NAMED_OP, newReqIs, NewReqIs, ("req"), ::KeldaL2::L2TableReadReq)                                      \
  A(NAMED_OP, updateMismatchEntryMissing, UpdateMismatchEntryMissing, ("key", "inSw", "modId"),            \
    ::Bridging::MacVlanPair, bool, ::Qit::U32)                                                             \
  A(NAMED_OP, updateMismatchEntryDiff, UpdateMismatchEntryDiff, ("key", "modId", "swEntry", "hwEntry"),    \
    ::Bridging::MacVlanPair, ::Qit::U32, ::KeldaL2::MacEntry, ::KeldaL2::MacEntry)                         \
  A(NAMED_OP, handleSchanResult, HandleSchanResult, ("id"), ::Qit::U64)                                    \
  A(NAMED_OP_KEYLESS, scheduleReview, ScheduleReview, ("t"), double)                                       \
  A(OPERATION, createTransactionId, CreateTransactionId)                                                   \
  A(NAMED_OP, buildIndex, BuildIndex, ("modId"), ::Qit::U32)                                               \
  A(NAMED_OP, analyzeMacTableDiff, AnalyzeMacTableDiff, ("socket", "modId"), ::Qit::U32, ::Qit::U32)       \
  A(NAMED_OP, analyzeMacTableMissing, AnalyzeMacTableMissing, ("socket", "modId"), ::Qit::U32, ::Qit::U32) \
  A(NAMED_OP, buildL2xHardwareShadow, BuildL2xHardwareShadow, ("modId"), ::KeldaCentral::ModId)            \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(L2TableReadSm, Qit::PtrInterface, "KeldaL2::L2TableReadSm", KELDA_L2_TABLE_READ_SM_ATTRS)
#undef KELDA_L2_TABLE_READ_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  static Qit::Ptr<L2TableReadSm> L2TableReadSmIs(KeldaL2MacAddrSmHelperIf* macHelper,
                                                 Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  // Sets every attribute to its initial value and ends with `handleInitialized`.
  L2TableReadSm(KeldaL2MacAddrSmHelperIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  ~L2TableReadSm() override;

  // The helper whose reader this is.
  OzoHelper::OzoHelperMacAddrSm* macHelper() const { return macHelper_ ? macHelper_->owner() : nullptr; }
  Qit::Ptr<Kest::TimerWheel> const& timerWheel() const { return timerWheel_; }
  KeldaL2McastHelper* mcastHelper() const { return mcastHelper_; }
  void mcastHelperIs(KeldaL2McastHelper* h) { mcastHelper_ = h; }
  std::uint8_t* buf() const { return buf_; }
  Qit::Ptr<QitL2TableReadTimer> const& l2TableReadTimer() const { return l2TableReadTimer_; }
  void l2TableReadTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel);
  void l2TableReadTimerDel();
  Qit::Ptr<Qit::GenericIf> byNameMacHelper() const;
  void byNameMacHelperIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::GenericIf> byNameTimerWheel() const;
  void byNameTimerWheelIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::GenericIf> byNameMcastHelper() const;
  // Takes a multicast group manager (null: none); anything else is the type error naming the attribute.
  void byNameMcastHelperIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::GenericIf> byNameL2TableReadTimer() const;
  void byNameL2TableReadTimerIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::GenericIf> byNameBuf() const;
  void byNameBufIs(Qit::GenericIf const* value);

  // Times the head request's table read was sent again after a time-out.
  std::uint32_t readRetries() const { return readRetries_; }
  // Times in a row the head request's table read ended unread.
  std::uint32_t readFailures() const { return readFailures_; }
  // The modules whose table could not be read back at this start (bit m: module m).
  std::uint64_t unreadModules() const { return unreadModules_; }
  // Module `modId`'s table is not read back (its read, or its FIFO enable register read, never succeeded):
  // the module is withdrawn from the recovery (reported `uninitialized`, so that staging goes on without
  // it), and the MACs learned on its ports, which the other modules' tables hold, stay: unread is never
  // empty. They are credited to the module as learned there (not as held there: software programs the
  // module again).
  void recoveryGivenUp(KeldaCentral::ModId modId);
  // The withdrawn modules read again later because no module was read back when they were withdrawn
  // (bit m: module m). Each is read lateReadDelay after its withdrawal, unless a module was read back
  // meanwhile: its chip reports the entries learned on its ports (the lowest module's walk those on trunks
  // too), which software learns; the MACs stay on the chips until then. A module stays due until the
  // chip took its walk: a walk not taken (or not heard within lateReadDelay) is logged and sent again
  // lateReadDelay later, and a module without its coprocessor is walked when the coprocessor attaches.
  std::uint64_t lateReadModules() const { return lateReadModules_; }
  static constexpr double lateReadDelay = 60.0;
  void handleLateReads();
  // The chip took every pass of `walk` (`taken`), or not.
  void handleLateWalkResult(LateWalkSm const& walk, bool taken);
  // Module `modId`'s coprocessor attached: its late read, when due and not in flight, goes now.
  void handleModuleAttached(KeldaCentral::ModId modId);

  void enterState(L2TableReadSmState state);
  void handleL2TableReadReq();
  bool maybeRemoveL2TableReadReq();
  void insertSchanReadReq(L2TableReadReq const& req);
  // The entries of this chip model's MAC table in the shadow's table mode (0 without a shadow). The
  // shadow takes the first module's size; a later module's table may be smaller or larger.
  std::uint32_t tableEntries(std::uint32_t chipModel) const;
  // The entries a table read of a module of this chip model lays into the cache, from slot 0: the
  // module's whole table, at most what the cache holds. What lies past them is an earlier read's (of
  // another module) and is never walked.
  std::uint32_t entriesRead(std::uint32_t chipModel) const;
  void handleL2TableReadResult(L2TableReadReq const& req);
  void newReqIs(L2TableReadReq const& req);
  void updateMismatchEntryMissing(Bridging::MacVlanPair const& key, bool inSw, std::uint32_t modId);
  void updateMismatchEntryDiff(Bridging::MacVlanPair const& key, std::uint32_t modId, MacEntry const& swEntry,
                               MacEntry const& hwEntry);
  void handleSchanResult(std::uint64_t const& id, bool tableRead) override;
  // By name the completion carries its id only: it reports a batch that read the table.
  void byNameHandleSchanResult(Qit::U64 id) { handleSchanResult(id, true); }
  void scheduleReview(double t);
  void scheduleReview() { scheduleReview(Qit::now() + reviewDelay); }
  Qit::U64 createTransactionId();
  void buildIndex(std::uint32_t modId);
  void analyzeMacTableDiff(std::uint32_t socket, std::uint32_t modId);
  void analyzeMacTableMissing(std::uint32_t socket, std::uint32_t modId);
  void buildL2xHardwareShadow(KeldaCentral::ModId modId);
  void handleInitialized();

 private:
  void closeComparisonAnswer(std::uint32_t socket);
  void clearMarkedSlots(KeldaCentral::ModId modId);
  void scheduleDeadline();
  bool readTimedOut() const { return reviewTime() - enterStateTime() > maxDelay(); }
  void giveUpRecovery(L2TableReadReq const& head, std::uint32_t attempts);
  void handleFailedRead(L2TableReadReq const& head);
  void repostRead(L2TableReadReq const& head);
  // A comparison request whose module's table was never read: the answer gets a row naming the module as
  // not read, and the log says so. Other requests: nothing.
  void comparisonUnread(L2TableReadReq const& head, std::uint32_t attempts);
  // Sends module `m`'s late walk (with the trunk entries while they are due and no walk in flight
  // carries them).
  void sendLateWalk(std::uint32_t m, KeldaSchanMacProgrammer& programmer);
  // Lets module `m`'s walk in flight go, unheard.
  void lateWalkDel(std::uint32_t m);
  void armLateReads(double at);

  KeldaL2MacAddrSmHelperIf* macHelper_;
  Qit::Ptr<Kest::TimerWheel> timerWheel_;
  KeldaL2McastHelper* mcastHelper_ = nullptr;
  Qit::Ptr<QitL2TableReadTimer> l2TableReadTimer_;
  std::uint8_t* buf_ = nullptr;
  std::uint32_t readRetries_ = 0;
  std::uint32_t readFailures_ = 0;
  // The id of the head's read that ended unread, and when its re-post is due (0: none waits).
  std::uint64_t failedTransactionId_ = 0;
  double repostAt_ = 0.0;
  std::uint64_t unreadModules_ = 0;
  std::uint64_t lateReadModules_ = 0;
  struct LateRead : Qit::Clock::NotifieeConst {
    explicit LateRead(L2TableReadSm* o)
        : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner(o) {}
    void onTime() override {
      if (owner != nullptr) owner->handleLateReads();
    }
    L2TableReadSm* owner;
  };
  std::unique_ptr<LateRead> lateRead_;
  // The walks in flight, by module; whether the trunk entries are still to be reported.
  std::array<Qit::Ptr<LateWalkSm>, 64> lateWalks_;
  bool lateTrunksDue_ = false;
  // The rows of the modules of the comparison being answered whose table was not read, in request order
  // ("'modId':%u,'chip':'%s','error':'table not read", open at the end like every row).
  std::vector<std::string> unreadComparisonRows_;
};

class L2TableReadSm::QitL2TableReadTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitL2TableReadTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, L2TableReadSm* owner);

  L2TableReadSm* l2TableReadSm() const { return l2TableReadSm_; }
  void l2TableReadSmIs(L2TableReadSm* sm) { l2TableReadSm_ = sm; }

  using Kest::TimerWheel::NotifieeConst::notifierIs;
  // Moved to another wheel, the reader reviews once.
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  void onTime() override;

 private:
  L2TableReadSm* l2TableReadSm_;
};

}  // namespace KeldaL2
