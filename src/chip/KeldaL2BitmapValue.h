// The port bitmap as a field value of the entry views.
//
// A field of kind `bitmap` carries a Kest::PerUnitBitmap (five 32-bit port words) and moves in 32-bit
// slices: slice i is bitmap word i (see EntryView in chip/KeldaL2MetaInfo.h). Views with such a field
// include this header instead of chip/KeldaL2MetaInfo.h.
#pragma once

#include "Kest/PerUnitBitmap.h"
#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

template <>
struct KindValue<FieldKind::bitmap> {
  using type = Kest::PerUnitBitmap;
};

template <>
struct BitmapWords<Kest::PerUnitBitmap> {
  static U32 word(Kest::PerUnitBitmap const& b, int i) { return b.word(i); }
  static void wordIs(Kest::PerUnitBitmap& b, int i, U32 w) { b.wordIs(i, w); }
};

}  // namespace KeldaL2
