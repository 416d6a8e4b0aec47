// The fixed views of VlanXlateEntry against the format's own view: the same bits, the same answers and the
// same failures on every layout column.
#include <gtest/gtest.h>

#include "FixedViewCompare.h"
#include "chip/KeldaL2VlanXlateEntry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, everyFieldOfEveryVlanXlateEntryLayoutAsTheFormatsView) {
  compareEveryLayout<VlanXlateEntry>();
}

}  // namespace
