// The central chip library's module id: the number of one chip module, 0 to 63, with 64 standing for no
// module (the default).
//
// Built from a number above 64 it raises Qit::RangeException "ModId::value < ModId::min or > ModId::null not
// allowed": a module id read from outside (a debug command, a chip answer) is checked here. Module bitmaps
// hold module n at bit n of a 64-bit value.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Qit/Strep.h"

namespace KeldaCentral {

class ModId {
 public:
  using qitPassByValue = void;
  static constexpr std::uint16_t min() { return 0; }
  static constexpr std::uint16_t max() { return 63; }
  static constexpr std::uint16_t null() { return 64; }

  ModId() = default;
  // Checked: 0 to 64. Inline, so that a caller whose number is known to be in range pays nothing for the
  // check; the throw is out of line.
  ModId(std::uint32_t value) {
    if (__builtin_expect(value > null(), 0)) throwOutOfRange();
    value_ = static_cast<std::uint16_t>(value);
  }

  std::uint16_t value() const { return value_; }
  bool isNull() const { return value_ == null(); }
  std::size_t hash() const { return std::hash<std::uint16_t>()(value_); }
  std::string stringValue() const { return std::to_string(value_); }
  // A decimal number, checked as above; anything else raises Qit::RangeException.
  static ModId fromString(std::string const& text);

  friend bool operator==(ModId const&, ModId const&) = default;
  friend auto operator<=>(ModId const&, ModId const&) = default;

  // Raises the Qit::RangeException of a number above 64.
  [[noreturn, gnu::cold]] static void throwOutOfRange();

 private:
  std::uint16_t value_ = null();
};

std::ostream& operator<<(std::ostream& os, ModId const& v);
// The framework's text form: the number; reading checks the range.
Qit::String8 valueToStrep(ModId const& v);
ModId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, ModId* out);

}  // namespace KeldaCentral

namespace std {
template <>
struct hash<KeldaCentral::ModId> {
  size_t operator()(KeldaCentral::ModId const& v) const noexcept { return v.hash(); }
};
}  // namespace std
