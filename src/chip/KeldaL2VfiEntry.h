// KeldaL2::VfiEntry: the entry view of one entry of the chip's VFI table.
//
// One entry per virtual forwarding instance (VFI; its index is the VLAN id of a VXLAN-bridged VLAN): the
// multicast indexes it floods broadcast, unknown-unicast and unknown-multicast traffic with, its
// protocol-packet profile, its flex counter and, on some chip types, a class id, an L3 ingress interface,
// a spanning-tree group and two profile pointers. The VFI hardware table shadow fills, verifies and reads
// back entries through it; the shadow display prints some fields. The view borrows the caller's image.
//
// Layout columns: chip type 0; chip types 1 and 2 (a 4-bit pool number and a class id); chip type 4
// (14-bit flood indexes and the five fields of that chip type only). Chip type 3 has no VFI table. No
// marker bits: building a view reads and writes nothing, and no two fields of one chip type share a bit.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                     field                  Name                   id   kind type 0           types 1, 2
//                     type 4
#define KELDA_VFI_FIELDS(X)                                                                              \
  X(bcIndex, BcIndex, 4, u16, (bits(0, 12), bits(0, 12), bits(0, 13)))                                   \
  X(uucIndex, UucIndex, 346, u16, (bits(14, 26), bits(14, 26), bits(14, 27)))                            \
  X(umcIndex, UmcIndex, 331, u16, (bits(30, 42), bits(30, 42), bits(30, 43)))                            \
  X(protocolPktIndex, ProtocolPktIndex, 219, u8, (bits(73, 78), bits(73, 78), bits(73, 78)))             \
  X(flexCtrPoolNumber, FlexCtrPoolNumber, 110, u8, (bits(82, 84), bits(82, 85), bits(82, 84)))           \
  X(flexCtrOffsetMode, FlexCtrOffsetMode, 109, u8, (bits(86, 87), bits(87, 88), bits(86, 87)))           \
  X(flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, 108, u16, (bits(88, 99), bits(89, 100), bits(88, 99))) \
  X(classId, ClassId, 10, u16, (absent, bits(103, 114), absent))                                         \
  X(membershipProfilePtr, MembershipProfilePtr, 178, u16, (absent, absent, bits(102, 113)))              \
  X(vfiProfilePtr, VfiProfilePtr, 352, u8, (absent, absent, bits(114, 118)))                             \
  X(l3Iif, L3Iif, 167, u16, (absent, absent, bits(131, 144)))                                            \
  X(vfiClassId, VfiClassId, 351, u16, (absent, absent, bits(145, 156)))                                  \
  X(stg, Stg, 315, u16, (absent, absent, bits(157, 165)))

struct VfiEntryFormat : FormatBase {
  static constexpr char const* className = "VfiEntry";
  static constexpr Geometry const& geometry = geometry::vfi;
  using AllFields = Raw256;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), noLayout(), anyVariantColumn(2)};
  KELDA_VIEW_FIELDS(KELDA_VFI_FIELDS)
};

class VfiEntry : public EntryView<VfiEntry, VfiEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_VFI_FIELDS)
};

extern template class EntryView<VfiEntry, VfiEntryFormat>;

}  // namespace KeldaL2
