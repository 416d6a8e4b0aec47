// The forwarding library's VXLAN VNI helper records and machine base: the chip side's half of its VNI
// handling.
//
//   OzoHelper::VlanVniMapConfigAction  what a VLAN's VNI configuration asks: 0 map the VLAN to the VNI, 1
//                                      remove only the VNI -> VLAN direction, 2 remove both (the default)
//   OzoHelper::OzoHelperVniConfigEntry {vlanId, vni (VNI-or-none), intfId, action}; the default entry
//                                      {1, none, empty interface, 2} is what a VLAN without one reads
//   OzoHelper::OzoHelperVniConfig      the library's VNI configuration: one entry per VLAN (`configEntry`)
//                                      and its hardware-initialisation request counter (`hwInit`)
//   OzoHelper::OzoHelperVniStatusEntry {vlanId, vni (VNI-or-none), intfId, info}: the chip side's VNI
//                                      status of a VLAN; `info` is the library's and is written as 0
//   OzoHelper::OzoHelperVniStatus      the chip side's VNI status: one entry per VLAN (`statusEntry`)
//                                      and the answer to that counter (`hwInit`)
//   OzoHelper::OzoHelperVni            the named VNI helper object: the configuration and status records
//                                      and the `initialized` flag, with the hardware VNI verification hook
//   OzoHelper::OzoHelperVniSm          the VNI machine base: it watches the configuration and calls the
//                                      chip side's `handleVlanVniMap(vlan)` after a VLAN's entry changed
//                                      (added, rewritten or removed); it replays nothing
//
// The library's own working lies outside this system: the configuration is written by its VNI machines
// (tests and the host harness play them), the status is written by the chip side.
#pragma once

#include <cstdint>

#include "Ozo/OzoHelperDot1x.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

namespace OzoHelper {

#define OZO_VLAN_VNI_MAP_CONFIG_ACTIONS(E) \
  E(vlanVniMapAdd, 0) E(vlanVniMapRemoveVniToVlan, 1) E(vlanVniMapRemoveBoth, 2)
QIT_ENUM(VlanVniMapConfigAction, std::uint32_t, "VlanVniMapConfigAction", OZO_VLAN_VNI_MAP_CONFIG_ACTIONS)
#undef OZO_VLAN_VNI_MAP_CONFIG_ACTIONS

class OzoHelperVniConfigEntry : public Qit::Value {
 public:
#define OZO_HELPER_VNI_CONFIG_ENTRY_ATTRS(A)                           \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, vni, Vni, ::Vxlan::VniOrNone, )                            \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )                          \
  A(SCALAR, action, Action, ::OzoHelper::VlanVniMapConfigAction, ::OzoHelper::vlanVniMapRemoveBoth)
  QIT_VALUE(OzoHelperVniConfigEntry, Qit::Value, "OzoHelper::OzoHelperVniConfigEntry",
            OZO_HELPER_VNI_CONFIG_ENTRY_ATTRS)
#undef OZO_HELPER_VNI_CONFIG_ENTRY_ATTRS
  // True for the default entry: the VLAN has no VNI configuration.
  bool operator!() const { return *this == OzoHelperVniConfigEntry(); }
};
inline Qit::String8 valueToStrep(OzoHelperVniConfigEntry const& v) { return v.qitStrep(); }

class OzoHelperVniStatusEntry : public Qit::Value {
 public:
#define OZO_HELPER_VNI_STATUS_ENTRY_ATTRS(A)                           \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, vni, Vni, ::Vxlan::VniOrNone, )                            \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )                          \
  A(SCALAR, info, Info, ::Qit::U32, 0)
  QIT_VALUE(OzoHelperVniStatusEntry, Qit::Value, "OzoHelper::OzoHelperVniStatusEntry",
            OZO_HELPER_VNI_STATUS_ENTRY_ATTRS)
#undef OZO_HELPER_VNI_STATUS_ENTRY_ATTRS
};
inline Qit::String8 valueToStrep(OzoHelperVniStatusEntry const& v) { return v.qitStrep(); }

class OzoHelperVniConfig : public Qit::Entity {
 public:
#define OZO_HELPER_VNI_CONFIG_ATTRS(A)                                      \
  A(COLL_V, configEntry, ConfigEntry, ::Qit::RbTreeMap, ::Bridging::VlanId, \
    ::OzoHelper::OzoHelperVniConfigEntry, vlanId)                           \
  A(SCALAR, hwInit, HwInit, ::Qit::U32, 0)
  QIT_DECLARE(OzoHelperVniConfig, Qit::Entity, "OzoHelper::OzoHelperVniConfig", OZO_HELPER_VNI_CONFIG_ATTRS)
#undef OZO_HELPER_VNI_CONFIG_ATTRS
  QIT_TYPE_RECORD()
  explicit OzoHelperVniConfig(Qit::Name const& name) : Qit::Entity(name) {}
};

class OzoHelperVniStatus : public Qit::Entity {
 public:
#define OZO_HELPER_VNI_STATUS_ATTRS(A)                                      \
  A(COLL_V, statusEntry, StatusEntry, ::Qit::RbTreeMap, ::Bridging::VlanId, \
    ::OzoHelper::OzoHelperVniStatusEntry, vlanId)                           \
  A(SCALAR, hwInit, HwInit, ::Qit::U32, 0)
  QIT_DECLARE(OzoHelperVniStatus, Qit::Entity, "OzoHelper::OzoHelperVniStatus", OZO_HELPER_VNI_STATUS_ATTRS)
#undef OZO_HELPER_VNI_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit OzoHelperVniStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

class OzoHelperVni : public Ozo::OzoBaseHelper {
 public:
#define OZO_HELPER_VNI_ATTRS(A)                             \
  A(CHILD, config, Config, ::OzoHelper::OzoHelperVniConfig) \
  A(CHILD, status, Status, ::OzoHelper::OzoHelperVniStatus) \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(OzoHelperVni, Ozo::OzoBaseHelper, "OzoHelper::OzoHelperVni", OZO_HELPER_VNI_ATTRS)
#undef OZO_HELPER_VNI_ATTRS
  QIT_TYPE_RECORD()
  // Makes the configuration "config" and the status "status".
  explicit OzoHelperVni(Qit::Name const& name);
  // The library's hook for verifying the hardware VNI state; the chip side's override.
  virtual void verifyHwVni() {}
};

// The VNI machine base. It holds the configuration it watches and the status the chip side writes, and
// calls `handleVlanVniMap(vlan)` synchronously from the configuration's per-VLAN notification while its
// notifications are on and it is no zombie.
class OzoHelperVniSm : public Qit::PtrInterface {
 public:
  class QitConfig;
  OzoHelperVniSm(Qit::Ptr<OzoHelperVniConfig const> const& config,
                 Qit::Ptr<OzoHelperVniStatus> const& status);
  ~OzoHelperVniSm() override;

  Qit::Ptr<OzoHelperVniConfig const> const& helperVniConfig() const { return config_; }
  Qit::Ptr<OzoHelperVniStatus> const& helperVniStatus() const { return status_; }

  // The chip side's hook: the configuration entry of `vlan` changed.
  virtual void handleVlanVniMap(Bridging::VlanId vlan) { (void)vlan; }

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;
  bool zombie() const { return zombie_; }

 private:
  Qit::Ptr<OzoHelperVniConfig const> config_;
  Qit::Ptr<OzoHelperVniStatus> status_;
  Qit::Ptr<QitConfig> configReactor_;
  bool zombie_ = false;
};

}  // namespace OzoHelper
