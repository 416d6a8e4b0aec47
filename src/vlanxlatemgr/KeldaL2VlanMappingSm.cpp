#include "vlanxlatemgr/KeldaL2VlanMappingSm.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2PortType.h"
#include "vlanxlatemgr/KeldaL2SwitchIntfSm.h"

namespace KeldaL2 {

namespace {

bool isPortChannel(Nexo::IntfId const& intf) { return Nexo::PortChannelIntfId::isPortChannelIntfId(intf); }

}  // namespace

VlanMappingSm::VlanMappingSm(VlanMappingSmInputs const& in)
    : Ozo::VlanMappingSm(Qit::Ptr<Ozo::OzoCommonSmData>(in.acsd.ptr()), in.clock, in.bridgingConfig,
                         in.vlanXlateStatusDir),
      fcsd_(in.acsd),
      agent_(in.agent),
      portVlanXlateConfigDir_(in.portVlanXlateConfigDir),
      egrConfig_(in.egrPortVlanXlateConfigDir),
      inverse_(in.portVlanXlateInverseConfigDir),
      status_(in.portVlanXlateStatusDir),
      egrStatus_(in.egrPortVlanXlateStatusDir) {}

Qit::Ptr<VlanMappingSm> VlanMappingSm::VlanMappingSmIs(VlanMappingSmInputs const& in) {
  Qit::Ptr<VlanMappingSm> const sm = new VlanMappingSm(in);
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<VlanMappingSm> VlanMappingSm::VlanMappingSmIs(
    Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir, KeldaCentral::FeatureAgentBase* agent,
    Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<PortVlanXlateInverseConfigDir> const& inverseConfigDir,
    Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir) {
  return VlanMappingSmIs(VlanMappingSmInputs{
      acsd, clock, bridgingConfig, vlanXlateStatusDir, agent, portVlanXlateConfigDir,
      egrPortVlanXlateConfigDir, inverseConfigDir, portVlanXlateStatusDir, egrPortVlanXlateStatusDir});
}

Qit::Ptr<VlanMappingSm> vlanMappingSmFactory(VlanMappingSmInputs const& in) {
  return VlanMappingSm::VlanMappingSmIs(in);
}

Qit::Ptr<VlanMappingSm> vlanMappingSmFactory(
    Qit::Ptr<VlanMappingSm::Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir, KeldaCentral::FeatureAgentBase* agent,
    Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<PortVlanXlateInverseConfigDir> const& portVlanXlateInverseConfigDir,
    Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir) {
  return vlanMappingSmFactory(VlanMappingSmInputs{acsd, clock, bridgingConfig, vlanXlateStatusDir, agent,
                                                  portVlanXlateConfigDir, egrPortVlanXlateConfigDir,
                                                  portVlanXlateInverseConfigDir, portVlanXlateStatusDir,
                                                  egrPortVlanXlateStatusDir});
}

Qit::Ptr<VlanMappingSm> VlanMappingSm::qitConstruct(Qit::GenericIf::List const& list) {
  static constexpr char const* params[] = {"acsd",
                                           "clock",
                                           "bridgingConfig",
                                           "vlanXlateStatusDir",
                                           "agent",
                                           "portVlanXlateConfigDir",
                                           "egrPortVlanXlateConfigDir",
                                           "portVlanXlateInverseConfigDir",
                                           "portVlanXlateStatusDir",
                                           "egrPortVlanXlateStatusDir"};
  Qit::Reflect::NamedListArgs const a(list, "VlanMappingSm", params);
  // Read in order, so that the first argument that does not fit is the one named.
  VlanMappingSmInputs in;
  in.acsd = a.at<Qit::Ptr<Fcsd>>(0);
  in.clock = a.at<Qit::Ptr<Qit::Clock const>>(1);
  in.bridgingConfig = a.at<Qit::Ptr<Bridging::Config const>>(2);
  in.vlanXlateStatusDir = a.at<Qit::Ptr<Bridging::VlanXlateStatusDir>>(3);
  Qit::Ptr<KeldaCentral::FeatureAgentBase> const agent = a.at<Qit::Ptr<KeldaCentral::FeatureAgentBase>>(4);
  in.agent = agent.ptr();
  in.portVlanXlateConfigDir = a.at<Qit::Ptr<PortVlanXlateConfigDir>>(5);
  in.egrPortVlanXlateConfigDir = a.at<Qit::Ptr<EgrPortVlanXlateConfigDir>>(6);
  in.portVlanXlateInverseConfigDir = a.at<Qit::Ptr<PortVlanXlateInverseConfigDir>>(7);
  in.portVlanXlateStatusDir = a.at<Qit::Ptr<PortVlanXlateStatusDir const>>(8);
  in.egrPortVlanXlateStatusDir = a.at<Qit::Ptr<EgrPortVlanXlateStatusDir const>>(9);
  return vlanMappingSmFactory(in);
}

bool VlanMappingSm::isPortReady(Nexo::IntfId const& intfId) {
  if (isPortChannel(intfId)) return true;
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId sp(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  if (!fcsd_ || !getKeldaPort(intfId, portType, sp, lag, *fcsd_)) {
    QTRACE(switchIntfSmTrace(), 5,
           "isPortReady"
               << " getKeldaPort failed ");
    return false;
  }
  QIT_ASSERT_TEXT(sp.module != KeldaCentral::ModId::null(), "!!sp.modId()");
  bool const present = agent_ && agent_->isModulePresent(sp.module);
  QTRACE(switchIntfSmTrace(), 5,
         "isPortReady"
             << " isModulePresent: " << present);
  return present;
}

OzoTypes::TableAddStatus VlanMappingSm::doAddIngressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                                                Bridging::VlanXlateKey const& key,
                                                                Bridging::VlanXlateMapping const& mapping,
                                                                bool xlateUntagged) {
  Bridging::VlanId const outVlan(mapping.vlanId());
  QTRACE(switchIntfSmTrace(), 5,
         "doAddIngressVlanMapping"
             << " " << intfId << " : Adding mapping " << key.vlanId().value() << " to " << outVlan.value()
             << " inLag " << inLag << " xlateUntagged " << xlateUntagged);
  BLINKLOG(5, "doAddIngressVlanMapping %s vlan %u to %u inLag %d xlateUntagged %d", intfId.stringValue(),
           unsigned(key.vlanId().value()), unsigned(outVlan.value()), int(inLag), int(xlateUntagged));
  if (!initialized()) {
    QTRACE(switchIntfSmTrace(), 5,
           "doAddIngressVlanMapping"
               << "Sm not initialized");
    return OzoTypes::tableAddNotReady;
  }
  QIT_ASSERT_TEXT(isPortReady(intfId), "isPortReady( intfId )");
  if (inLag && !isPortChannel(intfId)) {
    QTRACE(switchIntfSmTrace(), 5, intfId << " is part of a lag. Nothing to do.");
    return OzoTypes::tableAddSuccess;
  }
  QTRACE(switchIntfSmTrace(), 5,
         "doAddIngressVlanMapping"
             << " !inLag or PortChannel");
  KeldaCentral::PortVlanKey const ingressKey(intfId, key.vlanId());
  // A mapping that changes its translated VLAN leaves the former one's inverse set: otherwise a source
  // virtual port assigned to the former VLAN would still be given to this arriving VLAN.
  PortVlanXlateConfig const old = portVlanXlateConfigDir_->portVlanXlateConfig(ingressKey);
  if (!(old == PortVlanXlateConfig()) && old.outVlanId() != outVlan) {
    if (auto const inv =
            inverse_->portVlanXlateInverseConfig(KeldaCentral::PortVlanKey(intfId, old.outVlanId()))) {
      inv->oldVlanIdDel(key.vlanId());
    }
  }
  portVlanXlateConfigDir_->portVlanXlateConfigIs(PortVlanXlateConfig(ingressKey, outVlan, mapping.tunnel()));
  inverse_->portVlanXlateInverseConfigIs(KeldaCentral::PortVlanKey(intfId, outVlan))
      ->oldVlanIdIs(key.vlanId(), true);
  PortVlanXlateStatus const status = status_->portVlanXlateStatus(ingressKey);
  return status.hwProgramStatus() ? OzoTypes::tableAddSuccess : OzoTypes::tableAddHwFailure;
}

void VlanMappingSm::doDelIngressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                            Bridging::VlanXlateKey const& key) {
  QTRACE(switchIntfSmTrace(), 5,
         "doDelIngressVlanMapping"
             << " " << intfId << " : Deleting mapping vlanId: " << key.vlanId().value() << " inLag "
             << inLag);
  BLINKLOG(5, "doDelIngressVlanMapping %s vlan %u inLag %d", intfId.stringValue(),
           unsigned(key.vlanId().value()), int(inLag));
  if (!initialized()) return;
  QIT_ASSERT_TEXT(isPortReady(intfId), "isPortReady( intfId )");
  KeldaCentral::PortVlanKey const ingressKey(intfId, key.vlanId());
  PortVlanXlateConfig const cfg = portVlanXlateConfigDir_->portVlanXlateConfig(ingressKey);
  if (cfg == PortVlanXlateConfig()) {
    QTRACE(switchIntfSmTrace(), 5,
           "doDelIngressVlanMapping"
               << "pvxConfib not found ");
    return;
  }
  QTRACE(switchIntfSmTrace(), 5,
         "doDelIngressVlanMapping"
             << " " << intfId << " : Deleting mapping " << key.vlanId().value() << " to "
             << cfg.outVlanId().value() << " inLag " << inLag);
  if (inLag && !isPortChannel(intfId)) {
    QTRACE(switchIntfSmTrace(), 5, intfId << " is part of a lag. Nothing to do.");
    return;
  }
  portVlanXlateConfigDir_->portVlanXlateConfigDel(ingressKey);
  if (auto const inv =
          inverse_->portVlanXlateInverseConfig(KeldaCentral::PortVlanKey(intfId, cfg.outVlanId()))) {
    inv->oldVlanIdDel(key.vlanId());
  }
}

OzoTypes::TableAddStatus VlanMappingSm::doAddEgressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                                               Bridging::VlanXlateKey const& key,
                                                               Bridging::VlanXlateMapping const& mapping,
                                                               bool xlateUntagged) {
  Bridging::VlanId const outVlan(mapping.vlanId());
  QTRACE(switchIntfSmTrace(), 5,
         "doAddEgressVlanMapping"
             << " " << intfId << " : Adding mapping " << key.vlanId().value() << " to " << outVlan.value()
             << " inLag " << inLag << " xlateUntagged " << xlateUntagged);
  BLINKLOG(5, "doAddEgressVlanMapping %s vlan %u to %u inLag %d xlateUntagged %d", intfId.stringValue(),
           unsigned(key.vlanId().value()), unsigned(outVlan.value()), int(inLag), int(xlateUntagged));
  if (!initialized()) {
    QTRACE(switchIntfSmTrace(), 5,
           "doAddEgressVlanMapping"
               << "Sm not initialized");
    return OzoTypes::tableAddNotReady;
  }
  QIT_ASSERT_TEXT(isPortReady(intfId), "isPortReady( intfId )");
  if (KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding() && inLag && !isPortChannel(intfId)) {
    QTRACE(switchIntfSmTrace(), 5, intfId << " is part of a lag. Nothing to do.");
    return OzoTypes::tableAddSuccess;
  }
  if (!egrConfig_) {
    QTRACE(switchIntfSmTrace(), 3,
           "doAddEgressVlanMapping"
               << " no egress VLAN translation collections");
    return OzoTypes::tableAddNotReady;
  }
  // The egress key carries the mapping key's inner VLAN in its third field (the ingress keys carry 0).
  KeldaCentral::PortVlanKey const egressKey(intfId, key.vlanId(), key.innerVlan());
  egrConfig_->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(egressKey, outVlan, mapping.tunnel()));
  // The answer reports the write just made (the egress manager reacts inside it), not the status before it.
  EgrPortVlanXlateStatus const status =
      egrStatus_ ? egrStatus_->egrPortVlanXlateStatus(egressKey) : EgrPortVlanXlateStatus();
  if (!status) return OzoTypes::tableAddSuccess;
  switch (status.hwProgramStatus()) {
    case vlanXlateFailure_:
      return OzoTypes::tableAddHwFailure;
    case vlanXlateEgrPortToPgIdfull_:
      return OzoTypes::tableAddPortGroupFull;
    default:
      return OzoTypes::tableAddSuccess;
  }
}

