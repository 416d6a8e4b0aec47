// The VLAN topology records of the central status, mounted read-only from
// "hardware/kelda/centralStatus/feature/vlanTopo/vlanToTopo": per VLAN its spanning-tree group
// (`vlanToTopo`), its class id (`vlanToClassId`) and its profile id (`vlanToProfileId`). A VLAN missing
// from a collection reads as 0.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Records/Bridging.h"

namespace KeldaVlanTopo {

class VlanToTopoDir : public Qit::Entity {
 public:
#define KELDA_VLAN_TO_TOPO_DIR_ATTRS(A)                                                 \
  A(COLL, vlanToTopo, VlanToTopo, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::U16)       \
  A(COLL, vlanToClassId, VlanToClassId, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::U16) \
  A(COLL, vlanToProfileId, VlanToProfileId, ::Qit::HashMap, ::Bridging::VlanId, ::Qit::I8)
  QIT_DECLARE(VlanToTopoDir, Qit::Entity, "KeldaVlanTopo::VlanToTopoDir", KELDA_VLAN_TO_TOPO_DIR_ATTRS)
#undef KELDA_VLAN_TO_TOPO_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanToTopoDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaVlanTopo
