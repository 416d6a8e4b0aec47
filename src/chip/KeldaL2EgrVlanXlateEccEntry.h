// KeldaL2::EgrVlanXlateEccEntry: the raw view of an EGR_VLAN_XLATE entry with its error-check bits.
//
// The chip exposes EGR_VLAN_XLATE a second time, through an S-channel memory of its own: eccData is every
// data bit of the entry as one wide value (the fields of the other EGR_VLAN_XLATE views all lie inside it),
// ecc the check bits, parity the parity bit, and eccp both as one value. The unicast agent's parity repair
// uses only the view's geometry.
//
// Layout columns: chip types 1 and 2 (105 data bits, 7 check bits, eccp = ecc in bits 0..6 and parity in
// bit 7; 4-word entries); chip type 4 (140 data bits, 8 check bits, eccp = ecc in bits 0..7 and parity in
// bit 8; 5-word entries). Chip types 0 and 3 have no such memory. No marker bits and no key: every bit
// pattern is an entry, and building a view reads and writes nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                    field    Name     id   kind    types 1, 2       type 4
#define KELDA_EGR_VLAN_XLATE_ECC_FIELDS(X)                      \
  X(eccData, EccData, 73, raw256, (bits(0, 104), bits(0, 139))) \
  X(ecc, Ecc, 67, u8, (bits(105, 111), bits(140, 147)))         \
  X(parity, Parity, 203, u8, (bit(112), bit(148)))              \
  X(eccp, Eccp, 68, u16, (bits(105, 112), bits(140, 148)))

struct EgrVlanXlateEccEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVlanXlateEccEntry";
  static constexpr Geometry const& geometry = geometry::egrVlanXlateEcc;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {noLayout(), anyVariantColumn(0), anyVariantColumn(0),
                                                    noLayout(), anyVariantColumn(1)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VLAN_XLATE_ECC_FIELDS)
};

class EgrVlanXlateEccEntry : public EntryView<EgrVlanXlateEccEntry, EgrVlanXlateEccEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_ECC_FIELDS)

  // True on the chip types with the memory, without reading the image: every bit pattern is an entry.
  static bool isEgrVlanXlateEccEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<EgrVlanXlateEccEntry, EgrVlanXlateEccEntryFormat>;

}  // namespace KeldaL2
