// Access by field id: absent fields, ids a view lacks, fields without a setter or wider than 64 bits, and
// the conversion of a 64-bit value to the setter's type before the setter's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

// Fields that a chip type with the table lacks: every by-id operation but fieldWidth stops with "0".
TEST(VxById, aFieldTheChipTypeLacksHasWidthZeroAndStopsEverythingElse) {
  struct Case {
    char const* view;
    U32 id;
    std::vector<U32> chipTypes;
  };
  // Presence is decided per view, not per id: 315 is absent from VfiEntry on chip types 0 to 2 but
  // from EgrVfiEntry on 0 to 3. Chip type 3 does not appear in the VfiEntry rows because the next
  // test covers it as a chip type without that table.
  Case const cases[] = {
      {"VfiEntry", 10, {0, 4}},               // classId
      {"VfiEntry", 178, {0, 1, 2}},           // membershipProfilePtr
      {"VfiEntry", 352, {0, 1, 2}},           // vfiProfilePtr
      {"VfiEntry", 167, {0, 1, 2}},           // l3Iif
      {"VfiEntry", 351, {0, 1, 2}},           // vfiClassId
      {"VfiEntry", 315, {0, 1, 2}},           // stg
      {"EgrVfiEntry", 257, {3}},              // rsvdFlexCtrBaseCounterIdx
      {"EgrVfiEntry", 258, {3}},              // rsvdFlexCtrPoolNumber
      {"EgrVfiEntry", 178, {0, 1, 2, 3}},     // membershipProfilePtr
      {"EgrVfiEntry", 87, {0, 1, 2, 3}},      // enEfilter
      {"EgrVfiEntry", 315, {0, 1, 2, 3}},     // stg
      {"EgrVfiEntry", 202, {0, 1, 2, 3}},     // ovid
      {"EgrVfiEntry", 236, {1, 2, 3}},        // reserved0
      {"EgrVlanXlateDvpVfiEntry", 350, {0}},  // vfi
  };
  for (Case const& c : cases) {
    for (U32 chipType : c.chipTypes) {
      SCOPED_TRACE(std::string(c.view) + " id " + std::to_string(c.id) + " on chip type " +
                   std::to_string(chipType));
      // The 24 bytes hold even the 183-bit ECC data field tested below, which needs 23, so a stop
      // here comes from the missing field and not from a length check.
      U8 image[24] = {};
      auto v = chipvx::viewKind(c.view).make(chipType, image, 24, false);
      // Width is the one by-id query that answers for an absent field, so a caller can probe with
      // it before using the other three, which stop.
      EXPECT_EQ(v->fieldWidth(c.id), 0);
      EXPECT_QIT_ASSERT(v->fieldOffset(c.id), "0");
      EXPECT_QIT_ASSERT(v->getField64(c.id), "0");
      // Zero fits a field of any width, so a bound on the value cannot be what stops this call.
      EXPECT_QIT_ASSERT(v->setField64(c.id, 0), "0");
    }
  }
  // The named forms agree.
  U8 image[24] = {};
  // Stg is id 315 in the rows above. Its length and validity test answer for the absent field,
  // while the setter, getter and offset stop, just as by id.
  VfiEntry vfi(0, image, 24, false, 0);
  EXPECT_EQ(vfi.stgLen(), 0);
  EXPECT_FALSE(vfi.isStgValid());
  EXPECT_QIT_ASSERT(vfi.stgIs(1), "0");
  EXPECT_QIT_ASSERT(vfi.stg(), "0");
  EXPECT_QIT_ASSERT(vfi.stgOffset(), "0");
  // Chip type 0 has this table without vfi, so validity differs from field to field within one
  // view. On chip type 1 the table itself is missing, and entryType becomes invalid too.
  EgrVlanXlateDvpVfiEntry dvp(0, image, 24, false, 0);
  EXPECT_FALSE(dvp.isVfiValid());
  EXPECT_TRUE(dvp.isEntryTypeValid());
  EgrVlanXlateDvpVfiEntry dvp1(1, image, 24, false, 0);
  EXPECT_FALSE(dvp1.isEntryTypeValid());
}

