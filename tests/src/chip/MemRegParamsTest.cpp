// The chip memory catalogue: every record of every chip type, the memories a chip lacks, the chip model
// mapping, and the text forms of the memory ids.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "Qit/Exception.h"
#include "chip/KeldaL2MemRegParams.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

// One expected row. The values are written out here rather than taken from the catalogue, so a
// changed record must be changed in both places.
struct Record {
  L2MemRegId id;
  // The chip types that share these values; the test matches a row when both the id and one of
  // these agree.
  std::vector<U32> chipTypes;
  U8 accType;
  U8 dstBlk;
  U16 entryWords;
  U32 startAddr;
  U32 maxEntries;
  U16 version;
};

// The catalogue as built, one row per group of chip types.
std::vector<Record> const kCatalogue = {
    {l2Entry, {0}, 4, 1, 4, 0x1c000000, 294912, 1},
    {l2Entry, {1, 2}, 14, 1, 4, 0x60000000, 139264, 1},
    {l2Entry, {3}, 0, 16, 4, 0x1c000000, 98304, 2},
    {l2Entry, {4}, 4, 1, 4, 0x1c000000, 557056, 1},
    {l2Mc, {0}, 1, 1, 4, 0x400c0000, 16384, 0},
    {l2Mc, {1, 2}, 9, 1, 6, 0x4c140000, 16384, 0},
    {l2Mc, {3}, 0, 1, 3, 0x341c0000, 1024, 0},
    {l2Bulk, {1, 2}, 14, 1, 4, 0x60040000, 4, 0},
    {l2Bulk, {3}, 0, 16, 7, 0x4c000000, 4, 0},
    {l2BulkMatchData, {0, 4}, 3, 1, 4, 0x18340000, 1, 0},
    {l2BulkMatchData, {1, 2}, 14, 1, 4, 0x60040000, 4, 0},
    {l2BulkMatchData, {3}, 0, 16, 7, 0x4c000000, 4, 0},
    {l2BulkMatchMask, {0, 4}, 3, 1, 4, 0x18300000, 1, 0},
    {l2BulkMatchMask, {1, 2}, 14, 1, 4, 0x60040000 + 1, 4, 0},
    {l2BulkMatchMask, {3}, 0, 16, 7, 0x4c000000 + 1, 4, 0},
    {l2BulkReplaceData, {0, 4}, 3, 1, 4, 0x183c0000, 1, 0},
    {l2BulkReplaceData, {1, 2}, 14, 1, 4, 0x60040000 + 2, 4, 0},
    {l2BulkReplaceData, {3}, 0, 16, 7, 0x4c000000 + 2, 4, 0},
    {l2BulkReplaceMask, {0, 4}, 3, 1, 4, 0x18380000, 1, 0},
    {l2BulkReplaceMask, {1, 2}, 14, 1, 4, 0x60040000 + 3, 4, 0},
    {l2BulkReplaceMask, {3}, 0, 16, 7, 0x4c000000 + 3, 4, 0},
    {l2BulkControlReg, {0, 4}, 1, 1, 1, 0x77050000, 1, 0},
    {l2BulkControlReg, {1, 2}, 1, 1, 1, 0x62000200, 1, 0},
    {l2BulkControlReg, {3}, 1, 16, 1, 0xfe000200, 1, 0},
    {l2FifoEnableReg, {0, 4}, 1, 1, 1, 0x77000000, 1, 0},
    {l2FifoEnableReg, {1, 2}, 1, 1, 1, 0x62000500, 1, 0},
    {l2FifoEnableReg, {3}, 1, 16, 1, 0xfe001000, 1, 0},
    {l2HwAgingReg, {0, 4}, 1, 1, 1, 0x77040000, 1, 0},
    {l2EntryDwide, {3}, 0, 16, 7, 0x24000000, 49152, 3},
    {l2EgressMask, {0}, 3, 1, 4, 0x44b00000, 8192, 0},
    {l2EgressMask, {1, 2}, 9, 1, 5, 0x50140000, 8192, 0},
    {l2EgressMask, {3}, 0, 1, 2, 0x38040000, 8192, 0},
    {l2EgressMask, {4}, 3, 1, 4, 0x54b00000, 8192, 0},
    {l2HitSaOnly, {0}, 6, 1, 1, 0x18100000, 73728, 0},
    {l2HitSaOnly, {1, 2}, 14, 1, 1, 0x38400000, 34816, 0},
    {l2HitSaOnly, {4}, 6, 1, 1, 0x18100000, 139264, 0},
    {l2HitSaOnlyX, {0}, 1, 1, 1, 0x18100000, 73728, 0},
    {l2HitSaOnlyX, {4}, 1, 1, 1, 0x18100000, 139264, 0},
    {l2HitSaOnlyY, {0}, 2, 1, 1, 0x18100000, 73728, 0},
    {l2HitSaOnlyY, {4}, 2, 1, 1, 0x18100000, 139264, 0},
    {l2EntryEccOnly, {1, 2}, 9, 1, 4, 0x38800000, 139264, 0},
    {l2EntryEccOnly, {4}, 3, 1, 4, 0x24000000, 557056, 0},
    {vlanXlateControl0, {0}, 3, 1, 1, 0x13170000, 1, 0},
    {vlanXlateControl0, {1, 2}, 9, 1, 1, 0x33100000, 1, 0},
    {vlanXlateControl0, {4}, 6, 1, 1, 0x13150000, 1, 0},
    {egrVlanXlateCtrl, {0}, 3, 2, 1, 0x0b080000, 1, 0},
    {egrVlanXlateCtrl, {1, 2}, 9, 2, 1, 0x0b0b0000, 1, 0},
    {egrVlanXlateCtrl, {4}, 3, 2, 1, 0x0b0b0000, 1, 0},
};

