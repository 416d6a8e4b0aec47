// The port bitmap of one chip unit: 160 ports as five 32-bit words.
//
// Role: the unit of the switch-wide port bitmaps of multicast groups and egress masks, and the value
// the L2 multicast and egress mask entry views read and write. Port p is bit p mod 32 of word p / 32.
// A framework value type: copied, compared and hashed word by word, with the framework's text form
// ("Value('Kest::PerUnitBitmap', ** {'word0': 1, ...})") and its parser.
//
// Invariants: a word index outside 0 to 4 (a position of 160 or more) is refused with the range
// error "PerUnitBitmapWordIndex::value < 0 or > PerUnitBitmapWordIndex::max not allowed".
//
// Usage:
//   Kest::PerUnitBitmap b;
//   b.bitSet(33);              // word 1, bit 1
//   b.word(1) == 2u;
//   b.wordIs(4, 0x80000000u);  // port 159
#pragma once

#include <string>

#include "Qit/Types.h"
#include "Qit/Value.h"

namespace Kest {

class PerUnitBitmap : public Qit::Value {
 public:
#define KEST_PER_UNIT_BITMAP_ATTRS(A)  \
  A(SCALAR, word0, Word0, Qit::U32, 0) \
  A(SCALAR, word1, Word1, Qit::U32, 0) \
  A(SCALAR, word2, Word2, Qit::U32, 0) \
  A(SCALAR, word3, Word3, Qit::U32, 0) \
  A(SCALAR, word4, Word4, Qit::U32, 0)
  QIT_VALUE(PerUnitBitmap, Qit::Value, "Kest::PerUnitBitmap", KEST_PER_UNIT_BITMAP_ATTRS)
#undef KEST_PER_UNIT_BITMAP_ATTRS

  static constexpr int words = 5;
  static constexpr int bits = 32 * words;

  // Word `index`, 0 to 4 (range error otherwise).
  Qit::U32 word(int index) const;
  void wordIs(int index, Qit::U32 value);

  // Port `position`, 0 to 159 (range error otherwise).
  bool bit(Qit::U32 position) const { return (word(wordIndex(position)) >> (position % 32)) & 1u; }
  void bitSet(Qit::U32 position);
  void bitClear(Qit::U32 position);

  bool empty() const { return (word0() | word1() | word2() | word3() | word4()) == 0; }
  int bitCount() const;

  // The text form.
  std::string stringValue() const { return qitStrep(); }

 private:
  static int wordIndex(Qit::U32 position);
};

}  // namespace Kest
