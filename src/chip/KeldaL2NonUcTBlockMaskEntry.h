// KeldaL2::NonUcTBlockMaskEntry: the entry view of one entry of the chip's non-unicast trunk block mask
// table.
//
// An entry is a port bitmap, laid out exactly as an egress mask entry (KeldaL2::EgressMaskEntry); the
// two views differ only in their names, the field id, the table size and the addresses. Nothing in the
// system uses this table beyond the view itself.
//
// Layout columns: chip types 0 and 4 (106 ports); chip types 1 and 2 (136 ports); chip type 3 (63 ports).
// The bitmap moves in 32-bit slices and cannot be read or written by id. No marker bits: building a view
// reads and writes nothing.
#pragma once

#include "chip/KeldaL2BitmapValue.h"

namespace KeldaL2 {

//                                    field      Name       id kind    types 0, 4    types 1, 2    type 3
#define KELDA_NON_UC_T_BLOCK_MASK_FIELDS(X) \
  X(blockMask, BlockMask, 5, bitmap, (bits(0, 105), bits(0, 135), bits(0, 62)))

struct NonUcTBlockMaskEntryFormat : FormatBase {
  static constexpr char const* className = "NonUcTBlockMaskEntry";
  static constexpr Geometry const& geometry = geometry::nonUcTBlockMask;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_NON_UC_T_BLOCK_MASK_FIELDS)
};

class NonUcTBlockMaskEntry : public EntryView<NonUcTBlockMaskEntry, NonUcTBlockMaskEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_NON_UC_T_BLOCK_MASK_FIELDS)
};

extern template class EntryView<NonUcTBlockMaskEntry, NonUcTBlockMaskEntryFormat>;

}  // namespace KeldaL2
