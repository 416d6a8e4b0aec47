// getAllFields: the image ANDed with the chip type's field mask, over the view's largest image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

// (view, chip type) -> the result words over an image of all ones; words not given are 0.
struct MaskCase {
  char const* view;
  U32 chipType;
  // Hex words in image order, the first covering entry bits 0 to 31. Trailing zero words may be
  // left out, as the destination-IP rows do.
  char const* words;
};

// The marker bits count as fields and appear in the masks. For the destination-IP entry, bit 62 on
// chip type 0 is 0x40000000 in word 1, bit 63 on types 1 and 2 is 0x80000000 there, and bit 74 on
// type 4 is 0x400 in word 2.
MaskCase const kMasks[] = {
    {"SourceVpEntry", 0, "00fff807 ffffdffe 00fffc3f 877ffef0 000007ff"},
    {"SourceVpEntry", 4, "00fff807 ffffdffe 00fffc3f 877ffef0 000007ff"},
    {"SourceVpEntry", 1, "f803ffe7 ffffff7f 8007ffe1 fc77ffef 0000003f"},
    {"SourceVpEntry", 2, "f803ffe7 ffffff7f 8007ffe1 fc77ffef 0000003f"},
    {"VfiEntry", 0, "c7ffdfff 000007ff ffdc7e00 0000000f 00000000 00000000"},
    {"VfiEntry", 1, "c7ffdfff 000007ff ffbc7e00 0007ff9f 00000000 00000000"},
    {"VfiEntry", 4, "cfffffff 00000fff ffdc7e00 007fffcf fffffff8 0000003f"},
    {"VlanXlateEntry", 0, "ffffffff ffffffff 000003ff 000003f0 001fffe0 00000000"},
    {"VlanXlateEntry", 4, "ffffffff ffffffff 000003ff 000003f0 001fffe0 00000000"},
    {"VlanXlateEntry", 1, "ffffffff 7fffffff 3f000000 fc000000 000003ff 00000000"},
    {"VlanXlateEntry", 2, "ffffffff 7fffffff 3f000000 fc000000 000003ff 00000000"},
    {"VlanXlateVxlanDipEntry", 0, "ffffffff 400000ff 00000000"},
    {"VlanXlateVxlanDipEntry", 1, "ffffffff 800000ff 00000000"},
    {"VlanXlateVxlanDipEntry", 2, "ffffffff 800000ff 00000000"},
    {"VlanXlateVxlanDipEntry", 4, "ffffffff 000fffff 00000400"},
    {"VlanXlateEccEntry", 1, "ffffffff ffffffff ffffffff ffffffff 001fffff 00000000"},
    {"VlanXlateEccEntry", 4, "ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"},
    {"VlanXlateDbgCtrl0", 0, "04000000"},
    {"VlanXlateDbgCtrl0", 2, "20000000"},
    {"EgrVlanXlateEntry", 0, "ffffffff ffffffff fc1ffe0f 00000000 00000000"},
    {"EgrVlanXlateEntry", 1, "ffffffff c1ffffff 001f83ff 00000000 00000000"},
    {"EgrVlanXlateEntry", 2, "ffffffff c1ffffff 001f83ff 00000000 00000000"},
    {"EgrVlanXlateEntry", 4, "ffffffff ffffffff f83ffc1f 00000001 00000000"},
    {"EgrVlanXlateVxlanVfiEntry", 0, "ffffffff 03ffffff 0000001c 00000000 00000000"},
    {"EgrVlanXlateVxlanVfiEntry", 2, "ffffffff 03ffffff 0000001c 00000000 00000000"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "ffffffff 1fffffff 00000000 00000000 00000000"},
    {"EgrVlanXlateDvpVfiEntry", 0, "ffffffff ffffffff fc00000f 00000000 00000000"},
    {"EgrVlanXlateDvpVfiEntry", 4, "ffffffff 00003fff 000003f0 00000000 00000000"},
    {"EgrVlanXlateEccEntry", 2, "ffffffff ffffffff ffffffff 0001ffff 00000000"},
    {"EgrVlanXlateEccEntry", 4, "ffffffff ffffffff ffffffff ffffffff 001fffff"},
    {"EgrVfiEntry", 0, "00ffffff 00000000 00000000"},
    {"EgrVfiEntry", 1, "0007ffff 00000000 00000000"},
    {"EgrVfiEntry", 3, "0000ffdf 00000000 00000000"},
    {"EgrVfiEntry", 4, "ffffffff ffffffff 0000000f"},
    {"EgrVtapEntry", 0, "38000038 0038000e 00000000 00000000 00000000"},
    {"EgrVtapEntry", 2, "00e38038 0000000e 00000000 00000000 00000000"},
    {"EgrVtapEntry", 3, "3803380c 00000000 00000000 00000000 00000000"},
    {"EgrVlanXlateCtrl", 4, "00000002"},
};

