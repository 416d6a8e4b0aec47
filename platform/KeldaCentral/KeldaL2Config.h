// The central chip library's layer-2 global configuration ("hardware/kelda/globalConfig/layer2"), written by
// the multicast agent and read by the chip layer: whether IGMP snooping is on for the whole switch
// (`enableSnoopingOnSwitch`) and, per VLAN, whether the VLAN is snooped (`snoopedVlan`; a VLAN without an
// entry reads as false). What the chip layer does with them lies outside this system.
//
// `Kelda::hwFabricStatusDirBaseName()` is the path of the platform's fabric status directory.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Types.h"
#include "Records/Bridging.h"

namespace KeldaCentral {

class KeldaL2Config : public Qit::Entity {
 public:
#define KELDA_L2_CONFIG_ATTRS(A)                                         \
  A(SCALAR, enableSnoopingOnSwitch, EnableSnoopingOnSwitch, bool, false) \
  A(COLL, snoopedVlan, SnoopedVlan, ::Qit::RbTreeMap, ::Bridging::VlanId, bool)
  QIT_DECLARE(KeldaL2Config, Qit::Entity, "KeldaCentral::KeldaL2Config", KELDA_L2_CONFIG_ATTRS)
#undef KELDA_L2_CONFIG_ATTRS
  explicit KeldaL2Config(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral

namespace Kelda {

inline Qit::String8 hwFabricStatusDirBaseName() { return "hardware/kelda/fabric/status"; }

}  // namespace Kelda
