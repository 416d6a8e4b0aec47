// The forwarding library's VXLAN remote MAC state, as far as the MAC address state machine reads it.
//
//   Ozo::VXLAN::VniEntry          the VNI a VLAN maps to on a tunnel interface (`vni`); valid with a VNI
//                                 other than 0 (the all-zero entry is "no mapping")
//   Ozo::VXLAN::VlanVniMapShadow  one tunnel interface's VLAN-to-VNI map (`vlanVniMap`, VLAN -> VniEntry);
//                                 an absent VLAN reads as the invalid entry
//   Ozo::VXLAN::RemoteMacInfoDir  the directory ("remoteMacInfoDir"): per VXLAN tunnel interface a flag
//                                 (`tunnelIntfActive`, absent: false) and its map shadow
//                                 (`vlanVniMapShadow`, absent: null)
//
// The forwarding library fills these from the VXLAN control plane; this system only reads them, when an
// entry that the MLAG peer learned behind a remote endpoint ages out here.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Ozo::VXLAN {

class VniEntry : public Qit::Value {
 public:
#define OZO_VXLAN_VNI_ENTRY_ATTRS(A) A(SCALAR, vni, Vni, ::Qit::U32, 0)
  QIT_VALUE(VniEntry, Qit::Value, "Ozo::VXLAN::VniEntry", OZO_VXLAN_VNI_ENTRY_ATTRS)
#undef OZO_VXLAN_VNI_ENTRY_ATTRS
  bool valid() const { return vni() != 0; }
};

class VlanVniMapShadow : public Qit::Entity {
 public:
#define OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS(A) \
  A(COLL, vlanVniMap, VlanVniMap, ::Qit::HashMap, ::Bridging::VlanId, ::Ozo::VXLAN::VniEntry)
  QIT_DECLARE(VlanVniMapShadow, Qit::Entity, "Ozo::VXLAN::VlanVniMapShadow",
              OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS)
#undef OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS
  explicit VlanVniMapShadow(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class RemoteMacInfoDir : public Qit::Entity {
 public:
#define OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS(A)                                      \
  A(COLL, tunnelIntfActive, TunnelIntfActive, ::Qit::HashMap, ::Nexo::IntfId, bool) \
  A(COLL, vlanVniMapShadow, VlanVniMapShadow, ::Qit::HashMap, ::Nexo::IntfId,       \
    ::Qit::Ptr<::Ozo::VXLAN::VlanVniMapShadow>)
  QIT_DECLARE(RemoteMacInfoDir, Qit::Entity, "Ozo::VXLAN::RemoteMacInfoDir",
              OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS)
#undef OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS
  explicit RemoteMacInfoDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo::VXLAN
