// KeldaL2::L2ModFifoEnableReg: the entry view of the L2 modification FIFO enable register.
//
// The register decides whether the chip reports learned L2 entries into the modification FIFO. The MAC
// table programmer builds its value from zero (existing false, variant 0), sets every enable bit the chip
// type has (testing each field's validity first) and writes the register whole: 0x2 on chip types 0, 1, 2
// and 4, 0x22 on chip type 3 (l2Learn with internalL2Entry); it reads back whether learning is on from bit 1
// under the chip type's name for it. On chip types 1, 2 and 3 the register's layout holds for variant 0 only.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                 field                  Name                   id   kind  types 0, 4  1, 2
//                                 (v0)  3 (v0)
#define KELDA_L2_MOD_FIFO_ENABLE_REG_FIELDS(X)                                     \
  X(l2ModFifoEnableLearn, L2ModFifoEnableLearn, 161, u8, (bit(1), absent, absent)) \
  X(l2Learn, L2Learn, 156, u8, (absent, bit(1), bit(1)))                           \
  X(internalL2Entry, InternalL2Entry, 131, u8, (absent, absent, bit(5)))

struct L2ModFifoEnableRegFormat : FormatBase {
  static constexpr char const* className = "L2ModFifoEnableReg";
  static constexpr Geometry const& geometry = geometry::l2ModFifoEnableReg;
  using AllFields = U32;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), variantColumns(0, 1),
                                                    variantColumns(0, 1), variantColumns(0, 2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_MOD_FIFO_ENABLE_REG_FIELDS)
};

class L2ModFifoEnableReg : public EntryView<L2ModFifoEnableReg, L2ModFifoEnableRegFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_MOD_FIFO_ENABLE_REG_FIELDS)
};

}  // namespace KeldaL2