// On a chip type without the table (and above 4) every field is absent: widths 0, validity false, and
// every other operation stops with "0" (setField64 of a field without a setter, or wider than 64 bits,
// with "false").
TEST(VxById, aChipTypeWithoutTheTableHasNoFields) {
  struct Case {
    char const* view;
    std::vector<U32> chipTypes;
    std::vector<U32> ids;
    // Must be a subset of ids, since the loop walks ids and only looks here to choose the expected
    // text.
    std::vector<U32> refusedBySetField64;  // "false" before any chip-type test
  };
  // The missing chip types differ by view: the two ECC views also lack chip type 0,
  // EgrVlanXlateDvpVfiEntry lacks 1 and 2, and EgrVfiEntry and EgrVtapEntry are absent only above
  // 4. Moving a chip type between rows changes what is claimed about the table.
  Case const cases[] = {
      {"SourceVpEntry", {3, 5}, {85, 350, 273, 10}, {273}},
      {"VfiEntry", {3, 6}, {4, 346, 315}, {}},
      {"VlanXlateEntry", {3, 5}, {347, 145, 143, 303, 305}, {347}},
      {"VlanXlateVxlanDipEntry", {3, 5}, {347, 145, 36, 143, 128}, {347, 128}},
      {"VlanXlateEccEntry", {0, 3, 5}, {67, 68, 203}, {}},
      {"VlanXlateDbgCtrl0", {3, 5}, {37}, {}},
      {"EgrVlanXlateEntry", {3, 5}, {347, 85, 214, 66, 143}, {347}},
      {"EgrVlanXlateVxlanVfiEntry", {3, 5}, {347, 85, 143, 350, 358, 269}, {347}},
      {"EgrVlanXlateDvpVfiEntry", {1, 2, 3, 5}, {347, 85, 143, 350, 66, 191, 319}, {347}},
      {"EgrVlanXlateEccEntry", {0, 3, 5}, {67, 68, 203}, {}},
      {"EgrVfiEntry", {5}, {108, 110, 236}, {}},
      {"EgrVtapEntry", {5}, {343, 294, 299, 53}, {}},
      {"EgrVlanXlateCtrl", {3, 5}, {37}, {}},
  };
  for (Case const& c : cases) {
    for (U32 chipType : c.chipTypes) {
      for (U32 id : c.ids) {
        SCOPED_TRACE(std::string(c.view) + " id " + std::to_string(id) + " on chip type " +
                     std::to_string(chipType));
        U8 image[24] = {};
        auto v = chipvx::viewKind(c.view).make(chipType, image, 24, false);
        // The id is one the view knows, so the width is 0 here; an id unknown to the view would
        // stop with "false" instead, as the next test shows.
        EXPECT_EQ(v->fieldWidth(id), 0);
        EXPECT_QIT_ASSERT(v->fieldOffset(id), "0");
        EXPECT_QIT_ASSERT(v->getField64(id), "0");
        // For SourceVpEntry, id 273 is in the refused list and expects "false", while id 85 is not
        // and expects "0". The text tells which test fired first: the refusal of the field or the
        // chip type.
        bool const refused = std::find(c.refusedBySetField64.begin(), c.refusedBySetField64.end(), id) !=
                             c.refusedBySetField64.end();
        EXPECT_QIT_ASSERT(v->setField64(id, 1), refused ? "false" : "0");
      }
    }
  }
  // The ECC data field, wider than 64 bits, has no by-id read or write at all.
  U8 image[24] = {};
  // Reading looks at the chip type before the width: chip type 1 has the table and stops with
  // "false", chip type 0 lacks it and stops with "0". Writing gives "false" on both.
  EXPECT_QIT_ASSERT(VlanXlateEccEntry(1, image, 24, false, 0).getField64(73), "false");
  EXPECT_QIT_ASSERT(VlanXlateEccEntry(0, image, 24, false, 0).getField64(73), "0");
  EXPECT_QIT_ASSERT(VlanXlateEccEntry(0, image, 24, false, 0).setField64(73, 0), "false");
  EXPECT_QIT_ASSERT(EgrVlanXlateEccEntry(4, image, 24, false, 0).getField64(73), "false");
  EXPECT_QIT_ASSERT(EgrVlanXlateEccEntry(3, image, 24, false, 0).getField64(73), "0");
  EXPECT_QIT_ASSERT(EgrVlanXlateEccEntry(2, image, 24, false, 0).setField64(73, 0), "false");
  // Geometry still answers for a field that cannot be moved by id. Both widths, 183 and 105 bits,
  // exceed what a U64 can carry.
  EXPECT_EQ(VlanXlateEccEntry(4, image, 24, false, 0).fieldWidth(73), 183);
  EXPECT_EQ(EgrVlanXlateEccEntry(1, image, 24, false, 0).fieldWidth(73), 105);
  EXPECT_EQ(EgrVlanXlateEccEntry(1, image, 24, false, 0).fieldOffset(73), 0);
}

