// The host layer-3 side's routing status record: the switch's router MAC address and its virtual router
// MAC address, which the layer-2 agents read to recognise the router MAC entries of VXLAN routing. The
// stand-in carries only those two; the all-zero address means none.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaL3 {

class RoutingStatus : public Qit::Entity {
 public:
#define KELDAL3_ROUTING_STATUS_ATTRS(A)                    \
  A(SCALAR, routerMacAddr, RouterMacAddr, ::Nexo::EthAddr) \
  A(SCALAR, vrMacAddr, VrMacAddr, ::Nexo::EthAddr)
  QIT_DECLARE(RoutingStatus, Qit::Entity, "KeldaL3::RoutingStatus", KELDAL3_ROUTING_STATUS_ATTRS)
#undef KELDAL3_ROUTING_STATUS_ATTRS
  explicit RoutingStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaL3