// Chip models of each chip type.
std::vector<std::vector<U32>> const kModels = {{2, 3, 4, 6}, {8}, {10}, {7}, {5}};

// Walks chip type, model and memory id, and looks up the row expected for each. A missing row is a
// statement too: the catalogue must then return null, so a memory added to a chip type fails here
// until it gets a row.
TEST(MemRegParams, theCatalogueHoldsExactlyItsRecordsOnEveryChipModel) {
  for (U32 chipType = 0; chipType < 5; ++chipType) {
    for (U32 model : kModels[chipType]) {
      // The bound is inclusive, so l2MemRegMax itself is asked for. It has no row and must give
      // null like a memory the chip lacks.
      for (U32 n = 0; n <= l2MemRegMax; ++n) {
        L2MemRegId const id = static_cast<L2MemRegId>(n);
        SCOPED_TRACE("model " + std::to_string(model) + " " + stringValue(id));
        Record const* expected = nullptr;
        // The scan does not stop at a match, so if two rows named the same id and chip type the
        // later one would win. The pointer stays good because kCatalogue is constant.
        for (Record const& r : kCatalogue) {
          for (U32 t : r.chipTypes) {
            if (r.id == id && t == chipType) expected = &r;
          }
        }
        L2MemRegParam::PtrConst const p = L2MemRegInfo::memRegParam(model, id);
        // The hot roads' lookup hands out the very same record (or none).
        EXPECT_EQ(L2MemRegInfo::memRegRecord(model, id), p.ptr());
        // Leaves before the field checks, which would dereference a null record.
        if (!expected) {
          EXPECT_EQ(p, nullptr);
          continue;
        }
        // ASSERT rather than EXPECT: the test has to end here on null, since the lines below read
        // through p.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->accType(), expected->accType);
        EXPECT_EQ(p->dstBlk(), expected->dstBlk);
        EXPECT_EQ(p->entryWords(), expected->entryWords);
        EXPECT_EQ(p->startAddr(), expected->startAddr);
        EXPECT_EQ(p->maxEntries(), expected->maxEntries);
        EXPECT_EQ(p->version(), expected->version);
      }
    }
  }
  // The number of rows per chip type, for example 11 for chip type 3. Counting catches a surplus
  // record that the walk over the known ids would not ask for.
  std::size_t const counts[5] = {15, 14, 14, 11, 15};
  for (U32 t = 0; t < 5; ++t) EXPECT_EQ(L2MemRegInfo::getInstance()->asicUtil(t)->asicInfoCount(), counts[t]);
}

TEST(MemRegParams, oneRecordObjectPerChipTypeAndMemory) {
  // These compare identity, not contents. Models 2 and 4 are both chip type 0 and share one
  // record; models 8 and 10 are chip types 1 and 2, whose l2Mc values are equal but whose record
  // objects are separate.
  EXPECT_EQ(L2MemRegInfo::memRegParam(2, l2Entry), L2MemRegInfo::memRegParam(2, l2Entry));
  EXPECT_EQ(L2MemRegInfo::memRegParam(2, l2Mc), L2MemRegInfo::memRegParam(4, l2Mc));
  EXPECT_NE(L2MemRegInfo::memRegParam(8, l2Mc), L2MemRegInfo::memRegParam(10, l2Mc));
  EXPECT_EQ(L2MemRegInfo::getInstance(), L2MemRegInfo::getInstance());
  EXPECT_TRUE(L2MemRegInfo::getInstance()->initialized());
  EXPECT_EQ(L2MemRegInfo::getInstance()->asicUtilCount(), 5u);
  // The concrete class behind the common pointer depends on the model: 5 is chip type 4 and gets a
  // TitanChip, as chip type 0 does in the tests below.
  EXPECT_NE(dynamic_cast<TitanChip*>(L2MemRegInfo::l2AsicUtil(5).get()), nullptr);
  EXPECT_NE(dynamic_cast<TorrentChip*>(L2MemRegInfo::l2AsicUtil(10).get()), nullptr);
  EXPECT_NE(dynamic_cast<ZurovIradUraz*>(L2MemRegInfo::l2AsicUtil(7).get()), nullptr);
  EXPECT_TRUE(L2MemRegInfo::l2AsicUtil(8)->initialized());
}

TEST(MemRegParams, anUnsupportedChipModelStops) {
  // None of these is listed in kModels. 9 falls in the gap between 8 and 10, and 11 is just past
  // the highest model.
  for (U32 model : {0u, 1u, 9u, 11u, 100u}) {
    EXPECT_QIT_ASSERT(L2MemRegInfo::memRegParam(model, l2Entry), "0 && \"unsupported chip type\"");
    // Every time: a refused model is never kept as resolved.
    for (int i = 0; i < 2; ++i)
      EXPECT_QIT_ASSERT(L2MemRegInfo::memRegRecord(model, l2Entry), "0 && \"unsupported chip type\"");
  }
}

TEST(MemRegParams, aDirectFillOfAMissingMemory) {
  L2MemRegParam::Ptr const record = new L2MemRegParam();
  // A value the fill has to overwrite; the check for version 0 below would prove nothing on a
  // record that began at 0.
  record->versionIs(9);
  L2AsicUtil::Ptr const commonPtr = new L2AsicUtil(3);
  L2AsicUtil& common = *commonPtr;
  // The common fill returns false for a memory chip type 3 lacks, yet it still resets the record:
  // version goes from 9 to 0 and entryWords becomes 16. A caller must go by the result, not by the
  // record's contents.
  EXPECT_FALSE(common.populateMemRegParam(l2HwAgingReg, record, 0, 0));
  EXPECT_EQ(record->entryWords(), 16);
  EXPECT_EQ(record->maxEntries(), 0u);
  EXPECT_EQ(record->startAddr(), 0u);
  EXPECT_EQ(record->accType(), 0);
  EXPECT_EQ(record->dstBlk(), 0);
  EXPECT_EQ(record->version(), 0);
  // The single-wide families refuse the double-wide entry without touching the record.
  L2MemRegParam::Ptr const untouched = new L2MemRegParam();
  // A marker that differs from the 16 the common fill leaves behind, so a reset would be noticed.
  untouched->entryWordsIs(7);
  EXPECT_FALSE(TitanChip::TitanChipIs(0)->populateMemRegParam(l2EntryDwide, untouched, 0, 0));
  EXPECT_FALSE(TorrentChip::TorrentChipIs(1)->populateMemRegParam(l2EntryDwide, untouched, 0, 0));
  EXPECT_EQ(untouched->entryWords(), 7);
  EXPECT_EQ(untouched->maxEntries(), 0u);
  // The end marker is no memory at all, so it asserts instead of returning false.
  EXPECT_QIT_ASSERT(common.populateMemRegParam(l2MemRegMax, record, 0, 0), "0 && \"Unknown memRegId\"");
  // An entry within the memory gives its address.
  EXPECT_TRUE(TorrentChip::TorrentChipIs(2)->L2AsicUtil::populateMemRegParam(l2Bulk, record, 0, 3));
  // The qualified call runs the common fill directly and not an override in TorrentChip. Entry 3
  // is the last of the four l2Bulk entries on chip type 2.
  EXPECT_EQ(record->startAddr(), 0x60040000u + 3);
}

