// KeldaL2::SourceVpEntry: the entry view of one entry of the chip's SOURCE_VP table.
//
// One entry per source virtual port: its VFI, its source module and port, the learning flags for new and
// moved source addresses, the QoS trust and remap profiles, the layer-3 enables, the flex counter and the
// class id. The SOURCE_VP hardware table shadow writes its parameter records into zeroed shadow entries
// through a new view and verifies and reads them back through existing ones; the shadow display reads a
// few fields. The view borrows the caller's 20-byte image and writes only the bits it is asked to set.
//
// Layout columns: chip types 0 and 4; chip types 1 and 2 (the same fields in the same order, shifted
// towards bit 0, with an 8-bit srcPort and a 4-bit flexCtrPoolNumber). Chip type 3 has no SOURCE_VP table.
// Invariant: every SOURCE_VP entry has the marker sdTagMode = 1 (bit 37 on types 0 and 4, bit 31 on types
// 1 and 2); a new view writes it, an existing view requires it, and nothing else writes it (no setter).
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                            field                  Name                   id   kind  types 0, 4      types
//                            1, 2
#define KELDA_SOURCE_VP_MARKERS(X) X(sdTagMode, SdTagMode, 273, u8, (bit(37), bit(31)))
#define KELDA_SOURCE_VP_SETTABLE(X)                                                           \
  X(entryType, EntryType, 85, u8, (bits(0, 2), bits(0, 2)))                                   \
  X(vfi, Vfi, 350, u16, (bits(11, 23), bits(5, 17)))                                          \
  X(tpidEnable, TpidEnable, 322, u8, (bits(33, 36), bits(27, 30)))                            \
  X(networkPort, NetworkPort, 182, u8, (bit(38), bit(32)))                                    \
  X(trustDot1PPtr, TrustDot1PPtr, 326, u8, (bits(39, 44), bits(33, 38)))                      \
  X(srcPort, SrcPort, 308, u8, (bits(46, 52), bits(40, 47)))                                  \
  X(srcModid, SrcModid, 307, u8, (bits(53, 60), bits(48, 55)))                                \
  X(trustDscpPtr, TrustDscpPtr, 327, u8, (bits(61, 67), bits(56, 62)))                        \
  X(trustDscpV4, TrustDscpV4, 328, u8, (bit(68), bit(63)))                                    \
  X(trustDscpV6, TrustDscpV6, 329, u8, (bit(69), bit(64)))                                    \
  X(dot1PRemapPointer, Dot1PRemapPointer, 41, u8, (bits(74, 79), bits(69, 74)))               \
  X(cmlFlagsNew, CmlFlagsNew, 15, u8, (bits(80, 83), bits(75, 78)))                           \
  X(cmlFlagsMove, CmlFlagsMove, 14, u8, (bits(84, 87), bits(79, 82)))                         \
  X(disableVlanChecks, DisableVlanChecks, 38, u8, (bit(100), bit(95)))                        \
  X(flexCtrPoolNumber, FlexCtrPoolNumber, 110, u8, (bits(101, 103), bits(96, 99)))            \
  X(flexCtrOffsetMode, FlexCtrOffsetMode, 109, u8, (bits(105, 106), bits(101, 102)))          \
  X(flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, 108, u16, (bits(107, 118), bits(103, 114))) \
  X(ipv4L3Enable, Ipv4L3Enable, 139, u8, (bit(120), bit(116)))                                \
  X(ipv6L3Enable, Ipv6L3Enable, 140, u8, (bit(121), bit(117)))                                \
  X(ipmcv4Enable, Ipmcv4Enable, 133, u8, (bit(122), bit(118)))                                \
  X(classId, ClassId, 10, u16, (bits(127, 138), bits(122, 133)))
#define KELDA_SOURCE_VP_FIELDS(X) KELDA_SOURCE_VP_MARKERS(X) KELDA_SOURCE_VP_SETTABLE(X)

struct SourceVpEntryFormat : FormatBase {
  static constexpr char const* className = "SourceVpEntry";
  static constexpr Geometry const& geometry = geometry::sourceVp;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), noLayout(), anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_SOURCE_VP_FIELDS)
  KELDA_VIEW_READ_ONLY(KELDA_SOURCE_VP_MARKERS)
  static constexpr MarkerBits markers[kChipTypes] = {markerBits(37), markerBits(31), markerBits(31),
                                                     markerBits(), markerBits(37)};
};

class SourceVpEntry : public EntryView<SourceVpEntry, SourceVpEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_READERS(KELDA_SOURCE_VP_MARKERS)
  KELDA_VIEW_ACCESSORS(KELDA_SOURCE_VP_SETTABLE)

  // Whether the image holds the marker (and reaches it) on a chip type with the table. Never stops.
  static bool isSourceVpEntry(ChipType_ chipType, U8 const* buf, U16 len, U8 variant) {
    return markersHold(chipType, buf, len, variant);
  }
};

extern template class EntryView<SourceVpEntry, SourceVpEntryFormat>;

}  // namespace KeldaL2
