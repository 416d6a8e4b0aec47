/*
 * Carries out simulated create and destroy requests on the pseudo group manager as soon as they
 * are set. Changing a request's operation, or pointing a programmer at another request, goes
 * through the nested reactor to `handlePseudoOperation`, which calls the manager and then puts the
 * request back to `noOp`. The programmer keeps no copy of the watched request: it reads it from
 * the reactor's notifier, so the reactor has to be in place before a request can run. Teardown
 * cuts the reactor's raw pointer to its owner, since others may still hold the reactor.
 */
#include "mcast/KeldaL2McastPseudoOp.h"

#include "Qit/Assert.h"
#include "mcast/KeldaL2McastHelperTrace.h"

namespace KeldaL2 {

PseudoOperation::~PseudoOperation() = default;

Qit::Ptr<PseudoOperation> pseudoOperationFactory() { return new PseudoOperation(); }

Qit::Ptr<PseudoOperation> PseudoOperation::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoOperation", 0);
  return pseudoOperationFactory();
}

// ---- PseudoMcastProgrammer ----

PseudoMcastProgrammer::PseudoMcastProgrammer(Qit::Ptr<PseudoOperation> const& pseudoOperation) {
  // The reactor's constructor only binds, so a request that already holds `create` is not run
  // here, unlike in `pseudoOperationIs`.
  if (pseudoOperation) reactor_ = new QitPseudoOperation(pseudoOperation, this);
}

PseudoMcastProgrammer::~PseudoMcastProgrammer() { retireReactor(); }

Qit::Ptr<PseudoMcastProgrammer> PseudoMcastProgrammer::PseudoMcastProgrammerIs(
    Qit::Ptr<PseudoOperation> const& pseudoOperation) {
  Qit::Ptr<PseudoMcastProgrammer> const p = new PseudoMcastProgrammer(pseudoOperation);
  p->hasNotificationActiveIs(true);
  return p;
}

Qit::Ptr<PseudoMcastProgrammer> pseudoMcastProgrammerFactory(
    Qit::Ptr<PseudoOperation> const& pseudoOperation) {
  return PseudoMcastProgrammer::PseudoMcastProgrammerIs(pseudoOperation);
}

Qit::Ptr<PseudoMcastProgrammer> PseudoMcastProgrammer::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoMcastProgrammer", 1);
  return pseudoMcastProgrammerFactory(a.at<Qit::Ptr<PseudoOperation>>(0, "pseudoOperation"));
}

Qit::Ptr<PseudoOperation> PseudoMcastProgrammer::pseudoOperation() const {
  if (!reactor_) return nullptr;
  return reactor_->notifier();
}

void PseudoMcastProgrammer::retireReactor() {
  // Emptying `reactor_` first makes `pseudoOperation()` return null during the teardown, while the
  // local reference keeps the reactor alive until the end.
  Qit::Ptr<QitPseudoOperation> const old = std::move(reactor_);
  if (!old) return;
  old->qitDoZombieReactors(true);
  old->ownerIs(nullptr);
}

void PseudoMcastProgrammer::pseudoOperationIs(Qit::Ptr<PseudoOperation> const& pseudoOperation) {
  if (pseudoOperation == this->pseudoOperation()) return;
  if (!pseudoOperation) {
    retireReactor();
    return;
  }
  if (!reactor_) {
    // Made without a request on purpose: binding through the overridden `notifierIs` below is what
    // runs the request, and the constructor would skip that.
    reactor_ = new QitPseudoOperation(nullptr, this);
    reactor_->hasNotificationActiveIs(hasNotificationActive());
  }
  // Runs the request at once (through the reactor, which must already be in place for the handler).
  Qit::Ptr<QitPseudoOperation> const reactor = reactor_;
  // The local reference keeps this reactor alive if handling the request replaces or drops
  // `reactor_`.
  static_cast<Qit::PtrInterface::NotifieeConst&>(*reactor).notifierIs(
      Qit::Ptr<Qit::PtrInterface const>(pseudoOperation.ptr()));
}

