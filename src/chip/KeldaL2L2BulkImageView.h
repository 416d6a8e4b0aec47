// The layout shared by the four L2 bulk images of chip types 0 and 4, and the view that they share.
//
// On chip types 0 and 4 the L2 bulk engine takes its match data, match mask, replace data and replace mask
// from four memories of one entry each (four 32-bit words, at their own S-channel addresses). A bulk pass
// compares every L2 table entry with the match data under the match mask and, in a replace pass, writes
// the replace data under the replace mask into the entries that match. The four images are L2 table entry
// images: one layout of 50 fields, given once below and used by L2BulkMatchDataEntry,
// L2BulkMatchMaskEntry, L2BulkReplaceDataEntry and L2BulkReplaceMaskEntry, which differ only in their
// class name (in traces and assertions) and their memory's geometry. On chip types 1, 2 and 3 the images
// are entries of the L2 bulk memory instead (L2BulkEntry) and these views have no field.
//
// The layout, bits 0..107 of the 128-bit image (bits 108..127 carry no field; bit 0 is reservedEP on chip
// type 4 only). Many bits carry several names, each an alternative reading that a writer picks:
// - key (2..67) spans keyType, vlanId/ovid (6..17), vfi (6..18), dummyVlanId, rsvdVfi, ivid (18..29),
//   macAddr (20..67) and the second destination group from bit 53;
// - the second destination group (53..69) repeats the first one 17 bits lower: destination1, vpg1, tgid1,
//   portNum1, moduleId1, remoteTrunk1/rsvdVpg1 (67), destType1/reserved6968 (68..69) with t1 and vpgType1;
// - data and associatedData (70..104 on chip type 0, 69..104 on chip type 4) span the destination group
//   (destination, portNum, moduleId, tgid, vpg, l2McPtr, remoteTrunk/rsvdVpg at 84, destType with t and
//   vpgType), classId with macBlockIndex and dummyIndex, rpe, pri, the flag bits and staticBit.
// Chip type 4 differs in four fields: data and associatedData take 36 bits from bit 69, l2McPtr is 15 bits,
// trillNetworkReceiversPresent is bit 69 (bit 84 on chip type 0), and reservedEP exists.
//
// Access by field id: the two match images narrow the value to the field's value type and hand it to the
// field's setter, as every entry view does (setField64(rsvdVpg1, 0x100) writes 0; setField64(rsvdVpg1, 2)
// stops with "rsvdVpg1 <= 0x1"). The two replace images, whose by-id writes set what a replace pass puts
// into every matching entry, check the whole 64-bit value against the field's width first
// (`wholeValueBoundById` of the format): setField64(vfi, 0x10000) stops with "vfi <= 0x1fff" (after the
// setter's chip type and length checks, in the setter's name) rather than writing the low 16 bits, 0. A
// field as wide as its value type (moduleId, moduleId1) then has a bound by id too ("moduleId <= 0xff");
// by name it takes any U8. Everything else is the common entry-view scheme of chip/KeldaL2MetaInfo.h.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//   field, Name, id, kind, (type 0, type 4)
#define KELDA_L2_BULK_IMAGE_FIELDS(X)                                                        \
  X(vfi, Vfi, 350, u16, (bits(6, 18), bits(6, 18)))                                          \
  X(destType1, DestType1, 35, u8, (bits(68, 69), bits(68, 69)))                              \
  X(ivid, Ivid, 142, u16, (bits(18, 29), bits(18, 29)))                                      \
  X(dummyIndex, DummyIndex, 64, u8, (bit(92), bit(92)))                                      \
  X(vpg1, Vpg1, 360, u16, (bits(53, 66), bits(53, 66)))                                      \
  X(valid, Valid, 347, u8, (bit(1), bit(1)))                                                 \
  X(remoteTrunk, RemoteTrunk, 230, u8, (bit(84), bit(84)))                                   \
  X(moduleId, ModuleId, 179, u8, (bits(77, 84), bits(77, 84)))                               \
  X(cpu, Cpu, 18, u8, (bit(100), bit(100)))                                                  \
  X(tgid1, Tgid1, 321, u16, (bits(53, 62), bits(53, 62)))                                    \
  X(ovid, Ovid, 202, u16, (bits(6, 17), bits(6, 17)))                                        \
  X(pri, Pri, 218, u8, (bits(94, 97), bits(94, 97)))                                         \
  X(keyType, KeyType, 145, u8, (bits(2, 5), bits(2, 5)))                                     \
  X(dstDiscard, DstDiscard, 43, u8, (bit(99), bit(99)))                                      \
  X(moduleId1, ModuleId1, 180, u8, (bits(60, 67), bits(60, 67)))                             \
  X(staticBit, StaticBit, 311, u8, (bit(104), bit(104)))                                     \
  X(portNum1, PortNum1, 216, u8, (bits(53, 59), bits(53, 59)))                               \
  X(remoteTrunk1, RemoteTrunk1, 231, u8, (bit(67), bit(67)))                                 \
  X(portNum, PortNum, 215, u8, (bits(70, 76), bits(70, 76)))                                 \
  X(associatedData, AssociatedData, 3, u64, (bits(70, 104), bits(69, 104)))                  \
  X(macBlockIndex, MacBlockIndex, 177, u8, (bits(87, 91), bits(87, 91)))                     \
  X(t, T, 318, u8, (bit(85), bit(85)))                                                       \
  X(hitda, Hitda, 115, u8, (bit(105), bit(105)))                                             \
  X(trillNetworkReceiversPresent, TrillNetworkReceiversPresent, 324, u8, (bit(84), bit(69))) \
  X(destType, DestType, 34, u8, (bits(85, 86), bits(85, 86)))                                \
  X(destination1, Destination1, 33, u16, (bits(53, 67), bits(53, 67)))                       \
  X(tgid, Tgid, 320, u16, (bits(70, 79), bits(70, 79)))                                      \
  X(key, Key, 143, raw128, (bits(2, 67), bits(2, 67)))                                       \
  X(destination, Destination, 32, u16, (bits(70, 84), bits(70, 84)))                         \
  X(reserved6968, Reserved6968, 246, u8, (bits(68, 69), bits(68, 69)))                       \
  X(t1, T1, 330, u8, (bit(68), bit(68)))                                                     \
  X(data, Data, 19, u64, (bits(70, 104), bits(69, 104)))                                     \
  X(dummyVlanId, DummyVlanId, 65, u8, (bits(18, 19), bits(18, 19)))                          \
  X(pending, Pending, 206, u8, (bit(98), bit(98)))                                           \
  X(vpgType, VpgType, 361, u8, (bit(86), bit(86)))                                           \
  X(vpg, Vpg, 359, u16, (bits(70, 83), bits(70, 83)))                                        \
  X(rsvdVfi, RsvdVfi, 261, u8, (bit(19), bit(19)))                                           \
  X(rpe, Rpe, 255, u8, (bit(93), bit(93)))                                                   \
  X(vlanId, VlanId, 356, u16, (bits(6, 17), bits(6, 17)))                                    \
  X(scp, Scp, 267, u8, (bit(102), bit(102)))                                                 \
  X(localSa, LocalSa, 170, u8, (bit(107), bit(107)))                                         \
  X(hitsa, Hitsa, 121, u8, (bit(106), bit(106)))                                             \
  X(l2McPtr, L2McPtr, 149, u16, (bits(70, 83), bits(70, 84)))                                \
  X(macAddr, MacAddr, 176, u64, (bits(20, 67), bits(20, 67)))                                \
  X(classId, ClassId, 10, u8, (bits(87, 92), bits(87, 92)))                                  \
  X(rsvdVpg, RsvdVpg, 262, u8, (bit(84), bit(84)))                                           \
  X(vpgType1, VpgType1, 362, u8, (bit(69), bit(69)))                                         \
  X(srcDiscard, SrcDiscard, 306, u8, (bit(101), bit(101)))                                   \
  X(rsvdVpg1, RsvdVpg1, 263, u8, (bit(67), bit(67)))                                         \
  X(reservedEP, ReservedEP, 250, u8, (absent, bit(0)))

