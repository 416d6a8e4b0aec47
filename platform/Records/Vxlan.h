// The host's VXLAN network identifier, its VNI-or-none, and the VLAN-or-none id.
//
// `Vxlan::VniOrNone` is a VNI or none: 0 to 16777216, where 16777216 stands for no VNI (the default);
// built from a larger number it raises "VniOrNone::value < 0 or > 16777216 not allowed", and `vni()` of
// none raises "Vni::value < Vni::min or > Vni::max not allowed".
//
// `Vxlan::Vni` is a 24-bit VXLAN network identifier (0 to 16777215; 0 stands for none); built from a
// larger number it raises Qit::RangeException "Vni::value > 16777215 not allowed". `Bridging::VlanIdOrNone`
// is a 16-bit VLAN id where 0 means no VLAN (0 to 4094; larger numbers raise "VlanIdOrNone::value > 4094
// not allowed"). Both print and read as their number.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"

namespace Vxlan {

class Vni {
 public:
  using qitPassByValue = void;
  static constexpr std::uint32_t max() { return 0xffffff; }
  Vni() = default;
  Vni(std::uint32_t value) : value_(value) {
    if (value > max()) Qit::throwRangeException("Vni::value > 16777215 not allowed");
  }
  std::uint32_t value() const { return value_; }
  std::size_t hash() const { return std::hash<std::uint32_t>()(value_); }
  friend bool operator==(Vni, Vni) = default;
  friend bool operator<(Vni a, Vni b) { return a.value_ < b.value_; }

 private:
  std::uint32_t value_ = 0;
};

inline Qit::String8 valueToStrep(Vni const& v) { return std::to_string(v.value()); }
inline Vni sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, Vni* out) {
  long long n = 0;
  Qit::sequenceToValue(it, end, &n);
  if (n < 0 || n > static_cast<long long>(Vni::max()))
    Qit::throwRangeException("Vni::value > 16777215 not allowed");
  Vni v(static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}
inline std::ostream& operator<<(std::ostream& os, Vni const& v) { return os << v.value(); }

// The VNI-or-none number that stands for no VNI.
inline constexpr std::uint32_t vniNone = 0x1000000;

class VniOrNone {
 public:
  using qitPassByValue = void;
  static constexpr std::uint32_t none = vniNone;
  VniOrNone() = default;
  VniOrNone(std::uint32_t value) : value_(value) {
    if (value > none) Qit::throwRangeException("VniOrNone::value < 0 or > 16777216 not allowed");
  }
  VniOrNone(Vni vni) : value_(vni.value()) {}
  std::uint32_t value() const { return value_; }
  bool isNone() const { return value_ == none; }
  Vni vni() const {
    if (isNone()) Qit::throwRangeException("Vni::value < Vni::min or > Vni::max not allowed");
    return Vni(value_);
  }
  std::size_t hash() const { return std::hash<std::uint32_t>()(value_); }
  friend bool operator==(VniOrNone, VniOrNone) = default;
  friend bool operator<(VniOrNone a, VniOrNone b) { return a.value_ < b.value_; }

 private:
  std::uint32_t value_ = none;
};

inline Qit::String8 valueToStrep(VniOrNone const& v) { return std::to_string(v.value()); }
inline VniOrNone sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VniOrNone* out) {
  long long n = 0;
  Qit::sequenceToValue(it, end, &n);
  if (n < 0 || n > static_cast<long long>(VniOrNone::none))
    Qit::throwRangeException("VniOrNone::value < 0 or > 16777216 not allowed");
  VniOrNone v(static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}
inline std::ostream& operator<<(std::ostream& os, VniOrNone const& v) { return os << v.value(); }

}  // namespace Vxlan

namespace Bridging {

class VlanIdOrNone {
 public:
  using qitPassByValue = void;
  static constexpr std::uint16_t max() { return 4094; }
  VlanIdOrNone() = default;
  VlanIdOrNone(std::uint32_t value) : value_(static_cast<std::uint16_t>(value)) {
    if (value > max()) Qit::throwRangeException("VlanIdOrNone::value > 4094 not allowed");
  }
  std::uint16_t value() const { return value_; }
  bool isNone() const { return value_ == 0; }
  std::size_t hash() const { return std::hash<std::uint16_t>()(value_); }
  friend bool operator==(VlanIdOrNone, VlanIdOrNone) = default;
  friend bool operator<(VlanIdOrNone a, VlanIdOrNone b) { return a.value_ < b.value_; }

 private:
  std::uint16_t value_ = 0;
};

inline Qit::String8 valueToStrep(VlanIdOrNone const& v) { return std::to_string(v.value()); }
inline VlanIdOrNone sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanIdOrNone* out) {
  long long n = 0;
  Qit::sequenceToValue(it, end, &n);
  if (n < 0 || n > VlanIdOrNone::max()) Qit::throwRangeException("VlanIdOrNone::value > 4094 not allowed");
  VlanIdOrNone v(static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}
inline std::ostream& operator<<(std::ostream& os, VlanIdOrNone const& v) { return os << v.value(); }

}  // namespace Bridging

namespace std {
template <>
struct hash<Vxlan::Vni> {
  size_t operator()(Vxlan::Vni const& v) const noexcept { return v.hash(); }
};
template <>
struct hash<Bridging::VlanIdOrNone> {
  size_t operator()(Bridging::VlanIdOrNone const& v) const noexcept { return v.hash(); }
};
}  // namespace std