void VlanMappingSm::doDelEgressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                           Bridging::VlanXlateKey const& key) {
  QTRACE(switchIntfSmTrace(), 5,
         "doDelEgressVlanMapping"
             << " " << intfId << " : Deleting mapping for " << key.vlanId().value() << " inLag " << inLag);
  BLINKLOG(5, "doDelEgressVlanMapping %s vlan %u inLag %d", intfId.stringValue(),
           unsigned(key.vlanId().value()), int(inLag));
  if (!initialized()) return;
  bool const vfi = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  QIT_ASSERT_TEXT(isPortReady(intfId), "isPortReady( intfId )");
  if (vfi && inLag && !isPortChannel(intfId)) {
    QTRACE(switchIntfSmTrace(), 5, intfId << " is part of a lag. Nothing to do.");
    return;
  }
  if (egrConfig_)
    egrConfig_->egrPortVlanXlateConfigDel(KeldaCentral::PortVlanKey(intfId, key.vlanId(), key.innerVlan()));
}

void VlanMappingSm::doInit() {
  QTRACE(switchIntfSmTrace(), 5,
         "doInit"
             << " wiping out vlanXlateStatus");
  if (vlanXlateStatusDir()) vlanXlateStatusDir()->vlanXlateStatusDelAll();
}

void VlanMappingSm::handleVerify() {
  if (!initialized()) return;
  QTRACE(switchIntfSmTrace(), 8, "handleVerify");
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanMappingSm, "KeldaL2::VlanMappingSm", "Qit::PtrInterface")
