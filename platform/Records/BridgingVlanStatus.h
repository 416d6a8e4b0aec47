// The host VLAN library's status of the switch's VLANs: which interfaces are members of each VLAN, and how.
//
//   Bridging::VlanPortMode     how an interface is a member of a VLAN: 0 not a member, 1 untagged (the
//                              interface's native VLAN), 2 tagged
//   Bridging::VlanPortStatus   one interface's status in one VLAN; the all-zero value is "not a member"
//   Bridging::VlanStatus       one VLAN (`vlanId`) and its member interfaces (`vlanPortStatus`, interface
//                              -> port status; an absent interface reads as the all-zero status)
//   Bridging::VlanStatusDir    the directory: one `VlanStatus` per VLAN that has one (`vlanStatus`, in VLAN
//                              order; an absent VLAN reads as null)
//
// The host's VLAN status library writes the directory from the topology state of the VLANs; the layer-2
// agent makes the directory it hands the library and only reads it (a VFI learn's interface must be a
// member of the VFI's VLAN). Nothing here checks a membership's consistency with other records.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging {

#define BRIDGING_VLAN_PORT_MODES(E) E(vlanPortNotMember, 0) E(vlanPortUntagged, 1) E(vlanPortTagged, 2)
QIT_ENUM(VlanPortMode, std::uint32_t, "VlanPortMode", BRIDGING_VLAN_PORT_MODES)
#undef BRIDGING_VLAN_PORT_MODES

class VlanPortStatus : public Qit::Value {
 public:
#define BRIDGING_VLAN_PORT_STATUS_ATTRS(A) \
  A(SCALAR, mode, Mode, ::Bridging::VlanPortMode, ::Bridging::vlanPortNotMember)
  QIT_VALUE(VlanPortStatus, Qit::Value, "Bridging::VlanPortStatus", BRIDGING_VLAN_PORT_STATUS_ATTRS)
#undef BRIDGING_VLAN_PORT_STATUS_ATTRS
  // Anything but the all-zero status.
  bool member() const { return !(*this == VlanPortStatus()); }
};
inline Qit::String8 valueToStrep(VlanPortStatus const& v) { return v.qitStrep(); }

class VlanStatus : public Qit::PtrInterface {
 public:
#define BRIDGING_VLAN_STATUS_ATTRS(A)       \
  A(RO, vlanId, VlanId, ::Bridging::VlanId) \
  A(COLL, vlanPortStatus, VlanPortStatus, ::Qit::HashMap, ::Nexo::IntfId, ::Bridging::VlanPortStatus)
  QIT_DECLARE(VlanStatus, Qit::PtrInterface, "Bridging::VlanStatus", BRIDGING_VLAN_STATUS_ATTRS)
#undef BRIDGING_VLAN_STATUS_ATTRS
  explicit VlanStatus(VlanId vlan) { vlanIdIs(vlan); }
  QIT_PLAIN_TYPE_RECORD()
};

class VlanStatusDir : public Qit::Entity {
 public:
#define BRIDGING_VLAN_STATUS_DIR_ATTRS(A) \
  A(COLL, vlanStatus, VlanStatus, ::Qit::RbTreeMap, ::Bridging::VlanId, ::Qit::Ptr<::Bridging::VlanStatus>)
  QIT_DECLARE(VlanStatusDir, Qit::Entity, "Bridging::VlanStatusDir", BRIDGING_VLAN_STATUS_DIR_ATTRS)
#undef BRIDGING_VLAN_STATUS_DIR_ATTRS
  explicit VlanStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()

  // Whether `intf` is a member of `vlan`: the VLAN has a status that lists a port status other than the
  // all-zero one for the interface.
  bool isMember(VlanId vlan, Nexo::IntfId const& intf) const {
    auto const status = vlanStatus(vlan);
    return status && status->vlanPortStatus(intf).member();
  }
};

}  // namespace Bridging
