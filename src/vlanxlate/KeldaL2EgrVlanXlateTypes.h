// The keys of egress VLAN translation and its requests and results.
//
//   DvpVlanKey                  (destination virtual port, VLAN): keys the entry ids of a DVP entry
//   DvpVfiKey                   (destination virtual port, VFI): the same for DVP and VFI entries
//   EgrPortVlanXlateConfig      (interface, VLAN) -> translate to outVlanId on egress; tunnel: the
//   dot1q-tunnel
//                               profile (and the inner VLAN of port-group entries); dropTag: leave untagged
//   EgrPortVlanXlateStatus      (interface, VLAN): the outcome (hwProgramStatusType) and the VLAN asked for
//   EgrVxlanVlanXlateStatus     (interface, VLAN): the DVP entry of a VXLAN edge is placed (or not), with the
//                               VLAN written and the edge's virtual port
//   EgrVlanXlateVxlanVfiConfig  VFI -> the VNI its packets get on egress
//   EgrVlanXlateVxlanVfiStatus  VFI: its configuration was handled on the chips
//
// Values of the framework. The two keys order by the virtual port, then the second attribute, and hash as
// VpVlanKey does. A record equal to its default stands for absent (`!v`): a missing status reads as
// vlanXlateSuccess with outVlanId 0, so presence is told by `!v`, never by hwProgramStatus alone.
#pragma once

#include <cstddef>

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"
#include "Records/Vxlan.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

namespace KeldaL2 {

class DvpVlanKey : public Qit::HashedValue<DvpVlanKey> {
 public:
#define KELDAL2_DVP_VLAN_KEY_ATTRS(A) \
  A(RO, dvp, Dvp, Qit::U32, 0)        \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1))
  QIT_VALUE(DvpVlanKey, Qit::HashedValue<DvpVlanKey>, "KeldaL2::DvpVlanKey", KELDAL2_DVP_VLAN_KEY_ATTRS)
#undef KELDAL2_DVP_VLAN_KEY_ATTRS
  Qit::U32 hash() const noexcept { return virtualPortKeyHash(dvp(), vlanId().value()); }
  std::size_t qitHash() const noexcept { return hash(); }
  friend bool operator<(DvpVlanKey const& a, DvpVlanKey const& b) { return a.qitCompare(b) < 0; }
  friend bool operator<=(DvpVlanKey const& a, DvpVlanKey const& b) { return !(b < a); }
  friend bool operator>(DvpVlanKey const& a, DvpVlanKey const& b) { return b < a; }
  friend bool operator>=(DvpVlanKey const& a, DvpVlanKey const& b) { return !(a < b); }
};

class DvpVfiKey : public Qit::HashedValue<DvpVfiKey> {
 public:
#define KELDAL2_DVP_VFI_KEY_ATTRS(A) \
  A(RO, dvp, Dvp, Qit::U32, 0)       \
  A(RO, vfi, Vfi, Qit::U16, 0)
  QIT_VALUE(DvpVfiKey, Qit::HashedValue<DvpVfiKey>, "KeldaL2::DvpVfiKey", KELDAL2_DVP_VFI_KEY_ATTRS)
#undef KELDAL2_DVP_VFI_KEY_ATTRS
  Qit::U32 hash() const noexcept { return virtualPortKeyHash(dvp(), vfi()); }
  std::size_t qitHash() const noexcept { return hash(); }
  friend bool operator<(DvpVfiKey const& a, DvpVfiKey const& b) { return a.qitCompare(b) < 0; }
  friend bool operator<=(DvpVfiKey const& a, DvpVfiKey const& b) { return !(b < a); }
  friend bool operator>(DvpVfiKey const& a, DvpVfiKey const& b) { return b < a; }
  friend bool operator>=(DvpVfiKey const& a, DvpVfiKey const& b) { return !(a < b); }
};

class EgrPortVlanXlateConfig : public Qit::Value {
 public:
#define KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_ATTRS(A)                      \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, )         \
  A(RO, outVlanId, OutVlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, tunnel, Tunnel, bool, false)                                     \
  A(NOARG, dropTag, DropTag, bool, false)
  QIT_VALUE(EgrPortVlanXlateConfig, Qit::Value, "KeldaL2::EgrPortVlanXlateConfig",
            KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_ATTRS)
#undef KELDAL2_EGR_PORT_VLAN_XLATE_CONFIG_ATTRS
  bool operator!() const { return *this == EgrPortVlanXlateConfig(); }
};

class EgrPortVlanXlateStatus : public Qit::Value {
 public:
#define KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_ATTRS(A)                                          \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, )                             \
  A(RO, hwProgramStatus, HwProgramStatus, ::KeldaL2::hwProgramStatusType, vlanXlateSuccess_) \
  A(RO, outVlanId, OutVlanId, Qit::U16, 0)
  QIT_VALUE(EgrPortVlanXlateStatus, Qit::Value, "KeldaL2::EgrPortVlanXlateStatus",
            KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_ATTRS)
#undef KELDAL2_EGR_PORT_VLAN_XLATE_STATUS_ATTRS
  bool operator!() const { return *this == EgrPortVlanXlateStatus(); }
};

class EgrVxlanVlanXlateStatus : public Qit::Value {
 public:
#define KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_ATTRS(A)             \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  A(RO, hwProgramStatus, HwProgramStatus, bool, false)           \
  A(RO, outVlanId, OutVlanId, Qit::U16, 0)                       \
  A(RO, svp, Svp, Qit::U32, 0)
  QIT_VALUE(EgrVxlanVlanXlateStatus, Qit::Value, "KeldaL2::EgrVxlanVlanXlateStatus",
            KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_ATTRS)
#undef KELDAL2_EGR_VXLAN_VLAN_XLATE_STATUS_ATTRS
  bool operator!() const { return *this == EgrVxlanVlanXlateStatus(); }
};

class EgrVlanXlateVxlanVfiConfig : public Qit::Value {
 public:
#define KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_ATTRS(A) \
  A(RO, vfi, Vfi, Qit::U32, 0)                           \
  A(RO, vni, Vni, ::Vxlan::Vni, )
  QIT_VALUE(EgrVlanXlateVxlanVfiConfig, Qit::Value, "KeldaL2::EgrVlanXlateVxlanVfiConfig",
            KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_CONFIG_ATTRS
  bool operator!() const { return *this == EgrVlanXlateVxlanVfiConfig(); }
};

class EgrVlanXlateVxlanVfiStatus : public Qit::Value {
 public:
#define KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_ATTRS(A) \
  A(RO, vfi, Vfi, Qit::U32, 0)                           \
  A(RO, status, Status, bool, false)
  QIT_VALUE(EgrVlanXlateVxlanVfiStatus, Qit::Value, "KeldaL2::EgrVlanXlateVxlanVfiStatus",
            KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_STATUS_ATTRS
  bool operator!() const { return *this == EgrVlanXlateVxlanVfiStatus(); }
};

}  // namespace KeldaL2
