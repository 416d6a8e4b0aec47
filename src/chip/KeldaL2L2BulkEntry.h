// KeldaL2::L2BulkEntry: the entry view of the L2 bulk operation memory of chip types 1, 2 and 3.
//
// On these chip types the four images of an L2 bulk pass lie in one memory of four entries (l2Bulk):
// entry 0 the match data, 1 the match mask, 2 the replace data and 3 the replace mask (the catalogue
// resolves l2BulkMatchData ... l2BulkReplaceMask to them). An entry is an L2 table entry image of the chip
// type: 4 words (bits 0..107) on chip types 1 and 2, 7 words (bits 0..212) on chip type 3. The MAC table
// programmer fills the entries through L2 table entry views, which lay out the same bits; this view names
// every field of the format and gives the memory's geometry. It borrows the caller's buffer and writes only
// the bits of the field it is asked to set. Chip types 0 and 4 have no field here (their images are the
// one-entry memories of chip/KeldaL2L2BulkImageView.h).
//
// Layout columns: chip types 1 and 2 (52 fields); chip type 3, where only the five whole-image fields
// l2Entry1 (0..107), l2Entry2 and data (0..212), extL2Entry1 (0..101) and extL2Entry2 (0..136) exist.
// Overlays on chip types 1 and 2, of which a writer uses one reading: key (2..67) holds keyType,
// vlanId/ovid/vfi, ivid, dummyVlanId, rsvdVfi and macAddr (20..67); the fields ending in 1 repeat their
// namesakes 18 bits lower (51..68); data and associatedData (70..104) span the destination group (portNum,
// moduleId, tgid, vpg, l2McPtr, destination), destType with t and vpgType, classId with macBlockIndex and
// dummyIndex, and the flag bits; remoteTrunk and trillNetworkReceiversPresent are one bit (84). data is a
// Raw256 (it covers 213 bits on chip type 3), so by id its 35 bits of chip types 1 and 2 are reached as
// associatedData. The view follows the common entry-view scheme of chip/KeldaL2MetaInfo.h throughout.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//   field, Name, id, kind, (types 1 and 2, type 3)
#define KELDA_L2_BULK_ENTRY_FIELDS(X)                                                       \
  X(vfi, Vfi, 350, u16, (bits(6, 18), absent))                                              \
  X(destType1, DestType1, 35, u8, (bits(67, 68), absent))                                   \
  X(ivid, Ivid, 142, u16, (bits(18, 29), absent))                                           \
  X(dummyIndex, DummyIndex, 64, u8, (bit(92), absent))                                      \
  X(vpg1, Vpg1, 360, u16, (bits(51, 64), absent))                                           \
  X(valid, Valid, 347, u8, (bit(1), absent))                                                \
  X(remoteTrunk, RemoteTrunk, 230, u8, (bit(84), absent))                                   \
  X(reservedEvenParity, ReservedEvenParity, 249, u8, (bit(0), absent))                      \
  X(cpu, Cpu, 18, u8, (bit(100), absent))                                                   \
  X(l2Entry1, L2Entry1, 153, raw128, (absent, bits(0, 107)))                                \
  X(l2Entry2, L2Entry2, 154, raw256, (absent, bits(0, 212)))                                \
  X(tgid1, Tgid1, 321, u16, (bits(51, 60), absent))                                         \
  X(dstDiscard, DstDiscard, 43, u8, (bit(99), absent))                                      \
  X(ovid, Ovid, 202, u16, (bits(6, 17), absent))                                            \
  X(pri, Pri, 218, u8, (bits(94, 97), absent))                                              \
  X(keyType, KeyType, 145, u8, (bits(2, 5), absent))                                        \
  X(classId, ClassId, 10, u8, (bits(87, 92), absent))                                       \
  X(moduleId1, ModuleId1, 180, u8, (bits(59, 66), absent))                                  \
  X(staticBit, StaticBit, 311, u8, (bit(104), absent))                                      \
  X(portNum1, PortNum1, 216, u8, (bits(51, 58), absent))                                    \
  X(remoteTrunk1, RemoteTrunk1, 231, u8, (bit(66), absent))                                 \
  X(reserved0, Reserved0, 236, u8, (bits(80, 83), absent))                                  \
  X(portNum, PortNum, 215, u8, (bits(69, 76), absent))                                      \
  X(vpgType1, VpgType1, 362, u8, (bit(68), absent))                                         \
  X(macBlockIndex, MacBlockIndex, 177, u8, (bits(87, 91), absent))                          \
  X(t, T, 318, u8, (bit(85), absent))                                                       \
  X(hitda, Hitda, 115, u8, (bit(105), absent))                                              \
  X(trillNetworkReceiversPresent, TrillNetworkReceiversPresent, 324, u8, (bit(84), absent)) \
  X(destType, DestType, 34, u8, (bits(85, 86), absent))                                     \
  X(destination1, Destination1, 33, u16, (bits(51, 66), absent))                            \
  X(tgid, Tgid, 320, u16, (bits(69, 78), absent))                                           \
  X(key, Key, 143, raw128, (bits(2, 67), absent))                                           \
  X(destination, Destination, 32, u16, (bits(69, 84), absent))                              \
  X(moduleId, ModuleId, 179, u8, (bits(77, 84), absent))                                    \
  X(t1, T1, 330, u8, (bit(67), absent))                                                     \
  X(data, Data, 19, raw256, (bits(70, 104), bits(0, 212)))                                  \
  X(dummyVlanId, DummyVlanId, 65, u8, (bits(18, 19), absent))                               \
  X(pending, Pending, 206, u8, (bit(98), absent))                                           \
  X(reserved68, Reserved68, 239, u8, (bit(68), absent))                                     \
  X(reserved69, Reserved69, 240, u8, (bit(69), absent))                                     \
  X(extL2Entry1, ExtL2Entry1, 96, raw128, (absent, bits(0, 101)))                           \
  X(extL2Entry2, ExtL2Entry2, 97, raw256, (absent, bits(0, 136)))                           \
  X(vpgType, VpgType, 361, u8, (bit(86), absent))                                           \
  X(vpg, Vpg, 359, u16, (bits(69, 82), absent))                                             \
  X(rsvdVfi, RsvdVfi, 261, u8, (bit(19), absent))                                           \
  X(rpe, Rpe, 255, u8, (bit(93), absent))                                                   \
  X(vlanId, VlanId, 356, u16, (bits(6, 17), absent))                                        \
  X(scp, Scp, 267, u8, (bit(102), absent))                                                  \
  X(localSa, LocalSa, 170, u8, (bit(107), absent))                                          \
  X(hitsa, Hitsa, 121, u8, (bit(106), absent))                                              \
  X(l2McPtr, L2McPtr, 149, u16, (bits(69, 82), absent))                                     \
  X(macAddr, MacAddr, 176, u64, (bits(20, 67), absent))                                     \
  X(rsvdVpg, RsvdVpg, 262, u8, (bit(83), absent))                                           \
  X(associatedData, AssociatedData, 3, u64, (bits(70, 104), absent))                        \
  X(srcDiscard, SrcDiscard, 306, u8, (bit(101), absent))                                    \
  X(rsvdVpg1, RsvdVpg1, 263, u8, (bit(65), absent))

struct L2BulkEntryFormat : FormatBase {
  static constexpr char const* className = "L2BulkEntry";
  static constexpr Geometry const& geometry = geometry::l2Bulk;
  using AllFields = Raw256;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {noLayout(), anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(1), noLayout()};
  KELDA_VIEW_FIELDS(KELDA_L2_BULK_ENTRY_FIELDS)
};

class L2BulkEntry : public EntryView<L2BulkEntry, L2BulkEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_BULK_ENTRY_FIELDS)
};

extern template class EntryView<L2BulkEntry, L2BulkEntryFormat>;

}  // namespace KeldaL2
