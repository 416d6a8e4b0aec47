// The forwarding library's MAC table (`OzoTypes::MacTable`): the MAC entries its MAC state machine starts
// from, one `OzoTypes::MacAddressTableEntry` (MAC and VLAN, interface, bridging entry type) per key. After a
// warm restart the chip side fills it with the hosts that survived, before the library's machine is made.
// A lookup of a missing key yields the default entry and never inserts.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace OzoTypes {

class MacAddressTableEntry : public Qit::Value {
 public:
#define OZO_MAC_ADDRESS_TABLE_ENTRY_ATTRS(A)              \
  A(SCALAR, key, Key, ::Bridging::MacVlanPair)            \
  A(SCALAR, intf, Intf, ::Nexo::IntfId, ::Nexo::IntfId()) \
  A(SCALAR, entryType, EntryType, ::Bridging::EntryType, ::Bridging::EntryType(0))
  QIT_VALUE(MacAddressTableEntry, Qit::Value, "OzoTypes::MacAddressTableEntry",
            OZO_MAC_ADDRESS_TABLE_ENTRY_ATTRS)
#undef OZO_MAC_ADDRESS_TABLE_ENTRY_ATTRS
};
inline Qit::String8 valueToStrep(MacAddressTableEntry const& v) { return v.qitStrep(); }

class MacTable : public Qit::Entity {
 public:
#define OZO_MAC_TABLE_ATTRS(A)                                                                             \
  A(COLL_V, macEntry, MacEntry, ::Qit::HashMap, ::Bridging::MacVlanPair, ::OzoTypes::MacAddressTableEntry, \
    key)
  QIT_DECLARE(MacTable, Qit::Entity, "OzoTypes::MacTable", OZO_MAC_TABLE_ATTRS)
#undef OZO_MAC_TABLE_ATTRS
  explicit MacTable(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace OzoTypes
