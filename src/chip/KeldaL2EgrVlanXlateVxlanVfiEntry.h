// KeldaL2::EgrVlanXlateVxlanVfiEntry: the view of an EGR_VLAN_XLATE entry that maps a VFI to a VXLAN VNI.
//
// Such an entry (entry type 8) is keyed by the VFI and gives the 24-bit VXLAN network identifier with a
// 3-bit tag action. It shares the table and entry format of KeldaL2::EgrVlanXlateEntry; entryType tells
// which view applies. The egress VLAN translation manager builds and hashes its key (8 + 16 x vfi) in a
// scratch entry; the EGR_VLAN_XLATE hardware table shadow writes, verifies and reads back entries. The
// view's geometry is also the one by which the shadow and the command ring size the whole table.
//
// Layout columns: chip types 0, 1 and 2 (sdTagActionIfPresent at 66..68); chip type 4 (at 58..60, right
// after vnId). Chip type 3 has no EGR_VLAN_XLATE table. key is entry bits 1..33 as one number: entryType in
// its bits 0..3, vfi in 4..16, and entry bits 18..33, which no field of this view names, above them.
// Invariant: valid (bit 0) is 1 in every entry; a new view writes it, an existing view requires it.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                             field                   Name                    id   kind types
//                                             0-2       type 4
#define KELDA_EGR_VLAN_XLATE_VXLAN_VFI_MARKERS(X) X(valid, Valid, 347, u8, (bit(0), bit(0)))
#define KELDA_EGR_VLAN_XLATE_VXLAN_VFI_SETTABLE(X)          \
  X(entryType, EntryType, 85, u8, (bits(1, 4), bits(1, 4))) \
  X(key, Key, 143, u64, (bits(1, 33), bits(1, 33)))         \
  X(vfi, Vfi, 350, u16, (bits(5, 17), bits(5, 17)))         \
  X(vnId, VnId, 358, u32, (bits(34, 57), bits(34, 57)))     \
  X(sdTagActionIfPresent, SdTagActionIfPresent, 269, u8, (bits(66, 68), bits(58, 60)))
#define KELDA_EGR_VLAN_XLATE_VXLAN_VFI_FIELDS(X) \
  KELDA_EGR_VLAN_XLATE_VXLAN_VFI_MARKERS(X) KELDA_EGR_VLAN_XLATE_VXLAN_VFI_SETTABLE(X)

struct EgrVlanXlateVxlanVfiEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVlanXlateVxlanVfiEntry";
  static constexpr Geometry const& geometry = geometry::egrVlanXlateVxlanVfi;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(0), noLayout(), anyVariantColumn(1)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VLAN_XLATE_VXLAN_VFI_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_EGR_VLAN_XLATE_VXLAN_VFI_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(0), markerBits(0), markerBits(0),
                                                     markerBits(), markerBits(0)};
};

class EgrVlanXlateVxlanVfiEntry
    : public EntryView<EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_READERS(KELDA_EGR_VLAN_XLATE_VXLAN_VFI_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_VXLAN_VFI_SETTABLE)

  // Whether the image's valid bit is set on a chip type with the table (any entry type). Never stops.
  static bool isEgrVlanXlateVxlanVfiEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<EgrVlanXlateVxlanVfiEntry, EgrVlanXlateVxlanVfiEntryFormat>;

}  // namespace KeldaL2
