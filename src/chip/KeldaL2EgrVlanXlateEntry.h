// KeldaL2::EgrVlanXlateEntry: the view of an EGR_VLAN_XLATE entry that rewrites the VLAN tags by port
// group or by destination virtual port.
//
// EGR_VLAN_XLATE is the chip's egress VLAN translation table. This view serves its entry types 0 (keyed by
// port group, outer and inner VLAN; data newOvid and tagActionProfilePtr) and 1 (keyed by destination
// virtual port and outer VLAN; data newOvid, newIvid and tagActionProfilePtr). Types 8 and 12 are read
// through KeldaL2::EgrVlanXlateVxlanVfiEntry and KeldaL2::EgrVlanXlateDvpVfiEntry; the ECC view sees the
// same entries raw. The egress VLAN translation manager packs key fields into a scratch entry and hashes
// key(); the EGR_VLAN_XLATE hardware table shadow writes, verifies, prints and rebuilds whole entries.
//
// Layout columns: chip type 0; chip type 1; chip type 2 (an 8-bit portGroupId); chip type 4. Chip type 3
// has no EGR_VLAN_XLATE table. Overlays: portGroupId is the low bits of dvp; key is entry bits 1 up to the
// last key bit as one number (bit k is entry bit k + 1), covering entryType, ovid, portGroupId or dvp,
// ivid and, on chip types 0 and 4, twelve unnamed bits above ivid.
// Invariant: valid (bit 0) is 1 in every entry; a new view writes it, an existing view requires it.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                   field                 Name                  id   kind type 0         type
//                                   1         type 2         type 4
#define KELDA_EGR_VLAN_XLATE_MARKERS(X) X(valid, Valid, 347, u8, (bit(0), bit(0), bit(0), bit(0)))
#define KELDA_EGR_VLAN_XLATE_SETTABLE(X)                                                         \
  X(entryType, EntryType, 85, u8, (bits(1, 4), bits(1, 4), bits(1, 4), bits(1, 4)))              \
  X(ovid, Ovid, 202, u16, (bits(5, 16), bits(5, 16), bits(5, 16), bits(5, 16)))                  \
  X(portGroupId, PortGroupId, 214, u8, (bits(17, 23), bits(17, 23), bits(17, 24), bits(17, 23))) \
  X(dvp, Dvp, 66, u16, (bits(17, 30), bits(17, 30), bits(17, 30), bits(17, 30)))                 \
  X(ivid, Ivid, 142, u16, (bits(32, 43), bits(33, 44), bits(33, 44), bits(33, 44)))              \
  X(key, Key, 143, u64, (bits(1, 55), bits(1, 44), bits(1, 44), bits(1, 56)))                    \
  X(newOvid, NewOvid, 191, u16, (bits(56, 67), bits(45, 56), bits(45, 56), bits(57, 68)))        \
  X(newIvid, NewIvid, 186, u16, (bits(73, 84), bits(62, 73), bits(62, 73), bits(74, 85)))        \
  X(tagActionProfilePtr, TagActionProfilePtr, 319, u8,                                           \
    (bits(90, 95), bits(79, 84), bits(79, 84), bits(91, 96)))
#define KELDA_EGR_VLAN_XLATE_FIELDS(X) KELDA_EGR_VLAN_XLATE_MARKERS(X) KELDA_EGR_VLAN_XLATE_SETTABLE(X)

struct EgrVlanXlateEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVlanXlateEntry";
  static constexpr Geometry const& geometry = geometry::egrVlanXlate;
  using AllFields = Raw256;
  static constexpr int columns = 4;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(2), noLayout(), anyVariantColumn(3)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VLAN_XLATE_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_EGR_VLAN_XLATE_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(0), markerBits(0), markerBits(0),
                                                     markerBits(), markerBits(0)};
};

// The fixed views of the hot roads (withView<EgrVlanXlateEntry>).
KELDA_FIXED_VIEW(EgrVlanXlateEntryAt, EgrVlanXlateEntryFormat,
                 KELDA_VIEW_READERS(KELDA_EGR_VLAN_XLATE_MARKERS)
                     KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_SETTABLE))

class EgrVlanXlateEntry : public EntryView<EgrVlanXlateEntry, EgrVlanXlateEntryFormat> {
 public:
  using EntryView::EntryView;
  template <int C>
  using AtColumn = EgrVlanXlateEntryAt<C>;
  KELDA_VIEW_READERS(KELDA_EGR_VLAN_XLATE_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_SETTABLE)

  // Whether the image's valid bit is set on a chip type with the table (any entry type). Never stops.
  static bool isEgrVlanXlateEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<EgrVlanXlateEntry, EgrVlanXlateEntryFormat>;

}  // namespace KeldaL2
