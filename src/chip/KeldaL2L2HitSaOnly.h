// KeldaL2::L2HitSaOnly, L2HitSaOnlyX, L2HitSaOnlyY: entry views of one word of the source-hit bit table
// and of its X and Y copies.
//
// For each of four L2 table entries a source-hit bit (bits 0 to 3) and a local-source bit (bits 4 to 7):
// hitsaK and localSaK belong to the same entry. The table exists on chip types 0, 1, 2 and 4, the X and Y
// copies on chip types 0 and 4 only; on a chip type the three share one address and differ in the access
// type. The MAC table programmers clear the table with raw zero words, never through
// these views. The variant is not looked at.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                          field     Name      id   kind  one column
#define KELDA_L2_HITSA_FIELDS(X)           \
  X(hitsa0, Hitsa0, 122, u8, (bit(0)))     \
  X(hitsa1, Hitsa1, 123, u8, (bit(1)))     \
  X(hitsa2, Hitsa2, 124, u8, (bit(2)))     \
  X(hitsa3, Hitsa3, 125, u8, (bit(3)))     \
  X(localSa0, LocalSa0, 171, u8, (bit(4))) \
  X(localSa1, LocalSa1, 172, u8, (bit(5))) \
  X(localSa2, LocalSa2, 173, u8, (bit(6))) \
  X(localSa3, LocalSa3, 174, u8, (bit(7)))

struct L2HitSaOnlyFormat : FormatBase {
  static constexpr char const* className = "L2HitSaOnly";
  static constexpr Geometry const& geometry = geometry::l2HitSaOnly;
  using AllFields = U32;
  static constexpr int columns = 1;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(0), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_HITSA_FIELDS)
};
struct L2HitSaOnlyXFormat : L2HitSaOnlyFormat {
  static constexpr char const* className = "L2HitSaOnlyX";
  static constexpr Geometry const& geometry = geometry::l2HitSaOnlyX;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), noLayout(), noLayout(), noLayout(),
                                                    anyVariantColumn(0)};
};
struct L2HitSaOnlyYFormat : L2HitSaOnlyXFormat {
  static constexpr char const* className = "L2HitSaOnlyY";
  static constexpr Geometry const& geometry = geometry::l2HitSaOnlyY;
};

class L2HitSaOnly : public EntryView<L2HitSaOnly, L2HitSaOnlyFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITSA_FIELDS)
};
class L2HitSaOnlyX : public EntryView<L2HitSaOnlyX, L2HitSaOnlyXFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITSA_FIELDS)
};
class L2HitSaOnlyY : public EntryView<L2HitSaOnlyY, L2HitSaOnlyYFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HITSA_FIELDS)
};

}  // namespace KeldaL2
