// KeldaL2::L2HitdaOnly, L2HitdaOnlyX, L2HitdaOnlyY: entry views of one word of the destination-hit bit
// table and of its X and Y copies.
//
// One bit per L2 table entry, four to a word (a hit-bit table has a quarter of the L2 table's entries). The
// table exists on chip types 0, 1, 2 and 4, its X and Y copies on chip types 0 and 4 only; the three share
// one word format and differ in their chip types and geometry. Which four L2 entries a word stands for is
// the chip's business; no part of the system relies on the pairing. The variant is not looked at.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                        field   Name    id   kind  one column
#define KELDA_L2_HITDA_FIELDS(X)       \
  X(hitda0, Hitda0, 116, u8, (bit(0))) \
  X(hitda1, Hitda1, 117, u8, (bit(1))) \
  X(hitda2, Hitda2, 118, u8, (bit(2))) \
  X(hitda3, Hitda3, 119, u8, (bit(3)))

struct L2HitdaOnlyFormat : FormatBase {
  static constexpr char const* className = "L2HitdaOnly";
  static constexpr Geometry const& geometry = geometry::l2HitdaOnly;
  using AllFields = U32;
  static constexpr int columns = 1;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(0), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_HITDA_FIELDS)
};
struct L2HitdaOnlyXFormat : L2HitdaOnlyFormat {
  static constexpr char const* className = "L2HitdaOnlyX";
  static constexpr Geometry const& geometry = geometry::l2HitdaOnlyX;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), noLayout(), noLayout(), noLayout(),
                                                    anyVariantColumn(0)};
};
struct L2HitdaOnlyYFormat : L2HitdaOnlyXFormat {
  static constexpr char const* className = "L2HitdaOnlyY";
  static constexpr Geometry const& geometry = geometry::l2HitdaOnlyY;
};

class L2HitdaOnly : public EntryView<L2HitdaOnly, L2HitdaOnlyFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITDA_FIELDS)
};
class L2HitdaOnlyX : public EntryView<L2HitdaOnlyX, L2HitdaOnlyXFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITDA_FIELDS)
};
class L2HitdaOnlyY : public EntryView<L2HitdaOnlyY, L2HitdaOnlyYFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITDA_FIELDS)
};

}  // namespace KeldaL2
