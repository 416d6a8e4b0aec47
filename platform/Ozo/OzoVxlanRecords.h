// The forwarding library's VXLAN records that a chip feature agent makes for its VXLAN machines, each a
// named child of the agent:
//
//   Ozo::VXLAN::OzoVxlanInfo        the VXLAN information the machines share ("vxlanInfo")
//   Ozo::VXLAN::VtepConfigDir       the tunnel endpoints' configuration ("vtepConfigDir")
//   Ozo::VXLAN::VtepStatusDir       the tunnel endpoints' status ("vtepStatusDir")
//   Ozo::VXLAN::VtepGroupConfigDir  the tunnel endpoint groups' configuration ("vtepGroupConfigDir")
//   Ozo::VXLAN::VtepGroupStatusDir  the tunnel endpoint groups' status ("vtepGroupStatusDir")
//
// The library's machines fill and read them; this system only makes them and hands them to the machines.
// They carry no attributes here: what the library keeps in them lies outside this system.
//
// And one the library writes for the chip feature agent to read, mounted at
// "hardware/kelda/tunnel/vxlan/herVtepStatus":
//
//   Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir  the remote VTEPs flooded frames are replicated to in hardware
//                                           (head-end replication), keyed by address (`herVtepStatus`)
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"

namespace Ozo::VXLAN {

class OzoVxlanInfo : public Qit::Entity {
 public:
  QIT_DECLARE(OzoVxlanInfo, Qit::Entity, "Ozo::VXLAN::OzoVxlanInfo", QIT_NO_ATTRS)
  explicit OzoVxlanInfo(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VtepConfigDir : public Qit::Entity {
 public:
  QIT_DECLARE(VtepConfigDir, Qit::Entity, "Ozo::VXLAN::VtepConfigDir", QIT_NO_ATTRS)
  explicit VtepConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VtepStatusDir : public Qit::Entity {
 public:
  QIT_DECLARE(VtepStatusDir, Qit::Entity, "Ozo::VXLAN::VtepStatusDir", QIT_NO_ATTRS)
  explicit VtepStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VtepGroupConfigDir : public Qit::Entity {
 public:
  QIT_DECLARE(VtepGroupConfigDir, Qit::Entity, "Ozo::VXLAN::VtepGroupConfigDir", QIT_NO_ATTRS)
  explicit VtepGroupConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VtepGroupStatusDir : public Qit::Entity {
 public:
  QIT_DECLARE(VtepGroupStatusDir, Qit::Entity, "Ozo::VXLAN::VtepGroupStatusDir", QIT_NO_ATTRS)
  explicit VtepGroupStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class OzoVxlanHwHerVtepStatusDir : public Qit::Entity {
 public:
#define OZO_VXLAN_HW_HER_VTEP_STATUS_DIR_ATTRS(A) \
  A(COLL, herVtepStatus, HerVtepStatus, ::Qit::RbTreeMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(OzoVxlanHwHerVtepStatusDir, Qit::Entity, "Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir",
              OZO_VXLAN_HW_HER_VTEP_STATUS_DIR_ATTRS)
#undef OZO_VXLAN_HW_HER_VTEP_STATUS_DIR_ATTRS
  explicit OzoVxlanHwHerVtepStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo::VXLAN
