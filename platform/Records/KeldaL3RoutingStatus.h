// The host layer-3 side's routing status records.
//
//   KeldaL3::RoutingStatus      the switch's router MAC address, its virtual router MAC address and the
//                               MLAG peer's router MAC address, which the layer-2 agents read to recognise
//                               and program the router MAC entries of VXLAN routing; all-zero means none
//   KeldaL3::VlanRoutingState   {routingEnabled, routing6Enabled}: whether a VLAN routes IPv4 and IPv6
//   KeldaL3::VlanRoutingStatus  one routing state per VLAN id (`vlanRoutingState`, U32 key); a VLAN
//                               without one reads as not routed
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace KeldaL3 {

class RoutingStatus : public Qit::Entity {
 public:
#define KELDAL3_ROUTING_STATUS_ATTRS(A)                          \
  A(SCALAR, routerMac, RouterMac, ::Nexo::EthAddr)               \
  A(SCALAR, virtualRouterMac, VirtualRouterMac, ::Nexo::EthAddr) \
  A(SCALAR, peerRouterMac, PeerRouterMac, ::Nexo::EthAddr)
  QIT_DECLARE(RoutingStatus, Qit::Entity, "KeldaL3::RoutingStatus", KELDAL3_ROUTING_STATUS_ATTRS)
#undef KELDAL3_ROUTING_STATUS_ATTRS
  explicit RoutingStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VlanRoutingState : public Qit::Value {
 public:
#define KELDAL3_VLAN_ROUTING_STATE_ATTRS(A)              \
  A(SCALAR, routingEnabled, RoutingEnabled, bool, false) \
  A(SCALAR, routing6Enabled, Routing6Enabled, bool, false)
  QIT_VALUE(VlanRoutingState, Qit::Value, "KeldaL3::VlanRoutingState", KELDAL3_VLAN_ROUTING_STATE_ATTRS)
#undef KELDAL3_VLAN_ROUTING_STATE_ATTRS
  bool routed() const { return routingEnabled() || routing6Enabled(); }
};
inline Qit::String8 valueToStrep(VlanRoutingState const& v) { return v.qitStrep(); }

class VlanRoutingStatus : public Qit::Entity {
 public:
#define KELDAL3_VLAN_ROUTING_STATUS_ATTRS(A) \
  A(COLL, vlanRoutingState, VlanRoutingState, ::Qit::RbTreeMap, ::Qit::U32, ::KeldaL3::VlanRoutingState)
  QIT_DECLARE(VlanRoutingStatus, Qit::Entity, "KeldaL3::VlanRoutingStatus", KELDAL3_VLAN_ROUTING_STATUS_ATTRS)
#undef KELDAL3_VLAN_ROUTING_STATUS_ATTRS
  explicit VlanRoutingStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaL3
