// KeldaL2::L2Entry: the entry view of one entry of the chip's L2 MAC table.
//
// The L2 table is the hash table keyed by a MAC address with a VLAN or a VFI, whose entries carry the
// destination (a port of a module, a trunk group, an L2 multicast index or a virtual port group) and the
// entry's flags. The MAC programmer completes its insert and delete images with this view, the bulk flushes
// build their images in this layout, and the FIFO intake and the table reader decode entries through it.
// The view borrows the caller's image and writes only the bits of the fields it is asked to set.
//
// Layout columns: chip type 0; chip types 1 and 2 (one layout); chip type 3 variant 2 (single-wide, 4
// words); chip type 3 variant 3 (double-wide, 7 words, with per-half valid, key type, wide and static bits);
// chip type 4 (as type 0 but a 15-bit l2McPtr). Every single-wide field ends at or below bit 107 (14 bytes);
// the double-wide layout needs 27 bytes. Overlays, of which a writer uses one reading: vlanId and vfi start
// at bit 6; portNum (with moduleId above it), tgid, l2McPtr and vpg share the destination bits; t is the low
// bit of destType. The table has no marker bits: building a view checks and writes nothing.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                   field       Name        id   kind     type 0        types 1, 2    type 3 v2     type 3 v3
//                   type 4
#define KELDA_L2_ENTRY_FIELDS(X)                                                                            \
  X(classId, ClassId, 10, u16, (bits(87, 92), bits(87, 92), bits(91, 96), bits(90, 99), bits(87, 92)))      \
  X(confirmed, Confirmed, 17, u8, (bit(69), bit(103), bit(89), bit(89), bit(69)))                           \
  X(cpu, Cpu, 18, u8, (bit(100), bit(100), absent, absent, bit(100)))                                       \
  X(destType, DestType, 34, u8, (bits(85, 86), bits(85, 86), bits(84, 85), bits(84, 85), bits(85, 86)))     \
  X(dstDiscard, DstDiscard, 43, u8, (bit(99), bit(99), absent, bit(117), bit(99)))                          \
  X(hitsa, Hitsa, 121, u8, (bit(106), bit(106), bit(106), bit(211), bit(106)))                              \
  X(keyType, KeyType, 145, u8, (bits(2, 5), bits(2, 5), bits(2, 5), absent, bits(2, 5)))                    \
  X(keyType0, KeyType0, 146, u8, (absent, absent, absent, bits(2, 5), absent))                              \
  X(keyType1, KeyType1, 147, u8, (absent, absent, absent, bits(107, 110), absent))                          \
  X(l2McPtr, L2McPtr, 149, u16, (bits(70, 83), bits(69, 82), bits(68, 80), bits(68, 80), bits(70, 84)))     \
  X(localSa, LocalSa, 170, u8, (bit(107), bit(107), bit(107), bit(212), bit(107)))                          \
  X(macAddr, MacAddr, 176, ethAddr, (bits(20, 67), bits(20, 67), bits(20, 67), bits(20, 67), bits(20, 67))) \
  X(moduleId, ModuleId, 179, u8, (bits(77, 84), bits(77, 84), bits(75, 82), bits(75, 82), bits(77, 84)))    \
  X(pending, Pending, 206, u8, (bit(98), bit(98), bit(86), bit(86), bit(98)))                               \
  X(portNum, PortNum, 215, u8, (bits(70, 76), bits(69, 76), bits(68, 74), bits(68, 74), bits(70, 76)))      \
  X(srcDiscard, SrcDiscard, 306, u8, (bit(101), bit(101), absent, bit(119), bit(101)))                      \
  X(stale, Stale, 309, u8, (bit(68), bit(68), bit(102), bit(102), bit(68)))                                 \
  X(staticBit, StaticBit, 311, u8, (bit(104), bit(104), bit(104), absent, bit(104)))                        \
  X(staticBit0, StaticBit0, 312, u8, (absent, absent, absent, bit(104), absent))                            \
  X(staticBit1, StaticBit1, 313, u8, (absent, absent, absent, bit(209), absent))                            \
  X(t, T, 318, u8, (bit(85), bit(85), absent, absent, bit(85)))                                             \
  X(tgid, Tgid, 320, u16, (bits(70, 79), bits(69, 78), bits(68, 77), bits(68, 77), bits(70, 79)))           \
  X(valid, Valid, 347, u8, (bit(1), bit(1), bit(1), absent, bit(1)))                                        \
  X(valid0, Valid0, 348, u8, (absent, absent, absent, bit(1), absent))                                      \
  X(valid1, Valid1, 349, u8, (absent, absent, absent, bit(106), absent))                                    \
  X(vfi, Vfi, 350, u16, (bits(6, 18), bits(6, 18), bits(6, 17), bits(6, 17), bits(6, 18)))                  \
  X(vlanId, VlanId, 356, u16, (bits(6, 17), bits(6, 17), bits(6, 17), bits(6, 17), bits(6, 17)))            \
  X(vpg, Vpg, 359, u16, (bits(70, 83), bits(69, 82), absent, absent, bits(70, 83)))                         \
  X(wide, Wide, 368, u8, (absent, absent, bit(103), absent, absent))                                        \
  X(wide0, Wide0, 369, u8, (absent, absent, absent, bit(103), absent))                                      \
  X(wide1, Wide1, 370, u8, (absent, absent, absent, bit(208), absent))

struct L2EntryFormat : FormatBase {
  static constexpr char const* className = "L2Entry";
  static constexpr Geometry const& geometry = geometry::l2Entry;
  using AllFields = Raw256;
  static constexpr int columns = 5;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), variantColumns(2, 2, 3, 3),
                                                    anyVariantColumn(4)};
  KELDA_VIEW_FIELDS(KELDA_L2_ENTRY_FIELDS)
};

// The fixed views of the hot roads (withView<L2Entry>).
KELDA_FIXED_VIEW(L2EntryAt, L2EntryFormat, KELDA_VIEW_ACCESSORS(KELDA_L2_ENTRY_FIELDS))

class L2Entry : public EntryView<L2Entry, L2EntryFormat> {
 public:
  using EntryView::EntryView;
  template <int C>
  using AtColumn = L2EntryAt<C>;
  KELDA_VIEW_ACCESSORS(KELDA_L2_ENTRY_FIELDS)
};

// The bits of a new entry of an insert or delete before its key and destination, through any L2 entry view
// (the format's or a fixed one): valid, the key type keyType() (asked after the valid bits are set) and
// confirmed, and on a double-wide layout both wide bits, with beforeWide() run just before them. True where
// it set the wide bits.
template <class View, class KeyType, class BeforeWide>
[[gnu::always_inline]] inline bool newL2EntryIs(View& e, KeyType const& keyTypeOf,
                                                BeforeWide const& beforeWide) {
  if (e.isValidValid()) {
    e.validIs(1);
  } else {
    e.valid0Is(1);
    e.valid1Is(1);
  }
  U8 const keyType = keyTypeOf();
  if (e.isKeyTypeValid()) {
    e.keyTypeIs(keyType);
  } else {
    e.keyType0Is(keyType);
    e.keyType1Is(keyType);
  }
  e.confirmedIs(1);
  if (!e.isWide0Valid()) return false;
  beforeWide();
  e.wide0Is(1);
  e.wide1Is(1);
  return true;
}

}  // namespace KeldaL2
