// The entry-buffer library's bit copies: exactly the field's bits move, in order, and nothing else changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AsicUtils/AsicBase.h"
#include "support/ExpectAssert.h"

namespace {

// Reference: bit n of a byte string.
bool bitOf(std::vector<U8> const& b, int n) { return (b[n / 8] >> (n % 8)) & 1; }

struct Case {
  int width;
  int offset;
  int len;  // image bytes: long images take the 64-bit window, short ones the bit-run path
};

class BitCopy : public ::testing::TestWithParam<Case> {};

TEST_P(BitCopy, setBufWritesOnlyTheFieldAndGetBufReadsItBack) {
  Case const c = GetParam();
  for (U8 fill : {U8(0x00), U8(0xff), U8(0xa5)}) {
    std::vector<U8> image(c.len, fill);
    std::vector<U8> value(16);
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<U8>(0x3c ^ (i * 0x47));
    std::vector<U8> const before = image;
    AsicUtils::setBuf(image.data(), c.len, value.data(), static_cast<int>(value.size()), c.width, c.offset);
    for (int n = 0; n < 8 * c.len; ++n) {
      bool const inField = n >= c.offset && n < c.offset + c.width;
      bool const expected = inField ? bitOf(value, n - c.offset) : bitOf(before, n);
      ASSERT_EQ(bitOf(image, n), expected) << "bit " << n << " fill " << int(fill);
    }
    std::vector<U8> back(16, 0);
    AsicUtils::getBuf(image.data(), c.len, back.data(), static_cast<int>(back.size()), c.width, c.offset);
    for (int k = 0; k < 8 * 16; ++k)
      ASSERT_EQ(bitOf(back, k), k < c.width && bitOf(value, k)) << "value bit " << k;
  }
}

// Widths 1, 31, 32, 33 and 66 at byte and word boundaries and off them, in long and short images.
INSTANTIATE_TEST_SUITE_P(WidthsAndBoundaries, BitCopy,
                         ::testing::Values(Case{1, 0, 16}, Case{1, 7, 16}, Case{1, 8, 16}, Case{1, 127, 16},
                                           Case{31, 0, 16}, Case{31, 1, 16}, Case{31, 33, 16},
                                           Case{31, 97, 16}, Case{32, 0, 16}, Case{32, 32, 16},
                                           Case{32, 4, 16}, Case{32, 96, 16}, Case{33, 0, 16},
                                           Case{33, 31, 16}, Case{33, 95, 16}, Case{33, 7, 5},
                                           Case{66, 0, 16}, Case{66, 62, 16}, Case{66, 3, 9}, Case{57, 7, 8},
                                           Case{58, 7, 8}, Case{12, 6, 3}, Case{4, 2, 1}, Case{48, 20, 9}));

TEST(BitCopy, getBufLeavesTheValuesOtherBitsAndSmallValuesReadZeroAboveTheirLength) {
  U8 image[16];
  std::memset(image, 0xff, sizeof image);
  U32 v = 0x80000000u;
  AsicUtils::getBuf(image, 16, reinterpret_cast<U8*>(&v), 4, 4, 10);
  EXPECT_EQ(v, 0x8000000fu);
  // A one-byte value set into a 12-bit field: the bits above the value's byte are written as 0.
  U8 small = 0xab;
  AsicUtils::setBuf(image, 16, &small, 1, 12, 6);
  U16 field = 0;
  AsicUtils::getBuf(image, 16, reinterpret_cast<U8*>(&field), 2, 12, 6);
  EXPECT_EQ(field, 0x0ab);
}

TEST(BitCopy, bitsBeyondTheImageAreNeitherReadNorWritten) {
  U8 memory[6] = {0, 0, 0, 0, 0x5a, 0x5a};
  U64 ones = ~U64(0);
  AsicUtils::setBuf(memory, 4, &ones, 8, 40, 8);  // bits 32..47 lie beyond a 4-byte image
  EXPECT_EQ(memory[0], 0);
  EXPECT_EQ(memory[3], 0xff);
  EXPECT_EQ(memory[4], 0x5a);
  U64 got = 0;
  AsicUtils::getBuf(memory, 4, reinterpret_cast<U8*>(&got), 8, 40, 8);
  EXPECT_EQ(got, 0xffffffu);
}

// The compile-time forms agree with the general forms, also for wide fields that fit neither an aligned
// 8-byte word nor the 8 bytes ending with the field (the window would start after the field's first bit).
// A field that crosses from one aligned word into the next moves as those two words where the image
// holds both (len 16 and more), else (a set) as the first word and the bytes of the second that the field
// reaches, or (a get) by the window ending with the field or bit by bit (len 12, 10, 13, 28).
template <int Offset, int Width, int Len = 16>
void expectFixedFormsMatchGeneral() {
  std::vector<U8> image(Len + 4, 0xee);  // bytes past the image must stay as they are
  for (std::size_t i = 0; i < Len; ++i) image[i] = static_cast<U8>(0x5a ^ (i * 0x3b));
  U64 fixed = 0x1111111111111111ull, general = fixed;
  AsicUtils::getBufAt<Offset, Width>(image.data(), Len, reinterpret_cast<U8*>(&fixed), 8);
  AsicUtils::getBufBits(image.data(), Len, reinterpret_cast<U8*>(&general), 8, Width, Offset);
  EXPECT_EQ(fixed, general) << "get offset " << Offset << " width " << Width << " len " << Len;
  std::vector<U8> a = image, b = image;
  U64 const value = 0x0123456789abcdefull;
  AsicUtils::setBufAt<Offset, Width>(a.data(), Len, &value, 8);
  AsicUtils::setBufBits(b.data(), Len, &value, 8, Width, Offset);
  EXPECT_EQ(a, b) << "set offset " << Offset << " width " << Width << " len " << Len;
  // A value that fits the field, copied without its mask.
  a = image, b = image;
  U64 const fitting = value & (Width >= 64 ? ~U64(0) : (U64(1) << Width) - 1);
  AsicUtils::setBufAt<Offset, Width, true>(a.data(), Len, &fitting, 8);
  AsicUtils::setBufBits(b.data(), Len, &fitting, 8, Width, Offset);
  EXPECT_EQ(a, b) << "set fitting offset " << Offset << " width " << Width << " len " << Len;
}

TEST(BitCopy, fixedPositionFormsMatchTheGeneralForms) {
  expectFixedFormsMatchGeneral<3, 62>();
  expectFixedFormsMatchGeneral<5, 64>();
  expectFixedFormsMatchGeneral<7, 58>();
  expectFixedFormsMatchGeneral<70, 40>();
  expectFixedFormsMatchGeneral<0, 64>();
  expectFixedFormsMatchGeneral<20, 48>();
  expectFixedFormsMatchGeneral<63, 2>();
  expectFixedFormsMatchGeneral<20, 48, 12>();
  expectFixedFormsMatchGeneral<63, 2, 10>();
  expectFixedFormsMatchGeneral<100, 20, 24>();
  expectFixedFormsMatchGeneral<40, 60, 13>();
  expectFixedFormsMatchGeneral<190, 4, 28>();  // a FIFO record's operation code
}

// A wide field read a word at a time gives what the general form gives, at byte offsets and off them;
// the value's bits above the field keep their contents, and too short an image takes the general form.
template <int Offset, int Width, int Len>
void expectWideFormMatchesGeneral() {
  std::vector<U8> image(Len);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<U8>(0xa7 ^ (i * 0x29));
  std::vector<U8> fixed(64, 0x3c), general(64, 0x3c);
  AsicUtils::getBufWideAt<Offset, Width>(image.data(), Len, fixed.data(), 64);
  AsicUtils::getBufBits(image.data(), Len, general.data(), 64, Width, Offset);
  EXPECT_EQ(fixed, general) << "offset " << Offset << " width " << Width << " len " << Len;
}

TEST(BitCopy, wideFieldsReadWordWiseMatchTheGeneralForm) {
  expectWideFormMatchesGeneral<0, 108, 28>();   // a FIFO record's entry, at bit 0 (read in place)
  expectWideFormMatchesGeneral<3, 213, 40>();   // and at bit 3 (read in place)
  expectWideFormMatchesGeneral<3, 213, 33>();   // the image ends with the byte past the words read
  expectWideFormMatchesGeneral<3, 213, 32>();   // one byte short of it: the field's bytes copied first
  expectWideFormMatchesGeneral<3, 213, 27>();   // an image that ends with the field
  expectWideFormMatchesGeneral<3, 213, 26>();   // one byte short of it
  expectWideFormMatchesGeneral<8, 128, 17>();   // whole words from byte 1, image ends with the field
  expectWideFormMatchesGeneral<13, 192, 26>();  // whole words off a byte
  expectWideFormMatchesGeneral<1, 65, 9>();
}

// A wide field written a word at a time leaves what the general form leaves, at byte offsets and off them,
// with the image's other bits and the bytes past it unchanged; too short an image or value takes the
// general form.
template <int Offset, int Width, int Len, int ValueLen = 64>
void expectWideSetMatchesGeneral() {
  std::vector<U8> value(ValueLen);
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<U8>(0x6d ^ (i * 0x35));
  for (U8 fill : {U8(0x00), U8(0xff), U8(0x96)}) {
    std::vector<U8> fixed(Len + 9, fill), general(Len + 9, fill);  // bytes past the image stay as they are
    AsicUtils::setBufWideAt<Offset, Width>(fixed.data(), Len, value.data(), ValueLen);
    AsicUtils::setBufBits(general.data(), Len, value.data(), ValueLen, Width, Offset);
    EXPECT_EQ(fixed, general) << "offset " << Offset << " width " << Width << " len " << Len << " fill "
                              << int(fill);
  }
}

TEST(BitCopy, wideFieldsWrittenWordWiseMatchTheGeneralForm) {
  expectWideSetMatchesGeneral<0, 108, 28>();   // a FIFO record's entry, at bit 0
  expectWideSetMatchesGeneral<3, 213, 40>();   // and at bit 3
  expectWideSetMatchesGeneral<3, 213, 32>();   // the image ends within the last word
  expectWideSetMatchesGeneral<3, 213, 27>();   // an image that ends with the field
  expectWideSetMatchesGeneral<3, 213, 26>();   // one byte short of it: the general form
  expectWideSetMatchesGeneral<8, 128, 17>();   // whole words from byte 1, image ends with the field
  expectWideSetMatchesGeneral<7, 128, 17>();   // the last image word holds only the top value word's carry
  expectWideSetMatchesGeneral<13, 192, 40>();  // whole words off a byte
  expectWideSetMatchesGeneral<1, 65, 9>();
  expectWideSetMatchesGeneral<3, 213, 40, 24>();  // a value shorter than the field's words
}

TEST(MaskBuf, andsWordByWordOverUnalignedMemory) {
  alignas(4) U8 raw[13] = {};
  for (int i = 0; i < 13; ++i) raw[i] = static_cast<U8>(0xf0 | i);
  U32 const mask[3] = {0x0000ffffu, 0xffff0000u, 0x01010101u};
  U32 out[3] = {1, 2, 3};
  AsicUtils::maskBuf(reinterpret_cast<U32 const*>(raw + 1), 3, out, 3, mask, 3);
  U32 in[3];
  std::memcpy(in, raw + 1, 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], in[i] & mask[i]) << i;
}

TEST(AsicBase, sdkDefinedIdAndCompareToAreNotSupported) {
  struct Probe : AsicUtils::SwitchAsicBase {
    using SwitchAsicBase::SwitchAsicBase;
    U64 getField64(U32) const override { return 0; }
    void setField64(U32, U64) override {}
    U16 fieldWidth(U32) const override { return 0; }
    U16 fieldOffset(U32) const override { return 0; }
    U16 width() const override { return 0; }
    U32 entries() const override { return 0; }
    bool getSchanAddress(U32&, U8&, U8&, U16, U32, U16) const override { return false; }
  };
  U8 image[4] = {1, 2, 3, 4};
  Probe p(3, image, 4, true, 2, 0);
  EXPECT_EQ(p.buf(), image);
  EXPECT_EQ(p.chipType(), 3);
  EXPECT_TRUE(p.existing());
  EXPECT_EQ(p.variant(), 2);
  EXPECT_EQ(p.len(), 4);
  EXPECT_QIT_ASSERT(p.sdkDefinedId(), "false");
  EXPECT_QIT_ASSERT(p.compareTo(nullptr, 0), "0");
  EXPECT_EQ(image[0], 1);
}

}  // namespace
