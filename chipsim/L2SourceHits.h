// The simulated chip's source hits: what traffic sets and the aging pass's hit-bit clearing clears.
//
// A word of the source-hit table "l2HitSaOnly" (and of its copies "l2HitSaOnlyX", "l2HitSaOnlyY" where the
// chip has them) holds, for the four L2 table entries 4k .. 4k+3, a source-hit bit (bit j) and a
// local-source bit (bit 4+j). The aging pass matches the entries' own hitsa and localSa bits, so a write
// of a source-hit word clears, in each valid entry it covers, the hitsa bit where the word's bit j is
// clear and the localSa bit where its bit 4+j is clear (the programmers write zeros: everything the
// clear covers counts as not seen since). A write never sets an entry's bits; sourceSeenIs does, as a
// frame from the entry's MAC address arriving on this module would: it sets the entry's hitsa and
// localSa and the matching bits of its source-hit word.
//
// Chips without a source-hit table (chip type 3) are not covered: their entries' bits are left as they are.
//
// Installed on one chip (its memory-write observer), which it borrows and must outlive it.
#pragma once

#include <cstdint>
#include <vector>

#include "chipsim/Chip.h"

namespace ChipSim {

class L2SourceHits {
 public:
  explicit L2SourceHits(Chip& chip);
  ~L2SourceHits();
  L2SourceHits(L2SourceHits const&) = delete;
  L2SourceHits& operator=(L2SourceHits const&) = delete;

  // The entry at `slot` of "l2Entry" had its source seen on this module; false when the slot holds no
  // valid entry.
  bool sourceSeenIs(std::uint32_t slot);
  // Entries whose hitsa or localSa bits a source-hit write cleared.
  std::uint64_t cleared() const { return cleared_; }

 private:
  void written(MemoryRegion const& region, std::uint32_t index);

  Chip& chip_;
  std::uint32_t chipType_;
  std::uint8_t variant_ = 0;
  MemoryRegion const* table_;
  std::vector<MemoryRegion const*> hitSa_;  // the table and its copies this chip has
  bool writing_ = false;                    // sourceSeenIs is writing: its own writes clear nothing
  std::uint64_t cleared_ = 0;
};

}  // namespace ChipSim
