// KeldaL2::VlanXlateEccEntry: the raw view of a VLAN_XLATE entry with its error-check bits.
//
// The chip exposes VLAN_XLATE a second time, through an S-channel memory of its own, with the check bits
// beside the data: eccData is every data bit of the entry as one wide value (the fields of the other
// VLAN_XLATE views all lie inside it), ecc the check bits, parity the parity bit, and eccp the check bits
// and the parity bit as one value (ecc in its bits 0..7, parity in bit 8). The unicast agent's parity
// repair and the VLAN_XLATE ECC hardware table shadow use only the view's geometry.
//
// Layout columns: chip types 1 and 2 (140 data bits, 5-word entries); chip type 4 (183 data bits, 6-word
// entries). Chip types 0 and 3 have no such memory. No marker bits and no key: every bit pattern is an
// entry, and building a view reads and writes nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                field    Name     id   kind    types 1, 2       type 4
#define KELDA_VLAN_XLATE_ECC_FIELDS(X)                          \
  X(eccData, EccData, 73, raw256, (bits(0, 139), bits(0, 182))) \
  X(ecc, Ecc, 67, u8, (bits(140, 147), bits(183, 190)))         \
  X(parity, Parity, 203, u8, (bit(148), bit(191)))              \
  X(eccp, Eccp, 68, u16, (bits(140, 148), bits(183, 191)))

struct VlanXlateEccEntryFormat : FormatBase {
  static constexpr char const* className = "VlanXlateEccEntry";
  static constexpr Geometry const& geometry = geometry::vlanXlateEcc;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {noLayout(), anyVariantColumn(0), anyVariantColumn(0),
                                                    noLayout(), anyVariantColumn(1)};
  KELDA_VIEW_FIELDS(KELDA_VLAN_XLATE_ECC_FIELDS)
};

class VlanXlateEccEntry : public EntryView<VlanXlateEccEntry, VlanXlateEccEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_VLAN_XLATE_ECC_FIELDS)

  // True on the chip types with the memory, without reading the image: every bit pattern is an entry.
  static bool isVlanXlateEccEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<VlanXlateEccEntry, VlanXlateEccEntryFormat>;

}  // namespace KeldaL2