TEST(VxById, anIdTheViewLacksStopsAllFourOperationsOnEveryChipType) {
  struct Case {
    char const* view;
    std::vector<U32> ids;
  };
  // Many of these ids are real fields of another view: 5 and 75 are swapped between the last two
  // rows, and 36 and 128 belong to VlanXlateVxlanDipEntry but not to VlanXlateEntry. An id added
  // to a view must be removed from its row.
  Case const cases[] = {
      {"SourceVpEntry", {0, 11, 351}},
      {"VfiEntry", {5, 350}},
      {"VlanXlateEntry", {36, 128}},
      {"VlanXlateVxlanDipEntry", {211, 202}},
      {"VlanXlateEccEntry", {100, 347}},
      {"VlanXlateDbgCtrl0", {36, 1}},
      {"EgrVlanXlateEntry", {350, 358}},
      {"EgrVlanXlateVxlanVfiEntry", {66, 202}},
      {"EgrVlanXlateDvpVfiEntry", {202, 142}},
      {"EgrVlanXlateEccEntry", {100}},
      {"EgrVfiEntry", {100, 85}},
      {"EgrVtapEntry", {347, 0}},
      {"EgrVlanXlateCtrl", {38}},
      {"EgressMaskEntry", {5, 0}},
      {"NonUcTBlockMaskEntry", {75}},
  };
  for (Case const& c : cases) {
    // The range takes in chip types without the table and 5, which is above the last layout, so
    // the unknown id has to be detected before the chip type is considered.
    for (U32 chipType = 0; chipType <= 5; ++chipType) {
      for (U32 id : c.ids) {
        SCOPED_TRACE(std::string(c.view) + " id " + std::to_string(id) + " on chip type " +
                     std::to_string(chipType));
        U8 image[24] = {};
        auto v = chipvx::viewKind(c.view).make(chipType, image, 24, false);
        EXPECT_QIT_ASSERT(v->fieldWidth(id), "false");
        EXPECT_QIT_ASSERT(v->fieldOffset(id), "false");
        EXPECT_QIT_ASSERT(v->getField64(id), "false");
        EXPECT_QIT_ASSERT(v->setField64(id, 0), "false");
      }
    }
  }
}

