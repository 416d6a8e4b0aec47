#include "vxlanctl/KeldaL2VxlanSwitchIntfSm.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& switchIntfTrace() {
  static Qit::TraceHandle h("VxlanSwitchIntfSm", false);
  return h;
}

char const* modeText(Bridging::SwitchportMode mode) {
  switch (mode) {
    case Bridging::SwitchportMode::access:
      return "access";
    case Bridging::SwitchportMode::trunk:
      return "trunk";
    case Bridging::SwitchportMode::dot1qTunnel:
      return "dot1qTunnel";
  }
  return "unknown";
}

// A recorded or configured VLAN as the list's key: 1 to 4094, else the framework's VLAN range error.
KeldaCentral::PortVlanKey pairOf(Nexo::IntfId const& intf, std::uint32_t vlan) {
  return KeldaCentral::PortVlanKey(intf, Bridging::VlanId(vlan));
}

}  // namespace

Qit::Ptr<VxlanSwitchIntfSm> VxlanSwitchIntfSm::VxlanSwitchIntfSmIs(
    Qit::Ptr<Ozo::OzoCommonSmData> const& commonData, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<NativeVlanTrunkPortList> const& list) {
  Qit::Ptr<VxlanSwitchIntfSm> const sm = new VxlanSwitchIntfSm(commonData, clock, list);
  sm->hasNotificationActiveIs(true);
  return sm;
}

VxlanSwitchIntfSm::VxlanSwitchIntfSm(Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
                                     Qit::Ptr<Qit::Clock const> const& clock,
                                     Qit::Ptr<NativeVlanTrunkPortList> const& list)
    : Ozo::SwitchIntfSm(commonData, clock) {
  nativeVlanListIs(list);
  reactAcsdIs(commonData);
}

VxlanSwitchIntfSm::~VxlanSwitchIntfSm() {
  reactAcsdDel();
  // The pairs written stay in the list.
  portToNativeVlanDelAll();
}

void VxlanSwitchIntfSm::hasNotificationActiveIs(bool active) {
  Ozo::SwitchIntfSm::hasNotificationActiveIs(active);
  if (reactAcsd_) reactAcsd_->hasNotificationActiveIs(active);
}

void VxlanSwitchIntfSm::qitDoZombieReactors(bool zombie) {
  Ozo::SwitchIntfSm::qitDoZombieReactors(zombie);
  if (reactAcsd_) reactAcsd_->qitDoZombieReactors(zombie);
}

void VxlanSwitchIntfSm::reactAcsdIs(Qit::Ptr<Ozo::OzoCommonSmData const> const& commonData) {
  if (!commonData) {
    reactAcsdDel();
    return;
  }
  if (reactAcsd_) {
    if (reactAcsd_->commonData() != commonData) reactAcsd_->notifierIs(commonData);
    return;
  }
  reactAcsd_ = new QitReactAcsd(commonData, this);
  reactAcsd_->hasNotificationActiveIs(hasNotificationActive());
}

Qit::Ptr<Ozo::OzoCommonSmData const> VxlanSwitchIntfSm::reactAcsdDel() {
  if (!reactAcsd_) return nullptr;
  Qit::Ptr<Ozo::OzoCommonSmData const> const old = reactAcsd_->commonData();
  reactAcsd_->qitDoZombieReactors(true);
  reactAcsd_->smIs(nullptr);
  reactAcsd_ = nullptr;
  return old;
}

void VxlanSwitchIntfSm::doSetDefaultVlan(Nexo::IntfId const& port, std::uint16_t nativeVlan) {
  QTRACE(switchIntfTrace(), 8,
         "doSetDefaultVlan"
             << " port: " << port << " nativeVlan: " << nativeVlan);
  // An interface without an active configuration counts as not in trunk mode.
  Bridging::SwitchIntfConfig const active = activeConfig(port);
  QTRACE(switchIntfTrace(), 8, "SwitchportMode: " << modeText(active.switchportMode));
  if (portToNativeVlanIteratorConst().isMemberOf(port)) {
    KeldaCentral::PortVlanKey const old = pairOf(port, portToNativeVlan(port));
    QTRACE(switchIntfTrace(), 5, "Clean up existing portToNativeVlan: " << old.qitStrep());
    nativeVlanList()->trunkPortListDel(old);
    portToNativeVlanDel(port);
  }
  if (nativeVlan == 0) return;
  KeldaCentral::PortVlanKey const key = pairOf(port, nativeVlan);
  if (active.switchportMode == Bridging::SwitchportMode::trunk) {
    portToNativeVlanIs(port, nativeVlan);
    nativeVlanList()->trunkPortListIs(key, true);
  } else {
    portToNativeVlanDel(port);
    nativeVlanList()->trunkPortListDel(key);
  }
}

