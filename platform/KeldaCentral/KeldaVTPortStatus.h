// The chip layer's port VLAN-translation status ("hardware/kelda/xlate/vtportstatus"): the physical
// parents of sub-interfaces that have internal VLANs mapped (`portList`, interface -> true). The unicast
// agent empties it when its mounts complete; the sub-interface machinery fills it.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

class KeldaVTPortStatus : public Qit::Entity {
 public:
#define KELDA_VT_PORT_STATUS_ATTRS(A) A(COLL, portList, PortList, ::Qit::HashMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(KeldaVTPortStatus, Qit::Entity, "KeldaCentral::KeldaVTPortStatus", KELDA_VT_PORT_STATUS_ATTRS)
#undef KELDA_VT_PORT_STATUS_ATTRS
  explicit KeldaVTPortStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral
