// KeldaL2::L2HwAgingReg: the entry view of the L2 hardware aging register (chip types 0 and 4 only).
//
// ageEna switches the chip's own aging of L2 entries on or off and ageVal is its 20-bit aging value. The
// system ages in software: the MAC table programmer writes the whole register as 0 without using the view's
// fields, and skips the write on chip types without the register. Any variant.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                          field   Name    id kind  types 0, 4
#define KELDA_L2_HW_AGING_REG_FIELDS(X) \
  X(ageEna, AgeEna, 1, u8, (bit(20)))   \
  X(ageVal, AgeVal, 2, u32, (bits(0, 19)))

struct L2HwAgingRegFormat : FormatBase {
  static constexpr char const* className = "L2HwAgingReg";
  static constexpr Geometry const& geometry = geometry::l2HwAgingReg;
  using AllFields = U32;
  static constexpr int columns = 1;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), noLayout(), noLayout(), noLayout(),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_HW_AGING_REG_FIELDS)
};

class L2HwAgingReg : public EntryView<L2HwAgingReg, L2HwAgingRegFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_HW_AGING_REG_FIELDS)
};

}  // namespace KeldaL2
