// Ozo::OzoCommonSmData: the forwarding library's common data of its state machines, shared by every machine
// of an agent; the central chip library's feature-agent data (KeldaCentral::FeatureAgentCommonSmData)
// extends it with the chip layer's maps.
//
//   portToLag    member interface -> the port-channel interface it belongs to (the empty interface when it
//                belongs to none)
//   intf         the interfaces the library knows: present while the entry exists and is true
//   mlagIntfPort the interfaces that are ports of an MLAG interface (entry true)
//   lagToPort    port-channel interface -> its member interfaces (an empty list when it has none)
// The host's interface layer writes it; machines read it. A lookup of a missing key never inserts.
#pragma once

#include "Ozo/OzoPortList.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Records/Nexo.h"

namespace Ozo {

class OzoCommonSmData : public Qit::Entity {
 public:
#define OZO_COMMON_SM_DATA_ATTRS(A)                                             \
  A(COLL, portToLag, PortToLag, ::Qit::HashMap, ::Nexo::IntfId, ::Nexo::IntfId) \
  A(COLL, intf, Intf, ::Qit::HashMap, ::Nexo::IntfId, bool)                     \
  A(COLL, mlagIntfPort, MlagIntfPort, ::Qit::HashMap, ::Nexo::IntfId, bool)     \
  A(COLL, lagToPort, LagToPort, ::Qit::HashMap, ::Nexo::IntfId, ::Ozo::OzoPortList)
  QIT_DECLARE(OzoCommonSmData, Qit::Entity, "Ozo::OzoCommonSmData", OZO_COMMON_SM_DATA_ATTRS)
#undef OZO_COMMON_SM_DATA_ATTRS

  explicit OzoCommonSmData(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo
