// The host bridging library's mounted records that the layer-2 agent reads or writes:
//   Bridging::Config                       the bridging configuration ("bridging/config"): per switch
//                                          interface (`switchIntfConfig`) its native VLAN
//   Bridging::StormControl::Config         the storm-control configuration ("bridging/stormcontrol/config")
//   Bridging::StormControl::AllStatus      the storm-control status the agent writes
//                                          ("bridging/stormcontrol/status/all")
// The stand-in records carry the attributes the built subsystems read; the issues that read more add them.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging {

// The configuration of one switch interface: its native (untagged) VLAN.
struct SwitchIntfConfig {
  VlanId nativeVlan = VlanId::unchecked(0);
  SwitchIntfConfig() = default;
  explicit SwitchIntfConfig(VlanId native) : nativeVlan(native) {}
  friend bool operator==(SwitchIntfConfig const&, SwitchIntfConfig const&) = default;
};

class Config : public Qit::Entity {
 public:
#define BRIDGING_CONFIG_ATTRS(A) \
  A(COLL, switchIntfConfig, SwitchIntfConfig, ::Qit::HashMap, ::Nexo::IntfId, ::Bridging::SwitchIntfConfig)
  QIT_DECLARE(Config, Qit::Entity, "Bridging::Config", BRIDGING_CONFIG_ATTRS)
#undef BRIDGING_CONFIG_ATTRS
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
