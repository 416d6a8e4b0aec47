// The central chip library's hash-table entry index and its key of an interface and a VLAN.
//
// EntryId is the 32-bit index of an entry in one of a chip's hash tables; noEntryId (all bits set, -1 as a
// signed number) means no entry. PortVlanKey names an interface and a VLAN: the key of the VLAN
// translation configurations. The default key is the empty interface with VLAN 1. A value, compared and
// ordered by interface then VLAN.
#pragma once

#include <cstdint>

#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

using EntryId = std::uint32_t;
inline constexpr EntryId noEntryId = 0xffffffffu;

class PortVlanKey : public Qit::Value {
 public:
#define KELDA_PORT_VLAN_KEY_ATTRS(A)          \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, ) \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1))
  QIT_VALUE(PortVlanKey, Qit::Value, "KeldaCentral::PortVlanKey", KELDA_PORT_VLAN_KEY_ATTRS)
#undef KELDA_PORT_VLAN_KEY_ATTRS
};

}  // namespace KeldaCentral
