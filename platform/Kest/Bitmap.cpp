/*
 * Packs one bit per index into 64-bit words and keeps a running count of set bits beside them.
 * Single-bit calls check the index, touch one word and move the count only when the bit really
 * flips. Range calls walk just the words the range touches, cutting each down with rangeMask.
 */
#include "Kest/Bitmap.h"

#include <bit>
#include <string>

#include "Qit/Exception.h"

QIT_DEFINE_PLAIN_TYPE(Kest::HBitmap, "Kest::HBitmap", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Kest::Bitmap, "Kest::Bitmap", "Kest::HBitmap")

namespace Kest {

namespace {

constexpr Qit::U32 wordBits = 64;

// The bits of word `w` that lie within [first, last] (both inside that word's span or beyond it).
Qit::U64 rangeMask(Qit::U32 w, Qit::U32 first, Qit::U32 last) {
  Qit::U32 const lo = w * wordBits;
  Qit::U64 mask = ~Qit::U64(0);
  // Each end trims only the word it falls in. For 70..130, word 1 loses its low 6 bits and word 2
  // keeps its low 3. Callers pass words from first / 64 to last / 64, which keeps both shifts
  // below 64.
  if (first > lo) mask &= ~Qit::U64(0) << (first - lo);
  if (last < lo + wordBits - 1) mask &= ~Qit::U64(0) >> (wordBits - 1 - (last - lo));
  return mask;
}

}  // namespace

// The word count rounds up, so 65 bits take two words; the 64-bit sum cannot wrap for a size near
// the 32-bit limit.
HBitmap::HBitmap(Qit::U64 id, Qit::U32 size, BitState initialBitState)
    : id_(id),
      size_(size),
      initialBitState_(initialBitState),
      words_((Qit::U64(size) + wordBits - 1) / wordBits) {
  if (initialBitState == stateSet && size != 0) {
    for (auto& w : words_) w = ~Qit::U64(0);
    // Bits beyond the size stay clear, so that counts and searches need not mask the last word.
    if (Qit::U32 const tail = size % wordBits) words_.back() = (Qit::U64(1) << tail) - 1;
    setCount_ = size;
  }
}

// Checks id, size, then state, and reports the first mismatch; equal values leave the current bits
// untouched.
void HBitmap::qitReinstantiate(Qit::U64 id, Qit::U32 size, BitState initialBitState) const {
  std::string const name = "'" + fwkType()->name() + "'";
  if (id != id_)
    Qit::throwNameInUseException(
        Qit::reinstantiateError(name, "id", std::to_string(id), std::to_string(id_)));
  if (size != size_)
    Qit::throwNameInUseException(
        Qit::reinstantiateError(name, "size", std::to_string(size), std::to_string(size_)));
  if (initialBitState != initialBitState_)
    Qit::throwNameInUseException(Qit::reinstantiateError(
        name, "initialBitState", stringValue(initialBitState), stringValue(initialBitState_)));
}

void HBitmap::checkIndex(Qit::U32 index) const {
  if (index >= size_)
    Qit::throwRangeException("HBitmap index " + std::to_string(index) + " out of range 0.." +
                             (size_ == 0 ? std::string("(empty)") : std::to_string(size_ - 1)));
}

bool HBitmap::isBitSet(Qit::U32 index) const {
  checkIndex(index);
  return (words_[index / wordBits] >> (index % wordBits)) & 1u;
}

void HBitmap::setBit(Qit::U32 index) {
  checkIndex(index);
  Qit::U64& w = words_[index / wordBits];
  Qit::U64 const bit = Qit::U64(1) << (index % wordBits);
  // Setting a bit twice must not count it twice.
  if (w & bit) return;
  w |= bit;
  ++setCount_;
}

void HBitmap::clearBit(Qit::U32 index) {
  checkIndex(index);
  Qit::U64& w = words_[index / wordBits];
  Qit::U64 const bit = Qit::U64(1) << (index % wordBits);
  if (!(w & bit)) return;
  w &= ~bit;
  --setCount_;
}

Qit::U32 HBitmap::numBitsInSetStateInRange(Qit::U32 first, Qit::U32 last) const {
  // Checked before the empty-range test, so a bad `last` is refused even when `first` is above it;
  // `first` then needs no check.
  checkIndex(last);
  if (first > last) return 0;
  Qit::U32 n = 0;
  for (Qit::U32 w = first / wordBits; w <= last / wordBits; ++w)
    n += Qit::U32(std::popcount(words_[w] & rangeMask(w, first, last)));
  return n;
}

Qit::I64 HBitmap::findClearBitInRange(Qit::U32 first, Qit::U32 last, IndexPreference preference) const {
  // Every preference takes the lowest clear index: owners rely only on getting a clear one.
  (void)preference;
  checkIndex(last);
  if (first > last) return -1;
  for (Qit::U32 w = first / wordBits; w <= last / wordBits; ++w) {
    // Inverting turns the unused tail bits into ones; the mask drops them because `last` is below
    // the size.
    Qit::U64 const clear = ~words_[w] & rangeMask(w, first, last);
    if (clear) return Qit::I64(w) * wordBits + std::countr_zero(clear);
  }
  return -1;
}

Qit::Ptr<Bitmap> bitmapFactory(Qit::U64 id, Qit::U32 size, HBitmap::BitState initialBitState) {
  return new Bitmap(id, size, initialBitState);
}

}  // namespace Kest
