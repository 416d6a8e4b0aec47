// L2 table bulk reads by DMA and their recovery from a failed entry, through the ring and the simulated chip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "schan/KeldaL2ReadMemBulkSchanCmd.h"
#include "src/schan/helpers/MacPath.h"
#include "support/ExpectAssert.h"

using namespace MacPathTest;

namespace {

class ReaderDouble : public KeldaL2::L2TableReadSmIf {
 public:
  void handleSchanResult(std::uint64_t const& transactionId, bool tableRead) override {
    results.push_back(transactionId);
    read.push_back(tableRead);
  }
  std::vector<bool> read;
  std::vector<std::uint64_t> results;
};

constexpr std::uint32_t kEntries = 10000;
constexpr std::uint32_t kBytes = 16;

class BulkReadTest : public MacPathFixture {
 protected:
  void SetUp() override {
    build(2, 4, 1);
    param = KeldaL2::L2MemRegInfo::memRegParam(2, KeldaL2::l2Entry);
    // Every entry different, so that a misplaced one shows.
    for (std::uint32_t i = 0; i < kEntries; ++i)
      m().chip.entryIs("l2Entry", i, {i * 4 + 1, i * 4 + 2, i, ~i});
    bus = dma.alloc(kEntries * kBytes);
    image = dma.host(bus);
  }
  Module& m() { return *mods[0]; }
  std::vector<std::uint32_t> imageEntry(std::uint32_t i) const {
    std::vector<std::uint32_t> w(4);
    std::memcpy(w.data(), image + i * kBytes, kBytes);
    return w;
  }
  Qit::Ptr<KeldaL2::KeldaL2SchanTblReadCmds> readBatch(std::uint64_t txn) {
    auto batch = KeldaL2::keldaL2SchanTblReadCmdsFactory(txn, &reader, m().info.modId());
    KeldaL2::appendL2TableReads(*batch, m().hver(), m().mask, bus, kEntries, 2, m().info.modId(), image,
                                m().accel.ptr(), &m().programmer);
    return batch;
  }
  KeldaL2::KeldaMacTblReadSchanCmd* cmdAt(SchanAccel::SchanCmds const& b, std::uint32_t i) {
    return dynamic_cast<KeldaL2::KeldaMacTblReadSchanCmd*>(b.cmd(i).ptr());
  }

