// The contents of one simulated chip: a sparse image of its memory entries and register values.
//
// Entries and registers are keyed by (destination block, access type, address) as the chip's header
// layout carries them. Only what was written is stored: an entry never written reads as zeros, so a chip
// with millions of table entries costs memory only for the entries in use. Memories and registers are two
// address spaces, as on the chip, where different opcodes reach them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ChipSim {

class ChipImage {
 public:
  static std::uint64_t key(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) {
    return (static_cast<std::uint64_t>(dstBlk & 0x7f) << 37) |
           (static_cast<std::uint64_t>(accType & 0x1f) << 32) | addr;
  }

  // The stored words of an entry, or nullptr when it was never written (it reads as zeros).
  std::vector<std::uint32_t> const* entry(std::uint64_t key) const;
  // The entry's words for writing, made zeroed with `words` words if absent (and resized if present).
  std::vector<std::uint32_t>& entryRef(std::uint64_t key, std::uint32_t words);
  void entryDel(std::uint64_t key) { entries_.erase(key); }
  std::size_t entryCount() const { return entries_.size(); }

  std::uint64_t reg(std::uint64_t key) const;
  void regIs(std::uint64_t key, std::uint64_t value) { regs_[key] = value; }

  // Every stored entry and register value by key, for walking the whole image (summaries, saving it).
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> const& entries() const { return entries_; }
  std::unordered_map<std::uint64_t, std::uint64_t> const& regs() const { return regs_; }

  void clear() {
    entries_.clear();
    regs_.clear();
  }

 private:
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> entries_;
  std::unordered_map<std::uint64_t, std::uint64_t> regs_;
};

}  // namespace ChipSim
