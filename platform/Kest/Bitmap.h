// The index bitmaps of the table managers: one bit per index of a hardware table, a set bit an index
// in use (or reserved).
//
// Role: the profile, VFI, SVP and port-group managers keep the index space of their tables in one of
// these. Each is made from (id, size, initial bit state) by its owner, which marks the reserved indexes,
// then hands out clear indexes with findClearBitInRange and setBit and takes them back with clearBit.
// `Kest::HBitmap` is the bitmap; `Kest::Bitmap` is the same bitmap under the name that most owners
// declare (a `Qit::Ptr<Kest::Bitmap>` is a `Qit::Ptr<Kest::HBitmap>` too).
//
// Owns: its words and the count of set bits. The three constructor values are read-only attributes,
// so an owner's child accessor can tell whether a bitmap made again would be the same one.
//
// Invariants: bits at and beyond `size` are never set; numBitsInSetState() is the number of set bits.
// An index at or beyond `size` (as a bit, or as the last of a range) is refused with the framework's
// range error "HBitmap index <i> out of range 0..<size - 1>" and changes nothing. A range whose first
// index is above its last is empty: no clear bit, no set bit.
//
// Initial bit state: stateClear (1) starts every bit clear, stateSet (0) every bit set. The search
// returns the lowest clear index of the range whatever the preference; no owner relies on more than
// "some clear index of the range", and lowest-first keeps the handed-out indexes predictable.
//
// Usage:
//   Qit::Ptr<Kest::Bitmap> b = Kest::bitmapFactory(0, 64, Kest::HBitmap::stateClear);
//   b->setBit(0);                                        // reserved
//   Qit::I64 i = b->findClearBitInRange(0, 63, Kest::HBitmap::preferLowest);  // 1; -1 when full
//   b->setBit(Qit::U32(i));
#pragma once

#include <vector>

#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace Kest {

class HBitmap : public Qit::PtrInterface {
 public:
#define KEST_HBITMAP_BIT_STATES(E) E(stateSet, 0) E(stateClear, 1)
  QIT_NESTED_ENUM(BitState, Qit::U8, "HBitmap::BitState", KEST_HBITMAP_BIT_STATES)
#undef KEST_HBITMAP_BIT_STATES
#define KEST_HBITMAP_INDEX_PREFERENCES(E) E(preferLowest, 0) E(preferAny, 1)
  QIT_NESTED_ENUM(IndexPreference, Qit::U8, "HBitmap::IndexPreference", KEST_HBITMAP_INDEX_PREFERENCES)
#undef KEST_HBITMAP_INDEX_PREFERENCES

#define KEST_HBITMAP_ATTRS(A)    \
  A(RO, id, Id, Qit::U64, 0)     \
  A(RO, size, Size, Qit::U32, 0) \
  A(RO, initialBitState, InitialBitState, ::Kest::HBitmap::BitState, ::Kest::HBitmap::stateClear)
  QIT_DECLARE(HBitmap, Qit::PtrInterface, "Kest::HBitmap", KEST_HBITMAP_ATTRS)
#undef KEST_HBITMAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  HBitmap(Qit::U64 id, Qit::U32 size, BitState initialBitState);

  // A child accessor made again from other values refuses them (the name-in-use error).
  void qitReinstantiate(Qit::U64 id, Qit::U32 size, BitState initialBitState) const;

  bool isBitSet(Qit::U32 index) const;
  void setBit(Qit::U32 index);
  void clearBit(Qit::U32 index);

  // The number of set bits, of the whole bitmap or of the inclusive range.
  Qit::U32 numBitsInSetState() const noexcept { return setCount_; }
  Qit::U32 numBitsInSetStateInRange(Qit::U32 first, Qit::U32 last) const;

  // The lowest clear index from `first` to `last`, both included; -1 when every bit there is set.
  Qit::I64 findClearBitInRange(Qit::U32 first, Qit::U32 last, IndexPreference preference) const;

 private:
  void checkIndex(Qit::U32 index) const;

  std::vector<Qit::U64> words_;
  Qit::U32 setCount_ = 0;
};

class Bitmap : public HBitmap {
 public:
#define KEST_BITMAP_ATTRS(A)
  QIT_DECLARE(Bitmap, HBitmap, "Kest::Bitmap", KEST_BITMAP_ATTRS)
#undef KEST_BITMAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  Bitmap(Qit::U64 id, Qit::U32 size, BitState initialBitState) : HBitmap(id, size, initialBitState) {}
};

// A new bitmap of `size` bits.
Qit::Ptr<Bitmap> bitmapFactory(Qit::U64 id, Qit::U32 size, HBitmap::BitState initialBitState);

}  // namespace Kest
