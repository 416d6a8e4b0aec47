// KeldaL2::VxlanSwitchIntfSm: this chip family's VXLAN half of the forwarding library's switch-interface
// machine (`Ozo::SwitchIntfSm`): the native VLANs of trunk-mode interfaces.
//
// Role on the VXLAN road: the base hands it each interface's default VLAN (`doSetDefaultVlan`) and its
// cleanup (`doCleanup`); it keeps a private map interface -> native VLAN (`portToNativeVlan`) and writes
// the shared `NativeVlanTrunkPortList`, whose watcher (the VNI bridging helper) re-evaluates the interface
// in the VLAN's member machine. A native VLAN change is a removal of the old pair, then the insertion of
// the new one (also when they are equal). A change of an interface in the common data re-runs the base's
// handling of it (`handleIntf`). `handleVerify` checks the map and the list against the configuration.
//
// Invariant: an interface is in `portToNativeVlan` with VLAN V exactly when (interface, V) is in the list;
// every V is 1 to 4094. Made once by the unicast agent; everything runs on the host's event loop. Owns its
// reactor on the common data (a plain back pointer, cleared when the machine goes); the list's pairs stay
// when the machine goes.
#pragma once

#include "Ozo/OzoVlanMachines.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "vxlan/KeldaL2NativeVlanTrunkPortList.h"

namespace KeldaL2 {

class VxlanSwitchIntfSm : public Ozo::SwitchIntfSm {
 public:
  class QitReactAcsd;

#define KELDAL2_VXLAN_SWITCH_INTF_SM_ATTRS(A)                                                         \
  A(OPERATION, reactAcsd, ReactAcsd)                                                                  \
  A(RO, nativeVlanList, NativeVlanList, ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList>)               \
  A(COLL, portToNativeVlan, PortToNativeVlan, ::Qit::HashMap, ::Nexo::IntfId, ::Qit::U16)             \
  A(NAMED_OP, doSetDefaultVlan, DoSetDefaultVlan, ("port", "nativeVlan"), ::Nexo::IntfId, ::Qit::U16) \
  A(NAMED_OP, doCleanup, DoCleanup, ("intf"), ::Nexo::IntfId)                                         \
  A(NAMED_OP, handleIntf, HandleIntf, ("intf"), ::Nexo::IntfId)                                       \
  A(OPERATION, handleVerify, HandleVerify)
  QIT_DECLARE(VxlanSwitchIntfSm, Ozo::SwitchIntfSm, "KeldaL2::VxlanSwitchIntfSm",
              KELDAL2_VXLAN_SWITCH_INTF_SM_ATTRS)
#undef KELDAL2_VXLAN_SWITCH_INTF_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: the machine and its reactor with notification on.
  static Qit::Ptr<VxlanSwitchIntfSm> VxlanSwitchIntfSmIs(Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
                                                         Qit::Ptr<Qit::Clock const> const& clock,
                                                         Qit::Ptr<NativeVlanTrunkPortList> const& list);
  VxlanSwitchIntfSm(Qit::Ptr<Ozo::OzoCommonSmData> const& commonData, Qit::Ptr<Qit::Clock const> const& clock,
                    Qit::Ptr<NativeVlanTrunkPortList> const& list);
  ~VxlanSwitchIntfSm() override;
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // The old pair goes first; then a trunk-mode interface (by its active configuration) records the new
  // VLAN, any other forgets it. A VLAN above 4094 raises the range error after the removal.
  void doSetDefaultVlan(Nexo::IntfId const& port, std::uint16_t nativeVlan) override;
  void doCleanup(Nexo::IntfId const& intf) override;
  // Re-runs the base's handling of an interface whose common-data entry changed (once initialized).
  void handleIntf(Nexo::IntfId const& intf);
  // T1-T3 for an expected trunk interface, N1-N2 for any other configured one with a native VLAN.
  void handleVerify() override;

  // The reactor on the common data (read by name as well; it is set only through reactAcsdIs).
  Qit::Ptr<QitReactAcsd> const& reactAcsd() const { return reactAcsd_; }
  void reactAcsdIs(Qit::Ptr<Ozo::OzoCommonSmData const> const& commonData);
  Qit::Ptr<Ozo::OzoCommonSmData const> reactAcsdDel();

  // The mapping hooks are the other switch-interface machine's.
  void doSetPortMapping(Nexo::IntfId const&, std::uint16_t, Bridging::SwitchIntfConfig const*) override {}
  void doSetPortTagging(Nexo::IntfId const&, bool) override {}
  void doSetPortTpid(Nexo::IntfId const&, std::uint16_t) override {}

 private:
  void verifyFailed(std::string const& message) const;
  Qit::Ptr<QitReactAcsd> reactAcsd_;
};

class VxlanSwitchIntfSm::QitReactAcsd : public Ozo::OzoCommonSmData::NotifieeConst {
 public:
  QitReactAcsd(Qit::Ptr<Ozo::OzoCommonSmData const> const& commonData, VxlanSwitchIntfSm* sm);
  void smIs(VxlanSwitchIntfSm* sm) { sm_ = sm; }
  Qit::Ptr<Ozo::OzoCommonSmData const> commonData() const;
  void onIntf(Nexo::IntfId const& intf) override;

 private:
  VxlanSwitchIntfSm* sm_;
};

}  // namespace KeldaL2
