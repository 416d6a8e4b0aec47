#include "chipsim/ChipImage.h"

#include <algorithm>
#include <new>

namespace ChipSim {

namespace {

// A block larger than this many words stays sparse (a layout made up by a test or a scenario).
constexpr std::uint64_t kMaxBlockWords = std::uint64_t(1) << 24;

}  // namespace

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
  blocks_.push_back(Block{first, entries, words, nullptr, nullptr, 0});
  int const block = static_cast<int>(blocks_.size() - 1);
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

std::uint32_t* ChipImage::blockEntryRef(int block, std::uint32_t index) {
  Block& b = blocks_[static_cast<std::size_t>(block)];
  if (!b.words) {
    std::size_t const n = static_cast<std::size_t>(b.entries) * b.entryWords;
    b.words.reset(static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t))));
    b.written.reset(static_cast<std::uint8_t*>(std::calloc(b.entries, 1)));
    if (!b.words || !b.written) throw std::bad_alloc();
  }
  if (!b.written[index]) {
    b.written[index] = 1;
    ++b.stored;
  }
  return b.words.get() + static_cast<std::size_t>(index) * b.entryWords;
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
  if (!b.written || !b.written[index]) return;
  b.written[index] = 0;
  --b.stored;
  std::fill_n(b.words.get() + static_cast<std::size_t>(index) * b.entryWords, b.entryWords, 0u);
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
    for (std::uint32_t i = 0; i < b.entries; ++i) {
      if (b.written[i])
        fn(b.firstKey + i, b.words.get() + static_cast<std::size_t>(i) * b.entryWords, b.entryWords);
    }
  }
  for (auto const& [k, w] : sparse_) fn(k, w.data(), static_cast<std::uint32_t>(w.size()));
}

std::uint64_t ChipImage::reg(std::uint64_t key) const {
  auto it = regs_.find(key);
  return it == regs_.end() ? 0 : it->second;
}

void ChipImage::clear() {
  for (Block& b : blocks_) {
    b.words.reset();
    b.written.reset();
    b.stored = 0;
  }
  sparse_.clear();
  regs_.clear();
}

}  // namespace ChipSim