// setField64 keeps the low 8, 16 or 32 bits (all 64 for a U64 field); the setter checks only those.
TEST(VxById, setField64ConvertsTheValueToTheSettersTypeFirst) {
  struct Case {
    char const* view;
    U32 chipType;
    U32 id;
    U64 given;
    U64 stored;  // or, with `refusal` set, the value is refused
    char const* refusal;
  };
  // Many rows come in pairs around one bound. For protocolPktIndex, 0x105 narrows to 0x05 and is
  // stored as 5, while 0x140 narrows to 0x40 and exceeds 0x3f. The key rows show bounds that
  // depend on the chip type: bit 48 is accepted on chip type 4 and refused on 2.
  Case const cases[] = {
      {"SourceVpEntry", 0, 307, 0x100, 0, ""},  // srcModid, U8
      {"SourceVpEntry", 1, 350, 0x2000, 0, "vfi <= 0x1fff"},
      {"VfiEntry", 2, 219, 0x105, 5, ""},  // protocolPktIndex
      {"VfiEntry", 2, 219, 0x140, 0, "protocolPktIndex <= 0x3f"},
      {"VlanXlateEntry", 0, 202, 0x10005, 5, ""},  // ovid, U16
      {"VlanXlateEntry", 0, 202, 0x1005, 0, "ovid <= 0xfff"},
      {"VlanXlateEntry", 1, 303, 0x100001234, 0x1234, ""},         // sourceField, U32
      {"VlanXlateEntry", 4, 143, U64(1) << 48, U64(1) << 48, ""},  // key, all 64 bits
      {"VlanXlateEntry", 2, 143, U64(1) << 48, 0, "key <= 0xffffffffffff"},
      {"VlanXlateEntry", 0, 143, U64(1) << 59, 0, "key <= 0x7ffffffffffffff"},
      {"VlanXlateVxlanDipEntry", 1, 145, 0x112, 18, ""},
      {"VlanXlateVxlanDipEntry", 0, 36, (U64(1) << 32) + 0x0a000001, 0x0a000001, ""},
      {"VlanXlateVxlanDipEntry", 4, 143, U64(1) << 39, U64(1) << 39, ""},
      {"VlanXlateVxlanDipEntry", 2, 143, U64(1) << 39, 0, "key <= 0x7fffffffff"},
      {"VlanXlateVxlanDipEntry", 4, 143, U64(1) << 51, 0, "key <= 0x7ffffffffffff"},
      {"VlanXlateEccEntry", 1, 68, 0x10000, 0, ""},  // eccp, U16
      {"VlanXlateEccEntry", 1, 68, 0x200, 0, "eccp <= 0x1ff"},
      {"VlanXlateEccEntry", 4, 203, 0x100, 0, ""},
      {"VlanXlateDbgCtrl0", 0, 37, 0x100, 0, ""},
      {"VlanXlateDbgCtrl0", 1, 37, 2, 0, "disableSbusMemwrParityCheck <= 0x1"},
      {"EgrVlanXlateEntry", 1, 202, 5 + (1 << 16), 5, ""},
      {"EgrVlanXlateEntry", 4, 202, 4096, 0, "ovid <= 0xfff"},
      {"EgrVlanXlateEntry", 0, 143, U64(1) << 44, U64(1) << 44, ""},
      {"EgrVlanXlateEntry", 2, 143, U64(1) << 44, 0, "key <= 0xfffffffffff"},
      {"EgrVlanXlateEntry", 4, 143, U64(1) << 55, U64(1) << 55, ""},
      {"EgrVlanXlateEntry", 0, 143, U64(1) << 55, 0, "key <= 0x7fffffffffffff"},
      {"EgrVlanXlateVxlanVfiEntry", 0, 350, 0x10005, 5, ""},
      {"EgrVlanXlateVxlanVfiEntry", 2, 350, 0x2000, 0, "vfi <= 0x1fff"},
      {"EgrVlanXlateVxlanVfiEntry", 4, 358, 0x100000001, 1, ""},
      {"EgrVlanXlateVxlanVfiEntry", 1, 143, U64(1) << 33, 0, "key <= 0x1ffffffff"},
      {"EgrVlanXlateDvpVfiEntry", 4, 66, 0x10001, 1, ""},
      {"EgrVlanXlateDvpVfiEntry", 0, 66, 0x4000, 0, "dvp <= 0x3fff"},
      {"EgrVlanXlateDvpVfiEntry", 4, 143, U64(1) << 33, 0, "key <= 0x1ffffffff"},
      {"EgrVlanXlateDvpVfiEntry", 0, 143, U64(1) << 55, 0, "key <= 0x7fffffffffffff"},
      {"EgrVlanXlateEccEntry", 1, 67, 0x80, 0, "ecc <= 0x7f"},
      {"EgrVlanXlateEccEntry", 4, 67, 0x80, 0x80, ""},
      {"EgrVfiEntry", 4, 87, 0x100, 0, ""},  // enEfilter
      {"EgrVfiEntry", 4, 87, 2, 0, "enEfilter <= 0x1"},
      {"EgrVfiEntry", 3, 108, 0x400, 0, "flexCtrBaseCounterIdx <= 0x3ff"},
      {"EgrVfiEntry", 1, 108, 0x400, 0x400, ""},
      {"EgrVtapEntry", 0, 299, 0x103, 3, ""},
      {"EgrVtapEntry", 0, 299, 0x108, 0, "sotOtagAction <= 0x7"},
      {"EgrVtapEntry", 3, 299, 4, 0, "sotOtagAction <= 0x3"},
      {"EgrVlanXlateCtrl", 2, 37, 0x100, 0, ""},
      {"EgrVlanXlateCtrl", 4, 37, 2, 0, "disableSbusMemwrParityCheck <= 0x1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " id " + std::to_string(c.id) + " on chip type " +
                 std::to_string(c.chipType));
    U8 image[24];
    std::memset(image, 0, sizeof image);
    auto v = chipvx::viewKind(c.view).make(c.chipType, image, 24, false);
    // Filling with ones makes a stored 0 visible, since a write that did nothing would leave the
    // ones. A 13-bit field gives a shift of 51 and the value 0x1fff. The width must be 1 to 64: a
    // width of 0 would shift by 64, which is undefined, so a row may only name a field its chip
    // type has.
    v->setField64(c.id, ~U64(0) >> (64 - v->fieldWidth(c.id)));  // the field all ones first
    // An empty refusal means the value is accepted. In the refused rows the stored column is not
    // read.
    if (*c.refusal) {
      EXPECT_QIT_ASSERT(v->setField64(c.id, c.given), c.refusal);
    } else {
      v->setField64(c.id, c.given);
      EXPECT_EQ(v->getField64(c.id), c.stored);
    }
  }
}

}  // namespace
