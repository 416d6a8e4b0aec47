// The egress mask programmer of one chip module: writes the module's egress mask table.
//
// Role on the road: the MLAG helper queues an index (`updateListIs(index, 0)`) whenever its entry on this
// module may have to change; a pass on the helper's timer wheel (`QitUpdateListClock`, 0.0 s after the
// first change) hands every queued index to the module's request machine (EgrMaskSchanSm), which refuses
// an index whose write is in flight or a module without an attached processor: such an index is parked in
// `blockedList` and queued again when the write in flight succeeds. A finished request arrives through the
// module's completion box (`QitSchanCompletedReqSm`): a failed or timed-out write is posted again, without
// limit but not without pause: the first failure in a row at once, each further one after a delay that
// doubles from 0.05 s up to 60 s (`retryList`, a clock of its own), logged once a write fails twice in a row
// ("KELDAL2_CMDRING_WRITE_REFUSED"). A failed bulk write is posted again in the same way, rebuilt from the
// helper's state of then. When the module's coprocessor is attached again, every write that waits (parked
// for want of a processor, or for its delay) is posted at once. The value of a single write is chosen when
// its command is filled, not here.
//
// `programAllEgrMasks()` writes the whole table in one bulk transfer: the module's named DMA shadow
// ("KeldaL2EgrMaskHwShadow<module>", no header, zeroed first) gets the module's MLAG port bitmap at every
// peer-link index whose source port lies on another module, zero everywhere else.
//
// Owns: its request machine, completion box, two reactors and the mapped shadow (never unmapped: the
// chip reads it). Borrows the MLAG helper (a plain back pointer).
//
// Invariants: at most one write per index is in flight; an index is in `blockedList` only while it
// waits for a write of the same index or for an attached processor.
#pragma once

#include <cstdint>
#include <map>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Kest/TimerWheel.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "mlag/KeldaL2EgrMaskRecords.h"
#include "mlag/KeldaL2EgrMaskSchanSm.h"

namespace KeldaL2 {

class MlagHelper;

class EgrMaskProgrammerSm : public Qit::PtrInterface {
 public:
  class QitUpdateListClock;
  class QitSchanCompletedReqSm;

#define KELDAL2_EGR_MASK_PROGRAMMER_SM_ATTRS(A)                                                          \
  A(OPERATION, modId, ModId)                                                                             \
  A(OPERATION, chipName, ChipName)                                                                       \
  A(OPERATION, chipModel, ChipModel)                                                                     \
  A(RO, handleUpdateListScheduled, HandleUpdateListScheduled, bool, false)                               \
  A(INDEXED, updateList, UpdateList, ::Qit::U32, ::Qit::U16)                                             \
  A(REACTOR, updateListClock, UpdateListClock, ::Kest::TimerWheel const, QitUpdateListClock)             \
  A(SCALAR, updateListHandleInterval, UpdateListHandleInterval, double, 0.0)                             \
  A(INDEXED, blockedList, BlockedList, ::Qit::U32, ::Qit::U16)                                           \
  A(REACTOR, schanCompletedReq, SchanCompletedReq, ::KeldaL2::SchanCompletedReq, QitSchanCompletedReqSm) \
  A(RO, egrMaskSchanSm, EgrMaskSchanSm, ::Qit::Ptr<::KeldaL2::EgrMaskSchanSm>)                           \
  A(RO, hwShadowEntryWordSize, HwShadowEntryWordSize, ::Qit::U32, 0)                                     \
  A(RO, hwShadowSize, HwShadowSize, ::Qit::U32, 0)                                                       \
  A(RO, dmaBaseAddr, DmaBaseAddr, ::Qit::U32, 0)                                                         \
  A(RO, initialized, Initialized, bool, false)                                                           \
  A(NAMED_OP_KEYLESS, scheduleHandleUpdateList, ScheduleHandleUpdateList, ("index"), ::Qit::U32)         \
  A(OPERATION, handleUpdateList, HandleUpdateList)                                                       \
  A(NAMED_OP, maybeUnblock, MaybeUnblock, ("index"), ::Qit::U32)                                         \
  A(OPERATION, programAllEgrMasks, ProgramAllEgrMasks)                                                   \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(EgrMaskProgrammerSm, Qit::PtrInterface, "KeldaL2::EgrMaskProgrammerSm",
              KELDAL2_EGR_MASK_PROGRAMMER_SM_ATTRS)
#undef KELDAL2_EGR_MASK_PROGRAMMER_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Builds and initialises the programmer (request machine, clock, DMA shadow), notifications on.
  static Qit::Ptr<EgrMaskProgrammerSm> EgrMaskProgrammerSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                             SchanAccel::Coprocessor const& cop,
                                                             MlagHelper* mlagHelper);
  ~EgrMaskProgrammerSm() override;

  KeldaCentral::ModuleInfo const& modInfo() const { return modInfo_; }
  SchanAccel::Coprocessor const& cop() const { return cop_; }
  MlagHelper* mlagHelper() const { return mlagHelper_; }
  KeldaCentral::ModId modId() const { return modInfo_.modId(); }
  std::string const& chipName() const { return modInfo_.chipName; }
  KeldaCentral::KeldaModel chipModel() const { return modInfo_.chipInfo.chipModel; }
  std::uint8_t* hwShadowPtr() const { return hwShadowPtr_; }

