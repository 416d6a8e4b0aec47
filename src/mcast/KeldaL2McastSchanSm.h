// The non-unicast S-channel engine of one chip module: numbered L2MC requests, each one command batch on
// the module's own command ring.
//
// Role on the multicast road: the group manager draws a transaction id (`createTransactionId`, from 1 per
// engine), builds a `SchanMulticastOperation` and hands it to `addPendingOperation`; the engine records it
// as pending before anything is sent, has `getMulticastEgressSchanCmds` build its batch and enqueues it.
// When the ring has finished the batch, the batch's `handleCmdsResult` calls `processCmdBatchCompletion`,
// which takes the request out of `request`, marks it `success` (`failed` when no coprocessor is attached,
// or when the chip failed a write or clear of the batch) and stores it in the module's completion box.
// The request clock (`QitRequestClock`, on the agent's timer wheel) runs a time-out pass every
// `requestPollingInterval`: each pending request ages by one interval, and one whose age has reached
// `requestTimeout` is flagged, counted, taken out of `request` and completed `timedOut` into the box; a
// completion that arrives for it later only traces "Command already timedout". A time-out of 0.0 switches
// the test off.
//
//   NonUnicastSchanSm   transaction ids, pending requests, completion, the clock, coprocessor bookkeeping;
//                       its base is the chip library's accelerator machine (ring, coprocessor status).
//   MulticastSchanSm    the L2MC form: takes `SchanMulticastOperation`s; builds their batches.
//
// Owns: counted references to its completion box, timer wheel, clock and pending requests; the ring and
// its records through the base. Borrows (plain pointers, never owned): the module's programmer, which
// holds the engine, and the group manager. Batches reach the engine through its completion anchor, so a
// batch finished after the engine went reports to nobody.
//
// Invariants: a pending request is in `request` under its own transaction id; a request is completed into
// the box at most once by the engine; `nonUcastSchanSmInit` goes true once, in the constructor.
#pragma once

#include <cstdint>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "KeldaCentral/SchanErrorHelper.h"
#include "Kest/TimerWheel.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastSchanCountersIf.h"
#include "schan/KeldaL2CompletionAnchor.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

// The engines' rings: size in entries, accelerator index and name prefix the multicast reactor uses.
inline constexpr std::uint32_t nonUcastCmdRingSize = 4096;
inline constexpr KeldaCentral::AccelIndex mcastAccelIndex = 3;
inline constexpr char const* mcastAccelPrefix = "KeldaL2Mcast";