void VxlanSwitchIntfSm::doCleanup(Nexo::IntfId const& intf) {
  QTRACE(switchIntfTrace(), 8,
         "doCleanup"
             << " intf: " << intf);
  Qit::U16 const vlan = portToNativeVlan(intf);
  if (vlan == 0) return;
  KeldaCentral::PortVlanKey const key = pairOf(intf, vlan);
  portToNativeVlanDel(intf);
  nativeVlanList()->trunkPortListDel(key);
}

void VxlanSwitchIntfSm::handleIntf(Nexo::IntfId const& intf) {
  if (!initialized()) return;
  QTRACE(switchIntfTrace(), 8,
         "handleIntf"
             << " intf: " << intf);
  if (!acsd() || !acsd()->intfIteratorConst().isMemberOf(intf)) return;
  if (Qit::Ptr<QitConfig> const record = config(intf)) record->handleInitialized();
}

void VxlanSwitchIntfSm::verifyFailed(std::string const& message) const {
  std::cerr << message << std::endl;
  if (std::getenv("SIMULATION_VMID") != nullptr) Qit::throwInternalException("handleVerify");
  // The verify record is the feature agent's (its common data's).
  auto const* data = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(acsd().ptr());
  if (data && data->verifyData())
    data->verifyData()->updateCliVerifyOutput("virtual void KeldaL2::VxlanSwitchIntfSm::handleVerify()",
                                              message);
}

void VxlanSwitchIntfSm::handleVerify() {
  QTRACE(switchIntfTrace(), 8, "handleVerify");
  for (auto const& [intf, record] : configs()) {
    Bridging::SwitchIntfConfig const own = record->config();
    std::uint32_t const vlan = own.nativeVlan.value();
    QTRACE(switchIntfTrace(), 2,
           "handleVerify"
               << " intf: " << intf << " nativeVlan: " << vlan);
    if (vlan == 0) continue;
    KeldaCentral::PortVlanKey const pvKey = pairOf(intf, vlan);
    bool const recorded = portToNativeVlanIteratorConst().isMemberOf(intf);
    bool const listed = nativeVlanList()->trunkPortListIteratorConst().isMemberOf(pvKey);
    if (own.switchportMode == Bridging::SwitchportMode::trunk && !record->lagMember()) {
      if (!recorded)
        verifyFailed("Expected intfId: " + Nexo::valueToStrep(intf) + " to be a member of portToNativeVlan");
      if (!listed) verifyFailed("Expected pvKey: " + pvKey.qitStrep() + " to be a member of nativeVlanList");
      Qit::U16 const actual = portToNativeVlan(intf);
      if (actual != vlan) {
        verifyFailed("Expected portToNativeVlan intf: " + Nexo::valueToStrep(intf) +
                     " expected vlan: " + std::to_string(vlan) + " actual vlan: " + std::to_string(actual));
      }
    } else {
      if (recorded)
        verifyFailed("Expected intf: " + Nexo::valueToStrep(intf) + " to not be member of portToNativeVlan");
      if (listed) verifyFailed("Expected pvKey: " + pvKey.qitStrep() + " to not be member of nativeVlanList");
    }
  }
}

VxlanSwitchIntfSm::QitReactAcsd::QitReactAcsd(Qit::Ptr<Ozo::OzoCommonSmData const> const& commonData,
                                              VxlanSwitchIntfSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  notifierIs(commonData);
}

Qit::Ptr<Ozo::OzoCommonSmData const> VxlanSwitchIntfSm::QitReactAcsd::commonData() const {
  return notifier();
}

void VxlanSwitchIntfSm::QitReactAcsd::onIntf(Nexo::IntfId const& intf) {
  if (!qitZombie() && sm_) sm_->handleIntf(intf);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanSwitchIntfSm, "KeldaL2::VxlanSwitchIntfSm", "Qit::PtrInterface")