  // Indexes waiting to be written, and those parked behind a write in flight, with their retry counts.
  Qit::U16 updateList(Qit::U32 index) const;
  bool updateListHas(Qit::U32 index) const { return updateList_.count(index) != 0; }
  std::size_t updateListSize() const { return updateList_.size(); }
  // Queues `index` with `count`; a new index or another count schedules a pass.
  void updateListIs(Qit::U32 index, Qit::U16 count);
  Qit::U16 updateListDel(Qit::U32 index);
  Qit::U16 blockedList(Qit::U32 index) const;
  bool blockedListHas(Qit::U32 index) const { return blockedList_.count(index) != 0; }
  std::size_t blockedListSize() const { return blockedList_.size(); }
  void blockedListIs(Qit::U32 index, Qit::U16 count);
  Qit::U16 blockedListDel(Qit::U32 index);
  // Indexes whose write failed more than once in a row, waiting for their delay; whether the failed bulk
  // write waits to be posted again.
  std::size_t retryListSize() const { return retryList_.size(); }
  bool retryListHas(Qit::U32 index) const { return retryList_.count(index) != 0; }
  bool bulkRetryWaiting() const { return bulkRetryDue_ != Qit::infinity; }
  // The module's coprocessor is attached again: what waits for it, or for a delay, is posted now.
  void handleCoprocessorAttached();

  void scheduleHandleUpdateList();
  void scheduleHandleUpdateList(Qit::U32 index);
  void handleUpdateList();
  void maybeUnblock(Qit::U32 index);
  // The bulk write of the whole table from a freshly built shadow.
  void programAllEgrMasks();
  void handleInitialized();
  // One finished request of the completion box; every present one.
  void handleOperation(Qit::U64 const& transactionId);
  void handleOperation();

  // The construction arguments must agree with the programmer's own (the helper's collection makes a
  // module's programmer once); the first that differs is the name-in-use error.
  void qitReinstantiate(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                        MlagHelper* mlagHelper) const;

 private:
  EgrMaskProgrammerSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                      MlagHelper* mlagHelper);

  // A write that failed more than once in a row: the count it is queued with, and when.
  struct Retry {
    Qit::U16 count = 0;
    Qit::Seconds due = Qit::infinity;
  };
  class RetryTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit RetryTimer(EgrMaskProgrammerSm* owner);
    void onTime() override { owner_->handleRetries(); }

   private:
    EgrMaskProgrammerSm* owner_;
  };
  // A single write of `index` failed for the `count`-th time in a row; the bulk write failed.
  void repost(Qit::U32 index, Qit::U16 count);
  void repostBulk();
  void armRetryTimer(Qit::Seconds due);
  void handleRetries();

  KeldaCentral::ModuleInfo const modInfo_;
  SchanAccel::Coprocessor const cop_;
  MlagHelper* mlagHelper_;
  std::map<Qit::U32, Qit::U16> updateList_;
  std::map<Qit::U32, Qit::U16> blockedList_;
  std::map<Qit::U32, Retry> retryList_;
  std::uint32_t bulkFailures_ = 0;  // in a row
  Qit::Seconds bulkRetryDue_ = Qit::infinity;
  RetryTimer retryTimer_;
  std::uint8_t* hwShadowPtr_ = nullptr;
};

class EgrMaskProgrammerSm::QitUpdateListClock : public Kest::TimerWheel::NotifieeConst {
 public:
  QitUpdateListClock(Qit::Ptr<Kest::TimerWheel const> const& wheel, EgrMaskProgrammerSm* owner)
      : Kest::TimerWheel::NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->handleUpdateList();
  }
  void ownerIs(EgrMaskProgrammerSm* owner) { owner_ = owner; }

 private:
  EgrMaskProgrammerSm* owner_;
};

class EgrMaskProgrammerSm::QitSchanCompletedReqSm : public SchanCompletedReq::Notifiee {
 public:
  QitSchanCompletedReqSm(Qit::Ptr<SchanCompletedReq> const& box, EgrMaskProgrammerSm* owner)
      : SchanCompletedReq::Notifiee(owner), owner_(owner) {
    SchanCompletedReq::Notifiee::notifierIs(box);
  }
  using SchanCompletedReq::Notifiee::notifierIs;
  // Moved to another completion box: every operation it holds is handled, as the immediate form does.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override {
    if (notifier.ptr() == qitNotifier()) return;
    SchanCompletedReq::Notifiee::notifierIs(notifier);
    if (owner_ != nullptr && notifier && !qitZombie() && hasNotificationActive()) owner_->handleOperation();
  }
  void onOperation(Qit::U64 transactionId) override {
    if (owner_ != nullptr) owner_->handleOperation(transactionId);
  }
  void onOperationqitImmediate() override {
    if (owner_ != nullptr) owner_->handleOperation();
  }
  void ownerIs(EgrMaskProgrammerSm* owner) { owner_ = owner; }

 private:
  EgrMaskProgrammerSm* owner_;
};

Qit::Ptr<EgrMaskProgrammerSm> egrMaskProgrammerSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                         SchanAccel::Coprocessor const& cop,
                                                         MlagHelper* mlagHelper);

}  // namespace KeldaL2
