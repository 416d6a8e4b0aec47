// KeldaL2::VlanXlateVxlanDipEntry: the view of a VLAN_XLATE entry keyed by a VXLAN tunnel destination IP.
//
// Such an entry (key type 18) matches packets addressed to one of the chip's own tunnel endpoint IPv4
// addresses. It lives in the same table and entry format as KeldaL2::VlanXlateEntry; keyType tells which
// view applies to a stored entry. The ingress VLAN translation manager builds and hashes its packed key in
// a scratch buffer; the VLAN_XLATE hardware table shadow writes, verifies, rebuilds and prints the entries.
//
// Layout columns: chip types 0, 1 and 2 share the key (39 bits) and differ only in the ignoreUdpChecksum
// bit (62 on type 0, 63 on types 1 and 2); chip type 4 has a 51-bit key and the bit at 74. Chip type 3 has
// no VLAN_XLATE table. key is entry bits 1 up to its last bit as one number (bit i is entry bit i + 1):
// keyType in its bits 0..4 and dip from its bit 7, so with the unnamed key bits at 0 key = keyType + 128 x
// dip on every chip type. dip is the IPv4 address as a number, first octet most significant.
// Invariant: ignoreUdpChecksum and valid are 1 in every entry; a new view writes them (in that order), an
// existing view requires them, and neither has a setter.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                      field              Name               id   kind type 0      types 1, 2
//                                      type 4
#define KELDA_VLAN_XLATE_VXLAN_DIP_MARKERS(X)        \
  X(valid, Valid, 347, u8, (bit(0), bit(0), bit(0))) \
  X(ignoreUdpChecksum, IgnoreUdpChecksum, 128, u8, (bit(62), bit(63), bit(74)))
#define KELDA_VLAN_XLATE_VXLAN_DIP_SETTABLE(X)                       \
  X(keyType, KeyType, 145, u8, (bits(1, 5), bits(1, 5), bits(1, 5))) \
  X(dip, Dip, 36, u32, (bits(8, 39), bits(8, 39), bits(8, 39)))      \
  X(key, Key, 143, u64, (bits(1, 39), bits(1, 39), bits(1, 51)))
#define KELDA_VLAN_XLATE_VXLAN_DIP_FIELDS(X) \
  KELDA_VLAN_XLATE_VXLAN_DIP_MARKERS(X) KELDA_VLAN_XLATE_VXLAN_DIP_SETTABLE(X)

struct VlanXlateVxlanDipEntryFormat : FormatBase {
  static constexpr char const* className = "VlanXlateVxlanDipEntry";
  static constexpr Geometry const& geometry = geometry::vlanXlateVxlanDip;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), noLayout(), anyVariantColumn(2)};
  KELDA_VIEW_FIELDS(KELDA_VLAN_XLATE_VXLAN_DIP_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_VLAN_XLATE_VXLAN_DIP_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(62, 0), markerBits(63, 0), markerBits(63, 0),
                                                     markerBits(), markerBits(74, 0)};
};

class VlanXlateVxlanDipEntry : public EntryView<VlanXlateVxlanDipEntry, VlanXlateVxlanDipEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_READERS(KELDA_VLAN_XLATE_VXLAN_DIP_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_VLAN_XLATE_VXLAN_DIP_SETTABLE)

  // Whether the image reaches ignoreUdpChecksum and both markers are set (any key type). Never stops.
  static bool isVlanXlateVxlanDipEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<VlanXlateVxlanDipEntry, VlanXlateVxlanDipEntryFormat>;

}  // namespace KeldaL2
