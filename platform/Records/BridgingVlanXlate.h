// The host bridging library's VLAN mapping records, as the forwarding library's VLAN mapping machine hands
// them to a chip family's half:
//   Bridging::VlanXlateKey       the arriving VLAN of a mapping (`vlanId`) and a second 16-bit field
//                                (`innerVlan`) that only egress mappings use
//   Bridging::VlanXlateMapping   what the VLAN becomes: the translated VLAN id as configured (`vlanId`,
//                                a number; the chip family checks it as a VLAN id), and whether the
//                                mapping is a dot1q tunnel (`tunnel`)
//   Bridging::VlanXlateStatusDir the forwarding library's record of the mappings it has programmed per
//                                interface ("bridging/vlanxlate/status"): true per interface whose mappings
//                                all went in; a chip family empties it when its machine starts
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging {

class VlanXlateKey : public Qit::Value {
 public:
#define BRIDGING_VLAN_XLATE_KEY_ATTRS(A)                               \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, innerVlan, InnerVlan, ::Qit::U16, 0)
  QIT_VALUE(VlanXlateKey, Qit::Value, "Bridging::VlanXlateKey", BRIDGING_VLAN_XLATE_KEY_ATTRS)
#undef BRIDGING_VLAN_XLATE_KEY_ATTRS
};

class VlanXlateMapping : public Qit::Value {
 public:
#define BRIDGING_VLAN_XLATE_MAPPING_ATTRS(A) \
  A(SCALAR, vlanId, VlanId, ::Qit::U16, 1)   \
  A(SCALAR, tunnel, Tunnel, bool, false)
  QIT_VALUE(VlanXlateMapping, Qit::Value, "Bridging::VlanXlateMapping", BRIDGING_VLAN_XLATE_MAPPING_ATTRS)
#undef BRIDGING_VLAN_XLATE_MAPPING_ATTRS
};

class VlanXlateStatusDir : public Qit::Entity {
 public:
#define BRIDGING_VLAN_XLATE_STATUS_DIR_ATTRS(A) \
  A(COLL, vlanXlateStatus, VlanXlateStatus, ::Qit::HashMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(VlanXlateStatusDir, Qit::Entity, "Bridging::VlanXlateStatusDir",
              BRIDGING_VLAN_XLATE_STATUS_DIR_ATTRS)
#undef BRIDGING_VLAN_XLATE_STATUS_DIR_ATTRS
  explicit VlanXlateStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Bridging
