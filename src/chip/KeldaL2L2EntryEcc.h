// KeldaL2::L2EntryEcc: the entry view of the L2 table's ECC memory.
//
// One entry per L2 table entry, showing its raw protected image: 105 data bits (moved in one copy as a
// Raw128 whose bits above 104 are 0), a 7-bit ECC code and a parity bit. Chip types 1, 2 and 4 only; the
// memory has S-channel addresses of its own. The variant is not looked at.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                       field    Name     id   kind     types 1, 2, 4
#define KELDA_L2_ENTRY_ECC_FIELDS(X)              \
  X(ecc, Ecc, 67, u8, (bits(105, 111)))           \
  X(eccData, EccData, 73, raw128, (bits(0, 104))) \
  X(parity, Parity, 203, u8, (bit(112)))

struct L2EntryEccFormat : FormatBase {
  static constexpr char const* className = "L2EntryEcc";
  static constexpr Geometry const& geometry = geometry::l2EntryEcc;
  using AllFields = Raw128;
  static constexpr int columns = 1;
  static constexpr ChipLayouts chips[kChipTypes] = {noLayout(), anyVariantColumn(0), anyVariantColumn(0),
                                                    noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_ENTRY_ECC_FIELDS)
};

class L2EntryEcc : public EntryView<L2EntryEcc, L2EntryEccFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_ENTRY_ECC_FIELDS)
};

}  // namespace KeldaL2
