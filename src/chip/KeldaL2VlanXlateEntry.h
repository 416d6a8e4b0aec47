// KeldaL2::VlanXlateEntry: the view of a VLAN_XLATE entry keyed by a packet's source and one VLAN tag.
//
// VLAN_XLATE is the chip's ingress VLAN translation table. This view serves its entries of key type 4
// (keyed by the outer VLAN, ovid) and 5 (keyed by the inner VLAN, ivid); key type 18 entries are read
// through KeldaL2::VlanXlateVxlanDipEntry, and KeldaL2::VlanXlateEccEntry sees the same entries raw. The
// ingress VLAN translation manager fills a zeroed scratch buffer with the key fields and hashes key(); the
// VLAN_XLATE hardware table shadow writes, verifies, prints and rebuilds whole entries.
//
// Layout columns: chip types 0 and 4 (6-word entries); chip types 1 and 2 (5-word entries). Chip type 3 has
// no VLAN_XLATE table. Overlays, of which a writer uses one reading: the source bits (8..23, or 8..24) are
// portNum with moduleId above it and t on top (a port source), tgid (a trunk source), or sourceField, all
// of them as one number (sourceType 0); key is entry bits 1 up to the last key bit as one number (its bit
// i is entry bit i + 1), covering keyType, sourceType, the source bits, ovid and ivid but not valid.
// Invariant: valid (bit 0) is 1 in every entry; a new view writes it, an existing view requires it.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                               field                 Name                  id   kind types 0, 4        types
//                               1, 2
#define KELDA_VLAN_XLATE_MARKERS(X) X(valid, Valid, 347, u8, (bit(0), bit(0)))
#define KELDA_VLAN_XLATE_SETTABLE(X)                                                   \
  X(keyType, KeyType, 145, u8, (bits(1, 5), bits(1, 5)))                               \
  X(key, Key, 143, u64, (bits(1, 59), bits(1, 48)))                                    \
  X(sourceType, SourceType, 304, u8, (bits(6, 7), bits(6, 7)))                         \
  X(sourceField, SourceField, 303, u32, (bits(8, 23), bits(8, 24)))                    \
  X(portNum, PortNum, 215, u8, (bits(8, 14), bits(8, 15)))                             \
  X(tgid, Tgid, 320, u16, (bits(8, 17), bits(8, 17)))                                  \
  X(moduleId, ModuleId, 179, u8, (bits(15, 22), bits(16, 23)))                         \
  X(t, T, 318, u8, (bit(23), bit(24)))                                                 \
  X(ovid, Ovid, 202, u16, (bits(24, 35), bits(25, 36)))                                \
  X(ivid, Ivid, 142, u16, (bits(36, 47), bits(37, 48)))                                \
  X(mplsAction, MplsAction, 181, u8, (bits(60, 61), bits(49, 50)))                     \
  X(newOvid, NewOvid, 191, u16, (bits(62, 73), bits(51, 62)))                          \
  X(tagActionProfilePtr, TagActionProfilePtr, 319, u8, (bits(100, 105), bits(88, 93))) \
  X(disableVlanChecks, DisableVlanChecks, 38, u8, (bit(133), bit(122)))                \
  X(vlanActionValid, VlanActionValid, 355, u8, (bit(134), bit(123)))                   \
  X(sourceVp, SourceVp, 305, u16, (bits(135, 148), bits(124, 137)))
#define KELDA_VLAN_XLATE_FIELDS(X) KELDA_VLAN_XLATE_MARKERS(X) KELDA_VLAN_XLATE_SETTABLE(X)

struct VlanXlateEntryFormat : FormatBase {
  static constexpr char const* className = "VlanXlateEntry";
  static constexpr Geometry const& geometry = geometry::vlanXlate;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_VLAN_XLATE_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_VLAN_XLATE_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(0), markerBits(0), markerBits(0),
                                                     markerBits(), markerBits(0)};
};

// The fixed views of the hot roads (withView<VlanXlateEntry>).
KELDA_FIXED_VIEW(VlanXlateEntryAt, VlanXlateEntryFormat,
                 KELDA_VIEW_READERS(KELDA_VLAN_XLATE_MARKERS) KELDA_VIEW_ACCESSORS(KELDA_VLAN_XLATE_SETTABLE))

class VlanXlateEntry : public EntryView<VlanXlateEntry, VlanXlateEntryFormat> {
 public:
  using EntryView::EntryView;
  template <int C>
  using AtColumn = VlanXlateEntryAt<C>;
  KELDA_VIEW_READERS(KELDA_VLAN_XLATE_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_VLAN_XLATE_SETTABLE)

  // Whether the image's valid bit is set on a chip type with the table (any key type). Never stops.
  static bool isVlanXlateEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<VlanXlateEntry, VlanXlateEntryFormat>;

}  // namespace KeldaL2