TEST(MemRegParams, variantsAskedOfTheViews) {
  Qit::Ptr<ZurovIradUraz> const z = new ZurovIradUraz(3);
  // On chip type 3 the variant tells the two entry formats apart, 2 for single-wide and 3 for
  // double-wide. It need not equal the record's version: chip type 0 answers 0 for l2Entry below,
  // while its record has version 1.
  EXPECT_EQ(z->chipVariant(l2Entry), 2);
  EXPECT_EQ(z->chipVariant(l2EntryDwide), 3);
  EXPECT_EQ(z->chipVariant(l2Mc), 0);
  EXPECT_EQ(TitanChip::TitanChipIs(0)->chipVariant(l2Entry), 0);
}

TEST(MemRegId, namesNumbersAndTextForms) {
  EXPECT_EQ(stringValue(l2MemRegMax), "l2MemRegMax");
  // 19 is the first number past l2MemRegMax. Printing it falls back to the type name and number,
  // while building an id from it throws, as checked below.
  EXPECT_EQ(stringValue(static_cast<L2MemRegId>(19)), "L2MemRegId(19)");
  EXPECT_EQ(stringValue(static_cast<L2MemRegId>(0xffffffffu)), "L2MemRegId(-1)");  // a signed decimal
  // The strep form is the name in single quotes, and l2MemRegIdOfStrep expects those quotes back.
  EXPECT_EQ(valueToStrep(l2EntryDwide), "'l2EntryDwide'");
  std::ostringstream os;
  os << egrVlanXlateCtrl;
  EXPECT_EQ(os.str(), "egrVlanXlateCtrl");
  EXPECT_EQ(L2MemRegIdInstance(18u), l2MemRegMax);
  EXPECT_THROW(L2MemRegIdInstance(19u), Qit::RangeException);
  // Both text forms must lead back to the same id, the end marker included, so a new id needs its
  // name in both directions.
  for (U32 n = 0; n <= l2MemRegMax; ++n) {
    L2MemRegId const id = static_cast<L2MemRegId>(n);
    EXPECT_EQ(L2MemRegIdInstance(stringValue(id)), id);
    EXPECT_EQ(l2MemRegIdOfStrep(valueToStrep(id)), id);
  }
  // Names are matched with regard to case: the id is l2Entry, with a small l.
  EXPECT_THROW(L2MemRegIdInstance(std::string("L2Entry")), Qit::RangeException);
  try {
    l2MemRegIdOfStrep("'l2Mc'x");
    // Reached only if nothing was thrown; without it a parser that ignored the trailing x would
    // pass.
    FAIL();
  } catch (Qit::RangeException const& e) {
    // Columns count from 0: 'l2Mc' with its quotes fills columns 0 to 5, so the x is at 6.
    EXPECT_STREQ(e.what(), "junk at column 6 deserializing 'l2Mc'x");
  }
  // Given in reverse to show that the set sorts by the id. Sorting by name would put
  // egrVlanXlateCtrl first.
  std::set<L2MemRegId> const ordered = {egrVlanXlateCtrl, l2Mc, l2Entry};
  EXPECT_EQ(*ordered.begin(), l2Entry);
}

}  // namespace
