/*
 * Lets a test plant outstanding write and clear requests in a module's engine, change the request
 * timeout, and start recovery from the hardware shadow on demand. A planted request waits in the
 * engine under its transaction id, where PseudoSchanReqCompletionSm can later complete it by
 * naming the same id. The rest of the group manager's behaviour comes from KeldaL2McastHelper.
 */
#include "mcast/KeldaL2McastPseudoHelper.h"

#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

PseudoMcastHelper::PseudoMcastHelper(Qit::Name const& name,
                                     Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
                                     Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
                                     Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory)
    : KeldaL2McastHelper(name, mapper, platformHelper, dataFactory) {}

PseudoMcastHelper::~PseudoMcastHelper() = default;

Qit::Ptr<PseudoMcastHelper> pseudoMcastHelperFactory(
    Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory) {
  return new PseudoMcastHelper(name, mapper, platformHelper, dataFactory);
}

Qit::Ptr<PseudoMcastHelper> PseudoMcastHelper::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoMcastHelper", 4);
  Qit::Name const name = a.at<Qit::Name>(0, "name");
  auto const mapper = a.at<Qit::Ptr<OzoTypes::IntfToBitmapPosition>>(1, "intfToBitmapPosition");
  auto const platformHelper = a.at<Qit::Ptr<Ozo::MulticastPlatformHelper>>(2, "platformHelper");
  auto const dataFactory = a.at<Qit::Ptr<Ozo::MulticastDataFactory>>(3, "dataFactory");
  return pseudoMcastHelperFactory(name, mapper, platformHelper, dataFactory);
}

// Names only the attributes added here and passes other ids to the base, so a new attribute of
// this class needs its own case.
Qit::String8 PseudoMcastHelper::attributeString(Qit::AttributeId id) const {
  switch (id) {
    case AttrId::scmd:
      return "scmd";
    case AttrId::recoverMcastGroupOpId:
      return "recoverMcastGroupOpId";
    case AttrId::handleRecoverMcastGroupOpId:
      return "handleRecoverMcastGroupOpId";
    default:
      return KeldaL2McastHelper::attributeString(id);
  }
}

// Setting the same value again notifies nobody. The new value is stored before the notification,
// so a reactor that reads it back sees the new timeout. The notification uses the base class's
// reactor type and attribute id, which lets code watching a plain KeldaL2McastHelper react as
// well.
void PseudoMcastHelper::requestTimeoutIs(Qit::Arg<double> seconds) {
  if (requestTimeout_ == seconds) return;
  requestTimeout_ = seconds;
  qitChanged();
  qitNotify<KeldaL2McastHelper::NotifieeConst>(
      KeldaL2McastHelper::AttrId::requestTimeout,
      [](KeldaL2McastHelper::NotifieeConst& n) { n.onRequestTimeout(); });
}

void PseudoMcastHelper::handleRecoverMcastGroupOpId() { recoverMcastGroupFromHwShadow(); }

void PseudoMcastHelper::addPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                            McastId const& mcastId,
                                            Qit::Ptr<SingleChipBitmap const> const& bmp) {
  // The engine is used without a null check, so modId must belong to a module that already has
  // one.
  engineOf(modId)->requestIs(schanMulticastOperationFactory(transactionId, bmp, mcastId.value()));
}

void PseudoMcastHelper::addClearPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                                 long long const& index) {
  Qit::Ptr<SchanMulticastOperation> const op = schanMulticastOperationFactory(transactionId, nullptr, index);
  // A clear carries no bitmap, and the type alone marks it as one. It is set before requestIs so
  // that the engine receives the request already marked as a clear.
  op->opTypeIs(SchanNonUnicastOperationType::schanClear);
  engineOf(modId)->requestIs(op);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoMcastHelper, "KeldaL2::PseudoMcastHelper", "KeldaL2::KeldaL2McastHelper")
