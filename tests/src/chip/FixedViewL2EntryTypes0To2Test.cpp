// The fixed views of L2Entry on the layouts of chip types 0 to 2 (columns 0 and 1) against the format's own
// view: the same bits, the same answers and the same failures on each of these columns.
#include <gtest/gtest.h>

#include "FixedViewCompare.h"
#include "chip/KeldaL2L2Entry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, everyFieldOfTheL2EntryLayoutsOfChipTypes0To2AsTheFormatsView) {
  compareEveryLayout<L2Entry, 0, 2>();
}

}  // namespace
