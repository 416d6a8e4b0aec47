// The central chip library's VXLAN slice configuration ("hardware/kelda/tunnel/vxlan/sliceConfig"), which
// the chip-central VXLAN programming reads:
//
//   vniMapping         VNI -> VLAN (or none): the VLAN a VXLAN frame's VNI bridges into
//   portNativeVlanVp   (port, VLAN) -> the virtual port untagged frames of the port get in that VLAN (the
//                      native-VLAN membership of a trunk port); 0 when absent
//
// Each write notifies the record's reactors inside the writer's call, only on a change.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Vxlan.h"

namespace KeldaCentral {

class VxlanSliceConfig : public Qit::Entity {
 public:
#define KELDA_VXLAN_SLICE_CONFIG_ATTRS(A)                                                   \
  A(COLL, vniMapping, VniMapping, ::Qit::RbTreeMap, ::Vxlan::Vni, ::Bridging::VlanIdOrNone) \
  A(COLL, portNativeVlanVp, PortNativeVlanVp, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, ::Qit::U32)
  QIT_DECLARE(VxlanSliceConfig, Qit::Entity, "KeldaCentral::VxlanSliceConfig", KELDA_VXLAN_SLICE_CONFIG_ATTRS)
#undef KELDA_VXLAN_SLICE_CONFIG_ATTRS
  explicit VxlanSliceConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral
