#include <gtest/gtest.h>

#include <string>

#include "KeldaCentral/KeldaAttributes.h"

namespace {

KeldaCentral::ChipInfo chip(std::uint32_t model, std::uint32_t id) {
  return KeldaCentral::ChipInfo(model, "chip" + std::to_string(id));
}

// The change count moves exactly when the set of chip records changes, and while it stays a record found
// stays the chip's record at the same address (even as other records are made around it).
TEST(KeldaAttributes, ChipRecordChangesFollowTheSetOfRecords) {
  KeldaCentral::KeldaAttributes attrs;
  KeldaCentral::ChipInfo const a = chip(2, 0);
  std::uint64_t seen = attrs.chipRecordChanges();
  auto changed = [&]() {
    std::uint64_t const now = attrs.chipRecordChanges();
    bool const moved = now != seen;
    seen = now;
    return moved;
  };

  KeldaCentral::ChipAttributes* const recA = attrs.chipIs(a);
  EXPECT_TRUE(changed()) << "record made";
  recA->hverIs(4);
  EXPECT_EQ(attrs.chipIs(a), recA);
  EXPECT_FALSE(changed()) << "existing record and its values";
  for (std::uint32_t id = 1; id < 40; ++id) attrs.chipIs(chip(7, id));
  EXPECT_TRUE(changed()) << "other records made";
  EXPECT_EQ(attrs.ownChip(a), recA);
  EXPECT_EQ(attrs.ownChip(a)->hver(), 4u);
  attrs.chipDel(chip(9, 9));
  EXPECT_FALSE(changed()) << "removing a chip without a record";
  attrs.chipDel(chip(7, 5));
  EXPECT_TRUE(changed()) << "record removed";
  EXPECT_EQ(attrs.ownChip(a), recA);
  attrs.chipDel(a);
  EXPECT_TRUE(changed()) << "the chip's own record removed";
  EXPECT_EQ(attrs.ownChip(a), nullptr);
  attrs.chipIs(a);
  EXPECT_TRUE(changed()) << "record made again";
  attrs.recircSupportedIs(true);
  attrs.aggrChip()->vxlanSupportedIs(true);
  EXPECT_FALSE(changed()) << "system-wide values";
  attrs.reset();
  EXPECT_TRUE(changed()) << "every record dropped";
  EXPECT_EQ(attrs.ownChip(a), nullptr);
}

}  // namespace