class NonUnicastSchanSm : public KeldaCentral::SchanAccelSmBase, public CompletionTarget<NonUnicastSchanSm> {
 public:
  class QitRequestClock;

#define KELDAL2_NON_UNICAST_SCHAN_SM_ATTRS(A)                                                             \
  A(RO, schanReqCompletion, SchanReqCompletion, ::Qit::Ptr<::KeldaL2::SchanReqCompletion>)                \
  A(RO, timerWheel, TimerWheel, ::Qit::Ptr<::Kest::TimerWheel const>)                                     \
  A(VCOLL, request, Request, ::Qit::HashMap, ::Qit::U64, ::Qit::Ptr<::KeldaL2::SchanNonUnicastOperation>) \
  A(VSCALAR, processorSet, ProcessorSet, bool, false)                                                     \
  A(REACTOR, requestClock, RequestClock, ::Kest::TimerWheel const, QitRequestClock)                       \
  A(VSCALAR, requestTimeout, RequestTimeout, double, 120.0)                                               \
  A(VSCALAR, requestPollingInterval, RequestPollingInterval, double, 10.0)                                \
  A(VCOUNTER, overTimeLimitNum, OverTimeLimitNum, ::Qit::U64, 0)                                          \
  A(VCOUNTER, nextTransactionId, NextTransactionId, ::Qit::U64, 0)                                        \
  A(OPERATION, invalidTransactionId, InvalidTransactionId)                                                \
  A(VSCALAR, nonUcastSchanSmInit, NonUcastSchanSmInit, bool, false)                                       \
  A(OPERATION, chipModel, ChipModel)                                                                      \
  A(OPERATION, modId, ModId)                                                                              \
  A(OPERATION, createTransactionId, CreateTransactionId)                                                  \
  A(NAMED_OP, processCmdBatchCompletion, ProcessCmdBatchCompletion, ("id"), ::Qit::U64)                   \
  A(OPERATION, handleRequestTimeout, HandleRequestTimeout)                                                \
  A(OPERATION, handleNonUcastSchanSmInit, HandleNonUcastSchanSmInit)                                      \
  A(NAMED_OP, addProcessor, AddProcessor, ("name", "coprocessor"), ::Qit::String8,                        \
    ::SchanAccel::Coprocessor)                                                                            \
  A(OPERATION, deleteProcessor, DeleteProcessor)                                                          \
  A(OPERATION, createCmdRingStatusSm, CreateCmdRingStatusSm)                                              \
  A(OPERATION, cmdRingSize, CmdRingSize)                                                                  \
  A(OPERATION, getSchanErrorHelper, GetSchanErrorHelper)
  QIT_DECLARE(NonUnicastSchanSm, KeldaCentral::SchanAccelSmBase, "KeldaL2::NonUnicastSchanSm",
              KELDAL2_NON_UNICAST_SCHAN_SM_ATTRS)
#undef KELDAL2_NON_UNICAST_SCHAN_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `modInfo`, `cop`, `accelIdx`, `prefix`, `schanReqCompletion`, `timerWheel`.
  static Qit::Ptr<NonUnicastSchanSm> qitConstruct(Qit::GenericIf::List const& args);

  // Builds the base machine and runs the initialisation: ring set up, processor set, clock armed.
  NonUnicastSchanSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                    KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                    Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                    Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
  ~NonUnicastSchanSm() override;

  static NonUnicastSchanSm* NonUnicastSchanSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                SchanAccel::Coprocessor const& cop,
                                                KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                                Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                Qit::Ptr<Kest::TimerWheel const> const& timerWheel);

  // The id that names no transaction.
  static constexpr Qit::U64 invalidTransactionIdValue = ~Qit::U64(0);
  Qit::U64 invalidTransactionId() const { return invalidTransactionIdValue; }
  Qit::U32 chipModel() const { return moduleInfo().chipInfo.chipModel; }
  KeldaCentral::ModId modId() const { return SchanAccelSmBase::modId(); }

  // A new transaction id: 1, 2, 3 ... per engine.
  Qit::U64 createTransactionId();
  // Stores `op` in `request` under its own transaction id.
  virtual void requestIs(Qit::Ptr<SchanNonUnicastOperation> const& op);
  // The ring finished the batch of `transactionId`; `cmdFailed` when the chip failed a write or clear of it
  // or a read of it was skipped.
  void processCmdBatchCompletion(Qit::U64 const& transactionId, bool cmdFailed = false);
  // One time-out pass over the pending requests, then the clock re-armed.
  void handleRequestTimeout();
  void handleNonUcastSchanSmInit();
  bool addProcessor(Qit::String8 const& name, SchanAccel::Coprocessor const& cop);
  bool deleteProcessor();

  // Hooks of the base machine.
  Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> createCmdRingStatusSm() override;
  std::uint32_t cmdRingSize() const override { return nonUcastCmdRingSize; }
  Qit::Ptr<KeldaCentral::SchanErrorHelper> getSchanErrorHelper() const override;

 protected:
  // Enqueues a batch on the module's ring and counts it; a ring that refuses it fails its request.
  void enqueueBatch(Qit::Ptr<KeldaL2SchanCmdsBase> const& batch, Qit::U64 id);
  // Takes the pending request `id` out and completes it `failed`.
  void completeFailed(Qit::U64 id);
  // Stores a finished request in the completion box.
  void storeCompletion(Qit::Ptr<SchanNonUnicastOperation> const& op);
};

