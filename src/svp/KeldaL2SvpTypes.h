// The keys and entries of source virtual port (SVP) requests and results.
//
//   PortTagKey               {port, tag}: an interface's tagged (true) or native (false) traffic, the key of
//                            a VFI edge port. Ordered by port, native before tagged; hashed with the
//                            one-at-a-time hash over the eight stored bytes of the port and the tag byte
//                            (the empty port: 0 native, 0x124EA49D tagged).
//   EdgeVportConfigEntry     the SVP request of one member interface of one VXLAN VLAN (chips without VFI
//                            forwarding: the manager allocates the index); keyed by `portVlanKey`
//   EdgeVportStatusEntry     its result: the index (65535: none) and the two IP flags programmed
//   VfiEdgeVportConfigEntry  the SVP request of one interface's tagged or native traffic on a chip that
//                            forwards through VFIs: the index is the request's `virtualPort`
//   VfiEdgeVportStatusEntry  its result
//   RemoteVtepConfigEntry    the SVP request of one remote VTEP or VTEP group
//
// `cmlFlags` are `KeldaL2::CmlFlag` bits (mcast/KeldaL2McastTypes.h); four bits program.
//
// The two edge requests are built from their attributes without the trust, which is set afterwards; of
// their attributes only `cmlFlags`, `trustStatus` and the two IP flags change after construction. Every
// other attribute (the key's two, the results' four, the remote VTEP request's five) is fixed when the
// value is made: it has a reader and no setter, and by name it can only be read. The key offers `hash`
// by name.
//
// Writers: the VXLAN machines store the requests, the SVP manager the results. Every type is a framework
// value: compared attribute by attribute (the key included), printed and read in the framework's text form;
// `operator!` tells the default value (what a lookup of a missing key returns) from a stored one.
#pragma once

#include <cstddef>

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/PortVlanKey.h"
#include "KeldaCentral/RemoteVtep.h"
#include "KeldaCommon/QosTrust.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class PortTagKey : public Qit::HashedValue<PortTagKey> {
 public:
#define KELDAL2_PORT_TAG_KEY_ATTRS(A) \
  A(RO, port, Port, ::Nexo::IntfId, ) \
  A(RO, tag, Tag, bool, false)
  QIT_VALUE(PortTagKey, Qit::HashedValue<PortTagKey>, "KeldaL2::PortTagKey", KELDAL2_PORT_TAG_KEY_ATTRS)
#undef KELDAL2_PORT_TAG_KEY_ATTRS

  Qit::U32 hash() const noexcept;
  std::size_t qitHash() const noexcept { return hash(); }

  friend bool operator<(PortTagKey const& a, PortTagKey const& b) {
    if (a.port() != b.port()) return a.port() < b.port();
    return !a.tag() && b.tag();
  }
  friend bool operator<=(PortTagKey const& a, PortTagKey const& b) { return !(b < a); }
  friend bool operator>(PortTagKey const& a, PortTagKey const& b) { return b < a; }
  friend bool operator>=(PortTagKey const& a, PortTagKey const& b) { return !(a < b); }
};

// The one-at-a-time hash over bytes, in unsigned 32-bit arithmetic.
Qit::U32 oneAtATimeHash(unsigned char const* bytes, std::size_t n) noexcept;

class EdgeVportConfigEntry : public Qit::Value {
 public:
#define KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS(A)                            \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, )            \
  A(SCALAR, cmlFlags, CmlFlags, Qit::U8, 0)                                 \
  A(NOARG, trustStatus, TrustStatus, ::KeldaCommon::Qos::PortTrustStatus, ) \
  A(RO, classId, ClassId, Qit::U16, 0)                                      \
  A(RO, srcModid, SrcModid, Qit::U8, 0)                                     \
  A(RO, srcPort, SrcPort, Qit::U8, 0)                                       \
  A(RO, peerLinkSvp, PeerLinkSvp, bool, false)                              \
  A(SCALAR, ipv4Enabled, Ipv4Enabled, bool, false)                          \
  A(SCALAR, ipv6Enabled, Ipv6Enabled, bool, false)
  QIT_VALUE(EdgeVportConfigEntry, Qit::Value, "KeldaL2::EdgeVportConfigEntry",
            KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS)
#undef KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS
  bool operator!() const { return *this == EdgeVportConfigEntry(); }
};

