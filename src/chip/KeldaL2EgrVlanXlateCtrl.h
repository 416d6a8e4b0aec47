// KeldaL2::EgrVlanXlateCtrl: the view of the value of the EGR_VLAN_XLATE_CONTROL register.
//
// The 32-bit control register of the EGR_VLAN_XLATE table, held least significant byte first. The system
// uses one field: disableSbusMemwrParityCheck = 1 (bit 1) switches off the chip's parity check of
// S-channel memory writes into EGR_VLAN_XLATE. The unicast agent's parity repair and the command ring's
// coprocessor set-up set the field and write the whole word to the register's address.
//
// One layout, on chip types 0, 1, 2 and 4; chip type 3 has no such register. The view names none of the
// other 31 bits and never writes them; building it touches nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                                      field                        Name                         id kind
//                                      types 0-2, 4
#define KELDA_EGR_VLAN_XLATE_CTRL_FIELDS(X) \
  X(disableSbusMemwrParityCheck, DisableSbusMemwrParityCheck, 37, u8, (bit(1)))

struct EgrVlanXlateCtrlFormat : FormatBase {
  static constexpr char const* className = "EgrVlanXlateCtrl";
  static constexpr Geometry const& geometry = geometry::egrVlanXlateCtrl;
  using AllFields = U32;
  static constexpr int columns = 1;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(0), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_EGR_VLAN_XLATE_CTRL_FIELDS)
};

class EgrVlanXlateCtrl : public EntryView<EgrVlanXlateCtrl, EgrVlanXlateCtrlFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_EGR_VLAN_XLATE_CTRL_FIELDS)
};

extern template class EntryView<EgrVlanXlateCtrl, EgrVlanXlateCtrlFormat>;

}  // namespace KeldaL2
