// The host's basic network value types: interface ids, Ethernet (MAC) addresses and IPv4 addresses.
//
// Every feature record that names an interface or an address uses these. They are small values: copied,
// compared and hashed by content. `Nexo::IntfId` is an interface name ("Ethernet1", "Port-Channel10",
// "Vxlan1", "Cpu", ...) with kind tests by name form; the empty id names no interface (a MAC entry on it is a
// drop entry). An id holds one word: the address of the process's one copy of its name (see IntfId).
// `Nexo::EthAddr` holds six bytes in wire order; `Nexo::IpAddr` holds an IPv4 address in network byte order,
// as the host keeps it.
//
// Text: `stringValue()` is the full form ("00:1c:73:00:00:01", "10.0.0.1", "Ethernet1"); the MAC address
// also has the dotted display form "001c.7300.0001" and the interface a short form ("Et1"). The parsers
// accept what the printers write and raise Qit::RangeException on anything else.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "Qit/Strep.h"

namespace Nexo {

// An interface id is one pointer: every id of a name points to the process's one copy of that name, kept
// in a table of names (under a lock, so that ids are made on any thread) from the id's first making on and
// for the rest of the process; the empty id holds none. So a copy is one word, two ids are equal exactly
// when they hold the same pointer, and records that hold an id (events, MAC entries, commands) stay small.
// Order, hash and text are those of the name, as with a string. Names come from the host's records (ports,
// port-channels, VXLAN and VLAN configuration), the code's own constants ("Vxlan1", "Cpu"), scenario files
// and text read into a value (a record's or an event's text form, a value set by name): all bounded by the
// host's interfaces, except text from outside, each new name of which stays in the table.
class IntfId {
 public:
  IntfId() = default;
  IntfId(std::string name) : name_(intern(std::move(name))) {}
  IntfId(char const* name) : name_(name != nullptr && *name != '\0' ? intern(std::string(name)) : nullptr) {}

  std::string const& stringValue() const { return name_ != nullptr ? *name_ : emptyName(); }
  // The short form: "Et1", "Po10", "Rc1", "Vx1", "Fa1", "Vl100", "PeEt1", "PePo5"; "Cpu" and names of
  // other forms stay as they are.
  std::string shortName() const;
  bool empty() const { return name_ == nullptr; }
  std::size_t hash() const { return std::hash<std::string>()(stringValue()); }

  // Accepts any name; the text form of an interface id is its name.
  static IntfId fromString(std::string const& text) { return IntfId(text); }

  // Inline (the MAC roads compare interface names several times per address): one name, one copy.
  friend bool operator==(IntfId const& a, IntfId const& b) noexcept { return a.name_ == b.name_; }
  friend std::strong_ordering operator<=>(IntfId const& a, IntfId const& b) {
    return a.stringValue() <=> b.stringValue();
  }

 private:
  // The table's copy of `name` (added on its first making); null for the empty name.
  static std::string const* intern(std::string name);
  static std::string const& emptyName() noexcept;

  std::string const* name_ = nullptr;
};

// Interface kinds, by name form: a prefix followed by a number ("Ethernet3", "Ethernet3/1", "Port-Channel7").
struct EthIntfId {
  static bool isEthIntfId(IntfId const& intf);
};
struct PortChannelIntfId {
  // "Port-Channel<n>" and the recirculation channels "Recirc-Channel<n>".
  static bool isPortChannelIntfId(IntfId const& intf);
  static bool isRecirc(IntfId const& intf);
};
struct VxlanTunnelIntfId {
  static bool isVxlanTunnelIntfId(IntfId const& intf);
};
struct FabricIntfId {
  static bool isFabricIntfId(IntfId const& intf);
};
struct CpuIntfId {
  static bool isCpuIntfId(IntfId const& intf);
};
struct VlanIntfId {
  static bool isVlanIntfId(IntfId const& intf);
};
struct PeerEthIntfId {
  static bool isPeerEthIntfId(IntfId const& intf);
};
struct PeerPortChannelIntfId {
  static bool isPeerPortChannelIntfId(IntfId const& intf);
};

class EthAddr {
 public:
  constexpr EthAddr() = default;
  constexpr EthAddr(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                    std::uint8_t b5)
      : b_{b0, b1, b2, b3, b4, b5} {}
  // The address as a 48-bit number, first byte most significant (as chip entries hold it). Inline: every
  // hash and comparison of a MAC key goes through it. On a little-endian machine the bytes are moved as
  // one word and its byte order turned (a few instructions in place of six loads or stores, shifts and ors).
  static constexpr EthAddr fromU64(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      if (!std::is_constant_evaluated()) {
        EthAddr a;
        std::uint64_t const bytes = __builtin_bswap64(v << 16);  // the first byte lowest in memory
        std::memcpy(a.b_.data(), &bytes, 6);
        return a;
      }
    }
    return EthAddr(static_cast<std::uint8_t>(v >> 40), static_cast<std::uint8_t>(v >> 32),
                   static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  }
  constexpr std::uint64_t toU64() const {
    if constexpr (std::endian::native == std::endian::little) {
      if (!std::is_constant_evaluated()) {
        std::uint32_t high;
        std::uint16_t low;
        std::memcpy(&high, b_.data(), 4);
        std::memcpy(&low, b_.data() + 4, 2);
        return (std::uint64_t(__builtin_bswap32(high)) << 16) | __builtin_bswap16(low);
      }
    }
    return (std::uint64_t(b_[0]) << 40) | (std::uint64_t(b_[1]) << 32) | (std::uint64_t(b_[2]) << 24) |
           (std::uint64_t(b_[3]) << 16) | (std::uint64_t(b_[4]) << 8) | std::uint64_t(b_[5]);
  }

