// The delay before a chip write that the chip did not take is made again: the first failure is written
// again at once, each later failure in a row after twice the delay before it, from 0.05 s up to 60 s. A chip
// that refuses every write then neither holds the loop nor floods its ring, and the write lands soon after
// the chip takes writes again. Every road that re-posts a failed chip write waits this way.
#pragma once

#include <cstdint>

#include "Qit/Clock.h"

namespace KeldaL2 {

inline constexpr Qit::Seconds kFirstRetryDelay = 0.05;
inline constexpr Qit::Seconds kLongestRetryDelay = 60.0;

// The wait before the re-post that follows the `failures`-th failure in a row (from 1): 0 for the first.
// The log line of a write that waits for its re-post, the same on every road that re-posts: its name and
// format (the module, then what is refused: "the write of VFI entry 10", "the download of the whole VFI
// table"); each road explains it in its own words.
inline constexpr char kWriteRefusedLogName[] = "KELDAL2_CMDRING_WRITE_REFUSED";
inline constexpr char kWriteRefusedLogFormat[] =
    "Chip module %d keeps refusing %s; it is made again after a growing delay";

constexpr Qit::Seconds retryDelay(std::uint32_t failures) {
  if (failures <= 1) return 0.0;
  Qit::Seconds delay = kFirstRetryDelay;
  for (std::uint32_t i = 2; i < failures && delay < kLongestRetryDelay; ++i) delay *= 2;
  return delay > kLongestRetryDelay ? kLongestRetryDelay : delay;
}

}  // namespace KeldaL2
