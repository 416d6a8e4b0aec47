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
// The two edge requests share the attributes after their key, and the two results theirs: each list is
// written once. A request is built from its key and its named fields (EdgeVportFields), or from all its
// attributes in order, without the trust, which is set afterwards; of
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

// The attributes of an edge request after its key, once for both keys, as A(kind, name, Name, type,
// default): the CML flags, the trust (set after construction), the class id, the source module and port,
// the peer-link flag and the two IP flags.
#define KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(A)                                \
  A(SCALAR, cmlFlags, CmlFlags, Qit::U8, 0)                                 \
  A(NOARG, trustStatus, TrustStatus, ::KeldaCommon::Qos::PortTrustStatus, ) \
  A(RO, classId, ClassId, Qit::U16, 0)                                      \
  A(RO, srcModid, SrcModid, Qit::U8, 0)                                     \
  A(RO, srcPort, SrcPort, Qit::U8, 0)                                       \
  A(RO, peerLinkSvp, PeerLinkSvp, bool, false)                              \
  A(SCALAR, ipv4Enabled, Ipv4Enabled, bool, false)                          \
  A(SCALAR, ipv6Enabled, Ipv6Enabled, bool, false)
// The list's faces: a member of the fields record, and the store of a record's field into the request (the
// trust, which a request is not made with, has neither).
#define KELDAL2_EDGE_VPORT_FIELD_(kind, name, Name, Type, dflt) \
  KELDAL2_EDGE_VPORT_FIELD_##kind(name, Type, dflt)
#define KELDAL2_EDGE_VPORT_FIELD_SCALAR(name, Type, dflt) Type name = dflt;
#define KELDAL2_EDGE_VPORT_FIELD_RO(name, Type, dflt) Type name = dflt;
#define KELDAL2_EDGE_VPORT_FIELD_NOARG(name, Type, dflt)
#define KELDAL2_EDGE_VPORT_STORE_(kind, name, ...) KELDAL2_EDGE_VPORT_STORE_##kind(name)
#define KELDAL2_EDGE_VPORT_STORE_SCALAR(name) name##_ = fields.name;
#define KELDAL2_EDGE_VPORT_STORE_RO(name) name##_ = fields.name;
#define KELDAL2_EDGE_VPORT_STORE_NOARG(name)

// An edge request's attributes after its key, by name, for either key: callers fill it with designated
// initializers and set the trust on the request afterwards.
struct EdgeVportFields {
  KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(KELDAL2_EDGE_VPORT_FIELD_)
};

// The attributes of an edge result after its key, once for both keys.
#define KELDAL2_EDGE_VPORT_RESULT_ATTRS_(A)                      \
  A(RO, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  A(RO, ipv4Enabled, Ipv4Enabled, bool, false)                   \
  A(RO, ipv6Enabled, Ipv6Enabled, bool, false)

class EdgeVportConfigEntry : public Qit::Value {
 public:
#define KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS(A)                 \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(A)
  QIT_VALUE(EdgeVportConfigEntry, Qit::Value, "KeldaL2::EdgeVportConfigEntry",
            KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS)
#undef KELDAL2_EDGE_VPORT_CONFIG_ENTRY_ATTRS
  // The request of `key` made of `fields`.
  EdgeVportConfigEntry(::KeldaCentral::PortVlanKey const& key, EdgeVportFields const& fields) {
    portVlanKey_ = key;
    KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(KELDAL2_EDGE_VPORT_STORE_)
  }
  bool operator!() const { return *this == EdgeVportConfigEntry(); }
};

class EdgeVportStatusEntry : public Qit::Value {
 public:
#define KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS(A)                 \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  KELDAL2_EDGE_VPORT_RESULT_ATTRS_(A)
  QIT_VALUE(EdgeVportStatusEntry, Qit::Value, "KeldaL2::EdgeVportStatusEntry",
            KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS)
#undef KELDAL2_EDGE_VPORT_STATUS_ENTRY_ATTRS
  bool operator!() const { return *this == EdgeVportStatusEntry(); }
};

class VfiEdgeVportConfigEntry : public Qit::Value {
 public:
#define KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS(A)             \
  A(RO, portTagKey, PortTagKey, ::KeldaL2::PortTagKey, )         \
  A(RO, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(A)
  QIT_VALUE(VfiEdgeVportConfigEntry, Qit::Value, "KeldaL2::VfiEdgeVportConfigEntry",
            KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS)
#undef KELDAL2_VFI_EDGE_VPORT_CONFIG_ENTRY_ATTRS
  // The request of `key` for virtual port `vp`, made of `fields`.
  VfiEdgeVportConfigEntry(PortTagKey const& key, ::KeldaCentral::VirtualPort const& vp,
                          EdgeVportFields const& fields) {
    portTagKey_ = key;
    virtualPort_ = vp;
    KELDAL2_EDGE_VPORT_REQUEST_ATTRS_(KELDAL2_EDGE_VPORT_STORE_)
  }
  bool operator!() const { return *this == VfiEdgeVportConfigEntry(); }
};

class VfiEdgeVportStatusEntry : public Qit::Value {
 public:
#define KELDAL2_VFI_EDGE_VPORT_STATUS_ENTRY_ATTRS(A)     \
  A(RO, portTagKey, PortTagKey, ::KeldaL2::PortTagKey, ) \
  KELDAL2_EDGE_VPORT_RESULT_ATTRS_(A)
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
