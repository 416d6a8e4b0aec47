// The chips a command goes to: one bit per FAP id (a chip's FAP id is its module id).
//
// Four 32-bit words hold FAP ids 0 to 127, id n at bit n % 32 of word n / 32. The null id 128 names no
// chip: `nextFapId` starts from it and returns it after the last chip of the mask, so a walk reads
//   for (FapId f = m.nextFapId(FapId()); !f.isNull(); f = m.nextFapId(f)) ...
// Masks order as 128-bit numbers (word 3 most significant); the text form lists the chips, "{0,3}".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace SchanAccel {

class FapId {
 public:
  static constexpr std::uint32_t min = 0;
  static constexpr std::uint32_t null = 128;
  FapId() = default;
  // Checked: above 128 raises Qit::RangeException "FapId::value < FapId::min or > FapId::null not allowed".
  FapId(std::uint32_t value);
  std::uint32_t value() const { return value_; }
  bool isNull() const { return value_ == null; }
  friend bool operator==(FapId, FapId) = default;

 private:
  std::uint32_t value_ = null;
};

class Fapmask {
 public:
  static constexpr std::uint32_t words = 4;

  Fapmask() = default;
  // The chips of a 64-bit module bitmap (module n at bit n).
  explicit Fapmask(std::uint64_t mask);
  Fapmask(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) : word_{w0, w1, w2, w3} {}

  std::uint32_t word(std::uint32_t i) const { return word_[i]; }
  void wordIs(std::uint32_t i, std::uint32_t value) { word_[i] = value; }

  bool fapId(FapId id) const;
  void fapIdIs(FapId id, bool present);
  // The next chip after `id` (from the null id: the first chip), or the null id after the last.
  FapId nextFapId(FapId id) const;
  std::uint32_t count() const;
  bool empty() const { return (word_[0] | word_[1] | word_[2] | word_[3]) == 0; }

  friend bool operator==(Fapmask const& a, Fapmask const& b);
  friend bool operator<(Fapmask const& a, Fapmask const& b);
  friend bool operator>(Fapmask const& a, Fapmask const& b) { return b < a; }
  friend bool operator<=(Fapmask const& a, Fapmask const& b) { return !(b < a); }
  friend bool operator>=(Fapmask const& a, Fapmask const& b) { return !(a < b); }

 private:
  std::uint32_t word_[words] = {0, 0, 0, 0};
};
static_assert(sizeof(Fapmask) == 16);

// "{0,3}"; parsing reads the same form back (blanks allowed), refusing ids above 127 and other text
// with Qit::RangeException.
std::string valueToStrep(Fapmask const& mask);
Fapmask fapmaskFromStrep(std::string const& text);
std::ostream& operator<<(std::ostream& os, Fapmask const& mask);

}  // namespace SchanAccel