class EdgeVportStatusEntry : public Qit::Value {
 public:
#define KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS(A)                 \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  A(RO, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  A(RO, ipv4Enabled, Ipv4Enabled, bool, false)                   \
  A(RO, ipv6Enabled, Ipv6Enabled, bool, false)
  QIT_VALUE(EdgeVportStatusEntry, Qit::Value, "KeldaL2::EdgeVportStatusEntry",
            KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS)
#undef KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS
  bool operator!() const { return *this == EdgeVportStatusEntry(); }
};

class VfiEdgeVportConfigEntry : public Qit::Value {
 public:
#define KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS(A)                        \
  A(RO, portTagKey, PortTagKey, ::KeldaL2::PortTagKey, )                    \
  A(RO, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, )            \
  A(SCALAR, cmlFlags, CmlFlags, Qit::U8, 0)                                 \
  A(NOARG, trustStatus, TrustStatus, ::KeldaCommon::Qos::PortTrustStatus, ) \
  A(RO, classId, ClassId, Qit::U16, 0)                                      \
  A(RO, srcModid, SrcModid, Qit::U8, 0)                                     \
  A(RO, srcPort, SrcPort, Qit::U8, 0)                                       \
  A(RO, peerLinkSvp, PeerLinkSvp, bool, false)                              \
  A(SCALAR, ipv4Enabled, Ipv4Enabled, bool, false)                          \
  A(SCALAR, ipv6Enabled, Ipv6Enabled, bool, false)
  QIT_VALUE(VfiEdgeVportConfigEntry, Qit::Value, "KeldaL2::VfiEdgeVportConfigEntry",
            KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS)
#undef KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS
  bool operator!() const { return *this == VfiEdgeVportConfigEntry(); }
};

class VfiEdgeVportStatusEntry : public Qit::Value {
 public:
#define KELDAL2_VFI_EDGE_VPORT_STATUS_ENTRY_ATTRS(A)             \
  A(RO, portTagKey, PortTagKey, ::KeldaL2::PortTagKey, )         \
  A(RO, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  A(RO, ipv4Enabled, Ipv4Enabled, bool, false)                   \
  A(RO, ipv6Enabled, Ipv6Enabled, bool, false)
  QIT_VALUE(VfiEdgeVportStatusEntry, Qit::Value, "KeldaL2::VfiEdgeVportStatusEntry",
            KELDAL2_VFI_EDGE_VPORT_STATUS_ENTRY_ATTRS)
#undef KELDAL2_VFI_EDGE_VPORT_STATUS_ENTRY_ATTRS
  bool operator!() const { return *this == VfiEdgeVportStatusEntry(); }
};

class RemoteVtepConfigEntry : public Qit::Value {
 public:
#define KELDAL2_REMOTE_VTEP_CONFIG_ENTRY_ATTRS(A)                      \
  A(RO, remoteVtepKey, RemoteVtepKey, ::KeldaCentral::RemoteVtepKey, ) \
  A(RO, cmlFlags, CmlFlags, Qit::U8, 0)                                \
  A(RO, classId, ClassId, Qit::U16, 0)                                 \
  A(RO, dscpTableProfile, DscpTableProfile, Qit::U32, 0)               \
  A(RO, defDscpProfile, DefDscpProfile, Qit::U32, 0)
  QIT_VALUE(RemoteVtepConfigEntry, Qit::Value, "KeldaL2::RemoteVtepConfigEntry",
            KELDAL2_REMOTE_VTEP_CONFIG_ENTRY_ATTRS)
#undef KELDAL2_REMOTE_VTEP_CONFIG_ENTRY_ATTRS
  bool operator!() const { return *this == RemoteVtepConfigEntry(); }
};

}  // namespace KeldaL2
