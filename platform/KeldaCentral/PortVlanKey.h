// The central chip library's hash-table entry index and its key of an interface and a VLAN.
//
// EntryId is the 32-bit index of an entry in one of a chip's hash tables; noEntryId (all bits set, -1 as a
// signed number) means no entry. PortVlanKey names an interface and a VLAN: the key of the VLAN
// translation configurations. After the VLAN it carries a third 16-bit field (`innerVlan`, 0 unless a
// caller sets it; an egress mapping's key puts its inner VLAN there), no argument of the two-field
// constructor. The default key is the empty interface with VLAN 1 and 0. A value, compared, ordered and
// hashed by interface, VLAN, then the third field.
#pragma once

#include <cstdint>

#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

using EntryId = std::uint32_t;
inline constexpr EntryId noEntryId = 0xffffffffu;

class PortVlanKey : public Qit::Value {
 public:
#define KELDA_PORT_VLAN_KEY_ATTRS(A)                                   \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )                          \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(NOARG, innerVlan, InnerVlan, ::Qit::U16, 0)
  QIT_VALUE(PortVlanKey, Qit::Value, "KeldaCentral::PortVlanKey", KELDA_PORT_VLAN_KEY_ATTRS)
#undef KELDA_PORT_VLAN_KEY_ATTRS
  PortVlanKey(::Nexo::IntfId const& intf, ::Bridging::VlanId vlan, ::Qit::U16 inner)
      : PortVlanKey(intf, vlan) {
    innerVlanIs(inner);
  }
};

}  // namespace KeldaCentral
