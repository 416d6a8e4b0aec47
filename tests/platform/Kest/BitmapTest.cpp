/*
 * Checks a fixed-size bitmap whose callers search for a clear index and then set it themselves,
 * since the search reserves nothing. Setting, clearing, searching and counting are checked against
 * one another: the count must follow real changes of state, and both range calls take first and
 * last as inclusive. Misuse goes through errorOf, which turns a framework exception into text to
 * compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kest/Bitmap.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"

namespace {

using Kest::HBitmap;

// Gives the exception's text, or "no error" when f returns normally. Only Qit::Exception is
// caught; anything else escapes and fails the running test.
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
  return "no error";
}

TEST(Bitmap, startsAllClearAndHandsOutTheLowestClearIndexUntilFull) {
  Qit::Ptr<Kest::Bitmap> b = Kest::bitmapFactory(0, 64, HBitmap::stateClear);
  EXPECT_EQ(b->size(), 64u);
  EXPECT_EQ(b->numBitsInSetState(), 0u);
  b->setBit(0);
  b->setBit(1);
  for (Qit::I64 expected = 2; expected < 64; ++expected) {
    // A result of -1 means no index is clear, so it is kept signed. The assertion ends the test
    // before the cast to U32 could turn -1 into 4294967295.
    Qit::I64 const i = b->findClearBitInRange(0, 63, HBitmap::preferLowest);
    ASSERT_EQ(i, expected);
    b->setBit(Qit::U32(i));
  }
  EXPECT_EQ(b->numBitsInSetState(), 64u);
  EXPECT_EQ(b->findClearBitInRange(0, 63, HBitmap::preferAny), -1);
  // A freed index is the next one handed out, whatever the preference.
  b->clearBit(37);
  EXPECT_FALSE(b->isBitSet(37));
  EXPECT_EQ(b->findClearBitInRange(0, 63, HBitmap::preferAny), 37);
  EXPECT_EQ(b->numBitsInSetState(), 63u);
}

TEST(Bitmap, settingOrClearingTwiceCountsOnce) {
  Kest::Bitmap b(7, 10, HBitmap::stateClear);
  b.setBit(3);
  b.setBit(3);
  EXPECT_EQ(b.numBitsInSetState(), 1u);
  b.clearBit(3);
  b.clearBit(3);
  EXPECT_EQ(b.numBitsInSetState(), 0u);
}

TEST(Bitmap, rangesAcrossWordBoundariesSeeOnlyTheirOwnBits) {
  // 200 bits: four words, the last one partly used.
  Kest::Bitmap b(0, 200, HBitmap::stateClear);
  for (Qit::U32 i = 0; i < 200; ++i)
    if (i != 10 && i != 130 && i != 199) b.setBit(i);
  struct Case {
    Qit::U32 first, last;
    Qit::I64 clear;
    Qit::U32 set;
  };
  // Columns are first, last, the lowest clear index and the number set. 11..199 spans 189 indexes,
  // of which 130 and 199 are clear, leaving 187; 63..64 takes one bit from each side of a word
  // boundary.
  Case const cases[] = {
      {0, 199, 10, 197},   {11, 199, 130, 187}, {11, 129, -1, 119}, {63, 64, -1, 2},
      {131, 199, 199, 68}, {130, 130, 130, 0},  {5, 4, -1, 0},  // first above last: an empty range
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(b.findClearBitInRange(c.first, c.last, HBitmap::preferLowest), c.clear);
    EXPECT_EQ(b.numBitsInSetStateInRange(c.first, c.last), c.set);
  }
}

TEST(Bitmap, initialStateSetStartsFullWithinItsSize) {
  Kest::Bitmap b(0, 70, HBitmap::stateSet);
  // Seventy bits end partway through the second word, so a larger count would mean its unused tail
  // was filled too.
  EXPECT_EQ(b.numBitsInSetState(), 70u);
  EXPECT_TRUE(b.isBitSet(69));
  EXPECT_EQ(b.findClearBitInRange(0, 69, HBitmap::preferLowest), -1);
  b.clearBit(65);
  EXPECT_EQ(b.findClearBitInRange(0, 69, HBitmap::preferLowest), 65);
  // 64..69 holds six indexes, and 65 was just cleared.
  EXPECT_EQ(b.numBitsInSetStateInRange(64, 69), 5u);
}

TEST(Bitmap, anIndexAtOrBeyondTheSizeIsARangeErrorAndChangesNothing) {
  Kest::Bitmap b(0, 64, HBitmap::stateClear);
  std::string const beyond = "HBitmap index 64 out of range 0..63";
  EXPECT_EQ(errorOf([&] { b.setBit(64); }), beyond);
  EXPECT_EQ(errorOf([&] { b.clearBit(64); }), beyond);
  EXPECT_EQ(errorOf([&] { (void)b.isBitSet(64); }), beyond);
  // The last index is inclusive, so a range ending at 64 already leaves the bitmap.
  EXPECT_EQ(errorOf([&] { (void)b.findClearBitInRange(0, 64, HBitmap::preferLowest); }), beyond);
  EXPECT_EQ(errorOf([&] { (void)b.numBitsInSetStateInRange(0, 64); }), beyond);
  EXPECT_EQ(b.numBitsInSetState(), 0u);
  Kest::Bitmap empty(0, 0, HBitmap::stateSet);
  EXPECT_EQ(empty.numBitsInSetState(), 0u);
  EXPECT_EQ(errorOf([&] { empty.setBit(0); }), "HBitmap index 0 out of range 0..(empty)");
}

TEST(Bitmap, isAFrameworkTypeThatRefusesBeingMadeAgainFromOtherValues) {
  Qit::QitType const* t = Qit::QitType::type("Kest::Bitmap");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->baseName(), "Kest::HBitmap");
  EXPECT_EQ(Kest::Bitmap::qitAttributeId("initialBitState"), Kest::HBitmap::AttrId::initialBitState);
  Kest::Bitmap b(3, 64, HBitmap::stateClear);
  // Repeating the current values is accepted; one differing value is enough to throw.
  EXPECT_EQ(errorOf([&] { b.qitReinstantiate(3, 64, HBitmap::stateClear); }), "no error");
  EXPECT_EQ(
      errorOf([&] { b.qitReinstantiate(3, 65, HBitmap::stateClear); }),
      "Reinstantiating the entity with name 'Kest::Bitmap' where constructor parameter attribute size has a "
      "different value of 65 than the current value of 64 not allowed");
  EXPECT_EQ(stringValue(HBitmap::stateClear), "stateClear");
}

}  // namespace
