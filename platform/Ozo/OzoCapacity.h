// The forwarding library's capacity records: OzoCapacity::TableCapacity is the capacity report of one
// hardware table ("hardware/capacity/status/l2" for the L2 table), written by the agent's capacity machine.
// The stand-in carries the attributes the built subsystems use; the capacity machine's issue adds its own.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace OzoCapacity {

class TableCapacity : public Qit::Entity {
 public:
  QIT_DECLARE(TableCapacity, Qit::Entity, "OzoCapacity::TableCapacity", QIT_NO_ATTRS)
  explicit TableCapacity(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace OzoCapacity
