// KeldaL2::L2BulkMatchMaskEntry: the entry view of the L2 bulk match mask memory of chip types 0 and 4.
//
// The memory holds one entry of four 32-bit words (l2BulkMatchMask, S-channel address 0x18300000, access type
// 3, destination block 1): the bits of the match data that take part in the comparison (to match one VLAN:
// vlanId 0xfff). The MAC table programmer builds the image with L2 table entry views, whose fields lie at the
// same bits; this view gives typed access to every name of those bits, by name and by field id, and the image
// masked to its field bits (getAllFields). It borrows the caller's buffer and writes only the bits of the
// field it is asked to set. The layout and the by-id rule are those of chip/KeldaL2L2BulkImageView.h, shared
// with the other three bulk images; chip types 1, 2 and 3 have no field here.
#pragma once

#include "chip/KeldaL2L2BulkImageView.h"

namespace KeldaL2 {

struct L2BulkMatchMaskEntryFormat : L2BulkImageFormat {
  static constexpr char const* className = "L2BulkMatchMaskEntry";
  // By field id a value is narrowed to the field's value type first (its high bits dropped).
  static constexpr bool wholeValueBoundById = false;
  static constexpr Geometry const& geometry = geometry::l2BulkMatchMask;
};

class L2BulkMatchMaskEntry : public L2BulkImageView<L2BulkMatchMaskEntry, L2BulkMatchMaskEntryFormat> {
 public:
  using L2BulkImageView::L2BulkImageView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_BULK_IMAGE_FIELDS)
};

extern template class EntryView<L2BulkMatchMaskEntry, L2BulkMatchMaskEntryFormat>;
extern template class L2BulkImageView<L2BulkMatchMaskEntry, L2BulkMatchMaskEntryFormat>;

}  // namespace KeldaL2
