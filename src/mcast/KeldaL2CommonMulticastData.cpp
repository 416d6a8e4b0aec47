#include "mcast/KeldaL2CommonMulticastData.h"

#include "Qit/GenericIf.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2CommonMulticastData, "KeldaL2CommonMulticastData",
                      "Ozo::OzoCommonMulticastData")

Qit::Ptr<KeldaL2CommonMulticastData> KeldaL2CommonMulticastData::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2CommonMulticastData", 3);
  return keldaL2CommonMulticastDataFactory(a.at<Qit::Name>(0, "name"),
                                           a.at<Qit::Ptr<Kest::TimerWheel const>>(1, "timerWheel"),
                                           a.at<Qit::Ptr<L2mcStagingConfig>>(2, "l2mcStagingConfig"));
}

KeldaL2CommonMulticastData::KeldaL2CommonMulticastData(Qit::Name const& name,
                                                       Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
                                                       Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig)
    : Ozo::OzoCommonMulticastData(name) {
  timerWheelIs(timerWheel);
  l2mcStagingConfigIs(l2mcStagingConfig);
  pgmIp6McastMacTableIs(true);
}

KeldaL2CommonMulticastData::~KeldaL2CommonMulticastData() {
  mcastHelperSmDel();
  mrouterIntfDelAll();
}

void KeldaL2CommonMulticastData::commonDataInit(
    Qit::Ptr<Ozo::OzoCommonSmData> const& commonSmData,
    Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& intfToBitmapPosition,
    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
    Qit::Ptr<Ozo::MulticastCopyUpdater> const& copyUpdater,
    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory) {
  MTRACE(8, "commonDataInit");
  if (commonDataInitialized()) {
    MTRACE(1, "Everything initialized, doing nothing");
    return;
  }
  mcastHelperIs(
      keldaL2McastHelperFactory("keldaL2McastHelper", intfToBitmapPosition, platformHelper, dataFactory));
  Qit::Ptr<KeldaL2McastHelper> const helper = mcastHelper();
  helper->acsdIs(commonSmData);
  mcastHelperSmIs(this, helper, timerWheel());
  if (platformHelper) platformHelper->hwInit();
  commonDataInitializedIs(true);
  mcastCopyUpdaterIs(copyUpdater);
  mcastReactorSmIs(commonSmData, helper);
}

KeldaL2McastHelper* KeldaL2CommonMulticastData::mcastHelper() const {
  return dynamic_cast<KeldaL2McastHelper*>(Ozo::OzoCommonMulticastData::mcastHelper().ptr());
}

void KeldaL2CommonMulticastData::mcastHelperIs(Qit::Ptr<KeldaL2McastHelper> const& helper) {
  Ozo::OzoCommonMulticastData::mcastHelperIs(Qit::Ptr<Ozo::MulticastHelper>(helper));
  handleMcastHelper();
}

void KeldaL2CommonMulticastData::handleMcastHelper() {
  MTRACE(8, "handleMcastHelper");
  if (KeldaL2McastHelper* const helper = mcastHelper()) helper->attachToL2mcIndexHwShadow();
}

Qit::Ptr<MulticastHelperSm> KeldaL2CommonMulticastData::mcastHelperSmIs(
    KeldaL2CommonMulticastData* scmd, Qit::Ptr<KeldaL2McastHelper> const& mcastHelper,
    Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  Qit::Ptr<MulticastHelperSm> const& cur = this->mcastHelperSm();
  if (cur && cur->scmd() == scmd && cur->mcastHelper() == mcastHelper && cur->timerWheel() == timerWheel)
    return cur;
  Qit::Ptr<MulticastHelperSm> const sm = multicastHelperSmFactory(scmd, mcastHelper, timerWheel);
  mcastHelperSmIs(sm);
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<MulticastHelperSm> KeldaL2CommonMulticastData::mcastHelperSmDel() {
  Qit::Ptr<MulticastHelperSm> const old = mcastHelperSm();
  if (!old) return old;
  mcastHelperSmIs(Qit::Ptr<MulticastHelperSm>());
  old->hasNotificationActiveIs(false);
  return old;
}

Qit::String8 KeldaL2CommonMulticastData::attributeString(Qit::AttributeId id) const {
  switch (id) {
    case AttrId::timerWheel:
      return "timerWheel";
    case AttrId::l2mcStagingConfig:
      return "l2mcStagingConfig";
    case AttrId::mcastHelperSm:
      return "mcastHelperSm";
    case AttrId::mrouterIntf:
      return "mrouterIntf";
    case AttrId::programUnknownMcastEntries:
      return "programUnknownMcastEntries";
    case AttrId::igmpSnoopingEverEnabled:
      return "igmpSnoopingEverEnabled";
    case AttrId::handleMcastHelper:
      return "handleMcastHelper";
    default:
      return Ozo::OzoCommonMulticastData::attributeString(id);
  }
}

Qit::Ptr<KeldaL2CommonMulticastData> keldaL2CommonMulticastDataFactory(
    Qit::Name const& name, Qit::Ptr<Kest::TimerWheel const> const& timerWheel,
    Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig) {
  return new KeldaL2CommonMulticastData(name, timerWheel, l2mcStagingConfig);
}

}  // namespace KeldaL2
