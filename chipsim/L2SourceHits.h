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
// Chip type 3 has no source-hit table; its programmers clear the hit state memory (hitStateMemory, one
// word per table slot) instead. A write of that word clears, in the valid entry at its slot (a single-wide
// entry, or the double-wide entry whose pair starts there), hitsa where bit 0 (hitStateSa) is clear and
// localSa where bit 1 (hitStateLocalSa) is clear; sourceSeenIs sets both bits and both of the entry's.
//
// Installed on one chip (its memory-write observer), which it borrows and must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chipsim/Chip.h"

namespace ChipSim {

class L2SourceHits {
 public:
  // The bits of a hit state word (chip type 3).
  static constexpr std::uint32_t hitStateSa = 1u << 0;
  static constexpr std::uint32_t hitStateLocalSa = 1u << 1;

  explicit L2SourceHits(Chip& chip);
  ~L2SourceHits();
  L2SourceHits(L2SourceHits const&) = delete;
  L2SourceHits& operator=(L2SourceHits const&) = delete;

  // The entry at `slot` of "l2Entry" (or the double-wide entry whose pair starts at `slot`) had its
  // source seen on this module; false when the slot holds no valid entry.
  bool sourceSeenIs(std::uint32_t slot);
  // The same for a slot known to hold a valid single-wide entry (the caller has just found or stored it).
  void validSourceSeenIs(std::uint32_t slot) {
    if (burst_) {
      burstSeen(slot);
      return;
    }
    seenAt(slot, false);
  }
  // The same for a slot whose entry was just stored with its hitsa and localSa bits set (a learn): only the
  // source-hit words are left to set, at once or, in a burst, when it ends.
  void learnedSourceSeenIs(std::uint32_t slot) {
    if (burst_) {
      waiting_[slot / 64] |= std::uint64_t(1) << (slot % 64);
      return;
    }
    seenAt(slot, false);
  }
  // A burst of frames (a pass of many at once), during which nothing reads the source-hit words: while it
  // lasts, validSourceSeenIs sets the entry's own bits at once and the words' bits when it ends (burstIs
  // false), one word after another in order, instead of a word at random in each copy for every frame. The
  // words end the same (their changes are or-s of bits). Whether the words wait (only where seenAt sets
  // them in place): the caller need not fetch them ahead of its frames then.
  bool burstIs(bool on);
  // Where the source-hit table and its copies are kept (one word for four slots), for a part that fetches
  // them ahead of sourceSeenIs.
  std::vector<Chip::Storage> const& hitSaStorage() const { return hitSaStorage_; }
  // Entries whose hitsa or localSa bits a source-hit write cleared.
  std::uint64_t cleared() const { return cleared_; }

 private:
  // A write of another memory than the table's while sourceSeenIs is not writing.
  void written(MemoryRegion const& region, std::uint32_t index);
  // sourceSeenIs of a valid entry at `slot`, double-wide or not.
  void seenAt(std::uint32_t slot, bool wide);
  // Whether a valid entry sits at `slot`, and whether it is a double-wide one.
  bool validAt(std::uint32_t slot, bool* wide) const;
  // Sets (or clears) the chosen hit bits of a valid entry; whether anything changed.
  bool hitBits(Chip::Storage const& memory, std::uint32_t index, std::uint8_t variant, bool hitsa,
               bool localSa, bool set);
  // Sets bits of a one-word entry; orStored through a load and a store.
  void orWord(Chip::Storage const& memory, std::uint32_t index, std::uint32_t bits);
  void orStored(Chip::Storage const& memory, std::uint32_t index, std::uint32_t bits);
  // Where an entry layout keeps its hitsa and localSa bits (a mask of 0: the layout has no such bit),
  // found once through the entry view, so that a frame sets them in place.
  struct Bit {
    std::uint32_t word = 0;
    std::uint32_t mask = 0;
  };
  struct SeenBits {
    Bit hitsa, localSa;
  };
  SeenBits seenBitsOf(MemoryRegion const& memory, std::uint8_t variant) const;
  // Sets the hitsa and localSa bits of the valid entry at `index`.
  void seen(Chip::Storage const& memory, std::uint32_t index, std::uint8_t variant, SeenBits const& bits);

  Chip& chip_;
  std::uint32_t chipType_;
  std::uint8_t variant_ = 0;
  std::uint8_t wideVariant_ = 0;
  MemoryRegion const* table_;
  MemoryRegion const* wide_;                // "l2EntryDwide", where the chip has double-wide entries
  MemoryRegion const* hitState_;            // the hit state memory, where the chip has one
  std::vector<MemoryRegion const*> hitSa_;  // the table and its copies this chip has
  // Where the chip keeps them, resolved once: every frame of a known source reaches them.
  Chip::Storage tableStorage_, wideStorage_, hitStateStorage_;
  std::vector<Chip::Storage> hitSaStorage_;
  SeenBits tableBits_, wideBits_;
  // Where seenAt of a single-wide entry sets its bits, when the table and every source-hit copy are kept
  // as image blocks (the copies of one-word entries) and the chip has no hit state memory: each one's
  // block, the block index of its entry 0 and its entries, the table first. Every frame of a known or
  // learned source reaches them.
  struct InPlace {
    int block = -1;
    std::uint32_t offset = 0;
    std::uint32_t entries = 0;
  };
  bool inPlace_ = false;
  std::array<InPlace, 4> inPlaceOf_{};  // the table, then the copies
  std::uint32_t inPlaceCopies_ = 0;
  bool writing_ = false;  // sourceSeenIs is writing: its own writes clear nothing
  // The burst: the slots whose words wait, a bit per table slot (all clear outside a burst).
  void burstSeen(std::uint32_t slot);
  bool burst_ = false;
  std::vector<std::uint64_t> waiting_;
  std::uint64_t cleared_ = 0;
};

}  // namespace ChipSim
