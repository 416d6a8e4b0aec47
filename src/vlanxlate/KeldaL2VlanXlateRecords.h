// The ingress VLAN translation requests and results: what the switchport VLAN mapping, the sub-interfaces
// and the VXLAN machines ask of the ingress VLAN translation manager, and what it made of each request.
//
//   PortVlanXlateConfig  (interface, VLAN) -> re-tag with outVlanId; tunnel: the dot1q-tunnel profile
//   VlanXlateSvpConfig   (interface, VLAN) -> the edge source virtual port, and the port-channel id the
//                        writer found (tgid)
//   PortVlanXlateStatus  (interface, VLAN): whether the entry was placed on every chip it goes to, with
//                        the VLAN and the virtual port programmed (0: none)
//   VlanSvpConfig        VLAN -> the source virtual port of its routed traffic, recirculated
//   VlanSvpStatus        VLAN: its VLAN-to-SVP entry is placed
//
// Values of the framework, keyed by their first attribute in the collections of
// KeldaL2VlanXlateCollections.h. Every attribute is a constructor argument and read-only: a writer builds the
// value it stores, and by name a record can be read, not written. A value equal to its default stands for
// absent, which is what a lookup of a missing key returns (its key is the default key, not the key asked
// for); `!v` tests for it on the two configurations keyed by interface. A VlanSvpConfig of (VLAN 1, SVP 0)
// equals its default and so reads as absent.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

class PortVlanXlateConfig : public Qit::Value {
 public:
#define KELDAL2_PORT_VLAN_XLATE_CONFIG_ATTRS(A)                          \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, )         \
  A(RO, outVlanId, OutVlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, tunnel, Tunnel, bool, false)
  QIT_VALUE(PortVlanXlateConfig, Qit::Value, "KeldaL2::PortVlanXlateConfig",
            KELDAL2_PORT_VLAN_XLATE_CONFIG_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_CONFIG_ATTRS
  bool operator!() const { return *this == PortVlanXlateConfig(); }
};

class VlanXlateSvpConfig : public Qit::Value {
 public:
#define KELDAL2_VLAN_XLATE_SVP_CONFIG_ATTRS(A)                   \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  A(RO, svp, Svp, Qit::U32, 0)                                   \
  A(RO, tgid, Tgid, Qit::U16, 0)
  QIT_VALUE(VlanXlateSvpConfig, Qit::Value, "KeldaL2::VlanXlateSvpConfig",
            KELDAL2_VLAN_XLATE_SVP_CONFIG_ATTRS)
#undef KELDAL2_VLAN_XLATE_SVP_CONFIG_ATTRS
  bool operator!() const { return *this == VlanXlateSvpConfig(); }
};

class PortVlanXlateStatus : public Qit::Value {
 public:
#define KELDAL2_PORT_VLAN_XLATE_STATUS_ATTRS(A)                  \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  A(RO, hwProgramStatus, HwProgramStatus, bool, false)           \
  A(RO, outVlanId, OutVlanId, Qit::U16, 0)                       \
  A(RO, svp, Svp, Qit::U32, 0)
  QIT_VALUE(PortVlanXlateStatus, Qit::Value, "KeldaL2::PortVlanXlateStatus",
            KELDAL2_PORT_VLAN_XLATE_STATUS_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_STATUS_ATTRS
};

class VlanSvpConfig : public Qit::Value {
 public:
#define KELDAL2_VLAN_SVP_CONFIG_ATTRS(A)                           \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, svp, Svp, Qit::U32, 0)
  QIT_VALUE(VlanSvpConfig, Qit::Value, "KeldaL2::VlanSvpConfig", KELDAL2_VLAN_SVP_CONFIG_ATTRS)
#undef KELDAL2_VLAN_SVP_CONFIG_ATTRS
};

class VlanSvpStatus : public Qit::Value {
 public:
#define KELDAL2_VLAN_SVP_STATUS_ATTRS(A)                           \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, svp, Svp, Qit::U32, 0)                                     \
  A(RO, status, Status, bool, false)
  QIT_VALUE(VlanSvpStatus, Qit::Value, "KeldaL2::VlanSvpStatus", KELDAL2_VLAN_SVP_STATUS_ATTRS)
#undef KELDAL2_VLAN_SVP_STATUS_ATTRS
};

}  // namespace KeldaL2
