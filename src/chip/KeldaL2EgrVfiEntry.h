// KeldaL2::EgrVfiEntry: the entry view of one entry of the chip's EGR_VFI (egress VFI) table.
//
// One entry holds the egress flex-counter assignment of one VFI (base counter index, pool number, offset
// mode) and, on chip type 4 only, its spanning-tree group, outer VLAN id, membership profile pointer and
// egress-filter enable. The EGR_VFI hardware table shadow writes, verifies, prints and reads back the
// entries of its DMA image through this view, testing the chip-type-4 fields' validity first.
//
// Layout columns: chip type 0 (bits 0..18 and reserved0 at 19..23); chip types 1 and 2 (bits 0..18); chip
// type 3 (a narrow layout of its own inside bits 0..15, no reserved fields, bit 5 in no field); chip type
// 4 (bits 0..18, then the four fields of that chip type and reserved0 up to bit 67). The reserved fields
// are reached by id only in practice; the shadow leaves them zero. No marker bits: building a view reads
// and writes nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                         field                      Name                       id   kind type 0 types 1, 2
//                         type 3        type 4
#define KELDA_EGR_VFI_FIELDS(X)                                                                            \
  X(flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, 108, u16,                                                \
    (bits(0, 11), bits(0, 11), bits(6, 15), bits(0, 11)))                                                  \
  X(rsvdFlexCtrBaseCounterIdx, RsvdFlexCtrBaseCounterIdx, 257, u8, (bit(12), bit(12), absent, bit(12)))    \
  X(flexCtrPoolNumber, FlexCtrPoolNumber, 110, u8, (bits(13, 14), bits(13, 14), bits(2, 4), bits(13, 14))) \
  X(rsvdFlexCtrPoolNumber, RsvdFlexCtrPoolNumber, 258, u8,                                                 \
    (bits(15, 16), bits(15, 16), absent, bits(15, 16)))                                                    \
  X(flexCtrOffsetMode, FlexCtrOffsetMode, 109, u8, (bits(17, 18), bits(17, 18), bits(0, 1), bits(17, 18))) \
  X(membershipProfilePtr, MembershipProfilePtr, 178, u16, (absent, absent, absent, bits(19, 30)))          \
  X(enEfilter, EnEfilter, 87, u8, (absent, absent, absent, bit(31)))                                       \
  X(stg, Stg, 315, u16, (absent, absent, absent, bits(32, 40)))                                            \
  X(ovid, Ovid, 202, u16, (absent, absent, absent, bits(41, 52)))                                          \
  X(reserved0, Reserved0, 236, u16, (bits(19, 23), absent, absent, bits(53, 67)))

struct EgrVfiEntryFormat : FormatBase {
  static constexpr char const* className = "EgrVfiEntry";
  static constexpr Geometry const& geometry = geometry::egrVfi;
  using AllFields = Raw128;
  static constexpr int columns = 4;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(3)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VFI_FIELDS)
};

class EgrVfiEntry : public EntryView<EgrVfiEntry, EgrVfiEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VFI_FIELDS)
};

extern template class EntryView<EgrVfiEntry, EgrVfiEntryFormat>;

}  // namespace KeldaL2
