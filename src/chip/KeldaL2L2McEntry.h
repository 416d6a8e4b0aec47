// KeldaL2::L2McEntry: the entry view of one entry of the chip's L2 multicast (L2MC) table.
//
// An entry holds, for one multicast group index, the bitmap of the chip's ports that receive the group's
// frames and whether the entry is in use. The multicast S-channel commands build entry images inside their
// commands (write: port bitmap, then valid 1; clear: valid 0) and read the bitmap out of read answers, and
// the multicast programmer keeps its per-module shadow in this format; all reach the bits only through this
// view (existing flag clear, variant 0). Bit k of the bitmap is entry bit k; the bitmap moves in 32-bit
// slices (bitmap word i to bits 32i on), so bitmap bits above the field are neither written nor read back.
// Chip type 4 has no L2MC layout. No marker bits; the variant is not looked at.
#pragma once

#include "chip/KeldaL2BitmapValue.h"

namespace KeldaL2 {

//                       field        Name        id   kind    type 0         types 1, 2     type 3
#define KELDA_L2_MC_ENTRY_FIELDS(X)                                                 \
  X(portBitmap, PortBitmap, 211, bitmap, (bits(0, 105), bits(0, 135), bits(0, 62))) \
  X(valid, Valid, 347, u8, (bit(114), bit(144), bit(71)))

struct L2McEntryFormat : FormatBase {
  static constexpr char const* className = "L2McEntry";
  static constexpr Geometry const& geometry = geometry::l2Mc;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2), noLayout()};
  KELDA_VIEW_FIELDS(KELDA_L2_MC_ENTRY_FIELDS)
};

class L2McEntry : public EntryView<L2McEntry, L2McEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_MC_ENTRY_FIELDS)
};

}  // namespace KeldaL2
