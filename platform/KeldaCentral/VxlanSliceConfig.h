// The central chip library's VXLAN slice configuration ("hardware/kelda/tunnel/vxlan/sliceConfig"), which
// the chip-central VXLAN programming reads:
//
//   vniMapping         VNI -> VLAN (or none): the VLAN a VXLAN frame's VNI bridges into
//   portNativeVlanVp   (port, VLAN) -> the virtual port untagged frames of the port get in that VLAN (the
//                      native-VLAN membership of a trunk port); 0 when absent
//   vxlanEnabled, dataPathLearningDisabled, controllerClientL3Mode   VXLAN on, data-path learning off,
//                      the VXLAN controller client in layer-3 mode
//   vxlanUdpPort, localVtepAddr, anygateVtepAddr   the VXLAN UDP destination port and the local and shared
//                      (anygate) VTEP addresses (0.0.0.0: unset)
//
// KeldaCentral::VxlanSliceStatus ("hardware/kelda/tunnel/vxlan/sliceStatus") is the library's answer; the
// agent holds it and reads nothing of it.
//
// Each write notifies the record's reactors inside the writer's call, only on a change.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

namespace KeldaCentral {

class VxlanSliceConfig : public Qit::Entity {
 public:
#define KELDA_VXLAN_SLICE_CONFIG_ATTRS(A)                                                              \
  A(COLL, vniMapping, VniMapping, ::Qit::RbTreeMap, ::Vxlan::Vni, ::Bridging::VlanIdOrNone)            \
  A(COLL, portNativeVlanVp, PortNativeVlanVp, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, ::Qit::U32) \
  A(SCALAR, vxlanEnabled, VxlanEnabled, bool, false)                                                   \
  A(SCALAR, dataPathLearningDisabled, DataPathLearningDisabled, bool, false)                           \
  A(SCALAR, controllerClientL3Mode, ControllerClientL3Mode, bool, false)                               \
  A(SCALAR, vxlanUdpPort, VxlanUdpPort, ::Qit::U16, 0)                                                 \
  A(SCALAR, localVtepAddr, LocalVtepAddr, ::Nexo::IpAddr, )                                            \
  A(SCALAR, anygateVtepAddr, AnygateVtepAddr, ::Nexo::IpAddr, )
  QIT_DECLARE(VxlanSliceConfig, Qit::Entity, "KeldaCentral::VxlanSliceConfig", KELDA_VXLAN_SLICE_CONFIG_ATTRS)
#undef KELDA_VXLAN_SLICE_CONFIG_ATTRS
  explicit VxlanSliceConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VxlanSliceStatus : public Qit::Entity {
 public:
  explicit VxlanSliceStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral
