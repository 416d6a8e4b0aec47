// The central chip library's small port values.
//
//   KeldaModPort   a chip port: module id and port number (the key of the port maps)
//   KeldaPortId    a front-panel or CPU port's place: module id (64 when none), port number (1023 when
//                  none) and two further words of the library; the default is "no port"
//   KeldaPortList  the member ports of a port-channel
//   KeldaLag       a port-channel (trunk) id; -1 names none and is the default
//   VirtualPort    a 16-bit virtual port index; 65535 names none and is the default
// The defaults are what a lookup of a missing key in the common data's maps yields.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Qit/Hash.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"

namespace KeldaCentral {

struct KeldaModPort {
  std::uint16_t module = 0;
  std::uint16_t port = 0;
  KeldaModPort() = default;
  KeldaModPort(std::uint16_t m, std::uint16_t p) : module(m), port(p) {}
  friend bool operator==(KeldaModPort const&, KeldaModPort const&) = default;
  friend auto operator<=>(KeldaModPort const&, KeldaModPort const&) = default;
};

struct KeldaPortId {
  std::uint16_t module = 64;
  std::uint16_t port = 1023;
  std::uint32_t word2 = 0;
  std::uint32_t word3 = 0;
  KeldaPortId() = default;
  KeldaPortId(std::uint16_t m, std::uint16_t p) : module(m), port(p) {}
  bool isNull() const { return module == 64; }
  KeldaModPort modPort() const { return KeldaModPort(module, port); }
  friend bool operator==(KeldaPortId const&, KeldaPortId const&) = default;
};

struct KeldaPortList {
  std::vector<KeldaPortId> port;
  friend bool operator==(KeldaPortList const&, KeldaPortList const&) = default;
};

// A number with a default of -1; converts to and from the plain 32-bit id.
class KeldaLag {
 public:
  KeldaLag() = default;
  KeldaLag(std::int32_t id) : id_(id) {}
  operator std::int32_t() const { return id_; }
  bool isNull() const { return id_ == -1; }

 private:
  std::int32_t id_ = -1;
};

class VirtualPort {
 public:
  VirtualPort() = default;
  VirtualPort(std::uint16_t index) : index_(index) {}
  operator std::uint16_t() const { return index_; }
  bool isNull() const { return index_ == 0xffff; }
  // The SOURCE_VP index; 65535 is no virtual port (a failed allocation, an absent result).
  std::uint16_t vpIndex() const { return index_; }
  static constexpr std::uint16_t invalidVirtualPort() { return 0xffff; }

 private:
  std::uint16_t index_ = 0xffff;
};
// Prints and reads as its index.
inline Qit::String8 valueToStrep(VirtualPort const& v) { return std::to_string(v.vpIndex()); }
VirtualPort sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VirtualPort* out);

inline std::ostream& operator<<(std::ostream& os, KeldaModPort const& v) {
  return os << v.module << "/" << v.port;
}
inline std::ostream& operator<<(std::ostream& os, KeldaPortId const& v) {
  return os << v.module << "/" << v.port;
}
// Text forms, for by-name access.
inline Qit::String8 valueToStrep(KeldaPortId const& v) {
  return "Value('KeldaCentral::KeldaPortId', ** {'module': " + std::to_string(v.module) +
         ", 'port': " + std::to_string(v.port) + "})";
}
inline Qit::String8 valueToStrep(KeldaLag const& v) { return std::to_string(std::int32_t(v)); }

}  // namespace KeldaCentral

namespace std {
template <>
struct hash<KeldaCentral::KeldaModPort> {
  size_t operator()(KeldaCentral::KeldaModPort const& v) const noexcept {
    return (static_cast<size_t>(v.module) << 16) | v.port;
  }
};
template <>
struct hash<KeldaCentral::KeldaLag> {
  size_t operator()(KeldaCentral::KeldaLag const& v) const noexcept { return hash<int32_t>()(v); }
};
template <>
struct hash<KeldaCentral::VirtualPort> {
  size_t operator()(KeldaCentral::VirtualPort const& v) const noexcept { return hash<uint16_t>()(v); }
};
}  // namespace std
