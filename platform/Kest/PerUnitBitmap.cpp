/*
 * Finds the word and bit of a port and gives numbered access to five separate word attributes.
 * Positions are checked in wordIndex, while word and wordIs refuse a bad index through their
 * default case. Bit changes read a word, alter one bit and write the word back.
 */
#include "Kest/PerUnitBitmap.h"

#include <bit>

#include "Qit/Exception.h"

namespace Kest {

namespace {

// Being noreturn lets word() end in its default case without a return value.
[[noreturn]] void wordIndexError() {
  Qit::throwRangeException("PerUnitBitmapWordIndex::value < 0 or > PerUnitBitmapWordIndex::max not allowed");
}

}  // namespace

int PerUnitBitmap::wordIndex(Qit::U32 position) {
  if (position >= static_cast<Qit::U32>(bits)) wordIndexError();
  return static_cast<int>(position / 32);
}

Qit::U32 PerUnitBitmap::word(int index) const {
  switch (index) {
    case 0:
      return word0();
    case 1:
      return word1();
    case 2:
      return word2();
    case 3:
      return word3();
    case 4:
      return word4();
    default:
      wordIndexError();
  }
}

void PerUnitBitmap::wordIs(int index, Qit::U32 value) {
  switch (index) {
    case 0:
      word0Is(value);
      break;
    case 1:
      word1Is(value);
      break;
    case 2:
      word2Is(value);
      break;
    case 3:
      word3Is(value);
      break;
    case 4:
      word4Is(value);
      break;
    default:
      wordIndexError();
  }
}

void PerUnitBitmap::bitSet(Qit::U32 position) {
  int const w = wordIndex(position);
  wordIs(w, word(w) | (1u << (position % 32)));
}

void PerUnitBitmap::bitClear(Qit::U32 position) {
  int const w = wordIndex(position);
  // Position 33 clears bit 1 of word 1 and keeps the other 31 bits.
  wordIs(w, word(w) & ~(1u << (position % 32)));
}

int PerUnitBitmap::bitCount() const {
  int n = 0;
  for (int w = 0; w < words; ++w) n += std::popcount(word(w));
  return n;
}

}  // namespace Kest