// Splits on whitespace and stops at the first token that is not hex; an empty text gives no words.
std::vector<U32> wordsOf(char const* text) {
  std::vector<U32> out;
  std::istringstream s(text);
  unsigned long w;
  while (s >> std::hex >> w) out.push_back(static_cast<U32>(w));
  return out;
}

TEST(VxWholeEntry, getAllFieldsKeepsExactlyTheFieldBitsOfTheChipType) {
  for (MaskCase const& m : kMasks) {
    SCOPED_TRACE(std::string(m.view) + " on chip type " + std::to_string(m.chipType));
    chipvx::ViewKind const& kind = chipvx::viewKind(m.view);
    U8 image[64];
    // ANDing a mask with all ones yields the mask itself, so the result can be compared with the
    // table directly. All ones also sets the markers, without which a view opened with existing =
    // true would be refused.
    std::memset(image, 0xff, sizeof image);
    auto v = kind.make(m.chipType, image, static_cast<U16>(kind.allFieldsBytes), true);
    std::vector<U8> const all = kind.allFields(*v);
    // The result's byte size must be a multiple of 4: a remainder would be lost in this division
    // and the copy below would run past the vector.
    std::vector<U32> result(all.size() / 4);
    std::memcpy(result.data(), all.data(), all.size());
    std::vector<U32> expected = wordsOf(m.words);
    // Pads the words omitted from the table with zeros, so that stray bits in the later words of
    // the result still cause a mismatch. It would also cut off a row longer than the result.
    expected.resize(result.size(), 0);
    EXPECT_EQ(result, expected);
  }
}

// Walks each registered view over chip types 0 to 5, so a view added to viewKinds is covered
// without a new table row.
TEST(VxWholeEntry, getAllFieldsNeedsTheLargestImageOnEveryChipTypeItServes) {
  for (chipvx::ViewKind const& kind : chipvx::viewKinds()) {
    for (U32 chipType = 0; chipType <= 5; ++chipType) {
      SCOPED_TRACE(kind.name + " on chip type " + std::to_string(chipType));
      U8 image[64];
      std::memset(image, 0xff, sizeof image);
      U32 address;
      U8 acc, blk;
      auto full = kind.make(chipType, image, static_cast<U16>(kind.allFieldsBytes), true);
      // Only the returned flag matters here. It tells whether the chip type has this table or
      // register, which decides the assertion expected below; the output arguments are ignored.
      bool const served = full->getSchanAddress(address, acc, blk, 0, 0, 0);
      // One byte short is still enough to construct the view: even the marker at bit 74 lies in
      // byte 9, far below the end. The refusal therefore comes from getAllFields and not from the
      // constructor.
      auto shorter = kind.make(chipType, image, static_cast<U16>(kind.allFieldsBytes - 1), true);
      if (served) {
        EXPECT_NO_THROW(kind.allFields(*full));
        EXPECT_QIT_ASSERT(kind.allFields(*shorter), "len_ >= " + std::to_string(kind.allFieldsBytes));
      } else {
        // On a chip type without the table the assertion text is a bare "0" even at full length,
        // so it is the chip type that is refused, not the size.
        EXPECT_QIT_ASSERT(kind.allFields(*full), "0");
      }
    }
  }
}

}  // namespace
