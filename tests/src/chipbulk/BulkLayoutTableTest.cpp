// Every field of every bulk view on every chip type: its bits, width, offset, the shortest buffer that
// holds it and the text of its bound, as the formats state them, checked through access by field id.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "BulkViews.h"
#include "support/ExpectAssert.h"

namespace {

using namespace bulktest;

// One field of a format: name, field id, bits of its value type, then per layout column its bits ("" where
// absent), the bytes a buffer needs to hold it and the text of its bound ("" where it has none by name).
struct Row {
  // It also starts the expected bound text, so it has to match the name the view's assertion
  // prints, letter for letter.
  char const* name;
  U32 id;
  // The size of the type, not of the field: classId has 6 bits in an 8-bit type. The gap between
  // the two decides which oversized values can reach the bound check and which are cut off before
  // it.
  int typeBits;
  // Both ends are inclusive and a lone number is a one-bit field, so 70..83 is 14 bits wide. A
  // table with two columns leaves the third pointer null, so its family's columnOfChip must not
  // select column 2.
  char const* bits[3];
  // Stated by hand and compared with the value computed from the bits, so a slip in either one
  // shows up. Where the field is absent it is 0 and is not compared.
  int minLen[3];
  // An integer field that is present but has no bound fills its value type, as moduleId does with
  // 8 bits of 8. Raw fields have none either, and the layout test leaves them before it reads
  // this.
  char const* bound[3];
};

// The bulk images of chip types 0 and 4 (columns: type 0, type 4).
Row const kImageRows[] = {
    {"associatedData",
     3,
     64,
     {"70..104", "69..104"},
     {14, 14},
     {"associatedData <= 0x7ffffffff", "associatedData <= 0xfffffffff"}},
    {"classId", 10, 8, {"87..92", "87..92"}, {12, 12}, {"classId <= 0x3f", "classId <= 0x3f"}},
    {"cpu", 18, 8, {"100", "100"}, {13, 13}, {"cpu <= 0x1", "cpu <= 0x1"}},
    {"data", 19, 64, {"70..104", "69..104"}, {14, 14}, {"data <= 0x7ffffffff", "data <= 0xfffffffff"}},
    {"destination",
     32,
     16,
     {"70..84", "70..84"},
     {11, 11},
     {"destination <= 0x7fff", "destination <= 0x7fff"}},
    {"destination1",
     33,
     16,
     {"53..67", "53..67"},
     {9, 9},
     {"destination1 <= 0x7fff", "destination1 <= 0x7fff"}},
    {"destType", 34, 8, {"85..86", "85..86"}, {11, 11}, {"destType <= 0x3", "destType <= 0x3"}},
    {"destType1", 35, 8, {"68..69", "68..69"}, {9, 9}, {"destType1 <= 0x3", "destType1 <= 0x3"}},
    {"dstDiscard", 43, 8, {"99", "99"}, {13, 13}, {"dstDiscard <= 0x1", "dstDiscard <= 0x1"}},
    {"dummyIndex", 64, 8, {"92", "92"}, {12, 12}, {"dummyIndex <= 0x1", "dummyIndex <= 0x1"}},
    {"dummyVlanId", 65, 8, {"18..19", "18..19"}, {3, 3}, {"dummyVlanId <= 0x3", "dummyVlanId <= 0x3"}},
    {"hitda", 115, 8, {"105", "105"}, {14, 14}, {"hitda <= 0x1", "hitda <= 0x1"}},
    {"hitsa", 121, 8, {"106", "106"}, {14, 14}, {"hitsa <= 0x1", "hitsa <= 0x1"}},
    {"ivid", 142, 16, {"18..29", "18..29"}, {4, 4}, {"ivid <= 0xfff", "ivid <= 0xfff"}},
    {"key", 143, 128, {"2..67", "2..67"}, {9, 9}, {"", ""}},
    {"keyType", 145, 8, {"2..5", "2..5"}, {1, 1}, {"keyType <= 0xf", "keyType <= 0xf"}},
    {"l2McPtr", 149, 16, {"70..83", "70..84"}, {11, 11}, {"l2McPtr <= 0x3fff", "l2McPtr <= 0x7fff"}},
    {"localSa", 170, 8, {"107", "107"}, {14, 14}, {"localSa <= 0x1", "localSa <= 0x1"}},
    {"macAddr",
     176,
     64,
     {"20..67", "20..67"},
     {9, 9},
     {"macAddr <= 0xffffffffffff", "macAddr <= 0xffffffffffff"}},
    {"macBlockIndex",
     177,
     8,
     {"87..91", "87..91"},
     {12, 12},
     {"macBlockIndex <= 0x1f", "macBlockIndex <= 0x1f"}},
    {"moduleId", 179, 8, {"77..84", "77..84"}, {11, 11}, {"", ""}},
    {"moduleId1", 180, 8, {"60..67", "60..67"}, {9, 9}, {"", ""}},
    {"ovid", 202, 16, {"6..17", "6..17"}, {3, 3}, {"ovid <= 0xfff", "ovid <= 0xfff"}},
    {"pending", 206, 8, {"98", "98"}, {13, 13}, {"pending <= 0x1", "pending <= 0x1"}},
    {"portNum", 215, 8, {"70..76", "70..76"}, {10, 10}, {"portNum <= 0x7f", "portNum <= 0x7f"}},
    {"portNum1", 216, 8, {"53..59", "53..59"}, {8, 8}, {"portNum1 <= 0x7f", "portNum1 <= 0x7f"}},
    {"pri", 218, 8, {"94..97", "94..97"}, {13, 13}, {"pri <= 0xf", "pri <= 0xf"}},
    {"remoteTrunk", 230, 8, {"84", "84"}, {11, 11}, {"remoteTrunk <= 0x1", "remoteTrunk <= 0x1"}},
    {"remoteTrunk1", 231, 8, {"67", "67"}, {9, 9}, {"remoteTrunk1 <= 0x1", "remoteTrunk1 <= 0x1"}},
    {"reserved6968", 246, 8, {"68..69", "68..69"}, {9, 9}, {"reserved6968 <= 0x3", "reserved6968 <= 0x3"}},
    {"reservedEP", 250, 8, {"", "0"}, {0, 1}, {"", "reservedEP <= 0x1"}},
    {"rpe", 255, 8, {"93", "93"}, {12, 12}, {"rpe <= 0x1", "rpe <= 0x1"}},
    {"rsvdVfi", 261, 8, {"19", "19"}, {3, 3}, {"rsvdVfi <= 0x1", "rsvdVfi <= 0x1"}},
    {"rsvdVpg", 262, 8, {"84", "84"}, {11, 11}, {"rsvdVpg <= 0x1", "rsvdVpg <= 0x1"}},
    {"rsvdVpg1", 263, 8, {"67", "67"}, {9, 9}, {"rsvdVpg1 <= 0x1", "rsvdVpg1 <= 0x1"}},
    {"scp", 267, 8, {"102", "102"}, {13, 13}, {"scp <= 0x1", "scp <= 0x1"}},
    {"srcDiscard", 306, 8, {"101", "101"}, {13, 13}, {"srcDiscard <= 0x1", "srcDiscard <= 0x1"}},
    {"staticBit", 311, 8, {"104", "104"}, {14, 14}, {"staticBit <= 0x1", "staticBit <= 0x1"}},
    {"t", 318, 8, {"85", "85"}, {11, 11}, {"t <= 0x1", "t <= 0x1"}},
    {"tgid", 320, 16, {"70..79", "70..79"}, {10, 10}, {"tgid <= 0x3ff", "tgid <= 0x3ff"}},
    {"tgid1", 321, 16, {"53..62", "53..62"}, {8, 8}, {"tgid1 <= 0x3ff", "tgid1 <= 0x3ff"}},
    {"trillNetworkReceiversPresent",
     324,
     8,
     {"84", "69"},
     {11, 9},
     {"trillNetworkReceiversPresent <= 0x1", "trillNetworkReceiversPresent <= 0x1"}},
    {"t1", 330, 8, {"68", "68"}, {9, 9}, {"t1 <= 0x1", "t1 <= 0x1"}},
    {"valid", 347, 8, {"1", "1"}, {1, 1}, {"valid <= 0x1", "valid <= 0x1"}},
    {"vfi", 350, 16, {"6..18", "6..18"}, {3, 3}, {"vfi <= 0x1fff", "vfi <= 0x1fff"}},
    {"vlanId", 356, 16, {"6..17", "6..17"}, {3, 3}, {"vlanId <= 0xfff", "vlanId <= 0xfff"}},
    {"vpg", 359, 16, {"70..83", "70..83"}, {11, 11}, {"vpg <= 0x3fff", "vpg <= 0x3fff"}},
    {"vpg1", 360, 16, {"53..66", "53..66"}, {9, 9}, {"vpg1 <= 0x3fff", "vpg1 <= 0x3fff"}},
    {"vpgType", 361, 8, {"86", "86"}, {11, 11}, {"vpgType <= 0x1", "vpgType <= 0x1"}},
    {"vpgType1", 362, 8, {"69", "69"}, {9, 9}, {"vpgType1 <= 0x1", "vpgType1 <= 0x1"}},
};

// The L2 bulk operation memory (columns: types 1 and 2, type 3).
Row const kBulkEntryRows[] = {
    {"associatedData", 3, 64, {"70..104", ""}, {14, 0}, {"associatedData <= 0x7ffffffff", ""}},
    {"classId", 10, 8, {"87..92", ""}, {12, 0}, {"classId <= 0x3f", ""}},
    {"cpu", 18, 8, {"100", ""}, {13, 0}, {"cpu <= 0x1", ""}},
    {"data", 19, 256, {"70..104", "0..212"}, {14, 27}, {"", ""}},
    {"destination", 32, 16, {"69..84", ""}, {11, 0}, {"", ""}},
    {"destination1", 33, 16, {"51..66", ""}, {9, 0}, {"", ""}},
    {"destType", 34, 8, {"85..86", ""}, {11, 0}, {"destType <= 0x3", ""}},
    {"destType1", 35, 8, {"67..68", ""}, {9, 0}, {"destType1 <= 0x3", ""}},
    {"dstDiscard", 43, 8, {"99", ""}, {13, 0}, {"dstDiscard <= 0x1", ""}},
    {"dummyIndex", 64, 8, {"92", ""}, {12, 0}, {"dummyIndex <= 0x1", ""}},
    {"dummyVlanId", 65, 8, {"18..19", ""}, {3, 0}, {"dummyVlanId <= 0x3", ""}},
    {"extL2Entry1", 96, 128, {"", "0..101"}, {0, 13}, {"", ""}},
    {"extL2Entry2", 97, 256, {"", "0..136"}, {0, 18}, {"", ""}},
    {"hitda", 115, 8, {"105", ""}, {14, 0}, {"hitda <= 0x1", ""}},
    {"hitsa", 121, 8, {"106", ""}, {14, 0}, {"hitsa <= 0x1", ""}},
    {"ivid", 142, 16, {"18..29", ""}, {4, 0}, {"ivid <= 0xfff", ""}},
    {"key", 143, 128, {"2..67", ""}, {9, 0}, {"", ""}},
    {"keyType", 145, 8, {"2..5", ""}, {1, 0}, {"keyType <= 0xf", ""}},
    {"l2McPtr", 149, 16, {"69..82", ""}, {11, 0}, {"l2McPtr <= 0x3fff", ""}},
    {"l2Entry1", 153, 128, {"", "0..107"}, {0, 14}, {"", ""}},
    {"l2Entry2", 154, 256, {"", "0..212"}, {0, 27}, {"", ""}},
    {"localSa", 170, 8, {"107", ""}, {14, 0}, {"localSa <= 0x1", ""}},
    {"macAddr", 176, 64, {"20..67", ""}, {9, 0}, {"macAddr <= 0xffffffffffff", ""}},
    {"macBlockIndex", 177, 8, {"87..91", ""}, {12, 0}, {"macBlockIndex <= 0x1f", ""}},
    {"moduleId", 179, 8, {"77..84", ""}, {11, 0}, {"", ""}},
    {"moduleId1", 180, 8, {"59..66", ""}, {9, 0}, {"", ""}},
    {"ovid", 202, 16, {"6..17", ""}, {3, 0}, {"ovid <= 0xfff", ""}},
    {"pending", 206, 8, {"98", ""}, {13, 0}, {"pending <= 0x1", ""}},
    {"portNum", 215, 8, {"69..76", ""}, {10, 0}, {"", ""}},
    {"portNum1", 216, 8, {"51..58", ""}, {8, 0}, {"", ""}},
    {"pri", 218, 8, {"94..97", ""}, {13, 0}, {"pri <= 0xf", ""}},
    {"remoteTrunk", 230, 8, {"84", ""}, {11, 0}, {"remoteTrunk <= 0x1", ""}},
    {"remoteTrunk1", 231, 8, {"66", ""}, {9, 0}, {"remoteTrunk1 <= 0x1", ""}},
    {"reserved0", 236, 8, {"80..83", ""}, {11, 0}, {"reserved0 <= 0xf", ""}},
    {"reserved68", 239, 8, {"68", ""}, {9, 0}, {"reserved68 <= 0x1", ""}},
    {"reserved69", 240, 8, {"69", ""}, {9, 0}, {"reserved69 <= 0x1", ""}},
    {"reservedEvenParity", 249, 8, {"0", ""}, {1, 0}, {"reservedEvenParity <= 0x1", ""}},
    {"rpe", 255, 8, {"93", ""}, {12, 0}, {"rpe <= 0x1", ""}},
    {"rsvdVfi", 261, 8, {"19", ""}, {3, 0}, {"rsvdVfi <= 0x1", ""}},
    {"rsvdVpg", 262, 8, {"83", ""}, {11, 0}, {"rsvdVpg <= 0x1", ""}},
    {"rsvdVpg1", 263, 8, {"65", ""}, {9, 0}, {"rsvdVpg1 <= 0x1", ""}},
    {"scp", 267, 8, {"102", ""}, {13, 0}, {"scp <= 0x1", ""}},
    {"srcDiscard", 306, 8, {"101", ""}, {13, 0}, {"srcDiscard <= 0x1", ""}},
    {"staticBit", 311, 8, {"104", ""}, {14, 0}, {"staticBit <= 0x1", ""}},
    {"t", 318, 8, {"85", ""}, {11, 0}, {"t <= 0x1", ""}},
    {"tgid", 320, 16, {"69..78", ""}, {10, 0}, {"tgid <= 0x3ff", ""}},
    {"tgid1", 321, 16, {"51..60", ""}, {8, 0}, {"tgid1 <= 0x3ff", ""}},
    {"trillNetworkReceiversPresent",
     324,
     8,
     {"84", ""},
     {11, 0},
     {"trillNetworkReceiversPresent <= 0x1", ""}},
    {"t1", 330, 8, {"67", ""}, {9, 0}, {"t1 <= 0x1", ""}},
    {"valid", 347, 8, {"1", ""}, {1, 0}, {"valid <= 0x1", ""}},
    {"vfi", 350, 16, {"6..18", ""}, {3, 0}, {"vfi <= 0x1fff", ""}},
    {"vlanId", 356, 16, {"6..17", ""}, {3, 0}, {"vlanId <= 0xfff", ""}},
    {"vpg", 359, 16, {"69..82", ""}, {11, 0}, {"vpg <= 0x3fff", ""}},
    {"vpg1", 360, 16, {"51..64", ""}, {9, 0}, {"vpg1 <= 0x3fff", ""}},
    {"vpgType", 361, 8, {"86", ""}, {11, 0}, {"vpgType <= 0x1", ""}},
    {"vpgType1", 362, 8, {"68", ""}, {9, 0}, {"vpgType1 <= 0x1", ""}},
};

// The L2_BULK_CONTROL register (columns: types 0 and 4, types 1 and 2, type 3).
Row const kControlRows[] = {
    {"action",
     0,
     8,
     {"1..2", "1..2", "1..2"},
     {1, 1, 1},
     {"action <= 0x3", "action <= 0x3", "action <= 0x3"}},
    {"burstEntries",
     8,
     8,
     {"", "26..28", "28..30"},
     {0, 4, 4},
     {"", "burstEntries <= 0x7", "burstEntries <= 0x7"}},
    {"complete",
     16,
     8,
     {"4", "4", "4"},
     {1, 1, 1},
     {"complete <= 0x1", "complete <= 0x1", "complete <= 0x1"}},
    {"deleteAction",
     31,
     8,
     {"1", "1", "1"},
     {1, 1, 1},
     {"deleteAction <= 0x1", "deleteAction <= 0x1", "deleteAction <= 0x1"}},
    {"entryWidth", 86, 8, {"", "", "5"}, {0, 0, 1}, {"", "", "entryWidth <= 0x1"}},
    {"l2ModFifoRecord",
     163,
     8,
     {"0", "0", "0"},
     {1, 1, 1},
     {"l2ModFifoRecord <= 0x1", "l2ModFifoRecord <= 0x1", "l2ModFifoRecord <= 0x1"}},
    {"numEntries",
     195,
     32,
     {"", "5..25", "7..27"},
     {0, 4, 4},
     {"", "numEntries <= 0x1fffff", "numEntries <= 0x1fffff"}},
    {"replaceAction",
     234,
     8,
     {"2", "2", "2"},
     {1, 1, 1},
     {"replaceAction <= 0x1", "replaceAction <= 0x1", "replaceAction <= 0x1"}},
    {"start", 310, 8, {"3", "3", "3"}, {1, 1, 1}, {"start <= 0x1", "start <= 0x1", "start <= 0x1"}},
    {"stop", 316, 8, {"4", "4", "4"}, {1, 1, 1}, {"stop <= 0x1", "stop <= 0x1", "stop <= 0x1"}},
};

// Ties one table of rows to the view classes that share its layout, and tells the tests which
// column holds for which chip type. A new view with an existing layout only needs an entry in
// views; a new layout needs its own table.
struct Family {
  char const* what;
  Row const* rows;
  // Kept beside the pointer because rows no longer carries the length of its array.
  int rowCount;
  // Each view here is checked against every row of the table, so the views of one family must
  // agree on ids, bits and bound texts.
  std::vector<ViewClass> views;
  // Chip types that share a layout share a column: for the control register, types 0 and 4 both
  // map to column 0. An entry of -1 makes the test expect every field of the table to be absent.
  int columnOfChip[8];  // chip types 0 to 7; -1: no layout
  // The length given to the view, which must be at least the largest minLen of the table and at
  // most the 32 bytes of the test's image. The bulk memory needs 27 bytes for bits 0..212 and gets
  // 28.
  int bufferBytes;
  // The views whose setField64 bounds the whole value before narrowing it; the others narrow it first.
  std::vector<std::string> wholeValueById;
};

// Built anew on each call. The row pointers refer to the namespace-level tables, so they stay
// valid after the returned vector is gone.
std::vector<Family> families() {
  return {
      {"bulk images",
       kImageRows,
       int(std::size(kImageRows)),
       imageViews(),
       {0, -1, -1, -1, 1, -1, -1, -1},
       16,
       {"L2BulkReplaceDataEntry", "L2BulkReplaceMaskEntry"}},
      {"bulk memory",
       kBulkEntryRows,
       int(std::size(kBulkEntryRows)),
       {viewClass<KeldaL2::L2BulkEntry>("L2BulkEntry")},
       {-1, 0, 0, 1, -1, -1, -1, -1},
       28,
       {}},
      {"bulk control",
       kControlRows,
       int(std::size(kControlRows)),
       {viewClass<KeldaL2::L2BulkControlReg>("L2BulkControlReg")},
       {0, 1, 1, 2, 0, -1, -1, -1},
       4,
       {}},
  };
}

// Access by id carries a U64, so 64 bits is the limit for it. The same name can fall on either
// side: data is an integer of the bulk images but a 256-bit raw field of the bulk memory.
bool isInteger(Row const& r) { return r.typeBits <= 64; }

// Takes every view, chip type and row in turn: first the width, then either the refusals of an
// absent field or the offset, a full write, an oversized write and a buffer one byte too short.
// The order matters, since the later checks rely on the image still holding the field's largest
// value.
TEST(BulkLayouts, everyFieldIdSitsAtItsBitsWithItsLengthAndBound) {
  for (Family const& fam : families()) {
    for (ViewClass const& vc : fam.views) {
      // Runs past the last chip type with a layout, so types 5 to 7 check that the views report
      // absent fields there too.
      for (U8 chip = 0; chip < 8; ++chip) {
        int const col = fam.columnOfChip[chip];
        for (int i = 0; i < fam.rowCount; ++i) {
          Row const& r = fam.rows[i];
          SCOPED_TRACE(std::string(vc.name) + "::" + r.name + " on chip type " + std::to_string(chip));
          // A column of -1 must not index the row, so a chip type without a layout takes the same
          // path as a field that is absent from its column.
          Bits const b = col >= 0 ? parseBits(r.bits[col]) : Bits{};
          // Fresh and zeroed for each field, because many fields overlay the same bits and an
          // earlier write would spoil the bit check. It is longer than any view's buffer, so a
          // write past the view's end is seen as well.
          std::array<U8, 32> image{};
          ViewPtr v = vc.make(chip, image.data(), U16(fam.bufferBytes));
          // An absent field answers width 0 and does not assert, so callers can ask for the width
          // first. An id the view does not know at all asserts instead, as the next test checks.
          EXPECT_EQ(v->fieldWidth(r.id), b.width);
          if (b.width == 0) {
            EXPECT_QIT_ASSERT(v->fieldOffset(r.id), "0");
            EXPECT_QIT_ASSERT(v->getField64(r.id), "0");
            // Writing a raw field by id is refused with "false" whatever the chip type, while
            // reading an absent one still gives "0". For key of L2BulkEntry, type 3 gives "0" on
            // reading and "false" on writing; type 1 gives "false" for both.
            EXPECT_QIT_ASSERT(v->setField64(r.id, 0), isInteger(r) ? "0" : "false");
            // Needed before the lines below, which index the row with col; it may be -1 here.
            continue;
          }
          EXPECT_EQ(v->fieldOffset(r.id), b.first);
          // The end of the field rounded up to whole bytes: moduleId at 77..84 gives (77 + 8 + 7)
          // / 8 = 11.
          EXPECT_EQ(r.minLen[col], (b.first + b.width + 7) / 8);
          if (!isInteger(r)) {
            // Raw fields move by name only.
            EXPECT_QIT_ASSERT(v->getField64(r.id), "false");
            EXPECT_QIT_ASSERT(v->setField64(r.id, 0), "false");
            continue;
          }
          // Shifting a U64 by 64 is undefined, hence the separate case. For 14 bits, as in vpg,
          // this gives 0x3fff.
          U64 const max = b.width == 64 ? ~U64(0) : (U64(1) << b.width) - 1;
          v->setField64(r.id, max);
          EXPECT_EQ(v->getField64(r.id), max);
          for (int n = 0; n < 8 * 32; ++n) {
            // Checks both that the field's own bits are all set and that no neighbour changed. The
            // fatal form ends the test at the first wrong bit, so one misplaced field does not
            // report up to 256 failures.
            ASSERT_EQ(bitOf(image.data(), n), n >= b.first && n < b.first + b.width) << "bit " << n;
          }
          // The reference for the refused writes below.
          std::array<U8, 32> const full = image;
          // A field without a bound of its own name still needs a text for the views that bound
          // the whole value by id: for the 8-bit moduleId it becomes "moduleId <= 0xff".
          std::string const bound = *r.bound[col] ? r.bound[col] : std::string(r.name) + " <= " + hexOf(max);
          if (*r.bound[col]) {
            // Ties the stated text to the stated bits: classId at 87..92 is 6 bits wide, so its
            // text has to end in 0x3f.
            EXPECT_EQ(bound, std::string(r.name) + " <= " + hexOf(max));
            // The smallest value too large for the field. It still fits the value type, since a
            // bounded field is narrower than its type, so narrowing cannot hide it: classId gets
            // 0x40 in a U8.
            EXPECT_QIT_ASSERT(v->setField64(r.id, max + 1), bound);
          } else {
            EXPECT_EQ(b.width, r.typeBits);  // only a field that fills its type takes every value by name
          }
          // With a 64-bit type no U64 lies beyond it, and the shift would be undefined.
          if (r.typeBits < 64) {
            // Its low bits are all zero, so narrowing turns it into 0: 0x100 becomes 0 in a U8.
            // That makes the two orders of narrowing and bounding tell apart.
            U64 const beyondType = U64(1) << r.typeBits;
            // The match is by the view's name, so a spelling that differs from the one the view
            // was registered with would send it to the other branch.
            if (std::find(fam.wholeValueById.begin(), fam.wholeValueById.end(), vc.name) !=
                fam.wholeValueById.end()) {
              EXPECT_QIT_ASSERT(v->setField64(r.id, beyondType), bound);
            } else {
              v->setField64(r.id, beyondType);  // narrowed to the type first: writes 0
              EXPECT_EQ(v->getField64(r.id), 0u);
              // Puts the largest value back after the accepted write of 0; without it the
              // comparison with the saved image would fail.
              v->setField64(r.id, max);
            }
          }
          EXPECT_EQ(image, full);  // a refused value writes nothing
          // The buffer must hold the field's last byte, and that is enough.
          int const need = r.minLen[col];
          // One byte less than needed; for a field in the first byte this is a view of length 0.
          // Both new views lie over the same image as v.
          ViewPtr shortView = vc.make(chip, image.data(), U16(need - 1));
          ViewPtr exact = vc.make(chip, image.data(), U16(need));
          EXPECT_QIT_ASSERT(shortView->getField64(r.id), "len_ >= " + std::to_string(need));
          // Writes 0 so that the value is within every bound and only the length can be the reason
          // for the refusal.
          EXPECT_QIT_ASSERT(shortView->setField64(r.id, 0), "len_ >= " + std::to_string(need));
          // Reads what v wrote, through a view that ends at the field's last byte.
          EXPECT_EQ(exact->getField64(r.id), max);
        }
      }
    }
  }
}

// Separates an unknown id from a known field that the chip type lacks: the first is refused with
// "false" by all four calls, even where the view has no layout.
TEST(BulkLayouts, idsThatNameNoFieldOfTheViewAreRefusedOnEveryChipType) {
  for (Family const& fam : families()) {
    // Ids between and around those of the tables: 363 is one past the highest id in them, 362, and
    // the last is the largest U32.
    std::vector<U32> unknown = {0, 1, 2, 4, 7, 17, 100, 148, 363, 640, 0xffffffffu};
    for (ViewClass const& vc : fam.views) {
      for (U32 id : unknown) {
        bool known = false;
        // Looks at the whole table, whatever the chip type, because one list serves all families.
        // Id 0 is action in the control register, so it is skipped there but tested on the other
        // views.
        for (int i = 0; i < fam.rowCount; ++i) known |= fam.rows[i].id == id;
        if (known) continue;
        // Covers every column of each family and, with 5, a type without any layout. Type 2 is
        // left out because it shares its columns with type 1.
        for (U8 chip : {0, 1, 3, 4, 5}) {
          SCOPED_TRACE(std::string(vc.name) + " id " + std::to_string(id) + " chip type " +
                       std::to_string(chip));
          U8 image[32] = {};
          // Given the full 32 bytes, so a buffer that is too short cannot be what causes the
          // refusal.
          ViewPtr v = vc.make(chip, image, 32);
          EXPECT_QIT_ASSERT(v->fieldWidth(id), "false");
          EXPECT_QIT_ASSERT(v->fieldOffset(id), "false");
          EXPECT_QIT_ASSERT(v->getField64(id), "false");
          EXPECT_QIT_ASSERT(v->setField64(id, 0), "false");
        }
      }
    }
  }
}

}  // namespace