Qit::Ptr<PseudoOperation> PseudoMcastProgrammer::pseudoOperationDel() {
  // Differs from `retireReactor` in that it also switches the reactor's notifications off and
  // hands back the request, which is read before the teardown starts.
  Qit::Ptr<QitPseudoOperation> const old = std::move(reactor_);
  if (!old) return nullptr;
  Qit::Ptr<PseudoOperation> const watched = old->notifier();
  old->qitDoZombieReactors(true);
  old->ownerIs(nullptr);
  old->hasNotificationActiveIs(false);
  return watched;
}

void PseudoMcastProgrammer::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (reactor_) reactor_->hasNotificationActiveIs(active);
}

void PseudoMcastProgrammer::handlePseudoOperation() {
  Qit::Ptr<PseudoOperation> const request = pseudoOperation();
  if (!request) {
    MTRACE(1, "handlePseudoOperation: no pseudoOperation to handle");
    return;
  }
  PseudoOpType const op = request->pseudoOpType();
  // Also ends the recursion caused by the reset below: `create` (1) runs the write, the reset to
  // `noOp` (0) notifies the reactor, and this second entry returns here.
  if (op == noOp) return;
  // A driver that stores an operation before it has set the group manager or the group gets the request
  // left as it set it, and this trace.
  if (!mcastHelper() || !request->hwBitmap()) {
    // The manager is tested first, so when both are missing the trace names only `mcastHelper`.
    MTRACE(1, "handlePseudoOperation %s: no %s, nothing done", stringValue(op).c_str(),
           (!mcastHelper() ? "mcastHelper" : "hwBitmap"));
    return;
  }
  // A counted copy, so the manager survives the call even if a reaction changes `mcastHelper`.
  Qit::Ptr<PseudoMcastHelper> const helper = mcastHelper();
  switch (op) {
    case create:
      helper->writeGroupToHardware(request->hwBitmap());
      break;
    case destroy:
      helper->destroyGroupInHardware(McastId(request->hwBitmap()->groupIndex()));
      break;
    default:
      QIT_ASSERT_TEXT(false, "handlePseudoOperation unknown OpType");
  }
  // Read again: the group manager's reactors may have pointed the programmer elsewhere.
  if (Qit::Ptr<PseudoOperation> const watched = pseudoOperation()) watched->pseudoOpTypeIs(noOp);
}

// ---- the nested reactor ----

PseudoMcastProgrammer::QitPseudoOperation::QitPseudoOperation(
    Qit::Ptr<PseudoOperation> const& pseudoOperation, PseudoMcastProgrammer* owner)
    : PseudoOperation::Notifiee(owner), owner_(owner) {
  if (pseudoOperation) PseudoOperation::Notifiee::notifierIs(pseudoOperation);
}

void PseudoMcastProgrammer::QitPseudoOperation::onPseudoOpType() {
  if (!qitZombie() && owner_ != nullptr) owner_->handlePseudoOperation();
}

void PseudoMcastProgrammer::QitPseudoOperation::notifierIs(
    Qit::Ptr<Qit::PtrInterface const> const& pseudoOperation) {
  if (pseudoOperation.ptr() == qitNotifier()) return;
  PseudoOperation::Notifiee::notifierIs(pseudoOperation);
  // Runs after the base class has bound the request, because the handler finds it through this
  // reactor's notifier.
  if (pseudoOperation && !qitZombie() && owner_ != nullptr) owner_->handlePseudoOperation();
}

}  // namespace KeldaL2

QIT_DEFINE_ENUM_TYPE(KeldaL2::PseudoOpType, "KeldaL2::PseudoOpType", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoOperation, "KeldaL2::PseudoOperation", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoMcastProgrammer, "KeldaL2::PseudoMcastProgrammer", "Qit::PtrInterface")
