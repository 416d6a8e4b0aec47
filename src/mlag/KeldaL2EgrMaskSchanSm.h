// The egress mask request machine of one chip module: numbered write requests, each one batch on the
// module's own command ring (accelerator 7, "KeldaL2EgrMask").
//
// Role on the road: the module's programmer calls `addPendingOperation(index, retriedCount)` for a single
// entry (refused while that index has a write in flight or no processor is attached) and `requestIs` for
// the bulk write of the whole table from its DMA shadow, split into runs of 2048 entries in one batch. The
// ring's status machine (EgrMaskCmdRingStatusSm) reports answered requests into the module's
// `SchanCompletedReq`; this machine's review (`QitRequestClock`, every `requestPollingInterval` while single
// writes are outstanding) reports single writes unanswered for `requestTimeout` as timed out. The
// programmer removes finished requests (`requestDel`, `requestIndexToTransactionIdDel`).
//
// Transaction ids: 1, 2, 3 ... per machine; batches and commands carry the low 32 bits, and completions
// are matched by those bits. The counter wraps within 32 bits, skipping 0 and ids still outstanding, so
// that completions keep matching after 2^32 requests.
//
// Owns: its requests, the review clock; the ring, its records and the status machine through the base.
// Borrows (never owned): the MLAG helper; shares the completion box with the programmer.
#pragma once

#include <cstdint>
#include <map>

#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "Kest/TimerWheel.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "mlag/KeldaL2EgrMaskRecords.h"

namespace KeldaL2 {

class MlagHelper;

inline constexpr KeldaCentral::AccelIndex egrMaskAccelIndex = 7;
inline constexpr char const* egrMaskAccelPrefix = "KeldaL2EgrMask";
inline constexpr std::uint32_t egrMaskCmdRingSize = 4096;

class EgrMaskSchanSm : public KeldaCentral::SchanAccelSmBase {
 public:
  class QitRequestClock;

#define KELDAL2_EGR_MASK_SCHAN_SM_ATTRS(A)                                                                  \
  A(OPERATION, modId, ModId)                                                                                \
  A(OPERATION, chipModel, ChipModel)                                                                        \
  A(RO, schanCompletedReq, SchanCompletedReq, ::Qit::Ptr<::KeldaL2::SchanCompletedReq>)                     \
  A(INDEXED, request, Request, ::Qit::U64, ::Qit::Ptr<::KeldaL2::SchanEgrMaskOperation>)                    \
  A(COLL, requestIndexToTransactionId, RequestIndexToTransactionId, ::Qit::HashMap, ::Qit::U32, ::Qit::U64) \
  A(REACTOR, requestClock, RequestClock, ::Kest::TimerWheel const, QitRequestClock)                         \
  A(VSCALAR, requestTimeout, RequestTimeout, double, 15.0)                                                  \
  A(VSCALAR, requestPollingInterval, RequestPollingInterval, double, 5.0)                                   \
  A(VSCALAR, requestReviewScheduled, RequestReviewScheduled, bool, false)                                   \
  A(OPERATION, handleRequestTimeout, HandleRequestTimeout)                                                  \
  A(OPERATION, scheduleRequestReview, ScheduleRequestReview)                                                \
  A(NAMED_OP, handleRequest, HandleRequest, ("transactionId"), ::Qit::U64)                                  \
  A(VSCALAR, processorSet, ProcessorSet, bool, false)                                                       \
  A(OPERATION, createTransactionId, CreateTransactionId)                                                    \
  A(VCOUNTER, nextTransactionId, NextTransactionId, ::Qit::U64, 0)                                          \
  A(OPERATION, invalidTransactionId, InvalidTransactionId)                                                  \
  A(NAMED_OP, addPendingOperation, AddPendingOperation, ("index", "retriedCount"), ::Qit::U32, ::Qit::U32)  \
  A(VSCALAR, egrMaskSchanSmInit, EgrMaskSchanSmInit, bool, false)                                           \
  A(OPERATION, handleEgrMaskSchanSmInit, HandleEgrMaskSchanSmInit)                                          \
  A(OPERATION, cmdRingSize, CmdRingSize)
  QIT_DECLARE(EgrMaskSchanSm, KeldaCentral::SchanAccelSmBase, "KeldaL2::EgrMaskSchanSm",
              KELDAL2_EGR_MASK_SCHAN_SM_ATTRS)
#undef KELDAL2_EGR_MASK_SCHAN_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  EgrMaskSchanSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                 KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                 Qit::Ptr<SchanCompletedReq> const& schanCompletedReq, MlagHelper* mlagHelper);
  ~EgrMaskSchanSm() override;

