// An L2 entry carried inside a record at a bit offset: its fixed view reads and writes what the fixed view of
// the entry alone does (the entry at the record's first bit and at bit 3 on column 2).
#include <gtest/gtest.h>

#include <utility>

#include "FixedViewCompare.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, anEntryCarriedAtBit0Or3OfARecordAsTheEntryAlone) {
  constexpr auto fields = std::make_index_sequence<L2EntryFormat::fieldCount>{};
  compareCarried<0, 0>(0, 0, fields);
  compareCarried<2, 3>(3, 2, fields);
}

}  // namespace