// The request clock: runs the engine's time-out pass when the wheel reaches its armed time.
class NonUnicastSchanSm::QitRequestClock : public Kest::TimerWheel::NotifieeConst {
 public:
  QitRequestClock(Qit::Ptr<Kest::TimerWheel const> const& wheel, NonUnicastSchanSm* sm);
  void onTime() override;
  // Bound to another wheel: one pass at once; the same wheel changes nothing.
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  using Kest::TimerWheel::NotifieeConst::notifierIs;

  NonUnicastSchanSm* nonUnicastSchanSm() const { return nonUnicastSchanSm_; }
  void nonUnicastSchanSmIs(NonUnicastSchanSm* sm) { nonUnicastSchanSm_ = sm; }

 private:
  NonUnicastSchanSm* nonUnicastSchanSm_;
};

class MulticastSchanSm : public NonUnicastSchanSm {
 public:
#define KELDAL2_MULTICAST_SCHAN_SM_ATTRS(A)                                     \
  A(OPERATION, mcastChipProgrammer, McastChipProgrammer)                        \
  A(OPERATION, mcastHelper, McastHelper)                                        \
  A(NAMED_OP, addPendingOperation, AddPendingOperation, ("op"),                 \
    ::Qit::Ptr<::KeldaL2::SchanMulticastOperation>)                             \
  A(NAMED_OP, getMulticastEgressSchanCmds, GetMulticastEgressSchanCmds, ("op"), \
    ::Qit::Ptr<::KeldaL2::SchanMulticastOperation>)
  QIT_DECLARE(MulticastSchanSm, NonUnicastSchanSm, "KeldaL2::MulticastSchanSm",
              KELDAL2_MULTICAST_SCHAN_SM_ATTRS)
#undef KELDAL2_MULTICAST_SCHAN_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of the six base arguments, `mcastChipProgrammer` and `mcastHelper`.
  static Qit::Ptr<MulticastSchanSm> qitConstruct(Qit::GenericIf::List const& args);

  MulticastSchanSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                   KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                   Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                   Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                   McastChipProgrammerSchanIf* mcastChipProgrammer, McastHelperSchanIf* mcastHelper);

  static MulticastSchanSm* MulticastSchanSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                              SchanAccel::Coprocessor const& cop,
                                              KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                              Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                              Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                              McastChipProgrammerSchanIf* mcastChipProgrammer,
                                              McastHelperSchanIf* mcastHelper);

  McastChipProgrammerSchanIf* mcastChipProgrammer() const { return mcastChipProgrammer_; }
  McastHelperSchanIf* mcastHelper() const { return mcastHelper_; }

  // A coprocessor that attaches once the engine runs (it was not attached as the engine started, or went
  // since) is told to the group manager, which writes what the module could not take meanwhile.
  void handleAttachedCoprocessor(Qit::String8 const& copName) override;

  // Takes one L2MC request: pending and sent, or completed `failed` at once.
  void addPendingOperation(Qit::ValidPtr<SchanMulticastOperation> const& op);
  // The request's batch, filled, not enqueued.
  Qit::Ptr<KeldaL2SchanCmdsBase> getMulticastEgressSchanCmds(
      Qit::ValidPtr<SchanMulticastOperation> const& op);

 private:
  McastChipProgrammerSchanIf* const mcastChipProgrammer_;
  McastHelperSchanIf* const mcastHelper_;
};

Qit::Ptr<NonUnicastSchanSm> nonUnicastSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                     SchanAccel::Coprocessor const& cop,
                                                     KeldaCentral::AccelIndex accelIdx,
                                                     Qit::String8 const& prefix,
                                                     Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                     Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
Qit::Ptr<MulticastSchanSm> multicastSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                   SchanAccel::Coprocessor const& cop,
                                                   KeldaCentral::AccelIndex accelIdx,
                                                   Qit::String8 const& prefix,
                                                   Qit::Ptr<SchanReqCompletion> const& schanReqCompletion,
                                                   Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                                   McastChipProgrammerSchanIf* mcastChipProgrammer,
                                                   McastHelperSchanIf* mcastHelper);

}  // namespace KeldaL2
