// The host's sub-interface and pseudowire records, as the unicast agent mounts them:
//
//   Interface::SubIntfConfig / SubIntfConfigDir   a sub-interface's parent interface and VLAN tag
//                                                 ("interface/config/subintf", read by the layer-2 agent)
//   Interface::SubIntfStatus / SubIntfStatusDir   the internal VLAN the host gave the sub-interface (0: none
//                                                 yet) ("interface/status/subintf", read)
//   Interface::Hardware::SubIntfStatus / ...Dir   per sub-interface whether its mapping is in hardware
//                                                 ("interface/hardware/status/subintf", written by the
//                                                 forwarding library's sub-interface machine)
//   Pseudowire::Status, OzoPw::PwHwStatus         the pseudowire records the machine is built with (held
//                                                 only: no pseudowire is bridged here)
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace Interface {

class SubIntfConfig : public Qit::Value {
 public:
#define INTERFACE_SUB_INTF_CONFIG_ATTRS(A)            \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )         \
  A(SCALAR, parentIntf, ParentIntf, ::Nexo::IntfId, ) \
  A(SCALAR, vlanTag, VlanTag, ::Qit::U16, 0)
  QIT_VALUE(SubIntfConfig, Qit::Value, "Interface::SubIntfConfig", INTERFACE_SUB_INTF_CONFIG_ATTRS)
#undef INTERFACE_SUB_INTF_CONFIG_ATTRS
};

class SubIntfConfigDir : public Qit::Entity {
 public:
#define INTERFACE_SUB_INTF_CONFIG_DIR_ATTRS(A) \
  A(COLL_V, subIntfConfig, SubIntfConfig, ::Qit::HashMap, ::Nexo::IntfId, ::Interface::SubIntfConfig, intfId)
  QIT_DECLARE(SubIntfConfigDir, Qit::Entity, "Interface::SubIntfConfigDir",
              INTERFACE_SUB_INTF_CONFIG_DIR_ATTRS)
#undef INTERFACE_SUB_INTF_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit SubIntfConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class SubIntfStatus : public Qit::Value {
 public:
#define INTERFACE_SUB_INTF_STATUS_ATTRS(A)    \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, ) \
  A(SCALAR, internalVlan, InternalVlan, ::Qit::U16, 0)
  QIT_VALUE(SubIntfStatus, Qit::Value, "Interface::SubIntfStatus", INTERFACE_SUB_INTF_STATUS_ATTRS)
#undef INTERFACE_SUB_INTF_STATUS_ATTRS
};

class SubIntfStatusDir : public Qit::Entity {
 public:
#define INTERFACE_SUB_INTF_STATUS_DIR_ATTRS(A) \
  A(COLL_V, subIntfStatus, SubIntfStatus, ::Qit::HashMap, ::Nexo::IntfId, ::Interface::SubIntfStatus, intfId)
  QIT_DECLARE(SubIntfStatusDir, Qit::Entity, "Interface::SubIntfStatusDir",
              INTERFACE_SUB_INTF_STATUS_DIR_ATTRS)
#undef INTERFACE_SUB_INTF_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit SubIntfStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Interface

namespace Interface::Hardware {

class SubIntfStatus : public Qit::Value {
 public:
#define INTERFACE_HW_SUB_INTF_STATUS_ATTRS(A) \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, ) \
  A(SCALAR, programmed, Programmed, bool, false)
  QIT_VALUE(SubIntfStatus, Qit::Value, "Interface::Hardware::SubIntfStatus",
            INTERFACE_HW_SUB_INTF_STATUS_ATTRS)
#undef INTERFACE_HW_SUB_INTF_STATUS_ATTRS
};

class SubIntfStatusDir : public Qit::Entity {
 public:
#define INTERFACE_HW_SUB_INTF_STATUS_DIR_ATTRS(A)                         \
  A(COLL_V, subIntfStatus, SubIntfStatus, ::Qit::HashMap, ::Nexo::IntfId, \
    ::Interface::Hardware::SubIntfStatus, intfId)
  QIT_DECLARE(SubIntfStatusDir, Qit::Entity, "Interface::Hardware::SubIntfStatusDir",
              INTERFACE_HW_SUB_INTF_STATUS_DIR_ATTRS)
#undef INTERFACE_HW_SUB_INTF_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit SubIntfStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Interface::Hardware

namespace Pseudowire {

class Status : public Qit::Entity {
 public:
  QIT_TYPE_RECORD()
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Pseudowire

namespace OzoPw {

class PwHwStatus : public Qit::Entity {
 public:
  QIT_TYPE_RECORD()
  explicit PwHwStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace OzoPw
