/*
 * Tests, sets, walks, orders and prints chip masks held as four 32-bit words, and parses their
 * text form. Printing rests on the `nextFapId` walk, so chips come out in ascending order whatever
 * order they were set in. Parsing sets bits one by one, so a repeated id counts once.
 */
#include "SchanAccel/Fapmask.h"

#include <bit>
#include <cctype>

#include "Qit/Exception.h"

namespace SchanAccel {

FapId::FapId(std::uint32_t value) : value_(value) {
  if (value > null) Qit::throwRangeException("FapId::value < FapId::min or > FapId::null not allowed");
}

Fapmask::Fapmask(std::uint64_t mask)
    : word_{static_cast<std::uint32_t>(mask), static_cast<std::uint32_t>(mask >> 32), 0, 0} {}

bool Fapmask::fapId(FapId id) const {
  // The null id 128 would index word 4, one past the array.
  if (id.isNull()) return false;
  return (word_[id.value() / 32] >> (id.value() % 32) & 1u) != 0;
}

void Fapmask::fapIdIs(FapId id, bool present) {
  if (id.isNull()) return;
  std::uint32_t const bit = 1u << (id.value() % 32);
  if (present) {
    word_[id.value() / 32] |= bit;
  } else {
    word_[id.value() / 32] &= ~bit;
  }
}

FapId Fapmask::nextFapId(FapId id) const {
  std::uint32_t from = id.isNull() ? 0 : id.value() + 1;
  while (from < FapId::null) {
    // Shifting drops the chips below `from`, so the count of trailing zeros is the distance to the
    // next chip. With chips 3 and 40, the step after 3 finds word 0 >> 4 empty, moves `from` to
    // 32, and finds bit 8 of word 1: 32 + 8 = 40.
    std::uint32_t const w = word_[from / 32] >> (from % 32);
    if (w != 0) return FapId(from + static_cast<std::uint32_t>(std::countr_zero(w)));
    from = (from / 32 + 1) * 32;
  }
  return FapId();
}

std::uint32_t Fapmask::count() const {
  std::uint32_t n = 0;
  for (std::uint32_t w : word_) n += static_cast<std::uint32_t>(std::popcount(w));
  return n;
}

bool operator==(Fapmask const& a, Fapmask const& b) {
  for (std::uint32_t i = 0; i < Fapmask::words; ++i) {
    if (a.word_[i] != b.word_[i]) return false;
  }
  return true;
}

bool operator<(Fapmask const& a, Fapmask const& b) {
  // The most significant word decides first; the decrement inside the test lets the unsigned index
  // stop after word 0.
  for (std::uint32_t i = Fapmask::words; i-- > 0;) {
    if (a.word_[i] != b.word_[i]) return a.word_[i] < b.word_[i];
  }
  return false;
}

std::string valueToStrep(Fapmask const& mask) {
  std::string s = "{";
  bool first = true;
  for (FapId f = mask.nextFapId(FapId()); !f.isNull(); f = mask.nextFapId(f)) {
    if (!first) s += ',';
    s += std::to_string(f.value());
    first = false;
  }
  return s + "}";
}

Fapmask fapmaskFromStrep(std::string const& text) {
  Fapmask mask;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto bad = [&] { Qit::throwRangeException("bad Fapmask text: " + text); };
  skip();
  if (i >= text.size() || text[i] != '{') bad();
  ++i;
  skip();
  bool expectId = true;
  bool any = false;
  while (true) {
    skip();
    if (i >= text.size()) bad();
    // A closing brace is accepted in "{}" or after an id, but not after a comma: "{0,}" falls
    // through to the digit check and is refused.
    if (text[i] == '}' && (!any || !expectId)) {
      ++i;
      break;
    }
    if (!expectId) {
      if (text[i] != ',') bad();
      ++i;
      expectId = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) bad();
    std::uint32_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      v = v * 10 + static_cast<std::uint32_t>(text[i] - '0');
      // Tested at each digit, so v stays below 128 before the next multiplication and a long run
      // of digits cannot wrap round to a valid id.
      if (v >= FapId::null) bad();
      ++i;
    }
    mask.fapIdIs(FapId(v), true);
    any = true;
    expectId = false;
  }
  skip();
  if (i != text.size()) bad();
  return mask;
}

std::ostream& operator<<(std::ostream& os, Fapmask const& mask) { return os << valueToStrep(mask); }

}  // namespace SchanAccel
