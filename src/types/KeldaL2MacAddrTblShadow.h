// KeldaL2::MacAddrTblShadow: the published record of the software MAC table.
//
// One collection, `macEntry`, maps each MAC address and VLAN to its KeldaL2::MacEntry (stored by value, filed
// under the value's own key). The unicast agent mounts it at "keldaL2/macAddrTblShadow" and empties it at
// once
// (`macEntryDelAll()`); the MAC table shadow and flush code is its writer; the MAC address state machine and
// the L2 table reader also store entries. No reactor of the agent watches it; its notifications reach
// whatever observers the host attaches.
//
// Owns its members (counted collection entries). Invariants: a member's key is its value's `key`; storing an
// entry equal in all fourteen attributes to the member changes and notifies nothing; every effective add,
// replace or delete advances the change count once and notifies `onMacEntry(key)` once, synchronously; a
// lookup or delete of a missing key yields the default entry, whose key is the all-zero key.
#pragma once

#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "types/KeldaL2MacEntry.h"

namespace KeldaL2 {

// Files a key by the MAC address's hash exclusive-or the VLAN id.
struct MacVlanPairHash {
  std::size_t operator()(Bridging::MacVlanPair const& k) const noexcept {
    return k.macAddr().hash() ^ k.vlanId().value();
  }
};
template <class K, class V>
using MacEntryHashMap = Qit::HashMap<K, V, MacVlanPairHash>;

class MacAddrTblShadow : public Qit::Entity {
 public:
#define KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS(A) \
  A(COLL_V, macEntry, MacEntry, KeldaL2::MacEntryHashMap, Bridging::MacVlanPair, KeldaL2::MacEntry, key)
  QIT_DECLARE(MacAddrTblShadow, Qit::Entity, "KeldaL2::MacAddrTblShadow", KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS)
#undef KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS

  explicit MacAddrTblShadow(Qit::Name const& name) : Qit::Entity(name) {}

  QIT_TYPE_RECORD()
  // Built from a list of one argument, the name, through its factory.
  static Qit::Ptr<MacAddrTblShadow> qitConstruct(Qit::GenericIf::List const& args);
  // "macEntry" for the collection; the framework's answer for any other id.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

 protected:
  ~MacAddrTblShadow() override = default;
};

// Builds a new, empty shadow.
Qit::Ptr<MacAddrTblShadow> macAddrTblShadowFactory(Qit::Name const& name);

}  // namespace KeldaL2
