// The records of one asynchronous L2MC request, and the completion box of a chip module.
//
// Role on the multicast road: the group manager builds a `SchanMulticastOperation` (numbered with a
// transaction id that the module's engine issues) and hands it to the module's `MulticastSchanSm`; the
// engine keeps it as a pending request while its command batch is on the ring, ages it, and stores it,
// finished, in the module's `SchanReqCompletion`, whose watcher (the multicast reactor) is told the
// transaction id at once.
//
// An operation owns counted references to the bitmaps it carries (the write's port bitmap, the read's
// `rawBmp`, which the read command fills). The box owns a counted reference to every operation it holds,
// one per transaction id.
//
// Invariants: `transactionId`, `singleChipBitmap` and `groupIndex` / `hashIndex` never change after
// construction; `completed` reads `failed` until the engine completes the request. The box holds each
// operation under its own transaction id; storing the very object an entry holds changes nothing and
// tells nobody; every other change tells the watchers the key, after the change.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/GenericIf.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

// The kind of a request.
#define KELDAL2_SCHAN_NON_UNICAST_OPERATION_TYPE(E) \
  E(schanWrite, 0) E(schanRead, 1) E(schanClear, 2) E(schanBulkRead, 3)
QIT_ENUM(SchanNonUnicastOperationType, Qit::U32, "SchanNonUnicastOperationType",
         KELDAL2_SCHAN_NON_UNICAST_OPERATION_TYPE)
#undef KELDAL2_SCHAN_NON_UNICAST_OPERATION_TYPE

// The outcome of a request.
#define KELDAL2_SCHAN_NON_UNICAST_COMPLETION_STATUS(E) E(success, 0) E(failed, 1) E(timedOut, 2)
QIT_ENUM(SchanNonUnicastCompletionStatus, Qit::U32, "SchanNonUnicastCompletionStatus",
         KELDAL2_SCHAN_NON_UNICAST_COMPLETION_STATUS)
#undef KELDAL2_SCHAN_NON_UNICAST_COMPLETION_STATUS

// The text form: the name between single quotes. Reading it back accepts the names only, exactly.
inline Qit::String8 valueToStrep(SchanNonUnicastOperationType v) { return Qit::valueToStrep(v); }
inline Qit::String8 valueToStrep(SchanNonUnicastCompletionStatus v) { return Qit::valueToStrep(v); }
SchanNonUnicastOperationType sequenceToValue(Qit::String8::IteratorConst& pos,
                                             Qit::String8::IteratorConst const& end,
                                             SchanNonUnicastOperationType*);
SchanNonUnicastCompletionStatus sequenceToValue(Qit::String8::IteratorConst& pos,
                                                Qit::String8::IteratorConst const& end,
                                                SchanNonUnicastCompletionStatus*);

