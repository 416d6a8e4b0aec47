// The fixed views of L2Entry on the layouts of chip types 3 and 4 (columns 2 to 4) against the format's own
// view: the same bits, the same answers and the same failures on each of these columns.
#include <gtest/gtest.h>

#include "FixedViewCompare.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, everyFieldOfTheL2EntryLayoutsOfChipTypes3And4AsTheFormatsView) {
  compareEveryLayout<L2Entry, 2, 5>();
}

}  // namespace
