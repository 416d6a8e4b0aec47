// The host bridging library's basic value types: the VLAN id, the MAC-and-VLAN key of every MAC table and
// multicast MAC entry, and the bridging entry type with its kind predicates.
//
// `Bridging::VlanId` is a 16-bit VLAN id: 1 to 4094 when built from a number (anything else raises
// Qit::RangeException "VlanId::value < 1 or > 4094 not allowed"), 1 by default. `Bridging::MacVlanPair` is
// a MAC address and a VLAN id; its default is the all-zero key (MAC 00:00:00:00:00:00, VLAN 0), the one
// value whose VLAN id is outside the range, so that a missing key reads as an all-zero entry.
//
// `Bridging::EntryType` numbers the origin of a MAC entry as the agents exchange it: 0 learned on a local
// port, 4 configured static, 5 learned by the MLAG peer, 8 and 9 learned and configured behind a remote
// VXLAN tunnel endpoint, ...; the predicates say which kinds a number belongs to.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Qit/Enum.h"
#include "Qit/Strep.h"
#include "Records/Nexo.h"

namespace Bridging {

class VlanId {
 public:
  using qitPassByValue = void;
  static constexpr std::uint16_t min() { return 1; }
  static constexpr std::uint16_t max() { return 4094; }

  VlanId() = default;
  // Checked: 1 to 4094.
  VlanId(std::uint32_t value);
  // Any 16-bit value, unchecked: for defaults and for numbers a chip or a peer reports as they are.
  static VlanId unchecked(std::uint16_t value) {
    VlanId v;
    v.value_ = value;
    return v;
  }

  std::uint16_t value() const { return value_; }
  std::size_t hash() const { return std::hash<std::uint16_t>()(value_); }
  std::string stringValue() const { return std::to_string(value_); }
  // A decimal number in range; anything else raises Qit::RangeException.
  static VlanId fromString(std::string const& text);

  friend bool operator==(VlanId const&, VlanId const&) = default;
  friend auto operator<=>(VlanId const&, VlanId const&) = default;

 private:
  std::uint16_t value_ = 1;
};

class MacVlanPair {
 public:
  MacVlanPair() = default;
  MacVlanPair(Nexo::EthAddr macAddr, VlanId vlanId) : macAddr_(macAddr), vlanId_(vlanId) {}

  Nexo::EthAddr macAddr() const { return macAddr_; }
  VlanId vlanId() const { return vlanId_; }
  std::size_t hash() const { return macAddr_.hash() * 31u + vlanId_.value(); }
  // "00:1c:73:00:00:01/10" (traces)
  std::string stringValue() const { return macAddr_.stringValue() + "/" + vlanId_.stringValue(); }

  friend bool operator==(MacVlanPair const&, MacVlanPair const&) = default;
  friend auto operator<=>(MacVlanPair const&, MacVlanPair const&) = default;

 private:
  Nexo::EthAddr macAddr_;
  VlanId vlanId_ = VlanId::unchecked(0);
};

#define BRIDGING_ENTRY_TYPES(E)                                                          \
  E(learnedDynamicMac, 0)        /* learned on a local port or edge virtual port */      \
  E(authenticatedMac, 1)         /* admitted by 802.1X on a local port */                \
  E(routerMac, 2)                /* the switch's own router MAC */                       \
  E(peerRouterMac, 3)            /* the MLAG peer's router MAC */                        \
  E(configuredStaticMac, 4)      /* configured by the operator */                        \
  E(peerDynamicMac, 5)           /* learned by the MLAG peer */                          \
  E(configuredSecureMac, 6)      /* configured, with port security */                    \
  E(peerStaticMac, 7)            /* configured on the MLAG peer */                       \
  E(learnedRemoteMac, 8)         /* learned behind a remote VXLAN tunnel endpoint */     \
  E(configuredRemoteMac, 9)      /* configured behind a remote VXLAN tunnel endpoint */  \
  E(receivedRemoteMac, 10)       /* handed down by a VXLAN controller */                 \
  E(peerLearnedRemoteMac, 11)    /* learned by the MLAG peer behind a remote endpoint */ \
  E(peerConfiguredRemoteMac, 12) /* configured on the MLAG peer behind a remote endpoint */
QIT_ENUM(EntryType, std::uint32_t, "EntryType", BRIDGING_ENTRY_TYPES)
#undef BRIDGING_ENTRY_TYPES

bool isEntryTypeDynamic(EntryType t);
bool isEntryTypeConfigured(EntryType t);
bool isEntryTypeRemote(EntryType t);
bool isEntryTypePeer(EntryType t);
bool isEntryTypeController(EntryType t);
// A name, or a decimal number (also one without a name); anything else raises Qit::RangeException.
EntryType entryTypeFromString(std::string const& text);

std::ostream& operator<<(std::ostream& os, VlanId const& v);
std::ostream& operator<<(std::ostream& os, MacVlanPair const& v);

// The framework's text forms: a VLAN id as its number, a MAC-and-VLAN key as
// "Value('Bridging::MacVlanPair', ** {'macAddr': '00:1c:73:00:00:01', 'vlanId': 10})". Reading a VLAN id
// checks its range; the VLAN of a key is read as it stands (the all-zero key holds VLAN 0).
Qit::String8 valueToStrep(VlanId const& v);
VlanId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanId* out);
Qit::String8 valueToStrep(MacVlanPair const& v);
MacVlanPair sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, MacVlanPair* out);

}  // namespace Bridging

namespace std {
template <>
struct hash<Bridging::VlanId> {
  size_t operator()(Bridging::VlanId const& v) const noexcept { return v.hash(); }
};
template <>
struct hash<Bridging::MacVlanPair> {
  size_t operator()(Bridging::MacVlanPair const& v) const noexcept { return v.hash(); }
};
}  // namespace std
