// KeldaL2::VlanXlateDbgCtrl0: the view of the value of the VLAN_XLATE_DBGCTRL_0 register.
//
// A 32-bit debug control register of the VLAN_XLATE table, held least significant byte first. The system
// uses one field: disableSbusMemwrParityCheck = 1 switches off the chip's parity check of S-channel memory
// writes into VLAN_XLATE. The unicast agent's parity repair and the command ring's coprocessor set-up
// build the value from zero, set the field and write the whole word to the register's address.
//
// Layout columns: chip types 0 and 4 (bit 26); chip types 1 and 2 (bit 29). Chip type 3 has no such
// register. The view names none of the other 31 bits and never writes them; building it touches nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                      field                        Name                         id kind
//                                      types 0, 4  types 1, 2
#define KELDA_VLAN_XLATE_DBG_CTRL0_FIELDS(X) \
  X(disableSbusMemwrParityCheck, DisableSbusMemwrParityCheck, 37, u8, (bit(26), bit(29)))

struct VlanXlateDbgCtrl0Format : FormatBase {
  static constexpr char const* className = "VlanXlateDbgCtrl0";
  static constexpr Geometry const& geometry = geometry::vlanXlateDbgCtrl0;
  using AllFields = U32;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_VLAN_XLATE_DBG_CTRL0_FIELDS)
};

class VlanXlateDbgCtrl0 : public EntryView<VlanXlateDbgCtrl0, VlanXlateDbgCtrl0Format> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_VLAN_XLATE_DBG_CTRL0_FIELDS)
};

extern template class EntryView<VlanXlateDbgCtrl0, VlanXlateDbgCtrl0Format>;

}  // namespace KeldaL2
