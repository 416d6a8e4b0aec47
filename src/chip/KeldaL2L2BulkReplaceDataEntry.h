// KeldaL2::L2BulkReplaceDataEntry: the entry view of the L2 bulk replace data memory of chip types 0 and 4.
//
// The memory holds one entry of four 32-bit words (l2BulkReplaceData, S-channel address 0x183c0000, access
// type 3, destination block 1): the values that a replace pass writes, under the replace mask, into every
// entry that matches. The MAC table programmer builds the image with L2 table entry views, whose fields lie
// at the same bits; this view gives typed access to every name of those bits, by name and by field id, and
// the image masked to its field bits (getAllFields). It borrows the caller's buffer and writes only the bits
// of the field it is asked to set. The layout and the by-id rule are those of chip/KeldaL2L2BulkImageView.h,
// shared with the other three bulk images; chip types 1, 2 and 3 have no field here.
#pragma once

#include "chip/KeldaL2L2BulkImageView.h"

namespace KeldaL2 {

struct L2BulkReplaceDataEntryFormat : L2BulkImageFormat {
  static constexpr char const* className = "L2BulkReplaceDataEntry";
  // By field id a value is bounded whole, before it is narrowed to the field's value type.
  static constexpr bool wholeValueBoundById = true;
  static constexpr Geometry const& geometry = geometry::l2BulkReplaceData;
};

class L2BulkReplaceDataEntry : public L2BulkImageView<L2BulkReplaceDataEntry, L2BulkReplaceDataEntryFormat> {
 public:
  using L2BulkImageView::L2BulkImageView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_BULK_IMAGE_FIELDS)
};

extern template class EntryView<L2BulkReplaceDataEntry, L2BulkReplaceDataEntryFormat>;
extern template class L2BulkImageView<L2BulkReplaceDataEntry, L2BulkReplaceDataEntryFormat>;

}  // namespace KeldaL2