  KeldaL2::L2MemRegParam::PtrConst param;
  std::uint32_t bus = 0;
  std::uint8_t* image = nullptr;
  ReaderDouble reader;
};

TEST_F(BulkReadTest, TenThousandEntriesInFiveReadsFillTheCache) {
  auto batch = readBatch(7);
  ASSERT_EQ(batch->cmdCount(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    auto* c = cmdAt(*batch, i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pos(), i * 2048);
    EXPECT_EQ(c->count(), i < 4 ? 2048u : 1808u);
    EXPECT_EQ(c->dmaAddr(), bus + i * 2048 * kBytes);
  }
  // The message of the last read.
  std::uint32_t msg[5];
  cmdAt(*batch, 4)->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(msg));
  EXPECT_EQ(msg[0], 0x14000000u + param->accType() * 0x4000u + param->dstBlk() * 0x80000u);
  EXPECT_EQ(msg[1], param->startAddr() + 8192);
  EXPECT_EQ(msg[2], bus + 8192 * kBytes);
  EXPECT_EQ(msg[3], kBytes);
  EXPECT_EQ(msg[4], 1808u);

  m().accel->cmdBatchEnqIs(batch);
  run();
  EXPECT_EQ(reader.results, (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(reader.read, std::vector<bool>{true});
  for (std::uint32_t i = 0; i < kEntries; ++i) ASSERT_EQ(imageEntry(i), m().chip.entry("l2Entry", i)) << i;
  EXPECT_TRUE(m().programmer.clears.empty());
}

TEST_F(BulkReadTest, AFailedEntryIsClearedLeftZeroAndTheRestReadAgain) {
  m().chip.faults().errorAtIs(param->startAddr() + 3000);
  m().accel->cmdBatchEnqIs(readBatch(8));
  run();
  // The reader hears of its batch once, after the re-reads around entry 3000 have landed: a table read
  // (the failed entry is lost, not the table).
  EXPECT_EQ(reader.results, (std::vector<std::uint64_t>{8}));
  EXPECT_EQ(reader.read, std::vector<bool>{true});
  EXPECT_EQ(m().programmer.clears, (std::vector<Clear>{{KeldaL2::l2Entry, 3000, 1, true}}));
  EXPECT_EQ(m().chip.messages(), 5u + 2u);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    auto const expect = i == 3000 ? std::vector<std::uint32_t>(4, 0) : m().chip.entry("l2Entry", i);
    ASSERT_EQ(imageEntry(i), expect) << i;
  }
}

// A read with a second failed entry, in another range or in the re-read of the first one's range, or over
// a range that fails as a whole, is reported unread: only the first failed entry is cleared, and nothing is
// read again past the second failure.
TEST_F(BulkReadTest, ASecondFailedEntryLeavesTheTableUnreadAndEndsTheClears) {
  struct Case {
    char const* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> faults;  // (first entry, entries)
    std::uint32_t clearedEntry;
    std::uint32_t messages;  // the chip's, reads and the one clear (counted by the programmer double)
  } const cases[] = {
      // Read 1 fails at 3000 (cleared, re-read 2048..2999 and 3001..4095 after the first read's batch),
      // read 3 at 7000: 5 reads and 2 re-reads, the second of which is never needed.
      {"two ranges", {{3000, 1}, {7000, 1}}, 3000, 5u + 2u},
      // The re-read of 3001..4095 fails at 3001.
      {"the re-read", {{3000, 2}}, 3000, 5u + 2u},
      // Every read fails at its first entry: one clear, then nothing is read again.
      {"the whole table", {{0, kEntries}}, 0, 5u + 1u},
  };
  std::uint64_t txn = 20;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    m().chip.faults().clear();
    m().programmer.clears.clear();
    reader.results.clear();
    reader.read.clear();
    for (auto const& [first, n] : c.faults) m().chip.faults().errorInIs(param->startAddr() + first, n);
    std::uint64_t const before = m().chip.messages();
    m().accel->cmdBatchEnqIs(readBatch(++txn));
    run();
    EXPECT_EQ(reader.results, (std::vector<std::uint64_t>{txn}));
    EXPECT_EQ(reader.read, std::vector<bool>{false});
    EXPECT_EQ(m().programmer.clears, (std::vector<Clear>{{KeldaL2::l2Entry, c.clearedEntry, 1, true}}));
    EXPECT_EQ(m().chip.messages() - before, c.messages);
  }
}

// A read whose completion never came, which the ring ends at its completion time-out, read nothing: the
// reader hears that the table is unread, not an empty table.
TEST_F(BulkReadTest, AReadTheRingEndedUnreadIsReportedUnread) {
  m().accel->cmdRing()->completionTimeoutIs(1.0);
  m().chip.faults().loseCompletionsIs(1);
  m().accel->cmdBatchEnqIs(readBatch(9));
  Qit::activityManager()->runFor(2.0);
  EXPECT_EQ(reader.results, (std::vector<std::uint64_t>{9}));
  EXPECT_EQ(reader.read, std::vector<bool>{false});
}

TEST_F(BulkReadTest, RecoveryRangesAroundTheFailedEntry) {
  struct Case {
    std::uint32_t pos, count, failed;
    bool valid;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reReads;  // (pos, count)
    std::uint32_t zeroFrom, zeroTo;                                // entries zeroed, inclusive
  } const cases[] = {
      {2048, 2048, 3000, true, {{2048, 952}, {3001, 1095}}, 2048, 3000},  // the worked example
      {2048, 2048, 2048, true, {{2049, 2047}}, 2048, 2048},               // first of the range
      {2048, 2048, 4095, true, {{2048, 2047}}, 2048, 4095},               // last of the range
      {500, 1, 500, true, {}, 500, 500},                                  // the only entry
      {2048, 2048, 2047, false, {}, 1, 0},                                // one below
      {2048, 2048, 4096, false, {}, 1, 0},                                // one above
  };
  for (auto const& c : cases) {
    std::memset(image, 0xab, kEntries * kBytes);
    m().programmer.clears.clear();
    auto cmd = KeldaL2::keldaMacTblReadSchanCmdFactory(m().hver(), m().mask, bus + c.pos * kBytes, c.pos,
                                                       c.count, 2, KeldaL2::l2Entry, m().info.modId(), image,
                                                       m().accel.ptr(), &m().programmer);
    std::uint32_t const addr = param->startAddr() + c.failed;
    ASSERT_EQ(cmd->isFailedAddrValid(addr), c.valid) << c.failed;
    if (!c.valid) continue;
    cmd->handleCmdError(addr);
    auto spawned = cmd->maybeSpawnCmdBatch(addr);
    ASSERT_EQ(spawned->cmdCount(), c.reReads.size()) << c.failed;
    for (std::uint32_t i = 0; i < c.reReads.size(); ++i) {
      auto* r = cmdAt(*spawned, i);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->pos(), c.reReads[i].first);
      EXPECT_EQ(r->count(), c.reReads[i].second);
      EXPECT_EQ(r->dmaAddr(), bus + r->pos() * kBytes);
      EXPECT_EQ(r->programmer(), &m().programmer);  // a re-read recovers the same way
    }
    for (std::uint32_t i = c.pos - (c.pos > 0 ? 1 : 0); i <= c.zeroTo + 1; ++i) {
      bool const zero = i >= c.zeroFrom && i <= c.zeroTo;
      EXPECT_EQ(image[i * kBytes], zero ? 0 : 0xab) << "failed " << c.failed << " entry " << i;
    }
    EXPECT_EQ(m().programmer.clears, (std::vector<Clear>{{KeldaL2::l2Entry, c.failed, 1, true}}));
  }
}

