// KeldaL2::Bitmap64: a set of chip modules, one bit per module id 0 to 63.
//
// The MAC address state machine gives each MAC request the modules it is meant for (adding one with `set`),
// and the bitmap's `value` becomes the requested-modules bitmap of the MAC command. A plain value: copied,
// compared and ordered by `value` as an unsigned 64-bit number; its text form is that number alone.
//
// Parsing reads the full unsigned 64-bit range, so a bitmap holding module 63 reads back as it printed.
//
// Invariant: bit n stands for module id n. A position of 64 or more names no module: `set` and `clear` leave
// the bitmap as it is and `isSet` answers false, so the null module id (64) can never reach a shift that is
// out of range.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Types.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class Bitmap64 {
 public:
  static constexpr unsigned positions = 64;

  constexpr Bitmap64() = default;
  constexpr explicit Bitmap64(std::uint64_t value) : value_(value) {}
  // Parses the text form (an unsigned decimal number), advancing `pos`.
  Bitmap64(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  constexpr std::uint64_t value() const { return value_; }

  constexpr void set(std::uint8_t pos) {
    if (pos < positions) value_ |= bit(pos);
  }
  constexpr void clear(std::uint8_t pos) {
    if (pos < positions) value_ &= ~bit(pos);
  }
  constexpr bool isSet(std::uint8_t pos) const { return pos < positions && (value_ & bit(pos)) != 0; }
  // True when no module at all is in the set.
  constexpr bool isClear() const { return value_ == 0; }

  // By name: `value` (read only), `set`, `clear` and `isSet` (one position) and `isClear` (none).
  KELDAL2_REFLECTED_VALUE(Bitmap64, "KeldaL2::Bitmap64")

  friend constexpr bool operator==(Bitmap64 a, Bitmap64 b) { return a.value_ == b.value_; }
  friend constexpr auto operator<=>(Bitmap64 a, Bitmap64 b) { return a.value_ <=> b.value_; }

 private:
  static constexpr std::uint64_t bit(std::uint8_t pos) { return std::uint64_t{1} << pos; }
  std::uint64_t value_ = 0;
};

// The text form: the number `value`, and nothing else.
Qit::String8 valueToStrep(Bitmap64 const& v);
std::ostream& operator<<(std::ostream& os, Bitmap64 const& v);

}  // namespace KeldaL2
