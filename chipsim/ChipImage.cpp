#include "chipsim/ChipImage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "DmaMem/DmaMem.h"
#include "Qit/LargeMapping.h"
#include "Qit/Trace.h"

namespace ChipSim {

namespace {

// A block larger than this many words stays sparse (a layout made up by a test or a scenario).
constexpr std::uint64_t kMaxBlockWords = std::uint64_t(1) << 24;

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

// A DMA block's written flags come first, in a region of a byte per entry padded to whole words (the
// flags take its first eighth, a bit each), then the entries' words.
std::size_t flagBytes(std::uint32_t entries) {
  return (static_cast<std::size_t>(entries) + 3) & ~std::size_t(3);
}

// The bytes of the written flags of a block of process memory: a bit per entry, and seven bytes more for
// an eight-byte read from the last flag's byte.
std::size_t flagBitBytes(std::uint32_t entries) { return (static_cast<std::size_t>(entries) + 7) / 8 + 7; }

// Whether a block of process memory of `bytes` of entries has storage of its own, resident from the
// block's declaration on (else heap storage made on its first write).
bool residentBlock(std::size_t bytes) { return bytes >= Qit::hugePageBytes; }

// Zeroed storage of `bytes` for a block: from the heap, or from 2 MiB on (residentBlock) a mapping of its
// own in whole huge pages, which the system is asked to back as such and made resident at once (its length
// kept in *mapped, else 0): the chip's parts probe its tables at hashed places, and with small pages nearly
// every probe of a large table misses the address translation cache. Null when the heap has none.
void* blockStorage(std::size_t bytes, std::size_t* mapped) {
  *mapped = 0;
  if (!residentBlock(bytes)) return std::calloc(bytes, 1);
  std::size_t const len = (bytes + Qit::hugePageBytes - 1) & ~(Qit::hugePageBytes - 1);
  void* const p = Qit::mapAligned(len, Qit::hugePageBytes);
  Qit::makeResidentLarge(p, len);
  *mapped = len;
  return p;
}

void freeBlockStorage(void* p, std::size_t mapped) {
  if (mapped != 0)
    Qit::unmap(p, mapped);
  else
    std::free(p);
}

// Calls fn(i) for each set flag of `entries` flags, in entry order.
template <class Fn>
void forEachSet(std::uint8_t const* flags, std::uint32_t entries, Fn fn) {
  for (std::uint32_t i = 0; i < entries; i += 56) {
    unsigned const n = entries - i < 56 ? entries - i : 56;
    for (std::uint64_t w = ChipImage::flagsAt(flags, i, n); w != 0; w &= w - 1)
      fn(i + static_cast<std::uint32_t>(std::countr_zero(w)));
  }
}

}  // namespace

ChipImage::ChipImage(std::string dmaName, bool keep) : dmaName_(std::move(dmaName)), keep_(keep) {
  if (!dmaName_.empty()) mapRegs();
}

ChipImage::~ChipImage() {
  for (Block& b : blocks_) {
    if (b.dma) continue;
    freeBlockStorage(b.words, b.mapped);
    std::free(b.written);
  }
}

void ChipImage::mapRegs() {
  std::string const name = dmaName_ + ".regs";
  std::uint32_t const bytes = static_cast<std::uint32_t>(4 + kRegRecords * sizeof(RegRecord));
  if (dmamem_alloc_func(name.c_str(), bytes, "chipsim") == 0) throw std::bad_alloc();
  auto* p = static_cast<std::uint32_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  if (p == nullptr) throw std::bad_alloc();
  regCount_ = p;
  regRecords_ = reinterpret_cast<RegRecord*>(p + 1);
  if (!keep_ || *regCount_ > kRegRecords) *regCount_ = 0;
  for (std::uint32_t i = 0; i < *regCount_; ++i) {
    RegRecord const& rec = regRecords_[i];
    std::uint64_t const k = rec.keyLo | static_cast<std::uint64_t>(rec.keyHi) << 32;
    regs_[k] = rec.valueLo | static_cast<std::uint64_t>(rec.valueHi) << 32;
    regSlot_[k] = i;
  }
}

bool ChipImage::mapBlock(Block& b, std::size_t number) {
  std::uint64_t const bytes = flagBytes(b.entries) + static_cast<std::uint64_t>(b.entries) * b.entryWords * 4;
  std::string const name = dmaName_ + ".m" + std::to_string(number);
  if (bytes > 0xffffffffull ||
      dmamem_alloc_func(name.c_str(), static_cast<std::uint32_t>(bytes), "chipsim") == 0)
    return false;
  auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  if (p == nullptr) return false;
  b.dma = true;
  b.written = p;
  b.words = reinterpret_cast<std::uint32_t*>(p + flagBytes(b.entries));
  if (!keep_) {
    clearBlock(b);
    return true;
  }
  forEachSet(b.written, b.entries, [&b](std::uint32_t) { ++b.stored; });
  return true;
}

// Zeroes the entries written (only the pages they touch), so a block of untouched memory stays untouched.
void ChipImage::clearBlock(Block& b) {
  if (b.written == nullptr) return;
  forEachSet(b.written, b.entries, [&b](std::uint32_t i) {
    std::fill_n(b.words + static_cast<std::size_t>(i) * b.entryWords, b.entryWords, 0u);
  });
  std::fill_n(b.written, (static_cast<std::size_t>(b.entries) + 7) / 8, std::uint8_t(0));
  b.stored = 0;
}

int ChipImage::blockIs(std::uint32_t dstBlk, std::uint32_t accType, std::uint32_t startAddr,
                       std::uint32_t entries, std::uint32_t words) {
  if (entries == 0 || words == 0 || static_cast<std::uint64_t>(entries) * words > kMaxBlockWords ||
      static_cast<std::uint64_t>(startAddr) + entries > (std::uint64_t(1) << 32))
    return -1;
  std::uint64_t const first = key(dstBlk, accType, startAddr);
  for (Block const& b : blocks_) {
    if ((b.firstKey >> 32) == (first >> 32) && first < b.firstKey + b.entries && b.firstKey < first + entries)
      return -1;
  }
  blocks_.push_back(Block{first, entries, words, nullptr, nullptr, 0, 0, false});
  int const block = static_cast<int>(blocks_.size() - 1);
  if (!dmaName_.empty() && !mapBlock(blocks_.back(), blocks_.size() - 1)) {
    QTRACE(trace(), 0,
           "ChipImage " << dmaName_ << ": block " << block << " of " << entries
                        << " entries kept in process memory, DMA memory refused it");
  }
  // A large table exists, resident, before anything writes it, as the chip's does: its first writes (a
  // download to a chip just made) stop for no page faults.
  if (!blocks_.back().dma && residentBlock(std::size_t(entries) * words * sizeof(std::uint32_t)))
    makeStorage(blocks_.back());
  // Entries stored before the block was declared move into it.
  for (auto it = sparse_.begin(); it != sparse_.end();) {
    if (it->first >= first && it->first < first + entries) {
      std::uint32_t* e = blockEntryRef(block, static_cast<std::uint32_t>(it->first - first));
      std::copy_n(it->second.begin(), std::min<std::size_t>(it->second.size(), words), e);
      it = sparse_.erase(it);
    } else {
      ++it;
    }
  }
  return block;
}

std::uint32_t* ChipImage::firstWrite(int block, std::uint32_t index) {
  makeStorage(blocks_[static_cast<std::size_t>(block)]);
  return blockEntryRef(block, index);
}

void ChipImage::makeStorage(Block& b) {
  if (b.words) return;
  std::size_t const n = static_cast<std::size_t>(b.entries) * b.entryWords;
  b.words = static_cast<std::uint32_t*>(blockStorage(n * sizeof(std::uint32_t), &b.mapped));
  b.written = static_cast<std::uint8_t*>(std::calloc(flagBitBytes(b.entries), 1));
  if (!b.words || !b.written) throw std::bad_alloc();
}

int ChipImage::blockOf(std::uint64_t key, std::uint32_t* index) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block const& b = blocks_[i];
    if (key >= b.firstKey && key < b.firstKey + b.entries) {
      *index = static_cast<std::uint32_t>(key - b.firstKey);
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::uint32_t const* ChipImage::entry(std::uint64_t key, std::uint32_t* words) const {
  std::uint32_t index = 0;
  int const block = blockOf(key, &index);
  if (block >= 0) {
    *words = blocks_[static_cast<std::size_t>(block)].entryWords;
    return blockEntry(block, index);
  }
  auto it = sparse_.find(key);
  if (it == sparse_.end()) return nullptr;
  *words = static_cast<std::uint32_t>(it->second.size());
  return it->second.data();
}

void ChipImage::entryIs(std::uint64_t key, std::uint32_t const* words, std::uint32_t count) {
  std::uint32_t index = 0;
  int const block = blockOf(key, &index);
  if (block >= 0) {
    std::uint32_t const n = blocks_[static_cast<std::size_t>(block)].entryWords;
    std::uint32_t* e = blockEntryRef(block, index);
    std::uint32_t const copied = std::min(count, n);
    std::copy_n(words, copied, e);
    std::fill(e + copied, e + n, 0u);
    return;
  }
  sparse_[key].assign(words, words + count);
}

void ChipImage::entryDel(std::uint64_t key) {
  std::uint32_t index = 0;
  int const block = blockOf(key, &index);
  if (block < 0) {
    sparse_.erase(key);
    return;
  }
  Block& b = blocks_[static_cast<std::size_t>(block)];
  if (!b.written || !flagAt(b.written, index)) return;
  b.written[index >> 3] = static_cast<std::uint8_t>(b.written[index >> 3] & ~(1u << (index & 7)));
  --b.stored;
  std::fill_n(b.words + static_cast<std::size_t>(index) * b.entryWords, b.entryWords, 0u);
}

std::size_t ChipImage::entryCount() const {
  std::size_t n = sparse_.size();
  for (Block const& b : blocks_) n += b.stored;
  return n;
}

void ChipImage::forEachEntry(
    std::function<void(std::uint64_t, std::uint32_t const*, std::uint32_t)> const& fn) const {
  for (Block const& b : blocks_) {
    if (b.stored == 0) continue;
    forEachSet(b.written, b.entries, [&](std::uint32_t i) {
      fn(b.firstKey + i, b.words + static_cast<std::size_t>(i) * b.entryWords, b.entryWords);
    });
  }
  for (auto const& [k, w] : sparse_) fn(k, w.data(), static_cast<std::uint32_t>(w.size()));
}

std::uint64_t ChipImage::reg(std::uint64_t key) const {
  auto it = regs_.find(key);
  return it == regs_.end() ? 0 : it->second;
}

void ChipImage::regIs(std::uint64_t key, std::uint64_t value) {
  regs_[key] = value;
  if (regCount_ == nullptr) return;
  auto it = regSlot_.find(key);
  std::uint32_t slot = 0;
  if (it != regSlot_.end()) {
    slot = it->second;
  } else if (*regCount_ < kRegRecords) {
    slot = (*regCount_)++;
    regSlot_[key] = slot;
  } else {
    QTRACE(trace(), 0,
           "ChipImage " << dmaName_ << ": register table full, register kept in process memory only");
    return;
  }
  regRecords_[slot] = RegRecord{static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32),
                                static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
}

void ChipImage::clear() {
  for (Block& b : blocks_) {
    // DMA memory and a resident table keep their storage, its written entries zeroed.
    if (b.dma || b.mapped != 0) {
      clearBlock(b);
      continue;
    }
    freeBlockStorage(b.words, b.mapped);
    std::free(b.written);
    b.words = nullptr;
    b.mapped = 0;
    b.written = nullptr;
    b.stored = 0;
  }
  sparse_.clear();
  regs_.clear();
  regSlot_.clear();
  if (regCount_ != nullptr) *regCount_ = 0;
}

}  // namespace ChipSim
