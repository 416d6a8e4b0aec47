// The simulated chip's image: a declared memory's entries kept side by side, every other key sparse, and
// both read, written, deleted, counted and walked alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "chipsim/ChipImage.h"

namespace {

using ChipSim::ChipImage;

std::vector<std::uint32_t> read(ChipImage const& image, std::uint64_t key) {
  std::uint32_t n = 0;
  std::uint32_t const* w = image.entry(key, &n);
  return w == nullptr ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>(w, w + n);
}

std::map<std::uint64_t, std::vector<std::uint32_t>> walk(ChipImage const& image) {
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  image.forEachEntry([&](std::uint64_t k, std::uint32_t const* w, std::uint32_t n) {
    EXPECT_TRUE(out.emplace(k, std::vector<std::uint32_t>(w, w + n)).second) << "key walked twice";
  });
  return out;
}

TEST(ChipImage, blockAndSparseEntriesReadWriteDeleteCountAndWalkAlike) {
  ChipImage image;
  std::uint64_t const sparseKey = ChipImage::key(2, 3, 0x500);
  std::uint32_t const early[2] = {7, 8};
  image.entryIs(ChipImage::key(1, 4, 0x1005), early, 2);  // before its memory is declared
  int const block = image.blockIs(1, 4, 0x1000, 16, 3);
  ASSERT_GE(block, 0);
  EXPECT_EQ(read(image, ChipImage::key(1, 4, 0x1005)), (std::vector<std::uint32_t>{7, 8, 0}));

  // Never written reads as nothing, by index and by key; a write by index is seen by key and back.
  EXPECT_EQ(image.blockEntry(block, 3), nullptr);
  EXPECT_TRUE(read(image, ChipImage::key(1, 4, 0x1003)).empty());
  std::uint32_t* e = image.blockEntryRef(block, 3);
  EXPECT_EQ(std::vector<std::uint32_t>(e, e + 3), (std::vector<std::uint32_t>{0, 0, 0}));
  e[1] = 0xabc;
  EXPECT_EQ(read(image, ChipImage::key(1, 4, 0x1003)), (std::vector<std::uint32_t>{0, 0xabc, 0}));
  // A block entry written by key keeps the block's size: longer is cut, shorter is padded.
  std::uint32_t const four[4] = {1, 2, 3, 4};
  image.entryIs(ChipImage::key(1, 4, 0x100f), four, 4);
  EXPECT_EQ(std::vector<std::uint32_t>(image.blockEntry(block, 15), image.blockEntry(block, 15) + 3),
            (std::vector<std::uint32_t>{1, 2, 3}));
  // Keys beside the block (next address, other access type) are sparse and keep their own size.
  image.entryIs(ChipImage::key(1, 4, 0x1010), four, 1);
  image.entryIs(sparseKey, four, 4);
  EXPECT_EQ(read(image, ChipImage::key(1, 4, 0x1010)), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(read(image, sparseKey), (std::vector<std::uint32_t>{1, 2, 3, 4}));

  EXPECT_EQ(image.entryCount(), 5u);
  auto all = walk(image);
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(all[ChipImage::key(1, 4, 0x1003)], (std::vector<std::uint32_t>{0, 0xabc, 0}));
  EXPECT_EQ(all[sparseKey], (std::vector<std::uint32_t>{1, 2, 3, 4}));

  image.entryDel(ChipImage::key(1, 4, 0x1003));
  image.entryDel(ChipImage::key(1, 4, 0x1003));  // twice: nothing more happens
  image.entryDel(sparseKey);
  EXPECT_EQ(image.blockEntry(block, 3), nullptr);
  EXPECT_EQ(image.blockEntryRef(block, 3)[1], 0u);  // a deleted entry comes back as zeros
  EXPECT_EQ(image.entryCount(), 4u);
  image.clear();
  EXPECT_EQ(image.entryCount(), 0u);
  EXPECT_TRUE(walk(image).empty());
  EXPECT_EQ(image.blockEntry(block, 15), nullptr);
}

// A table of a few MiB (its own large-page mapping, there from its declaration on): its first and last
// entries are there, and after clear() a later write finds zeroed storage again.
TEST(ChipImage, aLargeBlockKeepsItsEdgesAndStartsZeroedAfterClear) {
  ChipImage image;
  std::uint32_t const entries = 3 * (1u << 17) + 5;  // 3 x 128 Ki + 5 entries of 3 words: past 4.5 MiB
  int const block = image.blockIs(1, 4, 0, entries, 3);
  ASSERT_GE(block, 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(image.entryCount(), 0u);
    EXPECT_EQ(image.blockEntry(block, entries / 2), nullptr);
    for (std::uint32_t i : {0u, entries / 2, entries - 1}) {
      std::uint32_t* e = image.blockEntryRef(block, i);
      EXPECT_EQ(std::vector<std::uint32_t>(e, e + 3), (std::vector<std::uint32_t>{0, 0, 0})) << i;
      e[0] = i + 1;
      e[2] = ~i;
    }
    EXPECT_EQ(read(image, ChipImage::key(1, 4, entries - 1)),
              (std::vector<std::uint32_t>{entries, 0, ~(entries - 1)}));
    EXPECT_EQ(image.blockEntry(block, entries - 2), nullptr);
    EXPECT_EQ(image.entryCount(), 3u);
    image.clear();
    EXPECT_EQ(image.blockEntry(block, entries - 1), nullptr);
  }
}

TEST(ChipImage, memoriesThatCannotBeBlocksStaySparse) {
  ChipImage image;
  EXPECT_GE(image.blockIs(1, 4, 0x1000, 16, 3), 0);
  EXPECT_EQ(image.blockIs(1, 4, 0x100f, 4, 3), -1);        // overlaps the first
  EXPECT_GE(image.blockIs(1, 5, 0x100f, 4, 3), 0);         // the same addresses of another access type
  EXPECT_EQ(image.blockIs(1, 4, 0, 0, 3), -1);             // no entries
  EXPECT_EQ(image.blockIs(1, 4, 0x2000, 4, 0), -1);        // no words
  EXPECT_EQ(image.blockIs(1, 4, 0xfffffff0u, 32, 1), -1);  // past the last address
  EXPECT_EQ(image.blockIs(1, 6, 0, 1u << 30, 4), -1);      // too large to keep side by side
  std::uint32_t const w[1] = {9};
  image.entryIs(ChipImage::key(1, 6, 12345), w, 1);
  EXPECT_EQ(read(image, ChipImage::key(1, 6, 12345)), (std::vector<std::uint32_t>{9}));
}

// A block's written flags are a bit per entry: read one by one and in runs across byte boundaries they
// give the entries written, the walk meets those in order, and an image made again on its DMA memory
// finds them (or, started empty, none), for a block of an entry count that fills no last byte.
TEST(ChipImage, aBlocksWrittenFlagsAreABitPerEntryReadInRunsAndKeptInItsDmaMemory) {
  std::vector<std::uint32_t> const written = {0, 7, 8, 9, 55, 56, 57, 63, 64, 70};
  std::uint32_t const entries = 71;
  auto check = [&](ChipImage const& image, int block, std::vector<std::uint32_t> const& expected) {
    std::vector<bool> on(entries, false);
    for (std::uint32_t i : expected) on[i] = true;
    std::uint8_t const* const flags = image.blockWritten(block);
    ASSERT_NE(flags, nullptr);
    for (std::uint32_t i = 0; i < entries; ++i) {
      ASSERT_EQ(ChipImage::flagAt(flags, i), on[i]) << "entry " << i;
      ASSERT_EQ(image.blockEntry(block, i) != nullptr, on[i]) << "entry " << i;
      for (unsigned n = 1; n <= 57 && i + n <= entries; ++n) {
        std::uint64_t run = 0;
        for (unsigned j = 0; j < n; ++j) run |= std::uint64_t(on[i + j]) << j;
        ASSERT_EQ(ChipImage::flagsAt(flags, i, n), run) << "entries " << i << " + " << n;
      }
    }
    std::vector<std::uint32_t> walked;
    image.forEachEntry([&](std::uint64_t k, std::uint32_t const* w, std::uint32_t) {
      walked.push_back(static_cast<std::uint32_t>(k - ChipImage::key(1, 4, 0x100)));
      EXPECT_EQ(w[1], static_cast<std::uint32_t>(k));
    });
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(image.entryCount(), expected.size());
  };
  auto fill = [&](ChipImage& image, int block) {
    for (std::uint32_t i : written)
      image.blockEntryRef(block, i)[1] = static_cast<std::uint32_t>(ChipImage::key(1, 4, 0x100 + i));
  };
  // The same entries written in runs at once, one run to the block's last entry and one of entries
  // written before (counted once).
  auto fillRuns = [&](ChipImage& image, int block) {
    for (std::uint32_t const start : {0u, 55u, 7u}) {
      std::uint32_t mask = 0;
      for (std::uint32_t i : written) {
        if (i >= start && i - start < 25 && (start != 7 || i < 9)) mask |= 1u << (i - start);
      }
      std::uint32_t* const words = image.blockEntriesRef(block, start, mask);
      for (std::uint32_t j = 0; j < 25; ++j) {
        if ((mask >> j & 1) != 0)
          words[2 * j + 1] = static_cast<std::uint32_t>(ChipImage::key(1, 4, 0x100 + start + j));
      }
    }
  };
  {
    ChipImage image;
    int const block = image.blockIs(1, 4, 0x100, entries, 2);
    fill(image, block);
    check(image, block, written);
    image.entryDel(ChipImage::key(1, 4, 0x100 + 56));
    std::vector<std::uint32_t> less = written;
    less.erase(std::find(less.begin(), less.end(), 56u));
    check(image, block, less);
  }
  {
    ChipImage image;
    int const block = image.blockIs(1, 4, 0x100, entries, 2);
    fillRuns(image, block);
    check(image, block, written);
  }
  {
    ChipImage image("T-runs", false);
    int const block = image.blockIs(1, 4, 0x100, entries, 2);
    fillRuns(image, block);
    check(image, block, written);
  }
  {
    ChipImage image("T-flags", false);
    int const block = image.blockIs(1, 4, 0x100, entries, 2);
    fill(image, block);
    check(image, block, written);
  }
  {
    ChipImage again("T-flags", true);
    int const block = again.blockIs(1, 4, 0x100, entries, 2);
    check(again, block, written);
  }
  ChipImage fresh("T-flags", false);
  int const block = fresh.blockIs(1, 4, 0x100, entries, 2);
  EXPECT_EQ(fresh.entryCount(), 0u);
  for (std::uint32_t i = 0; i < entries; ++i) EXPECT_EQ(fresh.blockEntry(block, i), nullptr) << i;
  fill(fresh, block);
  check(fresh, block, written);
}

}  // namespace
