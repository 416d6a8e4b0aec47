// The host flow feature's egress VLAN rewrite records, as the unicast agent mounts them:
//
//   KeldaL2::FxL2VlanXlateCfg     one flow's rule: on `intfId`, VLAN `vlanId` leaves as `newVlanId`
//   KeldaL2::FxL2VlanXlateConfig  the rules by flow name ("hardware/kelda/centralStatus/feature/l2/
//                                 fxL2VlanXlateConfig", read by the layer-2 agent)
//   KeldaL2::FxL2VlanXlateStRaw   one flow's result: the interface and VLAN last applied and its code
//                                 (`FxL2VlanXlateStatusCode`: 1 programmed, 9 hardware error)
//   KeldaL2::FxL2VlanXlateStatus  the results by flow name ("...fxL2VlanXlateStatus", written by the agent)
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

#define KELDA_FX_L2_VLAN_XLATE_STATUS_CODES(E) \
  E(fxStatusNone, 0) E(fxStatusProgrammed, 1) E(fxStatusHwError, 9)
QIT_ENUM(FxL2VlanXlateStatusCode, Qit::U32, "FxL2VlanXlateStatusCode", KELDA_FX_L2_VLAN_XLATE_STATUS_CODES)
#undef KELDA_FX_L2_VLAN_XLATE_STATUS_CODES

class FxL2VlanXlateCfg : public Qit::Value {
 public:
#define KELDA_FX_L2_VLAN_XLATE_CFG_ATTRS(A)                            \
  A(SCALAR, flowName, FlowName, ::Qit::String8, )                      \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )                          \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, newVlanId, NewVlanId, ::Bridging::VlanId, ::Bridging::VlanId(1))
  QIT_VALUE(FxL2VlanXlateCfg, Qit::Value, "KeldaL2::FxL2VlanXlateCfg", KELDA_FX_L2_VLAN_XLATE_CFG_ATTRS)
#undef KELDA_FX_L2_VLAN_XLATE_CFG_ATTRS
};

class FxL2VlanXlateConfig : public Qit::Entity {
 public:
#define KELDA_FX_L2_VLAN_XLATE_CONFIG_ATTRS(A)                                                               \
  A(COLL_V, fxL2VlanXlateCfg, FxL2VlanXlateCfg, ::Qit::HashMap, ::Qit::String8, ::KeldaL2::FxL2VlanXlateCfg, \
    flowName)
  QIT_DECLARE(FxL2VlanXlateConfig, Qit::Entity, "KeldaL2::FxL2VlanXlateConfig",
              KELDA_FX_L2_VLAN_XLATE_CONFIG_ATTRS)
#undef KELDA_FX_L2_VLAN_XLATE_CONFIG_ATTRS
  QIT_TYPE_RECORD()
  explicit FxL2VlanXlateConfig(Qit::Name const& name) : Qit::Entity(name) {}
  bool fxL2VlanXlateCfgHas(Qit::String8 const& name) const {
    return fxL2VlanXlateCfg_.findValue(name) != nullptr;
  }
};

class FxL2VlanXlateStRaw : public Qit::Value {
 public:
#define KELDA_FX_L2_VLAN_XLATE_ST_RAW_ATTRS(A)                         \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )                          \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, status, Status, ::KeldaL2::FxL2VlanXlateStatusCode, ::KeldaL2::fxStatusNone)
  QIT_VALUE(FxL2VlanXlateStRaw, Qit::Value, "KeldaL2::FxL2VlanXlateStRaw",
            KELDA_FX_L2_VLAN_XLATE_ST_RAW_ATTRS)
#undef KELDA_FX_L2_VLAN_XLATE_ST_RAW_ATTRS
};

class FxL2VlanXlateStatus : public Qit::Entity {
 public:
#define KELDA_FX_L2_VLAN_XLATE_STATUS_ATTRS(A) \
  A(COLL, fxL2VlanXlateSt, FxL2VlanXlateSt, ::Qit::HashMap, ::Qit::String8, ::KeldaL2::FxL2VlanXlateStRaw)
  QIT_DECLARE(FxL2VlanXlateStatus, Qit::Entity, "KeldaL2::FxL2VlanXlateStatus",
              KELDA_FX_L2_VLAN_XLATE_STATUS_ATTRS)
#undef KELDA_FX_L2_VLAN_XLATE_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit FxL2VlanXlateStatus(Qit::Name const& name) : Qit::Entity(name) {}
  bool fxL2VlanXlateStHas(Qit::String8 const& name) const {
    return fxL2VlanXlateSt_.findValue(name) != nullptr;
  }
};

}  // namespace KeldaL2
