// Wide values of the entry views: Raw128, Raw256 and Raw512.
//
// Plain values of 4, 8 and 16 32-bit words that carry a field wider than 64 bits (an embedded L2 entry
// image, the data bits of an ECC entry) or the masked copy of a whole entry (getAllFields). Bit n of the
// value is bit (n mod 32) of word n/32, which on the little-endian host is bit (n mod 8) of byte n/8,
// the numbering of the entry images themselves.
#pragma once

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

template <int N>
struct RawWords {
  static constexpr int kWords = N;
  U32 words[N] = {};
  friend constexpr bool operator==(RawWords const&, RawWords const&) = default;
};

using Raw128 = RawWords<4>;
using Raw256 = RawWords<8>;
using Raw512 = RawWords<16>;

static_assert(sizeof(Raw128) == 16 && sizeof(Raw256) == 32 && sizeof(Raw512) == 64);

}  // namespace KeldaL2
