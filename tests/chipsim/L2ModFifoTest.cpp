// The simulated chip's FIFO records, byte for byte as the FIFO record view packs them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "chipsim/L2ModFifo.h"

namespace {

// On every model with FIFO records: entries of every width up to the widest image (words past the field
// and bits past its width are dropped), every operation, indexes up to the field's top and both entry
// widths, one unit per model, records kept in order; room made for more records now and then (and for a
// unit that gets none) changes none of them.
TEST(L2ModFifoTest, RecordsAreWhatTheRecordViewPacks) {
  ChipSim::L2ModFifo fifo("/nonexistent/fifo.sock");
  std::mt19937 rng(7);
  for (auto const& row : KeldaCentral::kChipModels) {
    std::uint32_t const bytes = ChipSim::L2ModFifo::recordBytes(row.model);
    if (bytes == 0) continue;
    SCOPED_TRACE(testing::Message() << "model " << row.model);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t n = 0; n < 64; ++n) {
      std::uint32_t const words = 1 + n % 9;  // 1 to 9 words: 9 is past the widest image
      std::vector<std::uint32_t> entry(words);
      for (auto& w : entry) w = rng();
      if (n % 8 == 0) std::fill(entry.begin(), entry.end(), ~0u);
      std::uint8_t const op = static_cast<std::uint8_t>(n % 16);
      std::uint32_t const index = n % 3 == 0 ? 0xfffffu : rng() & 0xfffffu;
      bool const wide = n % 2 == 1;
      if (n % 16 == 3) fifo.roomFor(row.model, row.model, n % 32);
      fifo.recordIs(row.model, row.model, op, index, entry.data(), words, wide);

      std::vector<std::uint8_t> record(bytes, 0);
      KeldaL2::L2ModFifoEntry view(row.chipType, record.data(), static_cast<std::uint16_t>(bytes), false, 0);
      KeldaL2::Raw256 image{};
      std::copy(entry.begin(), entry.begin() + std::min<std::uint32_t>(words, 8), image.words);
      view.l2EntryIs(image);
      view.entryAdrIs(index);
      view.operationIs(op);
      if (view.isEntryWidthValid()) view.entryWidthIs(wide ? 1 : 0);
      expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(fifo.pending(row.model), 64u);
    EXPECT_EQ(fifo.pendingRecords(row.model), expected);
    fifo.roomFor(row.model + 1000, row.model, 100);
    EXPECT_EQ(fifo.pending(row.model + 1000), 0u);
  }
  std::uint64_t models = 0;
  for (auto const& row : KeldaCentral::kChipModels) models += ChipSim::L2ModFifo::recordBytes(row.model) != 0;
  EXPECT_EQ(fifo.pendingAll(), 64 * models);
  EXPECT_EQ(fifo.deliver(), 0u);  // no socket: nothing sent, nothing lost
  EXPECT_EQ(fifo.pendingAll(), 64 * models);
}

}  // namespace
