// KeldaCentral::KeldaModPort: one chip port as a module and port pair.
//
// A module id (KeldaCentral::ModId, 16 bits) and a port number (16 bits); as a 32-bit value the module id is
// the low half and the port the high half. Compared module first, then port. The port status records of the
// chip family are filed by it.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "KeldaCentral/ModId.h"
#include "Qit/Types.h"

namespace KeldaCentral {

class KeldaModPort {
 public:
  using qitPassByValue = void;

  KeldaModPort() = default;
  KeldaModPort(ModId modId, std::uint16_t port) : modId_(modId), port_(port) {}

  ModId modId() const { return modId_; }
  std::uint16_t port() const { return port_; }
  // Module id in the low half, port in the high half.
  std::uint32_t value() const { return std::uint32_t(modId_.value()) | (std::uint32_t(port_) << 16); }

  friend bool operator==(KeldaModPort const&, KeldaModPort const&) = default;
  friend auto operator<=>(KeldaModPort const&, KeldaModPort const&) = default;

 private:
  ModId modId_;
  std::uint16_t port_ = 0;
};

// "Value('KeldaCentral::KeldaModPort', ** {'modId': 1, 'port': 2})"
Qit::String8 valueToStrep(KeldaModPort const& v);
std::ostream& operator<<(std::ostream& os, KeldaModPort const& v);

}  // namespace KeldaCentral

namespace std {
template <>
struct hash<KeldaCentral::KeldaModPort> {
  size_t operator()(KeldaCentral::KeldaModPort const& v) const noexcept { return v.value(); }
};
}  // namespace std
