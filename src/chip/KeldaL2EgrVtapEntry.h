// KeldaL2::EgrVtapEntry: the entry view of one egress VLAN tag-action profile.
//
// A profile holds four small action codes for the VLAN tags of egress packets (untagged, single outer
// tagged, single outer tagged inner action, double tagged). An EGR_VLAN_XLATE entry selects one of the
// table's 64 profiles by its tagActionProfilePtr. The egress tag-action profile hardware table shadow
// writes, verifies and reads back the profiles of its DMA image through this view.
//
// Layout columns: chip types 0 and 4; chip types 1 and 2; chip type 3 (utOtagAction and sotOtagAction are
// 2 bits wide there). Every field exists on every chip type; no two fields overlap. No marker bits:
// building a view reads and writes nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                          field          Name           id   kind types 0, 4     types 1, 2     type 3
#define KELDA_EGR_VTAP_FIELDS(X)                                                       \
  X(utOtagAction, UtOtagAction, 343, u8, (bits(3, 5), bits(3, 5), bits(2, 3)))         \
  X(sotItagAction, SotItagAction, 294, u8, (bits(27, 29), bits(15, 17), bits(11, 13))) \
  X(sotOtagAction, SotOtagAction, 299, u8, (bits(33, 35), bits(21, 23), bits(16, 17))) \
  X(dtOtagAction, DtOtagAction, 53, u8, (bits(51, 53), bits(33, 35), bits(27, 29)))

struct EgrVtapEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVtapEntry";
  static constexpr Geometry const& geometry = geometry::egrVtap;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VTAP_FIELDS)
};

class EgrVtapEntry : public EntryView<EgrVtapEntry, EgrVtapEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VTAP_FIELDS)
};

extern template class EntryView<EgrVtapEntry, EgrVtapEntryFormat>;

}  // namespace KeldaL2
