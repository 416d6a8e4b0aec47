// The host MLAG library's records read by the layer-2 agents:
//   Mlag::Status      the MLAG status ("mlag/status"): `mlagState`, the library's number of the MLAG state,
//                     and `peerLinkIntf`, the interface of the MLAG peer link (empty: none)
//   Mlag::HostTable   the hosts the MLAG peer reported, keyed by (VLAN, MAC): for each, the interface as
//                     text (a tunnel interface and an endpoint address, "Vxlan1:10.0.0.2", for a MAC behind a
//                     remote endpoint) and the bridging entry type
// The stand-in records carry the attributes the built subsystems read; the issues that read more add them.
// A lookup of a missing host yields the default entry (entry type 0, empty interface) and never inserts.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Mlag {

class Status : public Qit::Entity {
 public:
#define MLAG_STATUS_ATTRS(A)                     \
  A(SCALAR, mlagState, MlagState, ::Qit::U32, 0) \
  A(SCALAR, peerLinkIntf, PeerLinkIntf, ::Nexo::IntfId, ::Nexo::IntfId())
  QIT_DECLARE(Status, Qit::Entity, "Mlag::Status", MLAG_STATUS_ATTRS)
#undef MLAG_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class HostEntryKey : public Qit::Value {
 public:
#define MLAG_HOST_ENTRY_KEY_ATTRS(A)                                              \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId::unchecked(0)) \
  A(SCALAR, macAddr, MacAddr, ::Nexo::EthAddr, ::Nexo::EthAddr())
  QIT_VALUE(HostEntryKey, Qit::Value, "Mlag::HostEntryKey", MLAG_HOST_ENTRY_KEY_ATTRS)
#undef MLAG_HOST_ENTRY_KEY_ATTRS
};
inline Qit::String8 valueToStrep(HostEntryKey const& v) { return v.qitStrep(); }

class HostEntry : public Qit::Value {
 public:
#define MLAG_HOST_ENTRY_ATTRS(A)                                    \
  A(SCALAR, key, Key, ::Mlag::HostEntryKey, ::Mlag::HostEntryKey()) \
  A(SCALAR, intf, Intf, ::Qit::String8, ::Qit::String8())           \
  A(SCALAR, entryType, EntryType, ::Bridging::EntryType, ::Bridging::EntryType(0))
  QIT_VALUE(HostEntry, Qit::Value, "Mlag::HostEntry", MLAG_HOST_ENTRY_ATTRS)
#undef MLAG_HOST_ENTRY_ATTRS
};
inline Qit::String8 valueToStrep(HostEntry const& v) { return v.qitStrep(); }

class HostTable : public Qit::Entity {
 public:
#define MLAG_HOST_TABLE_ATTRS(A) \
  A(COLL_V, hostEntry, HostEntry, ::Qit::HashMap, ::Mlag::HostEntryKey, ::Mlag::HostEntry, key)
  QIT_DECLARE(HostTable, Qit::Entity, "Mlag::HostTable", MLAG_HOST_TABLE_ATTRS)
#undef MLAG_HOST_TABLE_ATTRS
  explicit HostTable(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Mlag
