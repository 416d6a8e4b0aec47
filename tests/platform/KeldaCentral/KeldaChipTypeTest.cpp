/*
 * Checks getChipType over a table of models, both those that map to a ChipType_ value and those
 * that must assert.
 */
#include <gtest/gtest.h>

#include "KeldaCentral/KeldaChipType.h"
#include "support/ExpectAssert.h"

namespace {

TEST(GetChipType, mapsEverySupportedModelAndRejectsTheRest) {
  struct Case {
    U32 model;
    int chipType;  // -1: unsupported
  };
  Case const cases[] = {{0, -1}, {1, -1}, {2, 0},  {3, 0},  {4, 0},   {5, 4},           {6, 0},
                        {7, 3},  {8, 1},  {9, -1}, {10, 2}, {11, -1}, {0xffffffffu, -1}};
  for (Case const& c : cases) {
    // Adds the model to any failure message, since the loop's checks would otherwise look alike.
    SCOPED_TRACE(c.model);
    if (c.chipType < 0) {
      EXPECT_QIT_ASSERT(KeldaCentral::getChipType(c.model), "0 && \"unsupported chip type\"");
    } else {
      EXPECT_EQ(KeldaCentral::getChipType(c.model), static_cast<ChipType_>(c.chipType));
    }
  }
}

}  // namespace