TEST_F(BulkReadTest, OnADoubleWideChipThePairIsClearedAndTheBaseReadCannotSpawn) {
  ProgrammerDouble wide(KeldaCentral::ChipInfo(7, "chip7"));
  std::vector<std::uint8_t> buf(16 * 4096);
  auto cmd = KeldaL2::keldaMacTblReadSchanCmdFactory(4, m().mask, 0, 0, 4096, 7, KeldaL2::l2Entry,
                                                     m().info.modId(), buf.data(), nullptr, &wide);
  auto p7 = KeldaL2::L2MemRegInfo::memRegParam(7, KeldaL2::l2Entry);
  cmd->handleCmdError(p7->startAddr() + 3001);
  EXPECT_EQ(wide.clears, (std::vector<Clear>{{KeldaL2::l2Entry, 3000, 2, true}}));

  auto plain = KeldaL2::readMemBulkSchanCmdFactory(m().mask, 0, 0, 4, 2, KeldaL2::l2Mc, m().info.modId(),
                                                   buf.data(), nullptr);
  EXPECT_EQ(plain->dwc_write(), 5u);
  EXPECT_EQ(plain->dwc_read(), 0u);
  auto pMc = KeldaL2::L2MemRegInfo::memRegParam(2, KeldaL2::l2Mc);
  plain->handleCmdError(pMc->startAddr() + 1);  // zeroes, clears nothing
  EXPECT_QIT_ASSERT(plain->maybeSpawnCmdBatch(pMc->startAddr() + 1),
                    "0 && \"unimplemented overridable function\"");
  auto none = KeldaL2::readMemBulkSchanCmdFactory(m().mask, 0, 0, 4, 2, KeldaL2::l2EntryDwide,
                                                  m().info.modId(), buf.data(), nullptr);
  std::uint32_t msg[5];
  EXPECT_QIT_ASSERT(none->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(msg)), "memParamInfo");
}

TEST_F(BulkReadTest, HeaderVersion3PutsBlockAndAccessTypeElsewhere) {
  auto cmd = KeldaL2::readMemBulkSchanCmdFactory(m().mask, 0, 0, 1, 2, KeldaL2::l2Entry, m().info.modId(),
                                                 image, nullptr);
  std::uint32_t msg[5];
  cmd->hverIs(3);
  cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(msg));
  EXPECT_EQ(msg[0], 5u << 26 | (param->dstBlk() & 0x3fu) << 20 | (param->accType() & 0x7u) << 14);
  cmd->hverIs(0);
  cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(msg));
  EXPECT_EQ(msg[0], 5u << 26 | (param->dstBlk() & 0x7fu) << 19 | (param->accType() & 0x1fu) << 14);
}

TEST_F(BulkReadTest, ABatchFinishingAfterItsReaderWentReportsToNobody) {
  auto gone = std::make_unique<ReaderDouble>();
  auto batch = KeldaL2::keldaL2SchanTblReadCmdsFactory(9, gone.get(), m().info.modId());
  KeldaL2::appendL2TableReads(*batch, m().hver(), m().mask, bus, 16, 2, m().info.modId(), image,
                              m().accel.ptr(), &m().programmer);
  m().accel->cmdBatchEnqIs(batch);
  gone.reset();
  EXPECT_EQ(batch->l2TableReadSm(), nullptr);
  run();  // completes without reaching the gone reader
  EXPECT_EQ(m().chip.messages(), 1u);
}

}  // namespace
