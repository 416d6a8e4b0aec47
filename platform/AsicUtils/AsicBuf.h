// Bit copies between an entry image and a value: the entry-buffer library's getBuf, setBuf and maskBuf.
//
// Bit n of an image is bit (n mod 8) of byte n/8; a value is numbered the same way (on the little-endian
// host, bit k of a U32 is bit k of the value). Every entry view moves its fields through these three
// functions, so they sit on the hottest roads (FIFO decode, MAC commands, table shadows): a field of up to
// 57 bits that lies in the first 8 bytes of the image, or ends within them counting back from the image's
// end, moves with one unaligned 64-bit load (and store); anything else goes bit run by bit run.
//
// Contracts (what the views rely on):
// - setBuf writes the low `width` bits of the value into image bits offset .. offset + width - 1; no other
//   image bit changes. Value bits beyond the value's length read as 0.
// - getBuf copies image bits offset .. offset + width - 1 into the low `width` bits of the value; the
//   value's other bits are left as they were (callers clear it first).
// - maskBuf: word i of the result is word i of the image ANDed with word i of the mask, for i below the
//   smallest of the three counts.
// Callers keep every bit inside the image length; a bit beyond it is neither read (it reads as 0) nor
// written, so a caller's mistake never touches memory outside the image.
#pragma once

#include <bit>
#include <cstring>

#include "AsicUtils/AsicTypes.h"

