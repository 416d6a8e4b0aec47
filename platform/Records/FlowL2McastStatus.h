// The flow-programmed L2 multicast status and configuration records of the host's sibling record library
// ("hardware/kelda/centralStatus/feature/l2/flowL2McastStatus"), written by the layer-2 agent's flow
// multicast machine. The stand-in carries the attributes the built subsystems use; the issue of the flow
// multicast machine adds its own.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class FlowL2McastStatus : public Qit::Entity {
 public:
  QIT_DECLARE(FlowL2McastStatus, Qit::Entity, "KeldaL2::FlowL2McastStatus", QIT_NO_ATTRS)
  explicit FlowL2McastStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// The flow-programmed L2 multicast configuration record (the host's configuration side of the same
// feature); no attribute is used by the built subsystems yet.
class FlowL2McastConfig : public Qit::Entity {
 public:
  QIT_DECLARE(FlowL2McastConfig, Qit::Entity, "KeldaL2::FlowL2McastConfig", QIT_NO_ATTRS)
  explicit FlowL2McastConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaL2
