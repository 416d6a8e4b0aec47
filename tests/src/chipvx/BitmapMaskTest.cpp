// The egress mask and non-unicast trunk block mask views: a port bitmap moved in 32-bit slices, refused
// by id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chip/KeldaL2EgressMaskEntry.h"
#include "chip/KeldaL2NonUcTBlockMaskEntry.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaL2::EgressMaskEntry;
using KeldaL2::NonUcTBlockMaskEntry;

Kest::PerUnitBitmap allPorts() {
  Kest::PerUnitBitmap b;
  for (int i = 0; i < Kest::PerUnitBitmap::words; ++i) b.wordIs(i, 0xffffffff);
  return b;
}

bool bitOf(U8 const* image, int n) { return (image[n / 8] >> (n % 8)) & 1; }

// Per chip type: the field's width, the bytes it needs, and the bitmap words it reads back from an
// image of all ones.
struct Layout {
  U32 chipType;
  int width;
  int need;
  U32 words[5];
};
Layout const kLayouts[] = {
    {0, 106, 14, {0xffffffff, 0xffffffff, 0xffffffff, 0x3ff, 0}},
    {4, 106, 14, {0xffffffff, 0xffffffff, 0xffffffff, 0x3ff, 0}},
    {1, 136, 17, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xff}},
    {2, 136, 17, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xff}},
    {3, 63, 8, {0xffffffff, 0x7fffffff, 0, 0, 0}},
};

template <class View>
void checkLayouts(char const* what) {
  for (Layout const& l : kLayouts) {
    SCOPED_TRACE(std::string(what) + " on chip type " + std::to_string(l.chipType));
    // Every port bit lands in the field; the bits above it stay as they were, whether 0 or 1.
    for (U8 fill : {U8(0x00), U8(0xff)}) {
      U8 image[24];
      std::memset(image, fill, sizeof image);
      View v(l.chipType, image, 24, false, 0);
      if (fill) {
        v.egressOrBlockIs(Kest::PerUnitBitmap());
      } else {
        v.egressOrBlockIs(allPorts());
      }
      for (int n = 0; n < 192; ++n)
        ASSERT_EQ(bitOf(image, n), n < l.width ? !fill : bool(fill)) << "bit " << n;
    }
    // The getter gives the slice words and zero above the field.
    U8 ones[24];
    std::memset(ones, 0xff, sizeof ones);
    View all(l.chipType, ones, 24, true, 0);
    Kest::PerUnitBitmap const got = all.egressOrBlock();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.word(i), l.words[i]) << "word " << i;
    // One slice word at a time, each to its own bits.
    for (int i = 0; 32 * i < l.width; ++i) {
      U8 image[24] = {};
      Kest::PerUnitBitmap one;
      one.wordIs(i, 0x80000001u);
      View(l.chipType, image, 24, false, 0).egressOrBlockIs(one);
      EXPECT_TRUE(bitOf(image, 32 * i));
      int const top = 32 * i + 31;
      EXPECT_EQ(bitOf(image, top), top < l.width);
    }
    // The length check and the geometry of the by-id operations.
    U8 image[24] = {};
    EXPECT_QIT_ASSERT(
        View(l.chipType, image, static_cast<U16>(l.need - 1), false, 0).egressOrBlockIs(allPorts()),
        "len_ >= " + std::to_string(l.need));
    EXPECT_QIT_ASSERT(View(l.chipType, image, static_cast<U16>(l.need - 1), false, 0).egressOrBlock(),
                      "len_ >= " + std::to_string(l.need));
    EXPECT_NO_THROW(View(l.chipType, image, static_cast<U16>(l.need), false, 0).egressOrBlockIs(allPorts()));
    View v(l.chipType, image, 24, false, 0);
    EXPECT_EQ(v.fieldWidth(View::kId), l.width);
    EXPECT_EQ(v.fieldOffset(View::kId), 0);
    EXPECT_QIT_ASSERT(v.getField64(View::kId), "false");
    EXPECT_QIT_ASSERT(v.setField64(View::kId, 0), "false");
    EXPECT_QIT_ASSERT(v.fieldWidth(View::kOtherId), "false");
    // The whole entry: the field alone, over five words on every chip type.
    U8 full[24];
    std::memset(full, 0xff, sizeof full);
    KeldaL2::Raw256 const words = View(l.chipType, full, 20, true, 0).getAllFields();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(words.words[i], i < 5 ? l.words[i] : 0u) << "word " << i;
    EXPECT_QIT_ASSERT(View(l.chipType, full, 19, true, 0).getAllFields(), "len_ >= 20");
  }
  // Above chip type 4 there is no layout.
  U8 image[24] = {};
  View v(5, image, 24, false, 0);
  EXPECT_EQ(v.fieldWidth(View::kId), 0);
  EXPECT_QIT_ASSERT(v.fieldOffset(View::kId), "0");
  EXPECT_QIT_ASSERT(v.getField64(View::kId), "0");
  EXPECT_QIT_ASSERT(v.setField64(View::kId, 0), "false");
  EXPECT_QIT_ASSERT(v.egressOrBlockIs(allPorts()), "0");
  EXPECT_QIT_ASSERT(v.getAllFields(), "0");
}

// The two views under one name for the table above.
struct Egress : EgressMaskEntry {
  using EgressMaskEntry::EgressMaskEntry;
  static constexpr U32 kId = 75;
  static constexpr U32 kOtherId = 5;
  void egressOrBlockIs(Kest::PerUnitBitmap b) { egressMaskIs(b); }
  Kest::PerUnitBitmap egressOrBlock() const { return egressMask(); }
};
struct Block : NonUcTBlockMaskEntry {
  using NonUcTBlockMaskEntry::NonUcTBlockMaskEntry;
  static constexpr U32 kId = 5;
  static constexpr U32 kOtherId = 75;
  void egressOrBlockIs(Kest::PerUnitBitmap b) { blockMaskIs(b); }
  Kest::PerUnitBitmap egressOrBlock() const { return blockMask(); }
};

TEST(VxPortBitmaps, theEgressMaskMovesInSlicesAndIsRefusedById) { checkLayouts<Egress>("egress mask"); }
TEST(VxPortBitmaps, theTrunkBlockMaskIsItsTwin) { checkLayouts<Block>("trunk block mask"); }

TEST(VxPortBitmaps, theGeometryIsTheTwoTables) {
  U32 address = 0;
  U8 acc = 0, blk = 0;
  ASSERT_TRUE(EgressMaskEntry::getSchanAddress(3, 0, address, acc, blk, 0, 8191, 0));
  EXPECT_EQ(address, 0x38040000u + 8191);
  EXPECT_EQ(acc, 0);
  EXPECT_EQ(blk, 1);
  EXPECT_QIT_ASSERT(NonUcTBlockMaskEntry::getSchanAddress(1, 0, address, acc, blk, 0, 1024, 0),
                    "tableEntry < 1024");
  EXPECT_EQ(NonUcTBlockMaskEntry::tableWidth(1, 0), 5);
  EXPECT_EQ(EgressMaskEntry::entries(4, 0), 8192u);
}

}  // namespace
