// The contents of one simulated chip: its memory entries and register values.
//
// Entries and registers are keyed by (destination block, access type, address) as the chip's header
// layout carries them. An entry never written reads as zeros. The memories of the chip's layout are
// declared as blocks (blockIs): a block keeps its entries side by side, by index, so that the chip reaches
// an entry with one index instead of a search; in process memory a block below 2 MiB costs memory only for
// the pages its written entries touch (its storage made on its first write and zeroed lazily by the
// system), and a block of 2 MiB or more (a table the chip's parts probe at hashed places) is resident whole
// from its declaration on, in large pages, which its probes reach without address-translation misses, as
// the chip's table exists before anything writes it; in DMA memory it is resident whole, as the chip's
// memory is. Any other key is kept in a sparse map. Memories and registers are two address spaces, as on
// the chip, where different opcodes reach them.
//
// A chip outlives the agent that drives it. An image made with a DMA name keeps its blocks and registers in
// named DMA memory ("<name>.m<block>", "<name>.regs") at all times, so that whatever kills the process, a
// later process that makes the image again with the same name and `keep` finds every block entry and
// register as the chip held them; without `keep` it starts empty (the entries a previous chip wrote are
// cleared). Sparse entries stay in the process. Without a DMA name everything lives in process memory.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ChipSim {

class ChipImage {
 public:
  // `dmaName` empty: process memory. Otherwise the image's DMA memory, found again with `keep`.
  explicit ChipImage(std::string dmaName = {}, bool keep = false);
  ~ChipImage();
  ChipImage(ChipImage const&) = delete;
  ChipImage& operator=(ChipImage const&) = delete;
  std::string const& dmaName() const { return dmaName_; }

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
    if (!b.written || !flagAt(b.written, index)) return nullptr;
    return b.words + static_cast<std::size_t>(index) * b.entryWords;
  }
  // The entry's words for writing (zeros when it was never written); it counts as written from now on.
  std::uint32_t* blockEntryRef(int block, std::uint32_t index) {
    Block& b = blocks_[static_cast<std::size_t>(block)];
    if (b.written == nullptr) return firstWrite(block, index);
    std::uint8_t& byte = b.written[index >> 3];
    std::uint8_t const bit = static_cast<std::uint8_t>(1u << (index & 7));
    if ((byte & bit) == 0) {
      byte = static_cast<std::uint8_t>(byte | bit);
      ++b.stored;
    }
    return b.words + static_cast<std::size_t>(index) * b.entryWords;
  }
  // The same for an entry of a block of four-word entries whose written flags exist (blockWritten is not
  // null), whose flags byte (index / 8) the caller read as `byte`.
  std::uint32_t* blockEntryRef4(int block, std::uint32_t index, unsigned byte) {
    Block& b = blocks_[static_cast<std::size_t>(block)];
    unsigned const bit = 1u << (index & 7);
    if ((byte & bit) == 0) {
      b.written[index >> 3] = static_cast<std::uint8_t>(byte | bit);
      ++b.stored;
    }
    return b.words + static_cast<std::size_t>(index) * 4;
  }
  // The same for the entries of `mask` from `index` on (bit i: entry index + i; at most 25 entries, all of
  // the block): they count as written from now on, their flags set at once (four bytes of them, which the
  // flags of any block hold from the byte of a flag on). The block's entries from `index` on are returned.
  std::uint32_t* blockEntriesRef(int block, std::uint32_t index, std::uint32_t mask) {
    Block& b = blocks_[static_cast<std::size_t>(block)];
    if (b.written == nullptr) makeStorage(b);
    std::uint8_t* const at = b.written + (index >> 3);
    std::uint32_t flags = 0;
    std::memcpy(&flags, at, 4);
    std::uint32_t const set = mask << (index & 7);
    // The flags newly set, counted in a few operations (a processor without a count instruction is
    // assumed).
    std::uint32_t n = set & ~flags;
    n = n - ((n >> 1) & 0x55555555u);
    n = (n & 0x33333333u) + ((n >> 2) & 0x33333333u);
    b.stored += static_cast<std::size_t>((((n + (n >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
    flags |= set;
    std::memcpy(at, &flags, 4);
    return b.words + static_cast<std::size_t>(index) * b.entryWords;
  }
  // A block's written flags, one bit per entry (set: written): entry i's is bit i % 8 of byte i / 8. Null
  // while nothing was written to a block of process memory below 2 MiB; they stay where they are until the
  // image is cleared. Bits, not bytes, so that the flags of a table read at random stay in the processor's
  // caches. Readable for seven bytes past the byte of the last entry's flag (flagsAt reads eight at a time).
  std::uint8_t const* blockWritten(int block) const {
    return blocks_[static_cast<std::size_t>(block)].written;
  }
  // The flag of entry `i` in written flags.
  static bool flagAt(std::uint8_t const* flags, std::uint32_t i) {
    return (flags[i >> 3] >> (i & 7) & 1) != 0;
  }
  // `n` (1 to 57) flags from entry `i` on, entry i's in bit 0.
  static std::uint64_t flagsAt(std::uint8_t const* flags, std::uint32_t i, unsigned n) {
    static_assert(std::endian::native == std::endian::little,
                  "written flags are read as a little-endian word");
    std::uint64_t w = 0;
    std::memcpy(&w, flags + (i >> 3), 8);
    return w >> (i & 7) & ((std::uint64_t(1) << n) - 1);
  }
  std::uint32_t blockWords(int block) const { return blocks_[static_cast<std::size_t>(block)].entryWords; }
  // A block's entries side by side from its entry 0 (entry i at i * blockWords), null while its written
  // flags are: an entry whose flag is clear reads as zeros there.
  std::uint32_t const* blockEntries(int block) const {
    return blocks_[static_cast<std::size_t>(block)].words;
  }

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
  void regIs(std::uint64_t key, std::uint64_t value);
  std::unordered_map<std::uint64_t, std::uint64_t> const& regs() const { return regs_; }

  void clear();

 private:
  struct Block {
    std::uint64_t firstKey;  // key of entry 0
    std::uint32_t entries;
    std::uint32_t entryWords;
    // Process memory: made on the first write (from 2 MiB on, when the block is declared), zeroed, freed
    // with the image. DMA memory: mapped when the block is declared, never freed (it outlives the process).
    std::uint32_t* words = nullptr;
    std::uint8_t* written = nullptr;
    std::size_t mapped = 0;  // process memory mapped on its own (large pages): its length; else 0
    std::size_t stored = 0;
    bool dma = false;
  };
  // The registers in DMA memory: a count, then records {key low, key high, value low, value high}.
  struct RegRecord {
    std::uint32_t keyLo, keyHi, valueLo, valueHi;
  };
  static constexpr std::uint32_t kRegRecords = 1023;
  // The block holding a key and the entry's index there, or -1.
  int blockOf(std::uint64_t key, std::uint32_t* index) const;
  // blockEntryRef of a block not written yet: makes its storage.
  std::uint32_t* firstWrite(int block, std::uint32_t index);
  void makeStorage(Block& b);
  bool mapBlock(Block& b, std::size_t number);
  void clearBlock(Block& b);
  void mapRegs();

  std::string dmaName_;
  bool keep_ = false;
  std::vector<Block> blocks_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> sparse_;
  std::unordered_map<std::uint64_t, std::uint64_t> regs_;
  std::uint32_t* regCount_ = nullptr;  // DMA registers, when the image has a DMA name
  RegRecord* regRecords_ = nullptr;
  std::unordered_map<std::uint64_t, std::uint32_t> regSlot_;  // key -> record
};

}  // namespace ChipSim
