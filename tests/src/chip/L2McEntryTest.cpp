// The L2 multicast entry view: the port bitmap in 32-bit slices, valid, by-id refusal of the bitmap, masks.
#include <gtest/gtest.h>

#include <cstring>

#include "chip/KeldaL2L2McEntry.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaL2::L2McEntry;
using KeldaL2::Raw256;

// Sets words 0 to 4, 160 bits in all. That is more than the widest bitmap tested here (136 bits),
// so each write also shows that the surplus bits are dropped.
Kest::PerUnitBitmap allOnes() {
  Kest::PerUnitBitmap b;
  for (int i = 0; i < 5; ++i) b.wordIs(i, 0xffffffffu);
  return b;
}

TEST(L2McEntry, thePortBitmapTravelsInSlicesUpToTheFieldsWidth) {
  struct Case {
    U8 chipType;
    int width;  // bits 0 .. width-1 of the image
    int validBit;
    // Follows from the width: 106 is 3 * 32 + 10, so word 3 keeps ten bits (0x3ff); 63 is 32 + 31,
    // so word 1 keeps 0x7fffffff. Words after lastIndex must read back as zero.
    U32 lastWord;  // the last bitmap word read back
    int lastIndex;
  };
  Case const cases[] = {{0, 106, 114, 0x000003ff, 3},
                        {1, 136, 144, 0x000000ff, 4},
                        {2, 136, 144, 0x000000ff, 4},
                        {3, 63, 71, 0x7fffffff, 1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(int(c.chipType));
    U8 image[32] = {};
    L2McEntry e(c.chipType, image, 24, false, 0);
    e.portBitmapIs(allOnes());
    // Bit n lies in byte n / 8, counted from the low end. The 192 bits are exactly the 24 bytes
    // given to the view, so a stray bit above the bitmap fails too.
    for (int n = 0; n < 192; ++n) ASSERT_EQ((image[n / 8] >> (n % 8)) & 1, n < c.width ? 1 : 0) << n;
    Kest::PerUnitBitmap const back = e.portBitmap();
    for (int i = 0; i < 5; ++i) {
      U32 const expected = i < c.lastIndex ? 0xffffffffu : i == c.lastIndex ? c.lastWord : 0u;
      EXPECT_EQ(back.word(i), expected) << "word " << i;
    }
    e.validIs(1);
    EXPECT_EQ((image[c.validBit / 8] >> (c.validBit % 8)) & 1, 1);
    EXPECT_EQ(e.validOffset(), c.validBit);
    EXPECT_EQ(e.portBitmapLen(), c.width);
    EXPECT_EQ(e.fieldWidth(211), c.width);
    EXPECT_EQ(e.fieldOffset(211), 0);
    EXPECT_EQ(e.fieldOffset(347), c.validBit);
    // The bitmap is refused by id on chip type 3 as well, although its 63 bits would fit a U64.
    EXPECT_QIT_ASSERT(e.getField64(211), "false");
    EXPECT_QIT_ASSERT(e.setField64(211, 0), "false");
    EXPECT_QIT_ASSERT(e.validIs(2), "valid <= 0x1");
    // By id the value is cut to its low byte before the range check: 0x100 is stored as 0, while
    // validIs(2) above is refused.
    e.setField64(347, 0x100);
    EXPECT_EQ(e.valid(), 0);
    e.setField64(347, 0x101);
    EXPECT_EQ(e.getField64(347), 1u);
  }
}

TEST(L2McEntry, writingTheBitmapLeavesTheOtherBits) {
  U8 image[16];
  std::memset(image, 0, sizeof image);
  image[14] = 0x04;  // valid, bit 114
  image[13] = 0x04;  // bit 106, above the bitmap
  L2McEntry e(0, image, 16, true, 0);
  e.portBitmapIs(allOnes());
  // Bits 104 and 105 end the bitmap and add 0x03 to the 0x04 already there. Copying whole bytes
  // would have given 0xff.
  EXPECT_EQ(image[13], 0x07);
  EXPECT_EQ(image[14], 0x04);
  EXPECT_EQ(e.valid(), 1);
}

TEST(L2McEntry, lengthsMasksAndChipTypeFour) {
  U8 image[24] = {};
  // The length needed follows from a field's last bit: 106 bits reach into byte 13, so 14 bytes;
  // valid at bit 114 is in byte 14, so 15. getAllFields wants the full 24 even where the fields
  // end sooner.
  EXPECT_QIT_ASSERT(L2McEntry(0, image, 13, true, 0).portBitmap(), "len_ >= 14");
  EXPECT_QIT_ASSERT(L2McEntry(1, image, 16, true, 0).portBitmapIs(allOnes()), "len_ >= 17");
  EXPECT_QIT_ASSERT(L2McEntry(3, image, 7, true, 0).portBitmap(), "len_ >= 8");
  EXPECT_QIT_ASSERT(L2McEntry(0, image, 14, true, 0).valid(), "len_ >= 15");
  EXPECT_QIT_ASSERT(L2McEntry(2, image, 18, true, 0).validIs(1), "len_ >= 19");
  EXPECT_QIT_ASSERT(L2McEntry(3, image, 8, true, 0).valid(), "len_ >= 9");
  EXPECT_QIT_ASSERT(L2McEntry(0, image, 16, true, 0).getAllFields(), "len_ >= 24");
  EXPECT_QIT_ASSERT(L2McEntry(3, image, 12, true, 0).getAllFields(), "len_ >= 24");

  struct Mask {
    U8 chipType;
    Raw256 mask;
  };
  // An image of all ones leaves just the field bits. On chip type 0 word 3 is 0x3ff for bits 96 to
  // 105 plus 0x40000 for valid, bit 114.
  Mask const masks[] = {
      {0, {{0xffffffff, 0xffffffff, 0xffffffff, 0x000403ff, 0, 0, 0, 0}}},
      {1, {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0x000100ff, 0, 0, 0}}},
      {3, {{0xffffffff, 0x7fffffff, 0x00000080, 0, 0, 0, 0, 0}}},
  };
  for (Mask const& m : masks) {
    U8 ones[32];
    std::memset(ones, 0xff, sizeof ones);
    EXPECT_EQ(L2McEntry(m.chipType, ones, 24, true, 0).getAllFields(), m.mask) << int(m.chipType);
  }

  // Chip type 4 has no such table: lengths, widths and validity answer 0 or false, while offsets
  // and access assert.
  L2McEntry e4(4, image, 24, false, 0);
  EXPECT_EQ(e4.portBitmapLen(), 0);
  EXPECT_EQ(e4.validLen(), 0);
  EXPECT_FALSE(e4.isPortBitmapValid());
  EXPECT_FALSE(e4.isValidValid());
  EXPECT_EQ(e4.fieldWidth(211), 0);
  EXPECT_EQ(e4.fieldWidth(347), 0);
  EXPECT_QIT_ASSERT(e4.portBitmapIs(allOnes()), "0");
  EXPECT_QIT_ASSERT(e4.portBitmap(), "0");
  EXPECT_QIT_ASSERT(e4.portBitmapOffset(), "0");
  EXPECT_QIT_ASSERT(e4.fieldOffset(347), "0");
  EXPECT_QIT_ASSERT(e4.getField64(211), "0");
  EXPECT_QIT_ASSERT(e4.setField64(347, 1), "0");
  // Writing the bitmap by id is refused with "false" even here; reading it stops at the chip type
  // first, with "0".
  EXPECT_QIT_ASSERT(e4.setField64(211, 1), "false");
  EXPECT_QIT_ASSERT(e4.getAllFields(), "0");
  EXPECT_QIT_ASSERT(e4.fieldWidth(1), "false");
  for (U8 b : image) EXPECT_EQ(b, 0);

  U32 address = 0;
  U8 accType = 0;
  U8 dstBlk = 0;
  // An absent table makes the address lookup return false, whereas entries() below asserts for the
  // same chip type.
  EXPECT_FALSE(L2McEntry::getSchanAddress(4, 0, address, accType, dstBlk, 0, 0, 0));
  EXPECT_QIT_ASSERT(L2McEntry::getSchanAddress(3, 0, address, accType, dstBlk, 0, 1024, 0),
                    "tableEntry < 1024");
  EXPECT_EQ(L2McEntry::width(1, 0), 6);
  EXPECT_QIT_ASSERT(L2McEntry::entries(4, 0), "0");
}

}  // namespace
