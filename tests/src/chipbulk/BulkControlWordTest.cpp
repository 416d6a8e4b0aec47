// The words the MAC table programmer writes to L2_BULK_CONTROL, the register's overlays, and the
// getAllFields masks of every bulk view.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "BulkViews.h"
#include "support/ExpectAssert.h"

namespace {

using namespace bulktest;
using KeldaL2::L2BulkControlReg;

enum class Pass { flush, aging, newEntries };

// A pass word as the programmer builds it (l2ModFifoRecord and the pass's action bit), then started as the
// bulk-operation routine starts it (start, and numEntries and burstEntries where the chip type has them).
U32 startedWord(U8 chipType, Pass pass, U32 macTblSize) {
  U32 word = 0;
  L2BulkControlReg built(chipType, reinterpret_cast<U8*>(&word), 4, false, 0);
  built.l2ModFifoRecordIs(1);
  if (pass == Pass::flush) built.deleteActionIs(1);
  if (pass == Pass::aging) built.replaceActionIs(1);
  U32 started = word;
  L2BulkControlReg reg(chipType, reinterpret_cast<U8*>(&started), 4, false, 0);
  reg.startIs(1);
  if (reg.isNumEntriesValid()) reg.numEntriesIs(macTblSize);
  if (reg.isBurstEntriesValid()) reg.burstEntriesIs(5);
  return started;
}

TEST(BulkControlWord, thePassWordsOnEveryChipType) {
  struct Case {
    U8 chipType;
    Pass pass;
    U32 macTblSize;
    U32 word;
  };
  Case const cases[] = {
      {0, Pass::flush, 294912, 0x0000000b},
      {0, Pass::aging, 294912, 0x0000000d},
      {0, Pass::newEntries, 294912, 0x00000009},
      {4, Pass::flush, 557056, 0x0000000b},
      {4, Pass::aging, 557056, 0x0000000d},
      {4, Pass::newEntries, 557056, 0x00000009},
      // numEntries at 5..25 and burstEntries 5 at 26..28.
      {1, Pass::flush, 139264, (139264u << 5) | (5u << 26) | 0x0b},
      {2, Pass::aging, 139264, (139264u << 5) | (5u << 26) | 0x0d},
      {2, Pass::newEntries, 0x1fffff, 0x17ffffe9},
      // numEntries at 7..27 and burstEntries 5 at 28..30.
      {3, Pass::flush, 98304, (98304u << 7) | (5u << 28) | 0x0b},
      {3, Pass::aging, 98304, (98304u << 7) | (5u << 28) | 0x0d},
      {3, Pass::newEntries, 0x1fffff, 0x5fffff89},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE("chip type " + std::to_string(c.chipType) + " pass " + std::to_string(int(c.pass)));
    EXPECT_EQ(startedWord(c.chipType, c.pass, c.macTblSize), c.word);
  }
  // The table's size must fit the 21 bits.
  U32 word = 0;
  EXPECT_QIT_ASSERT(L2BulkControlReg(1, reinterpret_cast<U8*>(&word), 4, false, 0).numEntriesIs(0x200000),
                    "numEntries <= 0x1fffff");
}

TEST(BulkControlWord, completionAndAbort) {
  for (U8 chip = 0; chip <= 4; ++chip) {
    SCOPED_TRACE(int(chip));
    // The abort word: stop alone.
    U32 abort = 0;
    L2BulkControlReg(chip, reinterpret_cast<U8*>(&abort), 4, false, 0).stopIs(1);
    EXPECT_EQ(abort, 0x00000010u);
    // Completion is read from a value read back: complete and stop are one bit.
    U32 readBack = startedWord(chip, Pass::flush, 1000);
    L2BulkControlReg done(chip, reinterpret_cast<U8*>(&readBack), 4, true, 0);
    EXPECT_EQ(done.complete(), 0);
    readBack |= 0x10;
    EXPECT_EQ(done.complete(), 1);
    EXPECT_EQ(done.stop(), 1);
    done.stopIs(0);
    EXPECT_EQ(done.complete(), 0);
  }
}

TEST(BulkControlWord, actionAndItsTwoBitsAreOneField) {
  U32 word = 0;
  L2BulkControlReg r(0, reinterpret_cast<U8*>(&word), 4, false, 0);
  r.deleteActionIs(1);
  r.replaceActionIs(1);
  EXPECT_EQ(r.action(), 3);
  r.actionIs(2);
  EXPECT_EQ(r.deleteAction(), 0);
  EXPECT_EQ(r.replaceAction(), 1);
  EXPECT_QIT_ASSERT(r.setField64(0, 0x104), "action <= 0x3");
  r.setField64(0, 0x100);  // narrowed to a U8 first, as the scheme has it for this register
  EXPECT_EQ(r.action(), 0);
}

TEST(BulkControlWord, fieldsByChipType) {
  U32 word = 0;
  U8* w = reinterpret_cast<U8*>(&word);
  // Chip types 0 and 4: every field lies in the first byte.
  for (U8 chip : {0, 4}) {
    L2BulkControlReg oneByte(chip, w, 1, false, 0);
    oneByte.l2ModFifoRecordIs(1);
    oneByte.actionIs(3);
    oneByte.startIs(1);
    oneByte.stopIs(1);
    EXPECT_EQ(word, 0x1fu);
    EXPECT_FALSE(oneByte.isNumEntriesValid());
    EXPECT_FALSE(oneByte.isBurstEntriesValid());
    EXPECT_FALSE(oneByte.isEntryWidthValid());
    EXPECT_EQ(oneByte.numEntriesLen(), 0);
    EXPECT_QIT_ASSERT(oneByte.numEntriesIs(1), "0");
    EXPECT_QIT_ASSERT(oneByte.numEntriesOffset(), "0");
    EXPECT_QIT_ASSERT(oneByte.entryWidth(), "0");
    EXPECT_QIT_ASSERT(oneByte.getAllFields(), "len_ >= 4");
    word = 0;
  }
  L2BulkControlReg t1(1, w, 4, false, 0);
  EXPECT_QIT_ASSERT(t1.entryWidthIs(1), "0");
  EXPECT_QIT_ASSERT(L2BulkControlReg(1, w, 3, false, 0).numEntries(), "len_ >= 4");
  t1.numEntriesIs(0x1fffff);
  EXPECT_EQ(word, 0x1fffffu << 5);
  EXPECT_EQ(t1.getField64(195), 0x1fffffu);
  word = 0;
  L2BulkControlReg t3(3, w, 4, false, 0);
  t3.entryWidthIs(1);
  EXPECT_EQ(word, 0x20u);
  // A chip type above 4 has no register.
  L2BulkControlReg t5(5, w, 4, false, 0);
  EXPECT_EQ(t5.actionLen(), 0);
  EXPECT_QIT_ASSERT(t5.start(), "0");
  EXPECT_QIT_ASSERT(t5.getAllFields(), "0");
}

// getAllFields over an image of all ones is the chip type's field mask, word by word.
TEST(BulkAllFields, theMasksOfEveryView) {
  U8 ones[32];
  std::memset(ones, 0xff, sizeof ones);
  struct RegCase {
    U8 chip;
    U32 mask;
  };
  for (RegCase c :
       {RegCase{0, 0x0000001f}, {4, 0x0000001f}, {1, 0x1fffffff}, {2, 0x1fffffff}, {3, 0x7fffffbf}}) {
    EXPECT_EQ(L2BulkControlReg(c.chip, ones, 4, true, 0).getAllFields(), c.mask) << int(c.chip);
  }

  struct EntryCase {
    U8 chip;
    std::array<U32, 8> mask;
  };
  for (EntryCase const& c :
       {EntryCase{1, {0xffffffff, 0xffffffff, 0xffffffff, 0x00000fff, 0, 0, 0, 0}},
        EntryCase{2, {0xffffffff, 0xffffffff, 0xffffffff, 0x00000fff, 0, 0, 0, 0}},
        EntryCase{3,
                  {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0x001fffff, 0}}}) {
    KeldaL2::Raw256 const all = KeldaL2::L2BulkEntry(c.chip, ones, 32, true, 0).getAllFields();
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(all.words[i], c.mask[i]) << "chip type " << int(c.chip) << " word " << i;
    // The largest entry (7 words) is needed on every chip type, also where the entry is 4 words.
    EXPECT_QIT_ASSERT(KeldaL2::L2BulkEntry(c.chip, ones, 27, true, 0).getAllFields(), "len_ >= 28");
  }
  for (U8 chip : {0, 4, 5})
    EXPECT_QIT_ASSERT(KeldaL2::L2BulkEntry(chip, ones, 32, true, 0).getAllFields(), "0");

  auto checkImage = [&](auto tag) {
    using V = decltype(tag);
    KeldaL2::Raw128 const t0 = V(0, ones, 16, true, 0).getAllFields();
    KeldaL2::Raw128 const t4 = V(4, ones, 16, true, 0).getAllFields();
    EXPECT_EQ(t0, (KeldaL2::Raw128{{0xfffffffe, 0xffffffff, 0xffffffff, 0x00000fff}}));
    EXPECT_EQ(t4, (KeldaL2::Raw128{{0xffffffff, 0xffffffff, 0xffffffff, 0x00000fff}}));
    EXPECT_QIT_ASSERT(V(0, ones, 15, true, 0).getAllFields(), "len_ >= 16");
    for (U8 chip : {1, 2, 3, 5}) EXPECT_QIT_ASSERT(V(chip, ones, 16, true, 0).getAllFields(), "0");
  };
  U8 none[16] = {};
  checkImage(KeldaL2::L2BulkMatchDataEntry(0, none, 0, false, 0));
  checkImage(KeldaL2::L2BulkMatchMaskEntry(0, none, 0, false, 0));
  checkImage(KeldaL2::L2BulkReplaceDataEntry(0, none, 0, false, 0));
  checkImage(KeldaL2::L2BulkReplaceMaskEntry(0, none, 0, false, 0));
  for (U8 b : ones) EXPECT_EQ(b, 0xff);  // the image is only read
}

}  // namespace
