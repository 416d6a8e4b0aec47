// The records the MLAG egress-mask road shares: a module's software copy of its egress mask table, one
// egress mask request, and a module's box of finished requests.
//
// Role on the road: the module's request machine (EgrMaskSchanSm) numbers every write as a
// `SchanEgrMaskOperation`, the ring's status machine or the request machine's time-out review settles its
// status and puts it into the module's `SchanCompletedReq`, whose watcher (the module's programmer) takes
// it out at once and decides on a retry. A successful write is recorded in the module's
// `HwEgrMaskEntryList`, which the helper reads to verify and to choose trace levels.
//
// Ownership: an operation is held by the request machine's `request` and, once finished, by the box; the
// box is shared by one module's programmer, request machine and ring status machine; a software copy
// belongs to the MLAG helper's `hwEgrMaskEntryList`.
//
// Invariants: an operation's `transactionId` never changes; the box holds each operation under its own
// transaction id; storing the very object an entry holds changes nothing and tells nobody. An index
// missing from a software copy reads as an all-clear bitmap.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/GenericIf.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Qit/Types.h"

namespace KeldaL2 {

// The one trace facility of the egress-mask road.
Qit::TraceHandle& mlagHelperTrace();

// The kind of an egress mask request.
#define KELDAL2_SCHAN_EGR_MASK_OPERATION_TYPE(E) E(egrMaskWrite, 0) E(egrMaskBulkWrite, 1)
QIT_ENUM(SchanEgrMaskOperationType, Qit::U32, "SchanEgrMaskOperationType",
         KELDAL2_SCHAN_EGR_MASK_OPERATION_TYPE)
#undef KELDAL2_SCHAN_EGR_MASK_OPERATION_TYPE

// The outcome of an egress mask request.
#define KELDAL2_SCHAN_EGR_MASK_COMPLETION_STATUS(E) \
  E(egrMaskCmdUnknown, 0) E(egrMaskCmdSuccess, 1) E(egrMaskCmdFailed, 2) E(egrMaskCmdTimedOut, 3)
QIT_ENUM(SchanEgrMaskCompletionStatus, Qit::U32, "SchanEgrMaskCompletionStatus",
         KELDAL2_SCHAN_EGR_MASK_COMPLETION_STATUS)
#undef KELDAL2_SCHAN_EGR_MASK_COMPLETION_STATUS

// The text form: the name between single quotes. Reading it back accepts the names only, exactly.
inline Qit::String8 valueToStrep(SchanEgrMaskOperationType v) { return Qit::valueToStrep(v); }
inline Qit::String8 valueToStrep(SchanEgrMaskCompletionStatus v) { return Qit::valueToStrep(v); }
SchanEgrMaskOperationType sequenceToValue(Qit::String8::IteratorConst& pos,
                                          Qit::String8::IteratorConst const& end, SchanEgrMaskOperationType*);
SchanEgrMaskCompletionStatus sequenceToValue(Qit::String8::IteratorConst& pos,
                                             Qit::String8::IteratorConst const& end,
                                             SchanEgrMaskCompletionStatus*);

// One egress mask request: the write of one table index, or the bulk write of the whole table from the
// module's DMA shadow (`bulkWriteIndex` and `bulkWriteBitmap` then say what the shadow holds).
class SchanEgrMaskOperation : public Qit::PtrInterface {
 public:
  static constexpr Qit::U32 noIndex = 0xffffffffu;

#define KELDAL2_SCHAN_EGR_MASK_OPERATION_ATTRS(A)                                                  \
  A(OPERATION, transactionId, TransactionId)                                                       \
  A(SCALAR, index, Index, ::Qit::U32, ::KeldaL2::SchanEgrMaskOperation::noIndex)                   \
  A(SCALAR, retriedCount, RetriedCount, ::Qit::U32, ::KeldaL2::SchanEgrMaskOperation::noIndex)     \
  A(OPERATION, maxRetryCount, MaxRetryCount)                                                       \
  A(SCALAR, status, Status, ::KeldaL2::SchanEgrMaskCompletionStatus, ::KeldaL2::egrMaskCmdUnknown) \
  A(SCALAR, startTime, StartTime, double, 0.0)                                                     \
  A(SCALAR, opType, OpType, ::KeldaL2::SchanEgrMaskOperationType, ::KeldaL2::egrMaskWrite)         \
  A(COLL, bulkWriteIndex, BulkWriteIndex, ::Qit::HashMap, ::Qit::U32, bool)                        \
  A(SCALAR, bulkWriteBitmap, BulkWriteBitmap, ::Kest::PerUnitBitmap, ::Kest::PerUnitBitmap())
  QIT_DECLARE(SchanEgrMaskOperation, Qit::PtrInterface, "KeldaL2::SchanEgrMaskOperation",
              KELDAL2_SCHAN_EGR_MASK_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_EGR_MASK_OPERATION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of one argument, `transactionId`.
  static Qit::Ptr<SchanEgrMaskOperation> qitConstruct(Qit::GenericIf::List const& args);

  explicit SchanEgrMaskOperation(Qit::U64 transactionId) : transactionId_(transactionId) {}
  Qit::U64 transactionId() const { return transactionId_; }
  // Carried for the record; the programmer retries a failed single write without limit.
  Qit::U32 maxRetryCount() const { return 3; }

 private:
  Qit::U64 const transactionId_;
};

// The finished egress mask requests of one module, by transaction id. The programmer watches it
// (`SchanCompletedReq::Notifiee`, `onOperation(transactionId)`) and empties it.
class SchanCompletedReq : public Qit::PtrInterface {
 public:
  using OperationPtr = Qit::Ptr<SchanEgrMaskOperation>;
#define KELDAL2_SCHAN_COMPLETED_REQ_ATTRS(A) \
  A(COLL, operation, Operation, ::Qit::HashMap, ::Qit::U64, ::Qit::Ptr<::KeldaL2::SchanEgrMaskOperation>)
  QIT_DECLARE(SchanCompletedReq, Qit::PtrInterface, "KeldaL2::SchanCompletedReq",
              KELDAL2_SCHAN_COMPLETED_REQ_ATTRS)
#undef KELDAL2_SCHAN_COMPLETED_REQ_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<SchanCompletedReq> qitConstruct(Qit::GenericIf::List const& args);