// One asynchronous non-unicast request. Every writer sets the four fields through the virtual setters.
class SchanNonUnicastOperation : public Qit::PtrInterface {
 public:
#define KELDAL2_SCHAN_NON_UNICAST_OPERATION_ATTRS(A)                                              \
  A(OPERATION, transactionId, TransactionId)                                                      \
  A(VSCALAR, completed, Completed, ::KeldaL2::SchanNonUnicastCompletionStatus, ::KeldaL2::failed) \
  A(VSCALAR, elapsedTime, ElapsedTime, double, 0.0)                                               \
  A(VSCALAR, opType, OpType, ::KeldaL2::SchanNonUnicastOperationType, ::KeldaL2::schanWrite)      \
  A(VSCALAR, overTimeLimit, OverTimeLimit, bool, false)
  QIT_DECLARE(SchanNonUnicastOperation, Qit::PtrInterface, "KeldaL2::SchanNonUnicastOperation",
              KELDAL2_SCHAN_NON_UNICAST_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_NON_UNICAST_OPERATION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of one argument, `transactionId`.
  static Qit::Ptr<SchanNonUnicastOperation> qitConstruct(Qit::GenericIf::List const& args);

  explicit SchanNonUnicastOperation(Qit::U64 transactionId) : transactionId_(transactionId) {}
  Qit::U64 transactionId() const { return transactionId_; }

 private:
  Qit::U64 const transactionId_;
};

// An L2MC request: a write, read, clear or bulk read of the module's L2MC table.
class SchanMulticastOperation : public SchanNonUnicastOperation {
 public:
#define KELDAL2_SCHAN_MULTICAST_OPERATION_ATTRS(A)                \
  A(OPERATION, singleChipBitmap, SingleChipBitmap)                \
  A(OPERATION, groupIndex, GroupIndex)                            \
  A(SCALAR, bulkSize, BulkSize, ::Qit::U32, 0)                    \
  A(SCALAR, entryWordSize, EntryWordSize, ::Qit::U32, 0)          \
  A(SCALAR, dmaBaseAddr, DmaBaseAddr, ::Qit::U32, 0)              \
  A(SCALAR, rawBmp, RawBmp, ::Qit::Ptr<::KeldaL2::RawUnitBitmap>) \
  A(SCALAR, reqId, ReqId, ::Qit::U32, 0)
  QIT_DECLARE(SchanMulticastOperation, SchanNonUnicastOperation, "KeldaL2::SchanMulticastOperation",
              KELDAL2_SCHAN_MULTICAST_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_MULTICAST_OPERATION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `transactionId`, `singleChipBitmap` (may be None) and `groupIndex`.
  static Qit::Ptr<SchanMulticastOperation> qitConstruct(Qit::GenericIf::List const& args);

  SchanMulticastOperation(Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> singleChipBitmap,
                          Qit::I64 groupIndex)
      : SchanNonUnicastOperation(transactionId),
        singleChipBitmap_(std::move(singleChipBitmap)),
        groupIndex_(groupIndex) {}
  // The group's port bitmap on this module, for a write; null otherwise.
  Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap() const { return singleChipBitmap_; }
  // The L2MC entry index (the group id's value); for a bulk read, the first index asked for.
  Qit::I64 groupIndex() const { return groupIndex_; }

 private:
  Qit::Ptr<SingleChipBitmap const> const singleChipBitmap_;
  Qit::I64 const groupIndex_;
};

// A block-mask request. The system builds none; it exists for construction by type name, and no engine
// takes it.
class SchanLagBlockMaskOperation : public SchanNonUnicastOperation {
 public:
#define KELDAL2_SCHAN_LAG_BLOCK_MASK_OPERATION_ATTRS(A) \
  A(OPERATION, singleChipBitmap, SingleChipBitmap)      \
  A(OPERATION, hashIndex, HashIndex)
  QIT_DECLARE(SchanLagBlockMaskOperation, SchanNonUnicastOperation, "KeldaL2::SchanLagBlockMaskOperation",
              KELDAL2_SCHAN_LAG_BLOCK_MASK_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_LAG_BLOCK_MASK_OPERATION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `transactionId`, `singleChipBitmap` (may be None) and `hashIndex`.
  static Qit::Ptr<SchanLagBlockMaskOperation> qitConstruct(Qit::GenericIf::List const& args);

  SchanLagBlockMaskOperation(Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> singleChipBitmap,
                             Qit::I64 hashIndex)
      : SchanNonUnicastOperation(transactionId),
        singleChipBitmap_(std::move(singleChipBitmap)),
        hashIndex_(hashIndex) {}
  Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap() const { return singleChipBitmap_; }
  Qit::I64 hashIndex() const { return hashIndex_; }

 private:
  Qit::Ptr<SingleChipBitmap const> const singleChipBitmap_;
  Qit::I64 const hashIndex_;
};

// The finished requests of one chip module, by transaction id. Watchers derive from
// `SchanReqCompletion::NotifieeConst` / `Notifiee` and override `onOperation(transactionId)`.
class SchanReqCompletion : public Qit::PtrInterface {
 public:
  using OperationPtr = Qit::Ptr<SchanNonUnicastOperation>;
#define KELDAL2_SCHAN_REQ_COMPLETION_ATTRS(A) \
  A(OPERATION, modId, ModId)                  \
  A(COLL, operation, Operation, ::Qit::HashMap, ::Qit::U64, ::Qit::Ptr<::KeldaL2::SchanNonUnicastOperation>)
  QIT_DECLARE(SchanReqCompletion, Qit::PtrInterface, "KeldaL2::SchanReqCompletion",
              KELDAL2_SCHAN_REQ_COMPLETION_ATTRS)
#undef KELDAL2_SCHAN_REQ_COMPLETION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of one argument, `modId`.
  static Qit::Ptr<SchanReqCompletion> qitConstruct(Qit::GenericIf::List const& args);

  explicit SchanReqCompletion(KeldaCentral::ModId modId) : modId_(modId) {}
  KeldaCentral::ModId modId() const { return modId_; }

  // Stores `op` under its own transaction id and tells the watchers; null is the range error.
  void operationIs(OperationPtr const& op);

 private:
  KeldaCentral::ModId const modId_;
};

Qit::Ptr<SchanNonUnicastOperation> schanNonUnicastOperationFactory(Qit::U64 transactionId);
Qit::Ptr<SchanMulticastOperation> schanMulticastOperationFactory(
    Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap, Qit::I64 groupIndex);
Qit::Ptr<SchanLagBlockMaskOperation> schanLagBlockMaskOperationFactory(
    Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap, Qit::I64 hashIndex);
Qit::Ptr<SchanReqCompletion> schanReqCompletionFactory(KeldaCentral::ModId modId);

}  // namespace KeldaL2
