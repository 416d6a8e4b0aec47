// KeldaL2::VxlanVtiStatusSm: this chip family's half of the forwarding library's VXLAN tunnel-interface
// (VTI) status machine (`Ozo::VXLAN::VtiStatusDirSm`).
//
// Role on the VXLAN road: the base hands each VTI's values to five hooks; they keep three records in step:
//   the slice configuration    the VXLAN UDP port, the local and the anygate VTEP address for the layer-3
//   side the VXLAN L2 state         `localVtep`, `anygateVtepAddr`: the current addresses for the rest of the
//   agent the destination-IP requests (`VlanXlateDipConfigDir`)   one per address that terminates VXLAN
//   traffic on
//                              the chip: the local VTEP, the anygate VTEP, each decapsulated multicast group;
//                              the ingress VLAN translation manager programs each as a VXLAN DIP entry
// The addresses and the port are single values for the whole switch, whichever VTI the hook names.
//
// The requests are keyed by address alone, so when the local and the anygate address are equal one request
// serves both: it stays while either role still holds the address.
//
// Made once by the unicast agent ("vxlanVtiStatusSm"); the agent gives it the VXLAN L2 state before the base
// is initialized (the hooks use the state without a test). Everything runs on the host's event loop.
#pragma once

#include "KeldaCentral/VxlanSliceConfig.h"
#include "Ozo/OzoVtiStatusDirSm.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace KeldaL2 {

class VxlanVtiStatusSm : public Ozo::VXLAN::VtiStatusDirSm {
 public:
#define KELDAL2_VXLAN_VTI_STATUS_SM_ATTRS(A)                                                              \
  A(RO, vlanXlateDipConfigDir, VlanXlateDipConfigDir, ::Qit::Ptr<::KeldaL2::VlanXlateDipConfigDir>)       \
  A(RO, vxlanSliceConfig, VxlanSliceConfig, ::Qit::Ptr<::KeldaCentral::VxlanSliceConfig>)                 \
  A(RO, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                                           \
  A(RO, svpStatus, SvpStatus, ::Qit::Ptr<::KeldaL2::SvpStatus>)                                           \
  A(SCALAR, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                              \
  A(NAMED_OP, doSetupVxlanDestUdpPort, DoSetupVxlanDestUdpPort, ("vtiIntfId", "udpPort"), ::Nexo::IntfId, \
    ::Nexo::UdpPort)                                                                                      \
  A(NAMED_OP, doSetupVxlanSrcAddr, DoSetupVxlanSrcAddr, ("vtiIntfId", "srcAddr"), ::Nexo::IntfId,         \
    ::Nexo::IpAddr)                                                                                       \
  A(NAMED_OP, doSetupMcastGrpDecap, DoSetupMcastGrpDecap, ("vtiIntfId", "mcastGrp"), ::Nexo::IntfId,      \
    ::Nexo::IpAddr)                                                                                       \
  A(NAMED_OP, doSetupVxlanAnygateVtepAddr, DoSetupVxlanAnygateVtepAddr, ("vtiIntfId", "anygateVtepAddr"), \
    ::Nexo::IntfId, ::Nexo::IpAddr)                                                                       \
  A(NAMED_OP, doCleanup, DoCleanup, ("vtiIntfId"), ::Nexo::IntfId)                                        \
  A(OPERATION, verifyL2VxlanState, VerifyL2VxlanState)
  QIT_DECLARE(VxlanVtiStatusSm, Ozo::VXLAN::VtiStatusDirSm, "KeldaL2::VxlanVtiStatusSm",
              KELDAL2_VXLAN_VTI_STATUS_SM_ATTRS)
#undef KELDAL2_VXLAN_VTI_STATUS_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: the machine with notification on; the L2 state is given afterwards.
  static Qit::Ptr<VxlanVtiStatusSm> VxlanVtiStatusSmIs(
      Qit::String8 const& name, Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir,
      Qit::Ptr<VlanXlateDipConfigDir> const& vlanXlateDipConfigDir,
      Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig, Qit::Ptr<SvpConfig> const& svpConfig,
      Qit::Ptr<SvpStatus> const& svpStatus);
  VxlanVtiStatusSm(Qit::String8 const& name, Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir,
                   Qit::Ptr<VlanXlateDipConfigDir> const& vlanXlateDipConfigDir,
                   Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
                   Qit::Ptr<SvpConfig> const& svpConfig, Qit::Ptr<SvpStatus> const& svpStatus);

  void doSetupVxlanDestUdpPort(Nexo::IntfId const& vtiIntfId, Nexo::UdpPort udpPort) override;
  // The old local address's request goes (unless the anygate role holds it), the new one's is made when set;
  // no shortcut for an unchanged address.
  void doSetupVxlanSrcAddr(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr srcAddr) override;
  // The group's request follows its flag in the VTI's status (absent group or status: removed).
  void doSetupMcastGrpDecap(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr mcastGrp) override;
  // An unchanged set address does nothing; else the old one goes (unless the local role holds it), the new
  // one is made when set, and the slice configuration takes the new one, set or not.
  void doSetupVxlanAnygateVtepAddr(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr anygateVtepAddr) override;
  // Clears both VTEP addresses through the two hooks; the port and the group requests stay.
  void doCleanup(Nexo::IntfId const& vtiIntfId) override;
  // Nothing of its own to verify.
  void verifyL2VxlanState() const {}

 private:
  // Removes the request of `addr` unless `keptBy` (the other role's address) is the same set address.
  void dropDip(Nexo::IpAddr addr, Nexo::IpAddr keptBy);
};

}  // namespace KeldaL2
