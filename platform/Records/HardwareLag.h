// The host port-channel library's hardware configuration ("hardware/lag/config", `Hardware::Lag::Config`):
// how the port channels are programmed on the chips. A feature agent mounts it and its base holds it
// (`hwLagConfig`); the host's VLAN status library reads it when it writes the physical interfaces' VLAN
// status. It carries no attributes here: this system only hands it on.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Hardware::Lag {

class Config : public Qit::Entity {
 public:
  QIT_DECLARE(Config, Qit::Entity, "Hardware::Lag::Config", QIT_NO_ATTRS)
  explicit Config(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Hardware::Lag
