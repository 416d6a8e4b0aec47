// Completion injection for the simulated group manager: a test finishes a request that
// `PseudoMcastHelper` recorded in a module engine, with the outcome of its choice.
//
// Role: without chips a recorded write never gets an answer. The test writes a
// `PseudoCompletedTransaction` (an outcome and a transaction id); a `PseudoSchanReqCompletionSm` watches
// that record for one module and, whenever the record names a new transaction id, completes the request
// along the engine's own completion road: out of the engine's outstanding requests, the record's outcome
// set, into the module's completion box, which the multicast reactor watches as it watches the chip's
// answers. Nothing in the agent makes these objects; a test makes them by type name or through the
// factories.
//
// Owns: the injector its nested reactor (which holds the record) and a counted reference to the group
// manager; it keeps no state of its own and traces nothing on success. Invariant: an injection names a
// request outstanding in the injector's own module engine (a broken invariant otherwise).
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastPseudoHelper.h"

namespace KeldaL2 {

// The test's completion record: the outcome to deliver and the transaction id of the request to complete.
class PseudoCompletedTransaction : public Qit::PtrInterface {
 public:
#define KELDAL2_PSEUDO_COMPLETED_TRANSACTION_ATTRS(A)                                       \
  A(SCALAR, status, Status, ::KeldaL2::SchanNonUnicastCompletionStatus, ::KeldaL2::success) \
  A(SCALAR, completedTransactionId, CompletedTransactionId, ::Qit::U64, 0)
  QIT_DECLARE(PseudoCompletedTransaction, Qit::PtrInterface, "KeldaL2::PseudoCompletedTransaction",
              KELDAL2_PSEUDO_COMPLETED_TRANSACTION_ATTRS)
#undef KELDAL2_PSEUDO_COMPLETED_TRANSACTION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list.
  static Qit::Ptr<PseudoCompletedTransaction> qitConstruct(Qit::GenericIf::List const& args);

  PseudoCompletedTransaction() = default;
  ~PseudoCompletedTransaction() override;
};

Qit::Ptr<PseudoCompletedTransaction> pseudoCompletedTransactionFactory();

// The injector of one module.
class PseudoSchanReqCompletionSm : public Qit::PtrInterface {
 public:
  class QitCompletedTransaction;

#define KELDAL2_PSEUDO_SCHAN_REQ_COMPLETION_SM_ATTRS(A)                         \
  A(OPERATION, modId, ModId)                                                    \
  A(SCALAR, mcastHelper, McastHelper, ::Qit::Ptr<::KeldaL2::PseudoMcastHelper>) \
  A(OPERATION, completedTransaction, CompletedTransaction)                      \
  A(OPERATION, handleCompletedTransactionId, HandleCompletedTransactionId)
  QIT_DECLARE(PseudoSchanReqCompletionSm, Qit::PtrInterface, "KeldaL2::PseudoSchanReqCompletionSm",
              KELDAL2_PSEUDO_SCHAN_REQ_COMPLETION_SM_ATTRS)
#undef KELDAL2_PSEUDO_SCHAN_REQ_COMPLETION_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `modId` and `completedTransaction`.
  static Qit::Ptr<PseudoSchanReqCompletionSm> qitConstruct(Qit::GenericIf::List const& args);

  // Binds the nested reactor to a non-null record without running the handler.
  PseudoSchanReqCompletionSm(KeldaCentral::ModId modId,
                             Qit::Ptr<PseudoCompletedTransaction const> const& completedTransaction);
  // The reactor is muted and let go before anything else goes.
  ~PseudoSchanReqCompletionSm() override;

  KeldaCentral::ModId modId() const { return modId_; }
  // The watched record (null when none).
  Qit::Ptr<PseudoCompletedTransaction const> completedTransaction() const;
  // The same record changes nothing; null drops the reactor; another record re-binds the reactor (which
  // completes at once) or, when there is none, makes one bound to it without completing.
  void completedTransactionIs(Qit::Ptr<PseudoCompletedTransaction const> const& record);
  Qit::Ptr<QitCompletedTransaction> const& completedTransactionReactor() const { return reactor_; }

  // Completes the request the record names in the module's engine with the record's `status`.
  void handleCompletedTransactionId();

  // Switches the reactions of the object and of its nested reactor.
  void hasNotificationActiveIs(bool active) override;

 private:
  KeldaCentral::ModId const modId_;
  Qit::Ptr<QitCompletedTransaction> reactor_;
};

// Runs the owner's completion on every new transaction id of the record; a new `status` alone does nothing.
class PseudoSchanReqCompletionSm::QitCompletedTransaction : public PseudoCompletedTransaction::NotifieeConst {
 public:
  QitCompletedTransaction(Qit::Ptr<PseudoCompletedTransaction const> const& record,
                          PseudoSchanReqCompletionSm* owner);
  void onCompletedTransactionId() override;
  // Bound to a different, non-null record: completes at once; the same record changes nothing.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) override;
  using PseudoCompletedTransaction::NotifieeConst::notifierIs;

  PseudoSchanReqCompletionSm* owner() const { return owner_; }
  void ownerIs(PseudoSchanReqCompletionSm* owner) { owner_ = owner; }

 private:
  PseudoSchanReqCompletionSm* owner_;
};

Qit::Ptr<PseudoSchanReqCompletionSm> pseudoSchanReqCompletionSmFactory(
    KeldaCentral::ModId modId, Qit::Ptr<PseudoCompletedTransaction const> const& completedTransaction);

}  // namespace KeldaL2
