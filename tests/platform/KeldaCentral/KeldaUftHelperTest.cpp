/*
 * Checks the MAC table size KeldaUftHelper gives for pairs of chip model and UFT mode.
 */
#include <gtest/gtest.h>

#include "KeldaCentral/KeldaUftHelper.h"
#include "support/ExpectAssert.h"

namespace {

TEST(KeldaUftHelper, MacTableSizePerChipModelAndUftMode) {
  struct Case {
    std::uint32_t model, mode, entries;
  } cases[] = {
      {2, 0, 294912},  {3, 0, 294912}, {4, 1, 147456}, {6, 3, 36864},
      {6, 7, 294912},                                                   // unknown mode: mode 0
      {5, 0, 557056},  {5, 2, 139264}, {8, 0, 139264}, {8, 3, 139264},  // no UFT: mode ignored
      {10, 1, 139264}, {7, 0, 98304},  {7, 2, 98304},
  };
  KeldaCentral::KeldaUftHelper uft;
  for (auto const& c : cases) {
    EXPECT_EQ(uft.getTableSize(KeldaCentral::KeldaUftHelper::macTable, c.model, c.mode), c.entries)
        << "model " << c.model << " mode " << c.mode;
  }
  // Table 1 is not macTable: for model 2 in mode 0 it gives 0, not 294912. An unlisted table is
  // thus no error, while the unsupported model 9 asserts.
  EXPECT_EQ(uft.getTableSize(1, 2, 0), 0u);
  EXPECT_QIT_ASSERT(uft.getTableSize(0, 9, 0), "0 && \"unsupported chip type\"");
}

}  // namespace
