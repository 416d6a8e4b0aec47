// KeldaL2::EgressMaskEntry: the entry view of one entry of the chip's egress mask table.
//
// An entry is a port bitmap: the ports that traffic of the entry's class must not leave by. The MLAG
// egress-mask programmer writes through this view the bitmap of every entry it programs, into its
// whole-table image for the bulk transfer and into single-entry S-channel writes; the memory catalogue
// takes the table's geometry from this class.
//
// Layout columns: chip types 0 and 4 (106 ports); chip types 1 and 2 (136 ports); chip type 3 (63 ports).
// The bitmap moves in 32-bit slices: slice i is bitmap word i at entry bits 32i up, the last slice only
// the low bits that the field still has; bitmap bits above the field are dropped, and the getter returns
// them as 0. The bitmap does not fit 64 bits, so it cannot be read or written by id. No marker bits:
// building a view reads and writes nothing.
#pragma once

#include "chip/KeldaL2BitmapValue.h"

namespace KeldaL2 {

//                             field       Name        id kind    types 0, 4    types 1, 2    type 3
#define KELDA_EGRESS_MASK_FIELDS(X) \
  X(egressMask, EgressMask, 75, bitmap, (bits(0, 105), bits(0, 135), bits(0, 62)))

struct EgressMaskEntryFormat : FormatBase {
  static constexpr char const* className = "EgressMaskEntry";
  static constexpr Geometry const& geometry = geometry::egressMask;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_EGRESS_MASK_FIELDS)
};

class EgressMaskEntry : public EntryView<EgressMaskEntry, EgressMaskEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_EGRESS_MASK_FIELDS)
};

extern template class EntryView<EgressMaskEntry, EgressMaskEntryFormat>;

}  // namespace KeldaL2