// The format the four image views share; each adds its className and geometry.
struct L2BulkImageFormat : FormatBase {
  using AllFields = Raw128;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), noLayout(), noLayout(), noLayout(),
                                                    anyVariantColumn(1)};
  KELDA_VIEW_FIELDS(KELDA_L2_BULK_IMAGE_FIELDS)
};

// The common entry view, with the whole-value bound on access by field id where the format asks for it.
template <class View, class Format>
class L2BulkImageView : public EntryView<View, Format> {
  using Base = EntryView<View, Format>;

 public:
  using Base::Base;

  void setField64(U32 fieldId, U64 value) override {
    if constexpr (!Format::wholeValueBoundById) {
      Base::setField64(fieldId, value);
      return;
    }
    this->traceOp(ViewOp::setField64, -1, 0, 0);
    int const f = Format::indexOf(fieldId);
    if (f < 0) MetaInfo::failUnknown(Base::kInfo, ViewOp::setField64, -1);
    setById(f, value, std::make_index_sequence<Format::fieldCount>{});
  }

 private:
  template <int F>
  void setWhole(U64 value) {
    constexpr FieldKind kind = Format::fields[F].kind;
    if constexpr (isIntegerKind(kind)) {
      using T = FieldValue<kind>;
      if constexpr (sizeof(T) == sizeof(U64)) {
        this->template fieldIs<F>(value);
        return;
      } else if ((value >> (8 * sizeof(T))) == 0) {
        this->template fieldIs<F>(static_cast<T>(value));
        return;
      }
      // Wider than the value type, so wider than the field: the setter's own checks, then its bound.
      this->traceOp(ViewOp::set, F);
      FieldPos const p = this->position(F, ViewOp::set);
      if (this->len_ < p.minLen()) MetaInfo::failLength(Base::kInfo, ViewOp::set, F, p.minLen());
      MetaInfo::failRange(Base::kInfo, ViewOp::set, F, p.width);
    } else {
      (void)value;
      MetaInfo::failUnknown(Base::kInfo, ViewOp::setField64, F);
    }
  }
  template <std::size_t... I>
  void setById(int f, U64 value, std::index_sequence<I...>) {
    (void)((f == static_cast<int>(I) ? (setWhole<static_cast<int>(I)>(value), true) : false) || ...);
  }
};

}  // namespace KeldaL2