  // Byte 0 is the first byte as written (00 of 00:11:22:33:44:55).
  constexpr std::uint8_t operator[](int i) const { return b_[static_cast<std::size_t>(i)]; }
  constexpr std::uint8_t& operator[](int i) { return b_[static_cast<std::size_t>(i)]; }
  constexpr std::array<std::uint8_t, 6> const& bytes() const { return b_; }
  bool isMulticast() const { return (b_[0] & 1) != 0; }
  bool isBroadcast() const { return toU64() == 0xffffffffffffull; }
  bool isZero() const { return toU64() == 0; }

  // "00:1c:73:00:00:01"
  std::string stringValue() const;
  // "001c.7300.0001"
  std::string displayString() const;
  std::size_t hash() const { return std::hash<std::uint64_t>()(toU64()); }

  // Reads either form; anything else raises Qit::RangeException.
  static EthAddr fromString(std::string const& text);

  // Equal bytes (a compare of six bytes, which the compiler does in two loads without a call); ordered by
  // the 48-bit number (the bytes in order, the first most significant).
  friend constexpr bool operator==(EthAddr const& a, EthAddr const& b) {
    if (!std::is_constant_evaluated()) return std::memcmp(a.b_.data(), b.b_.data(), 6) == 0;
    return a.toU64() == b.toU64();
  }
  friend constexpr std::strong_ordering operator<=>(EthAddr const& a, EthAddr const& b) {
    return a.toU64() <=> b.toU64();
  }

 private:
  std::array<std::uint8_t, 6> b_{};
};

class IpAddr {
 public:
  using qitPassByValue = void;
  IpAddr() = default;
  // From the address held in network byte order.
  explicit IpAddr(std::uint32_t networkOrder) : v_(networkOrder) {}
  static IpAddr fromHostOrder(std::uint32_t hostOrder);

  std::uint32_t value() const { return v_; }  // network byte order
  std::uint32_t hostOrder() const;
  bool isZero() const { return v_ == 0; }
  bool isMulticast() const { return (hostOrder() >> 28) == 0xe; }
  // 224.0.0.0/24, the link-local control block.
  bool isReservedMulticast() const { return (hostOrder() >> 8) == 0xe00000; }

  // "10.0.0.1"
  std::string stringValue() const;
  std::size_t hash() const { return std::hash<std::uint32_t>()(v_); }
  static IpAddr fromString(std::string const& text);

  friend bool operator==(IpAddr const&, IpAddr const&) = default;
  friend bool operator<(IpAddr const& a, IpAddr const& b) { return a.hostOrder() < b.hostOrder(); }

 private:
  std::uint32_t v_ = 0;
};

// The framework's text forms: each between single quotes, 'Ethernet1', '00:1c:73:00:00:01', '10.0.0.1'.
Qit::String8 valueToStrep(IntfId const& v);
IntfId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, IntfId* out);
Qit::String8 valueToStrep(EthAddr const& v);
EthAddr sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, EthAddr* out);
Qit::String8 valueToStrep(IpAddr const& v);
IpAddr sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, IpAddr* out);

std::ostream& operator<<(std::ostream& os, IntfId const& v);
std::ostream& operator<<(std::ostream& os, EthAddr const& v);
std::ostream& operator<<(std::ostream& os, IpAddr const& v);

}  // namespace Nexo

namespace std {
template <>
struct hash<Nexo::IntfId> {
  size_t operator()(Nexo::IntfId const& v) const noexcept { return v.hash(); }
};
template <>
struct hash<Nexo::EthAddr> {
  size_t operator()(Nexo::EthAddr const& v) const noexcept { return v.hash(); }
};
template <>
struct hash<Nexo::IpAddr> {
  size_t operator()(Nexo::IpAddr const& v) const noexcept { return v.hash(); }
};
}  // namespace std
