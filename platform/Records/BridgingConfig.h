// The host bridging library's mounted records that the layer-2 agent reads or writes:
//   Bridging::Config                       the bridging configuration ("bridging/config"): per switch
//                                          interface (`switchIntfConfig`) its native VLAN and switchport
//                                          mode, per VLAN
//                                          (`fdbConfig`) the configured static hosts by MAC address, and
//                                          per configured VLAN (`vlanConfig`) its member interfaces
//   Bridging::StormControl::Config         the storm-control configuration ("bridging/stormcontrol/config")
//   Bridging::StormControl::AllStatus      the storm-control status the agent writes
//                                          ("bridging/stormcontrol/status/all")
// The stand-in records carry the attributes the built subsystems read; the issues that read more add them.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging {

// How a switch interface carries VLANs: 0 untagged in its native VLAN only, else tagged.
enum class SwitchportMode : std::uint32_t { access = 0, trunk = 1, dot1qTunnel = 2 };

// The configuration of one switch interface: the interface it belongs to, its native (untagged) VLAN and
// its switchport mode.
struct SwitchIntfConfig {
  Nexo::IntfId intfId;
  VlanId nativeVlan = VlanId::unchecked(0);
  SwitchportMode switchportMode = SwitchportMode::access;
  SwitchIntfConfig() = default;
  explicit SwitchIntfConfig(VlanId native) : nativeVlan(native) {}
  SwitchIntfConfig(Nexo::IntfId const& intf, VlanId native, SwitchportMode mode)
      : intfId(intf), nativeVlan(native), switchportMode(mode) {}
  friend bool operator==(SwitchIntfConfig const&, SwitchIntfConfig const&) = default;
};

// One configured static host of a VLAN.
class ConfiguredHost : public Qit::Value {
 public:
#define BRIDGING_CONFIGURED_HOST_ATTRS(A)                         \
  A(SCALAR, macAddr, MacAddr, ::Nexo::EthAddr, ::Nexo::EthAddr()) \
  A(SCALAR, intf, Intf, ::Nexo::IntfId, ::Nexo::IntfId())
  QIT_VALUE(ConfiguredHost, Qit::Value, "Bridging::ConfiguredHost", BRIDGING_CONFIGURED_HOST_ATTRS)
#undef BRIDGING_CONFIGURED_HOST_ATTRS
};
inline Qit::String8 valueToStrep(ConfiguredHost const& v) { return v.qitStrep(); }

// The configuration of one VLAN's forwarding database.
class FdbConfig : public Qit::PtrInterface {
 public:
#define BRIDGING_FDB_CONFIG_ATTRS(A)                                                                     \
  A(SCALAR, fid, Fid, ::Qit::U16, 0)                                                                     \
  A(COLL_V, configuredHost, ConfiguredHost, ::Qit::HashMap, ::Nexo::EthAddr, ::Bridging::ConfiguredHost, \
    macAddr)
  QIT_DECLARE(FdbConfig, Qit::PtrInterface, "Bridging::FdbConfig", BRIDGING_FDB_CONFIG_ATTRS)
#undef BRIDGING_FDB_CONFIG_ATTRS
  explicit FdbConfig(std::uint16_t fid) { fidIs(fid); }
};

// One configured VLAN: its configured member interfaces (`intf`, a set).
class VlanConfig : public Qit::PtrInterface {
 public:
#define BRIDGING_VLAN_CONFIG_ATTRS(A)       \
  A(RO, vlanId, VlanId, ::Bridging::VlanId) \
  A(COLL, intf, Intf, ::Qit::HashMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(VlanConfig, Qit::PtrInterface, "Bridging::VlanConfig", BRIDGING_VLAN_CONFIG_ATTRS)
#undef BRIDGING_VLAN_CONFIG_ATTRS
  explicit VlanConfig(Bridging::VlanId vlan) { vlanIdIs(vlan); }
  QIT_PLAIN_TYPE_RECORD()
};

class Config : public Qit::Entity {
 public:
#define BRIDGING_CONFIG_ATTRS(A)                                                                            \
  A(COLL, switchIntfConfig, SwitchIntfConfig, ::Qit::HashMap, ::Nexo::IntfId, ::Bridging::SwitchIntfConfig) \
  A(COLL, fdbConfig, FdbConfig, ::Qit::RbTreeMap, ::Qit::U16, ::Qit::Ptr<::Bridging::FdbConfig>)            \
  A(COLL, vlanConfig, VlanConfig, ::Qit::RbTreeMap, ::Bridging::VlanId, ::Qit::Ptr<::Bridging::VlanConfig>)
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
