// The forwarding library's VXLAN remote MAC state, as far as the MAC address state machine reads it.
//
//   Ozo::VXLAN::VniEntry          the VNI a VLAN maps to on a tunnel interface (`vni`); valid with a VNI
//                                 other than 0 (the all-zero entry is "no mapping")
//   Ozo::VXLAN::VlanVniMapShadow  one tunnel interface's VLAN-to-VNI map (`vlanVniMap`, VLAN -> VniEntry);
//                                 an absent VLAN reads as the invalid entry; and back (`vniVlanMap`, VNI ->
//                                 VLAN, an absent VNI reads as none)
//   Ozo::VXLAN::OzoVniInfo        the VNI information the VFI manager and the VNI machine read: per tunnel
//                                 interface its map shadow (`vlanVniMapShadow`)
//   Ozo::VXLAN::VtepEvent         the tunnel-learn events of the remote endpoints
//   Ozo::VXLAN::RemoteMacInfoTable one of the library's other remote MAC tables (hosts, host status,
//                                 received hosts, next-hop and VLAN reference counts, tunnel information,
//                                 event counts, flush requests), told apart by its name
//   Ozo::VXLAN::RemoteMacInfoDir  the directory ("remoteMacInfoDir"): per VXLAN tunnel interface a flag
//                                 (`tunnelIntfActive`, absent: false) and its map shadow
//                                 (`vlanVniMapShadow`, absent: null), and its ten named child tables,
//                                 each made by its owner through the child's setter (`hostTableIs(name)`)
//
// The forwarding library fills these from the VXLAN control plane; this system makes the directory with its
// tables and only reads the flags and map shadows, when an entry that the MLAG peer learned behind a remote
// endpoint ages out here. The child tables carry no attributes here: what the library keeps in them lies
// outside this system.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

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
#define OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS(A)                                                \
  A(COLL, vlanVniMap, VlanVniMap, ::Qit::HashMap, ::Bridging::VlanId, ::Ozo::VXLAN::VniEntry) \
  A(COLL, vniVlanMap, VniVlanMap, ::Qit::HashMap, ::Vxlan::Vni, ::Bridging::VlanIdOrNone)
  QIT_DECLARE(VlanVniMapShadow, Qit::Entity, "Ozo::VXLAN::VlanVniMapShadow",
              OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS)
#undef OZO_VXLAN_VLAN_VNI_MAP_SHADOW_ATTRS
  explicit VlanVniMapShadow(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class OzoVniInfo : public Qit::Entity {
 public:
#define OZO_VXLAN_VNI_INFO_ATTRS(A)                                           \
  A(COLL, vlanVniMapShadow, VlanVniMapShadow, ::Qit::HashMap, ::Nexo::IntfId, \
    ::Qit::Ptr<::Ozo::VXLAN::VlanVniMapShadow>)
  QIT_DECLARE(OzoVniInfo, Qit::Entity, "Ozo::VXLAN::OzoVniInfo", OZO_VXLAN_VNI_INFO_ATTRS)
#undef OZO_VXLAN_VNI_INFO_ATTRS
  explicit OzoVniInfo(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VtepEvent : public Qit::Entity {
 public:
  QIT_DECLARE(VtepEvent, Qit::Entity, "Ozo::VXLAN::VtepEvent", QIT_NO_ATTRS)
  explicit VtepEvent(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class RemoteMacInfoTable : public Qit::Entity {
 public:
  QIT_DECLARE(RemoteMacInfoTable, Qit::Entity, "Ozo::VXLAN::RemoteMacInfoTable", QIT_NO_ATTRS)
  explicit RemoteMacInfoTable(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class RemoteMacInfoDir : public Qit::Entity {
 public:
#define OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS(A)                                               \
  A(COLL, tunnelIntfActive, TunnelIntfActive, ::Qit::HashMap, ::Nexo::IntfId, bool)          \
  A(COLL, vlanVniMapShadow, VlanVniMapShadow, ::Qit::HashMap, ::Nexo::IntfId,                \
    ::Qit::Ptr<::Ozo::VXLAN::VlanVniMapShadow>)                                              \
  A(CHILD, hostTable, HostTable, ::Ozo::VXLAN::RemoteMacInfoTable)                           \
  A(CHILD, hostStatusTable, HostStatusTable, ::Ozo::VXLAN::RemoteMacInfoTable)               \
  A(CHILD, receivedHostTable, ReceivedHostTable, ::Ozo::VXLAN::RemoteMacInfoTable)           \
  A(CHILD, nextHopIdRefcountTable, NextHopIdRefcountTable, ::Ozo::VXLAN::RemoteMacInfoTable) \
  A(CHILD, vlanRefcountTable, VlanRefcountTable, ::Ozo::VXLAN::RemoteMacInfoTable)           \
  A(CHILD, tunnelInfoDir, TunnelInfoDir, ::Ozo::VXLAN::RemoteMacInfoTable)                   \
  A(CHILD, tunnelLearnEvent, TunnelLearnEvent, ::Ozo::VXLAN::VtepEvent)                      \
  A(CHILD, vniInfo, VniInfo, ::Ozo::VXLAN::OzoVniInfo)                                       \
  A(CHILD, eventCounts, EventCounts, ::Ozo::VXLAN::RemoteMacInfoTable)                       \
  A(CHILD, remoteMacFlushReqTable, RemoteMacFlushReqTable, ::Ozo::VXLAN::RemoteMacInfoTable)
  QIT_DECLARE(RemoteMacInfoDir, Qit::Entity, "Ozo::VXLAN::RemoteMacInfoDir",
              OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS)
#undef OZO_VXLAN_REMOTE_MAC_INFO_DIR_ATTRS
  explicit RemoteMacInfoDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo::VXLAN
