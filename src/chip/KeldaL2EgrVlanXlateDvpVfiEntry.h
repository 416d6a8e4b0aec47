// KeldaL2::EgrVlanXlateDvpVfiEntry: the view of an EGR_VLAN_XLATE entry keyed by destination virtual port
// and VFI.
//
// Such an entry (entry type 12) gives the outgoing VLAN id and an egress tag-action profile for traffic to
// one destination virtual port (and, on chip type 4, one VFI). It shares the table and entry format of
// KeldaL2::EgrVlanXlateEntry; entryType tells which view applies. The egress VLAN translation manager
// builds and hashes its key in a scratch entry; the EGR_VLAN_XLATE hardware table shadow writes, verifies,
// reads back, classifies and prints entries.
//
// Layout columns: chip type 0 (the plain view's places, no vfi, a 55-bit key); chip type 4 (an arrangement
// of its own: vfi 5..17, dvp 19..32, a 33-bit key). Chip types 1, 2 and 3 have no such entries. key is entry
// bits 1 up to its last bit as one number (bit k is entry bit k + 1), unnamed bits of its span included.
// Invariant: valid (bit 0) is 1 in every entry; a new view writes it, an existing view requires it.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                           field                 Name                  id   kind type 0 type
//                                           4
#define KELDA_EGR_VLAN_XLATE_DVP_VFI_MARKERS(X) X(valid, Valid, 347, u8, (bit(0), bit(0)))
#define KELDA_EGR_VLAN_XLATE_DVP_VFI_SETTABLE(X)              \
  X(entryType, EntryType, 85, u8, (bits(1, 4), bits(1, 4)))   \
  X(key, Key, 143, u64, (bits(1, 55), bits(1, 33)))           \
  X(vfi, Vfi, 350, u16, (absent, bits(5, 17)))                \
  X(dvp, Dvp, 66, u16, (bits(17, 30), bits(19, 32)))          \
  X(newOvid, NewOvid, 191, u16, (bits(56, 67), bits(34, 45))) \
  X(tagActionProfilePtr, TagActionProfilePtr, 319, u8, (bits(90, 95), bits(68, 73)))
#define KELDA_EGR_VLAN_XLATE_DVP_VFI_FIELDS(X) \
  KELDA_EGR_VLAN_XLATE_DVP_VFI_MARKERS(X) KELDA_EGR_VLAN_XLATE_DVP_VFI_SETTABLE(X)

struct EgrVlanXlateDvpVfiEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVlanXlateDvpVfiEntry";
  static constexpr Geometry const& geometry = geometry::egrVlanXlateDvpVfi;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), noLayout(), noLayout(), noLayout(),
                                                    anyVariantColumn(1)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VLAN_XLATE_DVP_VFI_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_EGR_VLAN_XLATE_DVP_VFI_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(0), markerBits(), markerBits(), markerBits(),
                                                     markerBits(0)};
};

class EgrVlanXlateDvpVfiEntry : public EntryView<EgrVlanXlateDvpVfiEntry, EgrVlanXlateDvpVfiEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_READERS(KELDA_EGR_VLAN_XLATE_DVP_VFI_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_DVP_VFI_SETTABLE)

  // Whether the image's valid bit is set on chip types 0 and 4 (any entry type). Never stops.
  static bool isEgrVlanXlateDvpVfiEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<EgrVlanXlateDvpVfiEntry, EgrVlanXlateDvpVfiEntryFormat>;

}  // namespace KeldaL2
