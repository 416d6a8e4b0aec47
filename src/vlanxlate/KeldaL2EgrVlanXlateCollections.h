// The keyed collections of egress VLAN translation: the requests the egress manager watches and the
// results it writes.
//
//   EgrPortVlanXlateConfigDir      PortVlanKey -> EgrPortVlanXlateConfig   (VLAN mapping, sub-interfaces,
//                                  flow rules; watched by the egress manager)
//   EgrPortVlanXlateStatusDir      PortVlanKey -> EgrPortVlanXlateStatus   (the egress manager)
//   EgrVxlanVlanXlateStatusDir     PortVlanKey -> EgrVxlanVlanXlateStatus  (the egress manager)
//   EgrVlanXlateDvpVlanStatusDir   VpVlanKey -> bool  (DVP, VLAN) pairs with an entry (the egress manager)
//   EgrVlanXlateVxlanVfiConfigDir  U32 VFI -> EgrVlanXlateVxlanVfiConfig (VXLAN VNI machine; watched)
//   EgrVlanXlateVxlanVfiStatusDir  U32 VFI -> EgrVlanXlateVxlanVfiStatus (the egress manager)
//
// The unicast agent makes each once, empty and unmounted. Delivery is the framework's, as for the ingress
// collections (KeldaL2VlanXlateCollections.h): inside the writer's call, over a snapshot of the reactors in
// registration order, a throwing reactor contained; an equal write is silent; a lookup or delete of a
// missing key returns the default record.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "vlanxlate/KeldaL2EgrVlanXlateTypes.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

namespace KeldaL2 {

#define KELDAL2_EGR_COLLECTION_(Dir, ATTRS)              \
  QIT_DECLARE(Dir, Qit::Entity, "KeldaL2::" #Dir, ATTRS) \
  QIT_TYPE_RECORD()                                      \
  explicit Dir(Qit::Name const& name) : Qit::Entity(name) {}

class EgrPortVlanXlateConfigDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS(A)                                                  \
  A(COLL_V, egrPortVlanXlateConfig, EgrPortVlanXlateConfig, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::EgrPortVlanXlateConfig, portVlanKey)
  KELDAL2_EGR_COLLECTION_(EgrPortVlanXlateConfigDir, KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS)
#undef KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS
};

class EgrPortVlanXlateStatusDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_DIR_ATTRS(A)                                                  \
  A(COLL_V, egrPortVlanXlateStatus, EgrPortVlanXlateStatus, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::EgrPortVlanXlateStatus, portVlanKey)
  KELDAL2_EGR_COLLECTION_(EgrPortVlanXlateStatusDir, KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_DIR_ATTRS)
#undef KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_DIR_ATTRS
};

class EgrVxlanVlanXlateStatusDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_DIR_ATTRS(A)                                                   \
  A(COLL_V, egrVxlanVlanXlateStatus, EgrVxlanVlanXlateStatus, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::EgrVxlanVlanXlateStatus, portVlanKey)
  KELDAL2_EGR_COLLECTION_(EgrVxlanVlanXlateStatusDir, KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_DIR_ATTRS)
#undef KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_DIR_ATTRS
};

class EgrVlanXlateDvpVlanStatusDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_VLAN_XLATE_DVP_VLAN_STATUS_DIR_ATTRS(A) \
  A(COLL, egrVlanXlateDvpVlanStatus, EgrVlanXlateDvpVlanStatus, ::Qit::HashMap, ::KeldaL2::VpVlanKey, bool)
  KELDAL2_EGR_COLLECTION_(EgrVlanXlateDvpVlanStatusDir, KELDAL2_EGR_VLAN_XLATE_DVP_VLAN_STATUS_DIR_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_DVP_VLAN_STATUS_DIR_ATTRS
};

class EgrVlanXlateVxlanVfiConfigDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_DIR_ATTRS(A)                                    \
  A(COLL_V, egrVlanXlateVxlanVfiConfig, EgrVlanXlateVxlanVfiConfig, ::Qit::HashMap, ::Qit::U32, \
    ::KeldaL2::EgrVlanXlateVxlanVfiConfig, vfi)
  KELDAL2_EGR_COLLECTION_(EgrVlanXlateVxlanVfiConfigDir, KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_DIR_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_DIR_ATTRS
};

class EgrVlanXlateVxlanVfiStatusDir : public Qit::Entity {
 public:
#define KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_DIR_ATTRS(A)                                    \
  A(COLL_V, egrVlanXlateVxlanVfiStatus, EgrVlanXlateVxlanVfiStatus, ::Qit::HashMap, ::Qit::U32, \
    ::KeldaL2::EgrVlanXlateVxlanVfiStatus, vfi)
  KELDAL2_EGR_COLLECTION_(EgrVlanXlateVxlanVfiStatusDir, KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_DIR_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_DIR_ATTRS
};

#undef KELDAL2_EGR_COLLECTION_

}  // namespace KeldaL2
