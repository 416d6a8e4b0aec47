// The source-hit clearing plan: blocks of 2048 zero words per family, with the catalogue's addresses.
#include <gtest/gtest.h>

#include "chip/KeldaL2HitSaClear.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaL2::hitSaClearPlan;
using KeldaL2::HitSaClearWrite;

TEST(HitSaClear, titanClearsTheTableAndItsTwoCopiesBlockByBlock) {
  // 294912 entries on chip type 0: 73728 words, 36 blocks, each written three times.
  std::vector<HitSaClearWrite> const w = hitSaClearPlan(2, 294912);
  ASSERT_EQ(w.size(), 3u * 36);
  EXPECT_EQ(w[0], (HitSaClearWrite{0x18100000, 6, 1, 2048, 4}));
  EXPECT_EQ(w[1], (HitSaClearWrite{0x18100000, 1, 1, 2048, 4}));
  EXPECT_EQ(w[2], (HitSaClearWrite{0x18100000, 2, 1, 2048, 4}));
  EXPECT_EQ(w[3], (HitSaClearWrite{0x18100000 + 2048, 6, 1, 2048, 4}));
  EXPECT_EQ(w.back(), (HitSaClearWrite{0x18100000 + 2048 * 35, 2, 1, 2048, 4}));
  EXPECT_EQ(hitSaClearPlan(5, 557056).size(), 3u * 68);
}

TEST(HitSaClear, torrentClearsTheOneTable) {
  std::vector<HitSaClearWrite> const w = hitSaClearPlan(8, 139264);  // 34816 words, 17 blocks
  ASSERT_EQ(w.size(), 17u);
  EXPECT_EQ(w[0], (HitSaClearWrite{0x38400000, 14, 1, 2048, 4}));
  EXPECT_EQ(w[16], (HitSaClearWrite{0x38400000 + 2048 * 16, 14, 1, 2048, 4}));
  // Whole blocks only, by integer division.
  EXPECT_EQ(hitSaClearPlan(10, 4 * 2048 * 2 + 4 * 2047).size(), 2u);
  EXPECT_TRUE(hitSaClearPlan(10, 4 * 2047).empty());
}

TEST(HitSaClear, chipTypeThreeClearsOneWordPerEntry) {
  std::vector<HitSaClearWrite> const w = hitSaClearPlan(7, 98304);  // 48 blocks
  ASSERT_EQ(w.size(), 48u);
  EXPECT_EQ(w[0], (HitSaClearWrite{0x18000000, 0, 16, 2048, 4}));
  EXPECT_EQ(w[47], (HitSaClearWrite{0x18000000 + 2048 * 47, 0, 16, 2048, 4}));
  EXPECT_QIT_ASSERT(hitSaClearPlan(9, 98304), "0 && \"unsupported chip type\"");
}

}  // namespace
