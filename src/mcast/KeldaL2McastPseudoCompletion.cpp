/*
 * Turns a new transaction id in a test's record into a finished request in one module's engine.
 * The record notifies the nested reactor, which calls its owner's handler; that handler reaches
 * the engine through mcastHelper and the module's programmer. Set mcastHelper and the record's
 * status before writing the id, because the handler reads both as soon as the id changes. The
 * owner counts its reference to the reactor, while the reactor points back with a plain pointer
 * that must be cleared before the owner goes.
 */
#include "mcast/KeldaL2McastPseudoCompletion.h"

#include "Qit/Assert.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

// ---- PseudoCompletedTransaction ----

PseudoCompletedTransaction::~PseudoCompletedTransaction() = default;

Qit::Ptr<PseudoCompletedTransaction> pseudoCompletedTransactionFactory() {
  return new PseudoCompletedTransaction();
}

Qit::Ptr<PseudoCompletedTransaction> PseudoCompletedTransaction::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoCompletedTransaction", 0);
  return pseudoCompletedTransactionFactory();
}

// ---- PseudoSchanReqCompletionSm ----

PseudoSchanReqCompletionSm::PseudoSchanReqCompletionSm(
    KeldaCentral::ModId modId, Qit::Ptr<PseudoCompletedTransaction const> const& completedTransaction)
    : modId_(modId) {
  if (completedTransaction) reactor_ = new QitCompletedTransaction(completedTransaction, this);
}

PseudoSchanReqCompletionSm::~PseudoSchanReqCompletionSm() {
  if (reactor_) {
    // Muting and clearing the owner come before the release because completedTransactionReactor()
    // hands out counted references. A reactor kept alive by one of them would otherwise call into
    // a destroyed owner.
    reactor_->qitDoZombieReactors(true);
    reactor_->ownerIs(nullptr);
    reactor_ = nullptr;
  }
}

Qit::Ptr<PseudoSchanReqCompletionSm> pseudoSchanReqCompletionSmFactory(
    KeldaCentral::ModId modId, Qit::Ptr<PseudoCompletedTransaction const> const& completedTransaction) {
  Qit::Ptr<PseudoSchanReqCompletionSm> const sm = new PseudoSchanReqCompletionSm(modId, completedTransaction);
  // Reactions are switched on only once a counted pointer holds the finished object.
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<PseudoSchanReqCompletionSm> PseudoSchanReqCompletionSm::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoSchanReqCompletionSm", 2);
  KeldaCentral::ModId const modId = a.at<KeldaCentral::ModId>(0, "modId");
  auto const record = a.at<Qit::Ptr<PseudoCompletedTransaction>>(1, "completedTransaction");
  return pseudoSchanReqCompletionSmFactory(modId, record);
}

Qit::Ptr<PseudoCompletedTransaction const> PseudoSchanReqCompletionSm::completedTransaction() const {
  if (!reactor_) return nullptr;
  return reactor_->notifier();
}

void PseudoSchanReqCompletionSm::completedTransactionIs(
    Qit::Ptr<PseudoCompletedTransaction const> const& record) {
  if (record == completedTransaction()) return;
  if (!record) {
    // The move empties reactor_ first, so completedTransaction() already answers null while the
    // old reactor is being shut down.
    Qit::Ptr<QitCompletedTransaction> const old = std::move(reactor_);
    old->qitDoZombieReactors(true);
    old->ownerIs(nullptr);
    return;
  }
  if (reactor_) {
    // Dispatches to the reactor's own notifierIs, which completes the new record's id immediately.
    // That id must already be outstanding: a fresh record still holds id 0, and the assertion in
    // the handler fails unless a request 0 exists.
    static_cast<Qit::PtrInterface::NotifieeConst&>(*reactor_).notifierIs(
        Qit::Ptr<Qit::PtrInterface const>(record.ptr()));
    return;
  }
  reactor_ = new QitCompletedTransaction(record, this);
  // Takes over the object's present setting, so a reactor made while the injector is muted stays
  // muted too.
  reactor_->hasNotificationActiveIs(hasNotificationActive());
}

void PseudoSchanReqCompletionSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (reactor_) reactor_->hasNotificationActiveIs(active);
}

void PseudoSchanReqCompletionSm::handleCompletedTransactionId() {
  Qit::Ptr<PseudoCompletedTransaction const> const record = completedTransaction();
  if (!record) {
    MTRACE(1, "handleCompletedTransactionId modId %u: no completion record", modId_.value());
    return;
  }
  Qit::U64 const transactionId = record->completedTransactionId();
  // Without a group manager, a programmer or an engine there is nothing to complete into; the test set-up
  // is incomplete, which the trace says.
  Qit::Ptr<McastChipProgrammer> const programmer =
      mcastHelper() ? mcastHelper()->mcastChipProgrammer(modId_) : nullptr;
  Qit::Ptr<MulticastSchanSm> const engine = programmer ? programmer->mcastSchanSm() : nullptr;
  if (!engine) {
    MTRACE(1, "handleCompletedTransactionId modId %u: no %s, transactionId %llu not completed",
           modId_.value(),
           (!mcastHelper() ? "mcastHelper"
            : !programmer  ? "mcastChipProgrammer"
                           : "mcastSchanSm"),
           transactionId);
    return;
  }
  QIT_ASSERT_TEXT(engine->request(transactionId), "mcastSchanSm->request( transactionId )");
  // Taking the request out of the engine before posting it means a reaction to the completion box
  // no longer finds it outstanding. It also makes each id good for one completion: injecting id 7
  // twice fails the assertion above, unless a new request 7 was recorded in between.
  Qit::Ptr<SchanNonUnicastOperation> const request = engine->requestDel(transactionId);
  // The outcome has to be in place before operationIs, since whoever watches the box may read it
  // at once.
  request->completedIs(record->status());
  engine->schanReqCompletion()->operationIs(request);
}

// ---- the nested reactor ----

PseudoSchanReqCompletionSm::QitCompletedTransaction::QitCompletedTransaction(
    Qit::Ptr<PseudoCompletedTransaction const> const& record, PseudoSchanReqCompletionSm* owner)
    : PseudoCompletedTransaction::NotifieeConst(owner), owner_(owner) {
  // The qualified call skips this class's override, so binding at construction does not run the
  // owner's handler while the owner may itself be under construction.
  PseudoCompletedTransaction::NotifieeConst::notifierIs(record);
}

void PseudoSchanReqCompletionSm::QitCompletedTransaction::onCompletedTransactionId() {
  if (!qitZombie() && owner_ != nullptr) owner_->handleCompletedTransactionId();
}

void PseudoSchanReqCompletionSm::QitCompletedTransaction::notifierIs(
    Qit::Ptr<Qit::PtrInterface const> const& record) {
  if (record.ptr() == qitNotifier()) return;
  // Binding comes before the handler because the handler gets its record back through this
  // reactor's notifier.
  PseudoCompletedTransaction::NotifieeConst::notifierIs(record);
  if (record && !qitZombie() && owner_ != nullptr) owner_->handleCompletedTransactionId();
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoCompletedTransaction, "KeldaL2::PseudoCompletedTransaction",
                      "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoSchanReqCompletionSm, "KeldaL2::PseudoSchanReqCompletionSm", "")