  // Constructs the machine (which initialises itself) and switches its notifications on.
  static Qit::Ptr<EgrMaskSchanSm> EgrMaskSchanSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                   SchanAccel::Coprocessor const& cop,
                                                   KeldaCentral::AccelIndex accelIdx,
                                                   Qit::String8 const& prefix,
                                                   Qit::Ptr<SchanCompletedReq> const& schanCompletedReq,
                                                   MlagHelper* mlagHelper);

  static constexpr Qit::U64 invalidTransactionIdValue = ~Qit::U64(0);
  Qit::U64 invalidTransactionId() const { return invalidTransactionIdValue; }
  KeldaCentral::ModId modId() const { return SchanAccelSmBase::modId(); }
  KeldaCentral::KeldaModel chipModel() const { return moduleInfo().chipInfo.chipModel; }
  MlagHelper* mlagHelper() const { return mlagHelper_; }

  // The next transaction id.
  Qit::U64 createTransactionId();
  // Creates and sends a single-entry write of `index`; false (nothing recorded) when the index has a write
  // in flight or no processor is attached.
  bool addPendingOperation(Qit::U32 index, Qit::U32 retriedCount);
  // The outstanding requests, by transaction id (null when absent).
  Qit::Ptr<SchanEgrMaskOperation> request(Qit::U64 transactionId) const;
  std::size_t requestSize() const { return request_.size(); }
  std::map<Qit::U64, Qit::Ptr<SchanEgrMaskOperation>> const& requests() const { return request_; }
  // Stores a request under its transaction id and sends it; null is the range error. The very object
  // already stored changes nothing.
  void requestIs(Qit::Ptr<SchanEgrMaskOperation> const& op);
  void requestIs(Qit::U64 transactionId, Qit::Ptr<SchanEgrMaskOperation> const& op);
  // Removes a request (runs handleRequest, which then only traces); null when there was none.
  Qit::Ptr<SchanEgrMaskOperation> requestDel(Qit::U64 transactionId);
  void requestDelAll();
  // Sends the request `transactionId`, or traces that it is gone.
  void handleRequest(Qit::U64 transactionId);
  // Sends every request again.
  void handleRequest();
  void handleBulkWriteRequest(Qit::Ptr<SchanEgrMaskOperation> const& op);
  void scheduleRequestReview();
  void handleRequestTimeout();
  void handleEgrMaskSchanSmInit();

  // Hooks of the base machine.
  Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> createCmdRingStatusSm() override;
  // Attached again: the module's programmer posts what waits.
  void handleAttachedCoprocessor(Qit::String8 const& copName) override;
  std::uint32_t cmdRingSize() const override { return egrMaskCmdRingSize; }
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

 private:
  // Whether the index's traces are the notable ones: a peer-link index or a set copy.
  bool notable(Qit::U32 index) const;
  // Queues a batch and rings the doorbell once.
  void enqueue(Qit::Ptr<SchanAccel::SchanCmds> const& batch);

  MlagHelper* const mlagHelper_;
  std::map<Qit::U64, Qit::Ptr<SchanEgrMaskOperation>> request_;
};

// The review clock: runs the machine's time-out review when the wheel reaches its armed time.
class EgrMaskSchanSm::QitRequestClock : public Kest::TimerWheel::NotifieeConst {
 public:
  QitRequestClock(Qit::Ptr<Kest::TimerWheel const> const& wheel, EgrMaskSchanSm* sm);
  void onTime() override;
  // Bound to another wheel: one review at once; the same wheel changes nothing.
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  using Kest::TimerWheel::NotifieeConst::notifierIs;

  EgrMaskSchanSm* egrMaskSchanSm() const { return egrMaskSchanSm_; }
  void egrMaskSchanSmIs(EgrMaskSchanSm* sm) { egrMaskSchanSm_ = sm; }

 private:
  EgrMaskSchanSm* egrMaskSchanSm_;
};

Qit::Ptr<EgrMaskSchanSm> egrMaskSchanSmFactory(KeldaCentral::ModuleInfo const& modInfo,
                                               SchanAccel::Coprocessor const& cop,
                                               KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                                               Qit::Ptr<SchanCompletedReq> const& schanCompletedReq,
                                               MlagHelper* mlagHelper);

}  // namespace KeldaL2
