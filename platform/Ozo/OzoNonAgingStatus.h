// The forwarding library's record of the MAC addresses that must not age (`Ozo::NonAgingStatus`): the MAC
// and VLAN pairs it lists are kept in the MAC table even when every chip module has aged them out.
// A lookup of a missing pair reads false and never inserts.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"

namespace Ozo {

class NonAgingStatus : public Qit::Entity {
 public:
#define OZO_NON_AGING_STATUS_ATTRS(A) \
  A(COLL, nonAgingMac, NonAgingMac, ::Qit::HashMap, ::Bridging::MacVlanPair, bool)
  QIT_DECLARE(NonAgingStatus, Qit::Entity, "Ozo::NonAgingStatus", OZO_NON_AGING_STATUS_ATTRS)
#undef OZO_NON_AGING_STATUS_ATTRS
  explicit NonAgingStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo
