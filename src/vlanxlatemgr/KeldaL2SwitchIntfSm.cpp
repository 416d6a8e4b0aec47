#include "vlanxlatemgr/KeldaL2SwitchIntfSm.h"

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/ModId.h"
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2PortType.h"

namespace KeldaL2 {

Qit::TraceHandle& switchIntfSmTrace() {
  static Qit::TraceHandle h("KeldaL2SwitchIntfSm", false);
  return h;
}

SwitchIntfSm::SwitchIntfSm(Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
                           Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                           Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
                           Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig,
                           ConfigRecord const& svpConfig)
    : Ozo::SwitchIntfSm(Qit::Ptr<Ozo::OzoCommonSmData>(acsd.ptr()), clock),
      trunkMapTblMgr_(trunkMapTblMgr),
      miscConfig_(miscConfig),
      svpConfig_(svpConfig) {
  bridgingConfigIs(bridgingConfig);
  fcsdIs(acsd);
}

SwitchIntfSm::~SwitchIntfSm() {
  if (fcsd_) {
    fcsd_->switchIntfSmIs(nullptr);
    fcsd_->notifierIs(nullptr);
  }
}

Qit::Ptr<SwitchIntfSm> SwitchIntfSm::SwitchIntfSmIs(
    Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
    Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig, ConfigRecord const& svpConfig) {
  Qit::Ptr<SwitchIntfSm> const sm =
      new SwitchIntfSm(acsd, clock, bridgingConfig, trunkMapTblMgr, miscConfig, svpConfig);
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<SwitchIntfSm::Fcsd> SwitchIntfSm::fcsd() const {
  return fcsd_ ? fcsd_->notifier() : Qit::Ptr<Fcsd>();
}

void SwitchIntfSm::fcsdIs(Qit::Ptr<Fcsd> const& data) {
  if (fcsd_ && fcsd_->notifier() == data) return;
  if (!data) {
    fcsdDel();
    return;
  }
  if (fcsd_) {
    fcsd_->notifierIs(data);
    return;
  }
  newFcsd(data);
}

Qit::Ptr<SwitchIntfSm::Fcsd> SwitchIntfSm::fcsdDel() {
  if (!fcsd_) return Qit::Ptr<Fcsd>();
  Qit::Ptr<Fcsd> const data = fcsd_->notifier();
  fcsd_->switchIntfSmIs(nullptr);
  fcsd_->notifierIs(nullptr);
  fcsd_ = nullptr;
  return data;
}

Qit::Ptr<SwitchIntfSm::QitFcsd> SwitchIntfSm::newFcsd(Qit::Ptr<Fcsd> const& data) {
  if (fcsd_) fcsdDel();
  fcsd_ = new QitFcsd(data, this);
  return fcsd_;
}

void SwitchIntfSm::hwInit(Nexo::IntfId const&) {}
void SwitchIntfSm::doSetDefaultVlan(Nexo::IntfId const&, std::uint16_t) {}
void SwitchIntfSm::doSetPortTagging(Nexo::IntfId const&, bool) {}
void SwitchIntfSm::doSetPortTpid(Nexo::IntfId const&, std::uint16_t) {}

void SwitchIntfSm::doSetPortMapping(Nexo::IntfId const& port, std::uint16_t nativeVlan,
                                    Bridging::SwitchIntfConfig const* activeCfg) {
  Nexo::IntfId const cfgIntf = activeCfg ? activeCfg->intfId : Nexo::IntfId();
  QTRACE(switchIntfSmTrace(), 0,
         "doSetPortMapping"
             << " port: " << port << " vlanId: " << nativeVlan << " activeCfgPort: " << cfgIntf);
  if (!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) return;
  Qit::Ptr<Fcsd> const data = fcsd();
  if (!data || !activeCfg || !trunkMapTblMgr_) return;
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  if (!getKeldaPort(port, portType, portId, lag, *data)) return;
  KeldaCentral::VirtualPort const vp = activeCfg->switchportMode == Bridging::SwitchportMode::access
                                           ? data->keldaIntfToVirtualPortNative(cfgIntf)
                                           : data->keldaIntfToVirtualPortTagged(cfgIntf);
  if (vp.isNull() || portId.isNull()) {
    QTRACE(switchIntfSmTrace(), 3,
           "doSetPortMapping"
               << " port: " << port << " no source virtual port posted: vp " << std::uint16_t(vp)
               << " module " << portId.module);
    return;
  }
  KeldaCentral::ModId const mod(portId.module);
  KeldaCentral::PortTabWriteRequestKey key(mod.value(), mod.value(), portId.port, 1);
  trunkMapTblMgr_->postRequest(key, std::uint16_t(vp));
  key.kindIs(0);
  trunkMapTblMgr_->postRequest(key, 1);
}

void SwitchIntfSm::handleVerify() {
  if (!initialized()) return;
  QTRACE(switchIntfSmTrace(), 8, "handleVerify");
}

Qit::Ptr<SwitchIntfSm> switchIntfSmFactory(
    Qit::Ptr<SwitchIntfSm::Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
    Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig, SwitchIntfSm::ConfigRecord const& svpConfig) {
  return SwitchIntfSm::SwitchIntfSmIs(acsd, clock, bridgingConfig, trunkMapTblMgr, miscConfig, svpConfig);
}

Qit::Ptr<SwitchIntfSm> SwitchIntfSm::qitConstruct(Qit::GenericIf::List const& list) {
  static constexpr char const* params[] = {"acsd",           "clock",      "bridgingConfig",
                                           "trunkMapTblMgr", "miscConfig", "svpConfig"};
  Qit::Reflect::NamedListArgs const a(list, "SwitchIntfSm", params);
  auto const acsd = a.at<Qit::Ptr<Fcsd>>(0);
  auto const clock = a.at<Qit::Ptr<Qit::Clock const>>(1);
  auto const bridgingConfig = a.at<Qit::Ptr<Bridging::Config const>>(2);
  auto const trunkMapTblMgr = a.at<Qit::Ptr<KeldaCentral::PortTabWriteRequestDir>>(3);
  auto const miscConfig = a.at<Qit::Ptr<KeldaCentral::KeldaMiscConfig>>(4);
  auto const svpConfig = a.at<ConfigRecord>(5);
  return switchIntfSmFactory(acsd, clock, bridgingConfig, trunkMapTblMgr, miscConfig, svpConfig);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::SwitchIntfSm, "KeldaL2::SwitchIntfSm", "Qit::PtrInterface")
