// The host MLAG library's status record ("mlag/status"), read by the layer-2 agents. The stand-in carries
// the attributes the built subsystems read; the issues that read more add them.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Mlag {

class Status : public Qit::Entity {
 public:
  QIT_DECLARE(Status, Qit::Entity, "Mlag::Status", QIT_NO_ATTRS)
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Mlag
