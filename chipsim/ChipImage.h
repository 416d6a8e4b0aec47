// The contents of one simulated chip: its memory entries and register values.
//
// Entries and registers are keyed by (destination block, access type, address) as the chip's header
// layout carries them. An entry never written reads as zeros. The memories of the chip's layout are
// declared as blocks (blockIs): a block keeps its entries side by side, by index, so that the chip reaches
// an entry with one index instead of a search, and costs memory only for the pages its written entries
// touch (the storage is zeroed lazily by the system). Any other key is kept in a sparse map. Memories and
// registers are two address spaces, as on the chip, where different opcodes reach them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ChipSim {

class ChipImage {
 public:
  static std::uint64_t key(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t addr) {
    return (static_cast<std::uint64_t>(dstBlk & 0x7f) << 37) |
           (static_cast<std::uint64_t>(accType & 0x1f) << 32) | addr;
  }

  // Declares a memory of `entries` entries of `words` words from `startAddr`: its entries are kept as a
  // block. Returns the block's number, or -1 when the memory is kept sparse (no entries or words, too
  // large, or overlapping a block already declared). Entries already stored under its keys move into it.
  int blockIs(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t startAddr, std::uint32_t entries,
              std::uint32_t words);

  // A block's entry: its words, or nullptr when it was never written (it reads as zeros).
  std::uint32_t const* blockEntry(int block, std::uint32_t index) const {
    Block const& b = blocks_[static_cast<std::size_t>(block)];
    if (!b.written || !b.written[index]) return nullptr;
    return b.words.get() + static_cast<std::size_t>(index) * b.entryWords;
  }
  // The entry's words for writing (zeros when it was never written); it counts as written from now on.
  std::uint32_t* blockEntryRef(int block, std::uint32_t index);
  std::uint32_t blockWords(int block) const { return blocks_[static_cast<std::size_t>(block)].entryWords; }

  // By key, for any entry. `entry` gives the stored words and their number, or nullptr.
  std::uint32_t const* entry(std::uint64_t key, std::uint32_t* words) const;
  // Stores `count` words (an entry of a block takes the block's size: words beyond it are dropped, missing
  // ones are zeros).
  void entryIs(std::uint64_t key, std::uint32_t const* words, std::uint32_t count);
  void entryDel(std::uint64_t key);
  std::size_t entryCount() const;
  // Every stored entry, by key: fn(key, words, count).
  void forEachEntry(std::function<void(std::uint64_t, std::uint32_t const*, std::uint32_t)> const& fn) const;

  std::uint64_t reg(std::uint64_t key) const;
  void regIs(std::uint64_t key, std::uint64_t value) { regs_[key] = value; }
  std::unordered_map<std::uint64_t, std::uint64_t> const& regs() const { return regs_; }

  void clear();

 private:
  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  struct Block {
    std::uint64_t firstKey;  // key of entry 0
    std::uint32_t entries;
    std::uint32_t entryWords;
    std::unique_ptr<std::uint32_t[], FreeDeleter> words;  // made on the first write, zeroed
    std::unique_ptr<std::uint8_t[], FreeDeleter> written;
    std::size_t stored = 0;
  };
  // The block holding a key and the entry's index there, or -1.
  int blockOf(std::uint64_t key, std::uint32_t* index) const;

  std::vector<Block> blocks_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> sparse_;
  std::unordered_map<std::uint64_t, std::uint64_t> regs_;
};

}  // namespace ChipSim
