// The double-wide L2 entries of the read cache (chip type 3): a double-wide entry fills two consecutive
// single-wide slots, and the chip lays the second half out from bit 128 of the pair, where the double-wide
// entry view expects it from bit 105. `joinWidePair` moves the pair's bits from bit 128 up down by 23 places,
// in place, over the pair's eight 32-bit words; the bytes of the words are in host order, as the DMA left
// them.
#pragma once

#include <cstdint>
#include <cstring>

namespace KeldaL2 {

inline void joinWidePair(std::uint8_t* pair) {
  std::uint32_t w[8];
  std::memcpy(w, pair, sizeof w);
  w[3] |= w[4] << 9;
  for (int k = 4; k <= 6; ++k) w[k] = (w[k] >> 23) | (w[k + 1] << 9);
  w[7] = 0;
  std::memcpy(pair, w, sizeof w);
}

// The key type of a bridging entry on a chip model: double-wide 1 on model 7, else 0; single-wide 0.
inline std::uint8_t bridgeKeyType(std::uint32_t chipModel, bool wide) {
  return wide && chipModel == 7 ? 1 : 0;
}

}  // namespace KeldaL2