  // Stores `op` under its own transaction id and tells the watchers; null is the range error.
  void operationIs(OperationPtr const& op);
};

// One module's software copy of its egress mask table: what the chip is known to hold at each index.
class HwEgrMaskEntryList : public Qit::PtrInterface {
 public:
#define KELDAL2_HW_EGR_MASK_ENTRY_LIST_ATTRS(A) \
  A(OPERATION, modId, ModId)                    \
  A(COLL, hwEgrMaskEntry, HwEgrMaskEntry, ::Qit::HashMap, ::Qit::U32, ::Kest::PerUnitBitmap)
  QIT_DECLARE(HwEgrMaskEntryList, Qit::PtrInterface, "KeldaL2::HwEgrMaskEntryList",
              KELDAL2_HW_EGR_MASK_ENTRY_LIST_ATTRS)
#undef KELDAL2_HW_EGR_MASK_ENTRY_LIST_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<HwEgrMaskEntryList> qitConstruct(Qit::GenericIf::List const& args);

  explicit HwEgrMaskEntryList(KeldaCentral::ModId modId) : modId_(modId) {}
  KeldaCentral::ModId modId() const { return modId_; }

 private:
  KeldaCentral::ModId const modId_;
};

Qit::Ptr<SchanEgrMaskOperation> schanEgrMaskOperationFactory(Qit::U64 transactionId);
Qit::Ptr<SchanCompletedReq> schanCompletedReqFactory();

}  // namespace KeldaL2