namespace AsicUtils {

static_assert(std::endian::native == std::endian::little,
              "entry images are laid out for a little-endian host");

// The general forms, for any width and value length.
void setBufBits(U8* buf, int len, void const* value, int valueLen, int width, int offset);
void getBufBits(U8 const* buf, int len, U8* value, int valueLen, int width, int offset);

namespace detail {
// First byte of an 8-byte window of the image that holds bits offset .. offset + width - 1, or -1.
inline int window64(int len, int width, int offset) {
  if (len < 8 || width <= 0 || offset < 0) return -1;
  int base = offset >> 3;
  if (base > len - 8) base = len - 8;
  return (offset - base * 8 + width <= 64) ? base : -1;
}
inline U64 lowMask(int width) { return width >= 64 ? ~U64(0) : ((U64(1) << width) - 1); }
}  // namespace detail

inline void setBuf(U8* buf, int len, void const* value, int valueLen, int width, int offset) {
  int const base = valueLen <= 8 ? detail::window64(len, width, offset) : -1;
  if (base < 0) {
    setBufBits(buf, len, value, valueLen, width, offset);
    return;
  }
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  int const shift = offset - base * 8;
  U64 const mask = detail::lowMask(width);
  U64 word;
  std::memcpy(&word, buf + base, 8);
  word = (word & ~(mask << shift)) | ((v & mask) << shift);
  std::memcpy(buf + base, &word, 8);
}

inline void getBuf(U8 const* buf, int len, U8* value, int valueLen, int width, int offset) {
  int const base = valueLen <= 8 ? detail::window64(len, width, offset) : -1;
  if (base < 0) {
    getBufBits(buf, len, value, valueLen, width, offset);
    return;
  }
  U64 word;
  std::memcpy(&word, buf + base, 8);
  U64 const mask = detail::lowMask(width);
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  v = (v & ~mask) | ((word >> (offset - base * 8)) & mask);
  std::memcpy(value, &v, static_cast<std::size_t>(valueLen));
}

// The same copies for a field whose position is known at compile time (the entry views' fields), same
// contracts. The field moves with one 64-bit load (and store) at a fixed byte with a fixed shift: the
// aligned 8-byte word that holds the field where the image has it (so that neighbouring fields of one
// entry share one word and its store), else the two aligned words it crosses (a set: of a short last word,
// the bytes the field reaches), else the 8 bytes that end with the field's last byte; anything else takes
// the general forms above.
namespace detail {
template <int Offset, int Width>
struct Window {
  static constexpr int kMinLen = (Offset + Width + 7) / 8;
  static constexpr bool kAlignedFits = Width > 0 && (Offset % 64) + Width <= 64;
  static constexpr int kAligned = (Offset / 64) * 8;
  static constexpr int kEnd = kMinLen > 8 ? kMinLen - 8 : 0;
  // The window must also start at or before the field's first bit (a wide field may not fit it).
  static constexpr bool kEndFits = Width > 0 && Offset >= 8 * kEnd&& Offset - 8 * kEnd + Width <= 64;
  // A field of up to 64 bits that crosses from one aligned word into the next: moved as two aligned
  // words, so that the neighbouring fields' loads and stores of those words stay whole-word (a store of
  // one word followed by a load of 8 bytes that straddle it stalls the processor).
  static constexpr bool kSplitFits =
      Width > 0 && Width <= 64 && !kAlignedFits && (Offset % 64) + Width <= 128;
  // Where the image ends inside that next word (a record whose last word is short), the next word's part
  // is only the bytes the field reaches: a window that ends with the field's last byte would straddle the
  // aligned word before it, and wait for that word's store (the neighbouring fields').
  static constexpr int kTailBytes = kMinLen - kAligned - 8;
};

template <int Base, int Offset, int Width>
[[gnu::always_inline]] inline void getSplit(U8 const* buf, U8* value, int valueLen) {
  constexpr int kShift = Offset - 8 * Base;  // 1 .. 63: the field starts in the first word
  U64 lo, hi;
  std::memcpy(&lo, buf + Base, 8);
  std::memcpy(&hi, buf + Base + 8, 8);
  U64 const mask = lowMask(Width);
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  v = (v & ~mask) | (((lo >> kShift) | (hi << (64 - kShift))) & mask);
  std::memcpy(value, &v, static_cast<std::size_t>(valueLen));
}

template <int Base, int Offset, int Width, bool Fits = false>
[[gnu::always_inline]] inline void setSplit(U8* buf, void const* value, int valueLen) {
  constexpr int kShift = Offset - 8 * Base;
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  U64 const mask = lowMask(Width);
  if constexpr (!Fits) v &= mask;
  U64 lo, hi;
  std::memcpy(&lo, buf + Base, 8);
  std::memcpy(&hi, buf + Base + 8, 8);
  lo = (lo & ~(mask << kShift)) | (v << kShift);
  hi = (hi & ~(mask >> (64 - kShift))) | (v >> (64 - kShift));
#if defined(__x86_64__)
  // The two words stay in general registers: as one 16-byte vector load and store, the load would wait for
  // the 8-byte stores of the fields set just before.
  asm("" : "+r"(hi));
#endif
  std::memcpy(buf + Base, &lo, 8);
  std::memcpy(buf + Base + 8, &hi, 8);
}

// setSplit where the image holds only kTail bytes (1 .. 8) of the second word, all the field reaches.
template <int Base, int Offset, int Width, int kTail, bool Fits = false>
[[gnu::always_inline]] inline void setSplitTail(U8* buf, void const* value, int valueLen) {
  static_assert(kTail >= 1 && kTail <= 8 && Offset + Width <= 8 * (Base + 8 + kTail));
  constexpr int kShift = Offset - 8 * Base;
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  U64 const mask = lowMask(Width);
  if constexpr (!Fits) v &= mask;
  U64 lo, hi = 0;
  std::memcpy(&lo, buf + Base, 8);
  std::memcpy(&hi, buf + Base + 8, kTail);
  lo = (lo & ~(mask << kShift)) | (v << kShift);
  hi = (hi & ~(mask >> (64 - kShift))) | (v >> (64 - kShift));
  std::memcpy(buf + Base, &lo, 8);
  std::memcpy(buf + Base + 8, &hi, kTail);
}

template <int Base, int Offset, int Width>
[[gnu::always_inline]] inline void getWord(U8 const* buf, U8* value, int valueLen) {
  U64 word;
  std::memcpy(&word, buf + Base, 8);
  U64 const mask = lowMask(Width);
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  v = (v & ~mask) | ((word >> (Offset - 8 * Base)) & mask);
  std::memcpy(value, &v, static_cast<std::size_t>(valueLen));
}

template <int Base, int Offset, int Width, bool Fits = false>
[[gnu::always_inline]] inline void setWord(U8* buf, void const* value, int valueLen) {
  U64 v = 0;
  std::memcpy(&v, value, static_cast<std::size_t>(valueLen));
  U64 const mask = lowMask(Width);
  constexpr int kShift = Offset - 8 * Base;
  if constexpr (!Fits) v &= mask;
  U64 word;
  std::memcpy(&word, buf + Base, 8);
  word = (word & ~(mask << kShift)) | (v << kShift);
  std::memcpy(buf + Base, &word, 8);
}
}  // namespace detail

template <int Offset, int Width>
[[gnu::always_inline]] inline void getBufAt(U8 const* buf, int len, U8* value, int valueLen) {
  using W = detail::Window<Offset, Width>;
  if (valueLen <= 8) {
    if constexpr (W::kAlignedFits) {
      if (len >= W::kAligned + 8) return detail::getWord<W::kAligned, Offset, Width>(buf, value, valueLen);
    }
    if constexpr (W::kSplitFits) {
      if (len >= W::kAligned + 16) return detail::getSplit<W::kAligned, Offset, Width>(buf, value, valueLen);
    }
    if constexpr (W::kEndFits) {
      if (len >= W::kEnd + 8 && len >= W::kMinLen)
        return detail::getWord<W::kEnd, Offset, Width>(buf, value, valueLen);
    }
  }
  getBufBits(buf, len, value, valueLen, Width, Offset);
}

// getBufAt for an image that nothing writes while it is read (a record the chip wrote, read once): the 8
// bytes from the field's first byte where the image holds them and the field fits them, else getBufAt's
// windows. getBufAt's aligned words keep a neighbouring store's word whole, so that a load does not wait
// for a store that half covers it; an image at rest has no such store, and one load at the field's first
// byte is one load where a field crosses two aligned words.
template <int Offset, int Width>
[[gnu::always_inline]] inline void getBufAtRest(U8 const* buf, int len, U8* value, int valueLen) {
  constexpr int kFirst = Offset / 8;
  if constexpr (Width > 0 && Offset % 8 + Width <= 64) {
    if (valueLen <= 8 && len >= kFirst + 8)
      return detail::getWord<kFirst, Offset, Width>(buf, value, valueLen);
  }
  getBufAt<Offset, Width>(buf, len, value, valueLen);
}

// Fits: the caller knows that the value has no bit set at or above Width (a range-checked value), so that
// the copy does not mask it first.
template <int Offset, int Width, bool Fits = false>
[[gnu::always_inline]] inline void setBufAt(U8* buf, int len, void const* value, int valueLen) {
  using W = detail::Window<Offset, Width>;
  if (valueLen <= 8) {
    if constexpr (W::kAlignedFits) {
      if (len >= W::kAligned + 8)
        return detail::setWord<W::kAligned, Offset, Width, Fits>(buf, value, valueLen);
    }
    if constexpr (W::kSplitFits) {
      if (len >= W::kAligned + 16)
        return detail::setSplit<W::kAligned, Offset, Width, Fits>(buf, value, valueLen);
      if (len >= W::kMinLen)
        return detail::setSplitTail<W::kAligned, Offset, Width, W::kTailBytes, Fits>(buf, value, valueLen);
    }
    if constexpr (W::kEndFits) {
      if (len >= W::kEnd + 8 && len >= W::kMinLen)
        return detail::setWord<W::kEnd, Offset, Width, Fits>(buf, value, valueLen);
    }
  }
  setBufBits(buf, len, value, valueLen, Width, Offset);
}

// A wide field (more than 64 bits) whose position is known at compile time, into a value of whole 64-bit
// words, same contract as getBuf: shifted into place a word at a time (the loop unrolled, so the words stay
// in registers) (whole words where the field starts
// on a byte), read straight from the image where it holds every word the field touches (and the byte past
// them where the field does not start on a byte), else from one copy of the field's bytes. The general form
// serves an image too short for the field or a value too short for its words.
template <int Offset, int Width>
[[gnu::always_inline]] inline void getBufWideAt(U8 const* buf, int len, U8* value, int valueLen) {
  constexpr int kFirst = Offset / 8;
  constexpr int kShift = Offset % 8;
  constexpr int kBytes = (Offset + Width + 7) / 8 - kFirst;  // at most 8 * kWords + 1
  constexpr int kWords = (Width + 63) / 64;
  constexpr int kDirect = 8 * kWords + (kShift != 0 ? 1 : 0);  // image bytes from kFirst the words read
  static_assert(Width > 64);
  if (len < kFirst + kBytes || valueLen < 8 * kWords) {
    getBufBits(buf, len, value, valueLen, Width, Offset);
    return;
  }
  // The staging copy only where the image ends before the words do: a load of bytes that were just stored
  // with other widths waits for the stores.
  U8 staged[8 * kWords + 8];
  U8 const* bytes = buf + kFirst;
  if (len < kFirst + kDirect) {
    std::memset(staged, 0, sizeof staged);
    std::memcpy(staged, buf + kFirst, kBytes);
    bytes = staged;
  }
#pragma GCC unroll 8
  for (int i = 0; i < kWords; ++i) {
    U64 w;
    std::memcpy(&w, bytes + 8 * i, 8);
    if constexpr (kShift != 0) w = (w >> kShift) | (U64(bytes[8 * i + 8]) << (64 - kShift));
    int const bits = Width - 64 * i;
    if (bits < 64) {
      U64 const mask = detail::lowMask(bits);
      U64 old;
      std::memcpy(&old, value + 8 * i, 8);
      w = (old & ~mask) | (w & mask);
    }
    std::memcpy(value + 8 * i, &w, 8);
  }
}

// The same for a set, same contract as setBuf: the field's words shifted into place and merged a 64-bit
// word of the image at a time, from the field's first byte on (each word's field bits a constant mask),
// the last word's bytes alone where the image ends before a whole word does. The general form serves an
// image too short for the field or a value too short for its words.
template <int Offset, int Width>
[[gnu::always_inline]] inline void setBufWideAt(U8* buf, int len, void const* value, int valueLen) {
  constexpr int kFirst = Offset / 8;
  constexpr int kShift = Offset % 8;
  constexpr int kBytes = (Offset + Width + 7) / 8 - kFirst;  // image bytes the field touches
  constexpr int kWords = (Width + 63) / 64;                  // value words
  constexpr int kImageWords = (kBytes + 7) / 8;              // image words from kFirst
  constexpr int kTail = kBytes - 8 * (kImageWords - 1);      // bytes of the last one the field touches
  static_assert(Width > 64);
  if (len < kFirst + kBytes || valueLen < 8 * kWords) {
    setBufBits(buf, len, value, valueLen, Width, Offset);
    return;
  }
  U8 const* const src = static_cast<U8 const*>(value);
  U8* const bytes = buf + kFirst;
  U64 carry = 0;  // the bits of the previous value word shifted out at its top
#pragma GCC unroll 8
  for (int j = 0; j < kImageWords; ++j) {
    U64 v = 0;
    if (j < kWords) std::memcpy(&v, src + 8 * j, 8);
    U64 const w = kShift != 0 ? (v << kShift) | carry : v;
    if constexpr (kShift != 0) carry = v >> (64 - kShift);
    // The field's bits of image word j: bits kShift - 64j .. kShift + Width - 64j - 1, within 0 .. 63.
    int const lo = kShift - 64 * j > 0 ? kShift - 64 * j : 0;
    int const hi = kShift + Width - 64 * j < 64 ? kShift + Width - 64 * j : 64;
    U64 const mask = detail::lowMask(hi - lo) << lo;
    if (j < kImageWords - 1 || len >= kFirst + 8 * kImageWords) {
      U64 word;
      std::memcpy(&word, bytes + 8 * j, 8);
      word = (word & ~mask) | (w & mask);
      std::memcpy(bytes + 8 * j, &word, 8);
    } else {
      U64 word = 0;
      std::memcpy(&word, bytes + 8 * j, kTail);
      word = (word & ~mask) | (w & mask);
      std::memcpy(bytes + 8 * j, &word, kTail);
    }
  }
}

// Word-wise AND; the pointers need no alignment.
inline void maskBuf(U32 const* buf, int words, U32* result, int resultWords, U32 const* mask, int maskWords) {
  int n = words < resultWords ? words : resultWords;
  if (maskWords < n) n = maskWords;
  for (int i = 0; i < n; ++i) {
    U32 a, m;
    std::memcpy(&a, reinterpret_cast<U8 const*>(buf) + 4 * i, 4);
    std::memcpy(&m, reinterpret_cast<U8 const*>(mask) + 4 * i, 4);
    a &= m;
    std::memcpy(reinterpret_cast<U8*>(result) + 4 * i, &a, 4);
  }
}

}  // namespace AsicUtils
