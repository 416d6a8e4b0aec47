// An L2 entry carried inside a record at a bit offset: its fixed view reads and writes what the fixed view of
// the entry alone does (at bit 3 on column 3 and at bit 5).
#include <gtest/gtest.h>

#include <utility>

#include "FixedViewCompare.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, anEntryCarriedAtBit3Or5OfARecordAsTheEntryAlone) {
  constexpr auto fields = std::make_index_sequence<L2EntryFormat::fieldCount>{};
  compareCarried<3, 3>(3, 3, fields);
  compareCarried<1, 5>(1, 0, fields);
}

}  // namespace
