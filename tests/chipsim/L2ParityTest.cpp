// Parity and ECC errors injected into the simulated chip's L2 table: the entry's bits change, its
// accesses fail until it is written, and the host hears of it with the table's number and the index.
#include <gtest/gtest.h>

#include <vector>

#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Parity.h"
#include "chipsim/SchanHeader.h"
#include "chipsim/helpers/TestDma.h"

namespace {

using ChipSim::L2Parity;

std::vector<std::uint32_t> readAnswer(ChipSim::Chip& chip, ChipSim::MemoryRegion const& m,
                                      std::uint32_t index, bool* failed) {
  ChipSim::SchanHeader h;
  h.opcode = 7;
  h.dstBlk = static_cast<std::uint8_t>(m.dstBlk);
  h.accType = static_cast<std::uint8_t>(m.accType);
  std::uint32_t const req[2] = {h.encode(chip.hver()), m.startAddr + index};
  std::vector<std::uint32_t> resp(1 + m.entryWords, 0);
  *failed = chip.schanExecute(req, 2, resp.data(), static_cast<std::uint32_t>(resp.size())).failed;
  return std::vector<std::uint32_t>(resp.begin() + 1, resp.end());
}

TEST(L2ParityTest, InjectedErrorsDamageTheEntryAndAreReported) {
  struct Case {
    std::uint32_t model;
    char const* memory;
    std::uint32_t index, bit;
    bool injected;
    std::uint32_t tableId;
  } const cases[] = {
      {2, "l2Entry", 17, 20, true, L2Parity::l2TableId},
      {2, "l2Entry", 294911, 127, true, L2Parity::l2TableId},  // the last entry, its last bit
      {8, "l2EntryEccOnly", 5, 112, true, L2Parity::eccTableId},
      {7, "l2Entry", 3, 1, true, L2Parity::l2TableId},
      {2, "l2EntryEccOnly", 5, 0, false, 0},  // this chip type has no ECC-only view
      {2, "l2Entry", 294912, 0, false, 0},    // past the table
      {2, "l2Entry", 0, 128, false, 0},       // past the entry
      {2, "l2Mc", 0, 0, false, 0},            // not an L2 table
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.memory) + " model " + std::to_string(c.model) + " index " +
                 std::to_string(c.index));
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(4, c.model, 4), &dma);
    std::vector<Ozo::ParityEvent::Key> reports;
    L2Parity parity(chip, [&](Ozo::ParityEvent::Key const& k) { reports.push_back(k); });
    ChipSim::MemoryRegion const* m = chip.memory(c.memory);
    std::vector<std::uint32_t> before;
    if (m != nullptr && c.index < m->entries) {
      before.assign(m->entryWords, 0x11111111u);
      chip.entryIs(c.memory, c.index, before);
    }
    ASSERT_EQ(parity.injectIs(c.memory, c.index, c.bit), c.injected);
    if (!c.injected) {
      EXPECT_TRUE(reports.empty());
      EXPECT_EQ(parity.injected(), 0u);
      if (!before.empty()) {
        EXPECT_EQ(chip.entry(c.memory, c.index), before);
      }
      continue;
    }
    std::vector<std::uint32_t> damaged = before;
    damaged[c.bit / 32] ^= 1u << (c.bit % 32);
    EXPECT_EQ(chip.entry(c.memory, c.index), damaged);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].modId, 4u);
    EXPECT_EQ(reports[0].tableId, c.tableId);
    EXPECT_EQ(reports[0].entryIndex, c.index);
    EXPECT_TRUE(parity.damaged(c.memory, c.index));
    bool failed = false;
    readAnswer(chip, *m, c.index, &failed);
    EXPECT_TRUE(failed) << "a damaged entry cannot be read";
    // A write stores fresh bits: the entry is whole again and reads back.
    ChipSim::SchanHeader h;
    h.opcode = 9;
    h.dstBlk = static_cast<std::uint8_t>(m->dstBlk);
    h.accType = static_cast<std::uint8_t>(m->accType);
    h.dataBytes = static_cast<std::uint8_t>(4 * m->entryWords);
    std::vector<std::uint32_t> req = {h.encode(chip.hver()), m->startAddr + c.index};
    req.resize(2 + m->entryWords, 0);
    std::uint32_t ack = 0;
    EXPECT_FALSE(chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), &ack, 1).failed);
    EXPECT_FALSE(parity.damaged(c.memory, c.index));
    EXPECT_EQ(readAnswer(chip, *m, c.index, &failed), std::vector<std::uint32_t>(m->entryWords, 0));
    EXPECT_FALSE(failed);
  }
}

}  // namespace
