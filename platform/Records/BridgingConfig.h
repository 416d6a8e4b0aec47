// The host bridging library's mounted records that the layer-2 agent reads or writes:
//   Bridging::Config                       the bridging configuration ("bridging/config")
//   Bridging::StormControl::Config         the storm-control configuration ("bridging/stormcontrol/config")
//   Bridging::StormControl::AllStatus      the storm-control status the agent writes
//                                          ("bridging/stormcontrol/status/all")
// The stand-in records carry the attributes the built subsystems read; the issues that read more add them.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Bridging {

class Config : public Qit::Entity {
 public:
  QIT_DECLARE(Config, Qit::Entity, "Bridging::Config", QIT_NO_ATTRS)
  explicit Config(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

namespace StormControl {

class Config : public Qit::Entity {
 public:
  QIT_DECLARE(Config, Qit::Entity, "Bridging::StormControl::Config", QIT_NO_ATTRS)
  explicit Config(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class AllStatus : public Qit::Entity {
 public:
  QIT_DECLARE(AllStatus, Qit::Entity, "Bridging::StormControl::AllStatus", QIT_NO_ATTRS)
  explicit AllStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace StormControl
}  // namespace Bridging
