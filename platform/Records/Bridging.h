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

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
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
  // Checked: 1 to 4094. Inline (a learn builds a few); the throw is out of line.
  VlanId(std::uint32_t value) {
    if (value < min() || value > max()) throwOutOfRange();
    value_ = static_cast<std::uint16_t>(value);
  }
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
  // Raises Qit::RangeException "VlanId::value < 1 or > 4094 not allowed".
  [[noreturn, gnu::cold]] static void throwOutOfRange();

  std::uint16_t value_ = 1;
};

class MacVlanPair {
 public:
  MacVlanPair() = default;
  // On a little-endian machine the key's eight bytes are made as one word and stored at once: a key is
  // compared and hashed as a word right after it is made, and a load of a word written as two narrower
  // stores waits until both have gone through.
  MacVlanPair(Nexo::EthAddr macAddr, VlanId vlanId) {
    if constexpr (std::endian::native == std::endian::little) {
      // The address read as a 4-byte and a 2-byte part (a 6-byte copy into a word is pieced together byte
      // by byte, or through the stack).
      std::uint32_t low;
      std::uint16_t high;
      std::memcpy(&low, macAddr.bytes().data(), 4);
      std::memcpy(&high, macAddr.bytes().data() + 4, 2);
      std::uint64_t const word = low | (std::uint64_t(high) << 32) | (std::uint64_t(vlanId.value()) << 48);
      std::memcpy(static_cast<void*>(this), &word, 8);
    } else {
      macAddr_ = macAddr;
      vlanId_ = vlanId;
    }
  }
  // The key of a MAC address as a 48-bit number (first byte most significant, as chip entries hold it)
  // and a VLAN number taken as it is: on a little-endian machine made with one 8-byte store.
  static MacVlanPair fromNumbers(std::uint64_t mac48, std::uint16_t vlan) {
    if constexpr (std::endian::native == std::endian::little) {
      MacVlanPair k;
      std::uint64_t const word =
          __builtin_bswap64((mac48 & 0xffffffffffffull) << 16) | (std::uint64_t(vlan) << 48);
      std::memcpy(static_cast<void*>(&k), &word, 8);
      return k;
    }
    return MacVlanPair(Nexo::EthAddr::fromU64(mac48 & 0xffffffffffffull), VlanId::unchecked(vlan));
  }

  // The address taken out of one 8-byte load of the key: read as its own 4-byte and 2-byte parts and handed
  // on by value, it was written to the stack and loaded back as a word (a wait on store forwarding); from the
  // key's word the register goes straight through.
  Nexo::EthAddr macAddr() const {
    struct Word {
      Nexo::EthAddr macAddr;
      std::uint16_t vlanId;
    };
    static_assert(sizeof(Word) == 8);
    std::uint64_t word;
    std::memcpy(&word, static_cast<void const*>(this), 8);
    return std::bit_cast<Word>(word).macAddr;
  }
  VlanId vlanId() const { return vlanId_; }
  std::size_t hash() const { return macAddr_.hash() * 31u + vlanId_.value(); }
  // "00:1c:73:00:00:01/10" (traces)
  std::string stringValue() const { return macAddr_.stringValue() + "/" + vlanId_.stringValue(); }

  // Equal MAC and VLAN: the key's eight bytes compared as one word (a key is compared on every look-up
  // of the MAC tables and batches).
  friend bool operator==(MacVlanPair const& a, MacVlanPair const& b) {
    static_assert(sizeof(MacVlanPair) == 8);
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
  }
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

// The kinds of each entry type number (inline: a learn asks several times); a number without a name
// belongs to no kind.
namespace entryKinds {
enum : std::uint8_t { dynamic = 1, configured = 2, remote = 4, peer = 8, controller = 16 };
inline constexpr std::uint8_t byType[] = {
    dynamic,                     // learnedDynamicMac
    dynamic,                     // authenticatedMac
    0,                           // routerMac
    peer,                        // peerRouterMac
    configured,                  // configuredStaticMac
    dynamic | peer,              // peerDynamicMac
    configured,                  // configuredSecureMac
    configured | peer,           // peerStaticMac
    dynamic | remote,            // learnedRemoteMac
    configured | remote,         // configuredRemoteMac
    remote | controller,         // receivedRemoteMac
    dynamic | remote | peer,     // peerLearnedRemoteMac
    configured | remote | peer,  // peerConfiguredRemoteMac
};
// The type numbers of one kind as a bit mask (bit n: type n), made from the table when compiled.
constexpr std::uint32_t typesOf(std::uint8_t kind) {
  static_assert(sizeof(byType) <= 32);
  std::uint32_t mask = 0;
  for (std::uint32_t t = 0; t < sizeof(byType); ++t)
    if ((byType[t] & kind) != 0) mask |= std::uint32_t(1) << t;
  return mask;
}
// A predicate tests its kind's mask, a constant of the code: the table is not read when the program runs (a
// read of it from a shared library goes through the global offset table).
template <std::uint8_t kind>
constexpr bool is(EntryType t) {
  constexpr std::uint32_t mask = typesOf(kind);
  return std::uint32_t(t) < 32 && ((mask >> std::uint32_t(t)) & 1) != 0;
}
}  // namespace entryKinds

constexpr bool isEntryTypeDynamic(EntryType t) { return entryKinds::is<entryKinds::dynamic>(t); }
constexpr bool isEntryTypeConfigured(EntryType t) { return entryKinds::is<entryKinds::configured>(t); }
constexpr bool isEntryTypeRemote(EntryType t) { return entryKinds::is<entryKinds::remote>(t); }
constexpr bool isEntryTypePeer(EntryType t) { return entryKinds::is<entryKinds::peer>(t); }
constexpr bool isEntryTypeController(EntryType t) { return entryKinds::is<entryKinds::controller>(t); }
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
