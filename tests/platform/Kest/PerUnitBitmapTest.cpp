/*
 * Checks a bitmap of 160 positions held in five 32-bit words and reached by position or by whole
 * word. Both routes report a bad index with the same word-index error.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kest/PerUnitBitmap.h"
#include "Qit/Exception.h"
#include "Qit/Strep.h"

namespace {

std::string const wordIndexError =
    "PerUnitBitmapWordIndex::value < 0 or > PerUnitBitmapWordIndex::max not allowed";

template <class F>
std::string rangeError(F f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.what();
  }
  return "no error";
}

TEST(PerUnitBitmap, portPIsBitPMod32OfWordPDiv32AndPositionsStopAt159) {
  Kest::PerUnitBitmap b;
  EXPECT_TRUE(b.empty());
  // Position 33 is bit 1 of word 1, which with 32 makes 0x3; 159 is 4 * 32 + 31, the top bit of
  // word 4.
  for (Qit::U32 p : {0u, 31u, 32u, 33u, 159u}) b.bitSet(p);
  EXPECT_EQ(b.word(0), 0x80000001u);
  EXPECT_EQ(b.word(1), 0x3u);
  EXPECT_EQ(b.word(4), 0x80000000u);
  EXPECT_EQ(b.bitCount(), 5);
  EXPECT_TRUE(b.bit(33));
  b.bitClear(33);
  EXPECT_FALSE(b.bit(33));
  // 160 / 32 is 5, one past the last word.
  EXPECT_EQ(rangeError([&] { b.bitSet(160); }), wordIndexError);
  EXPECT_EQ(rangeError([&] { (void)b.bit(1000); }), wordIndexError);
  EXPECT_EQ(rangeError([&] { (void)b.word(5); }), wordIndexError);
  EXPECT_EQ(rangeError([&] { b.wordIs(-1, 1); }), wordIndexError);
}

TEST(PerUnitBitmap, comparesAndRoundTripsItsTextWordByWord) {
  Kest::PerUnitBitmap a, b;
  a.wordIs(2, 0xdeadbeefu);
  EXPECT_FALSE(a == b);
  b.wordIs(2, 0xdeadbeefu);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.qitHash(), b.qitHash());
  std::string const text = a.stringValue();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(text.rfind("Value('Kest::PerUnitBitmap', ** {", 0), 0u);
  EXPECT_EQ(Qit::strepToValue<Kest::PerUnitBitmap>(Qit::String8(text)), a);
}

}  // namespace
