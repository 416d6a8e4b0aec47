// The simulated chip's L2 bulk engine driven through its control register, and the bulk memories' layout.
#include <gtest/gtest.h>

#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/SchanHeader.h"
#include "chipsim/helpers/TestDma.h"

namespace {

using ChipSim::Chip;

class BulkEngineTest : public ::testing::Test {
 protected:
  explicit BulkEngineTest(std::uint32_t model = 2)
      : chip(ChipSim::catalogueChipConfig(5, model, 0), &dma), engine(chip, &fifo) {}

  std::uint32_t type() const { return KeldaCentral::getChipType(chip.chipModel()); }
  std::uint32_t words() const { return chip.memory("l2Entry")->entryWords; }
  std::vector<std::uint32_t> entry(std::uint8_t port, std::uint8_t mod, bool staticBit = false) {
    std::vector<std::uint32_t> w(words(), 0);
    KeldaL2::L2Entry e(type(), reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(4 * w.size()), false, 1);
    e.validIs(1);
    e.macAddrIs(Nexo::EthAddr::fromU64(0x001c73000000ull + port));
    e.portNumIs(port);
    e.moduleIdIs(mod);
    e.staticBitIs(staticBit ? 1 : 0);
    return w;
  }
  // Match port `port` of module `mod`, not static, and start with `action`.
  void load(std::uint8_t port, std::uint8_t mod) {
    std::vector<std::uint32_t> data(words(), 0), mask(words(), 0);
    KeldaL2::L2Entry d(type(), reinterpret_cast<std::uint8_t*>(data.data()),
                       static_cast<std::uint16_t>(4 * words()), false, 1);
    KeldaL2::L2Entry m(type(), reinterpret_cast<std::uint8_t*>(mask.data()),
                       static_cast<std::uint16_t>(4 * words()), false, 1);
    d.validIs(1);
    m.validIs(1);
    d.portNumIs(port);
    m.portNumIs(0x7f);
    d.moduleIdIs(mod);
    m.moduleIdIs(0xff);
    m.staticBitIs(1);
    chip.entryIs("l2BulkMatchData", 0, data);
    chip.entryIs("l2BulkMatchMask", 0, mask);
  }
  SchanAccel::SchanResult writeReg(char const* name, std::uint32_t value) {
    ChipSim::RegisterDef const* r = chip.registerDef(name);
    ChipSim::SchanHeader h;
    h.opcode = ChipSim::opWriteReg;
    h.dstBlk = static_cast<std::uint8_t>(r->dstBlk);
    h.accType = static_cast<std::uint8_t>(r->accType);
    h.dataBytes = 4;
    std::uint32_t req[3] = {h.encode(chip.hver()), r->addr, value};
    std::uint32_t resp[1] = {};
    return chip.schanExecute(req, 3, resp, 1);
  }
  std::vector<unsigned> ops() {
    std::vector<unsigned> out;
    std::uint32_t const n = ChipSim::L2ModFifo::recordBytes(chip.chipModel());
    auto bytes = fifo.pendingRecords(5);
    for (std::size_t i = 0; i + n <= bytes.size(); i += n) {
      KeldaL2::L2ModFifoEntry v(type(), bytes.data() + i, static_cast<std::uint16_t>(n), true, 0);
      out.push_back(v.operation());
    }
    return out;
  }

  Qit::ManualClockScope clock;
  ChipSimTest::TestDma dma;
  ChipSim::L2ModFifo fifo{"kelda-test-unbound-fifo"};
  Chip chip;
  ChipSim::L2BulkEngine engine;
};

TEST_F(BulkEngineTest, DeleteWalkTakesTimeActsOnMatchesOnlyAndReportsEach) {
  chip.entryIs("l2Entry", 10, entry(7, 3));
  chip.entryIs("l2Entry", 4000, entry(7, 3));
  chip.entryIs("l2Entry", 20, entry(7, 3, true));  // static
  chip.entryIs("l2Entry", 30, entry(8, 3));        // another port
  chip.entryIs("l2Entry", 40, entry(7, 4));        // another module
  load(7, 3);
  EXPECT_FALSE(writeReg("l2BulkControlReg", 0xb).failed);  // FIFO record, delete, start
  EXPECT_TRUE(engine.walking());
  Qit::activityManager()->runFor(0.0005);
  EXPECT_TRUE(engine.walking());  // a walk of the whole table is not instantaneous
  EXPECT_EQ(chip.reg("l2BulkControlReg") & 0x10, 0u);
  double const walk = chip.memory("l2Entry")->entries / engine.entriesPerSecond();
  Qit::activityManager()->runFor(walk + 0.002);
  EXPECT_FALSE(engine.walking());
  EXPECT_EQ(chip.reg("l2BulkControlReg"), 0x13u);  // complete, start clear
  for (std::uint32_t i : {10u, 4000u}) EXPECT_EQ(chip.entry("l2Entry", i)[0], 0u) << i;
  for (std::uint32_t i : {20u, 30u, 40u}) EXPECT_NE(chip.entry("l2Entry", i)[0], 0u) << i;
  EXPECT_EQ(ops(), (std::vector<unsigned>{KeldaL2::L2MOD_OP_BULK_DELETE, KeldaL2::L2MOD_OP_BULK_DELETE}));
}

// As the chips of a run that tells the agent they are simulated: a started walk is over when the write
// that starts it has been answered.
TEST_F(BulkEngineTest, AWalkAtOnceIsCompleteWhenItsStartIsAnswered) {
  chip.entryIs("l2Entry", chip.memory("l2Entry")->entries - 1, entry(7, 3));
  load(7, 3);
  engine.walksAtOnceIs(true);
  EXPECT_FALSE(writeReg("l2BulkControlReg", 0xb).failed);
  EXPECT_FALSE(engine.walking());
  EXPECT_EQ(chip.reg("l2BulkControlReg"), 0x13u);
  EXPECT_EQ(chip.entry("l2Entry", chip.memory("l2Entry")->entries - 1)[0], 0u);
  EXPECT_EQ(ops(), (std::vector<unsigned>{KeldaL2::L2MOD_OP_BULK_DELETE}));
}

TEST_F(BulkEngineTest, ReplaceRewritesUnderTheMaskAndNoActionOnlyReports) {
  chip.entryIs("l2Entry", 10, entry(7, 3));
  load(7, 3);
  std::vector<std::uint32_t> rd(words(), 0), rm(words(), 0);
  KeldaL2::L2Entry(type(), reinterpret_cast<std::uint8_t*>(rd.data()), 16, false, 1).staleIs(1);
  KeldaL2::L2Entry(type(), reinterpret_cast<std::uint8_t*>(rm.data()), 16, false, 1).staleIs(1);
  chip.entryIs("l2BulkReplaceData", 0, rd);
  chip.entryIs("l2BulkReplaceMask", 0, rm);
  writeReg("l2BulkControlReg", 0xd);  // FIFO record, replace, start
  engine.finish();
  auto w = chip.entry("l2Entry", 10);
  KeldaL2::L2Entry e(type(), reinterpret_cast<std::uint8_t*>(w.data()), 16, true, 1);
  EXPECT_EQ(e.stale(), 1);
  EXPECT_EQ(e.portNum(), 7);
  writeReg("l2BulkControlReg", 0x9);  // FIFO record, start, no action
  engine.finish();
  EXPECT_EQ(chip.entry("l2Entry", 10), w);
  writeReg("l2BulkControlReg", 0xa);  // delete without FIFO records
  engine.finish();
  EXPECT_EQ(chip.entry("l2Entry", 10)[0], 0u);
  EXPECT_EQ(ops(), (std::vector<unsigned>{KeldaL2::L2MOD_OP_BULK_REPLACE, KeldaL2::L2MOD_OP_BULK_NO_ACTION}));
}

TEST_F(BulkEngineTest, StopEndsAWalkAndAStalledWalkNeverCompletes) {
  chip.entryIs("l2Entry", chip.memory("l2Entry")->entries - 1, entry(7, 3));
  load(7, 3);
  engine.stalledIs(true);
  writeReg("l2BulkControlReg", 0xb);
  Qit::activityManager()->runFor(20.0);
  EXPECT_TRUE(engine.walking());
  EXPECT_EQ(engine.position(), 0u);
  EXPECT_EQ(chip.reg("l2BulkControlReg") & 0x10, 0u);
  engine.stalledIs(false);
  Qit::activityManager()->runFor(0.002);
  writeReg("l2BulkControlReg", 0x10);  // stop
  EXPECT_FALSE(engine.walking());
  EXPECT_EQ(engine.stopped(), 1u);
  Qit::activityManager()->runFor(1.0);
  EXPECT_EQ(chip.reg("l2BulkControlReg"), 0x10u);
  EXPECT_NE(chip.entry("l2Entry", chip.memory("l2Entry")->entries - 1)[0], 0u);  // never reached
  EXPECT_TRUE(ops().empty());
}

// A walk in steps that end between the slots it passes over in runs: every step ends where the clock
// says, and the entries on either side of a run's edge are all met, in slot order.
TEST_F(BulkEngineTest, AWalkInStepsStopsWhereTheClockSaysAndMeetsEveryEntry) {
  std::uint32_t const last = chip.memory("l2Entry")->entries - 1;
  std::vector<std::uint32_t> const slots{0, 7, 8, 9, 15, 16, 63, 64, 127, 128, 191, 4001, last};
  for (std::uint32_t s : slots) chip.entryIs("l2Entry", s, entry(7, 3));
  load(7, 3);
  engine.entriesPerSecondIs(13 / ChipSim::L2BulkEngine::stepSeconds);  // 13 slots a step
  writeReg("l2BulkControlReg", 0x9);                                   // FIFO record, no action, start
  for (std::uint32_t step = 1; step <= 5; ++step) {
    Qit::activityManager()->runFor(ChipSim::L2BulkEngine::stepSeconds);
    EXPECT_EQ(engine.position(), 13 * step);
  }
  EXPECT_EQ(engine.matched(), 8u);  // those below slot 65
  engine.finish();
  EXPECT_FALSE(engine.walking());
  EXPECT_EQ(engine.matched(), slots.size());
  std::vector<std::uint32_t> met;
  std::uint32_t const n = ChipSim::L2ModFifo::recordBytes(chip.chipModel());
  auto bytes = fifo.pendingRecords(5);
  for (std::size_t i = 0; i + n <= bytes.size(); i += n)
    met.push_back(
        KeldaL2::L2ModFifoEntry(type(), bytes.data() + i, static_cast<std::uint16_t>(n), true, 0).entryAdr());
  EXPECT_EQ(met, slots);
}

class BulkEngineWalkSizeTest : public BulkEngineTest {
 protected:
  BulkEngineWalkSizeTest() : BulkEngineTest(8) {}
};

// Where the register has numEntries, the walk covers that many slots.
TEST_F(BulkEngineWalkSizeTest, WalkCoversNumEntries) {
  chip.entryIs("l2Entry", 99, entry(7, 3));
  chip.entryIs("l2Entry", 100, entry(7, 3));
  load(7, 3);
  writeReg("l2BulkControlReg", 0xb | (100u << 5));
  EXPECT_EQ(engine.walkEnd(), 100u);
  Qit::activityManager()->runFor(0.002);
  EXPECT_FALSE(engine.walking());
  EXPECT_EQ(chip.entry("l2Entry", 99)[0], 0u);
  EXPECT_NE(chip.entry("l2Entry", 100)[0], 0u);
}

// Chip type 3: double-wide entries ("l2EntryDwide") are walked too, at the even slot of their pair, against
// the images' full width; the source hits live in the hit state memory, one word per slot.
class DoubleWideTest : public BulkEngineTest {
 protected:
  DoubleWideTest() : BulkEngineTest(7) {}
  std::vector<std::uint32_t> image(bool wide, std::uint8_t keyType, std::uint64_t mac) {
    std::vector<std::uint32_t> w(wide ? 7 : 4, 0);
    KeldaL2::L2Entry e(3, reinterpret_cast<std::uint8_t*>(w.data()), static_cast<std::uint16_t>(4 * w.size()),
                       false, wide ? 3 : 2);
    if (wide) {
      e.valid0Is(1);
      e.valid1Is(1);
      e.keyType0Is(keyType);
      e.keyType1Is(keyType);
    } else {
      e.validIs(1);
      e.keyTypeIs(keyType);
    }
    e.macAddrIs(Nexo::EthAddr::fromU64(0x001c73000000ull + mac));
    return w;
  }
  // Match valid entries of a key type (any key type when keyType is 0xff), and start with `control`.
  void walk(std::uint8_t keyType, std::uint32_t control) {
    start(keyType, control);
    engine.finish();
  }
  void start(std::uint8_t keyType, std::uint32_t control) {
    std::vector<std::uint32_t> data(7, 0), mask(7, 0);
    KeldaL2::L2Entry d(3, reinterpret_cast<std::uint8_t*>(data.data()), 28, false, 2);
    KeldaL2::L2Entry m(3, reinterpret_cast<std::uint8_t*>(mask.data()), 28, false, 2);
    d.validIs(1);
    m.validIs(1);
    if (keyType != 0xff) {
      d.keyTypeIs(keyType);
      m.keyTypeIs(0xf);
    }
    chip.entryIs("l2BulkMatchData", 0, data);
    chip.entryIs("l2BulkMatchMask", 0, mask);
    fifo.pendingDel(5);
    writeReg("l2BulkControlReg", control | chip.memory("l2Entry")->entries << 7);  // numEntries: every slot
  }
  // The pending records: slot, operation and width.
  std::vector<std::tuple<std::uint32_t, unsigned, unsigned>> records() {
    std::vector<std::tuple<std::uint32_t, unsigned, unsigned>> out;
    auto bytes = fifo.pendingRecords(5);
    for (std::size_t i = 0; i + 40 <= bytes.size(); i += 40) {
      KeldaL2::L2ModFifoEntry v(3, bytes.data() + i, 40, true, 0);
      out.emplace_back(v.entryAdr(), v.operation(), v.entryWidth());
    }
    return out;
  }
};

TEST_F(DoubleWideTest, WalkMeetsDoubleWideEntriesAtTheirPairsEvenSlot) {
  chip.entryIs("l2Entry", 10, image(false, 0, 10));
  chip.entryIs("l2EntryDwide", 6, image(true, 1, 12));  // slots 12 and 13
  chip.entryIs("l2EntryDwide", 7, image(true, 1, 14));
  std::uint32_t const lastPair = chip.memory("l2EntryDwide")->entries - 1;
  chip.entryIs("l2EntryDwide", lastPair, image(true, 1, 99));
  walk(0xff, 0x9);  // report everything valid
  using R = std::tuple<std::uint32_t, unsigned, unsigned>;
  unsigned const none = KeldaL2::L2MOD_OP_BULK_NO_ACTION, del = KeldaL2::L2MOD_OP_BULK_DELETE;
  EXPECT_EQ(records(),
            (std::vector<R>{{10, none, 0}, {12, none, 1}, {14, none, 1}, {2 * lastPair, none, 1}}));
  // The wide record carries the whole entry.
  auto bytes = fifo.pendingRecords(5);
  KeldaL2::L2ModFifoEntry v(3, bytes.data() + 40, 40, true, 0);
  auto const img = v.l2Entry();
  EXPECT_EQ(std::vector<std::uint32_t>(img.words, img.words + 7), image(true, 1, 12));

  walk(1, 0xb);  // delete key type 1: the double-wide entries only
  EXPECT_EQ(records(), (std::vector<R>{{12, del, 1}, {14, del, 1}, {2 * lastPair, del, 1}}));
  EXPECT_EQ(chip.entry("l2EntryDwide", 6), std::vector<std::uint32_t>(7, 0));
  EXPECT_EQ(chip.entry("l2Entry", 10), image(false, 0, 10));
}

// A walk in steps over a table with entries of both sizes, placed on either side of the eight-slot runs it
// passes over (a step of 13 slots leaves it at odd slots too): every step ends where the clock says, and
// every entry is met once, in slot order (at an even slot, the double-wide entry of its pair first).
TEST_F(DoubleWideTest, AWalkInStepsMeetsEntriesOfBothSizesInSlotOrder) {
  std::uint32_t const lastPair = chip.memory("l2EntryDwide")->entries - 1;
  for (std::uint32_t s : {1u, 7u, 8u, 21u, 31u, 65u}) chip.entryIs("l2Entry", s, image(false, 0, s));
  for (std::uint32_t p : {2u, 10u, 12u, 20u, 32u, lastPair})
    chip.entryIs("l2EntryDwide", p, image(true, 1, 2 * p));
  engine.entriesPerSecondIs(13 / ChipSim::L2BulkEngine::stepSeconds);  // 13 slots a step
  start(0xff, 0x9);                                                    // report everything valid
  for (std::uint32_t step = 1; step <= 6; ++step) {
    Qit::activityManager()->runFor(ChipSim::L2BulkEngine::stepSeconds);
    EXPECT_EQ(engine.position(), 13 * step);
  }
  engine.finish();
  EXPECT_FALSE(engine.walking());
  using R = std::tuple<std::uint32_t, unsigned, unsigned>;
  unsigned const none = KeldaL2::L2MOD_OP_BULK_NO_ACTION;
  EXPECT_EQ(records(), (std::vector<R>{{1, none, 0},
                                       {4, none, 1},
                                       {7, none, 0},
                                       {8, none, 0},
                                       {20, none, 1},
                                       {21, none, 0},
                                       {24, none, 1},
                                       {31, none, 0},
                                       {40, none, 1},
                                       {64, none, 1},
                                       {65, none, 0},
                                       {2 * lastPair, none, 1}}));
}

TEST_F(DoubleWideTest, HitStateWordsSetAndClearTheEntrysHitBits) {
  ChipSim::L2SourceHits hits(chip);
  ChipSim::MemoryRegion const* state = chip.memory(ChipSim::hitStateMemory);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->entries, chip.memory("l2Entry")->entries);
  chip.entryIs("l2Entry", 3, image(false, 0, 3));
  chip.entryIs("l2EntryDwide", 2, image(true, 1, 4));  // slot 4
  auto bits = [&](bool wide, std::uint32_t index) {
    auto w = chip.entry(wide ? "l2EntryDwide" : "l2Entry", index);
    KeldaL2::L2Entry e(3, reinterpret_cast<std::uint8_t*>(w.data()), static_cast<std::uint16_t>(4 * w.size()),
                       true, wide ? 3 : 2);
    return std::make_pair(int(e.hitsa()), int(e.localSa()));
  };
  EXPECT_TRUE(hits.sourceSeenIs(3));
  EXPECT_TRUE(hits.sourceSeenIs(4));
  EXPECT_FALSE(hits.sourceSeenIs(5));  // the pair's second slot holds no entry of its own
  EXPECT_EQ(bits(false, 3), std::make_pair(1, 1));
  EXPECT_EQ(bits(true, 2), std::make_pair(1, 1));
  EXPECT_EQ(chip.entry(ChipSim::hitStateMemory, 4)[0], 3u);
  // A write that keeps the local bit clears the source hit only; a zero word clears both.
  chip.entryIs(ChipSim::hitStateMemory, 3, {ChipSim::L2SourceHits::hitStateLocalSa});
  EXPECT_EQ(bits(false, 3), std::make_pair(0, 1));
  chip.entryIs(ChipSim::hitStateMemory, 4, {0});
  EXPECT_EQ(bits(true, 2), std::make_pair(0, 0));
  EXPECT_EQ(hits.cleared(), 2u);
}

// The bulk images of chip types 1 to 3 are the bulk memory's four entries: a write past its last entry
// gets the chip's error.
TEST(BulkLayoutTest, ImagesAreTheBulkMemorysEntriesAndNothingLiesPastIt) {
  struct Case {
    std::uint32_t model;
  } const cases[] = {{8}, {7}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    ChipSimTest::TestDma dma;
    Chip chip(ChipSim::catalogueChipConfig(5, c.model, 0), &dma);
    ChipSim::MemoryRegion const* bulk = chip.memory("l2Bulk");
    ASSERT_NE(bulk, nullptr);
    ASSERT_EQ(bulk->entries, 4u);
    char const* names[] = {"l2BulkMatchData", "l2BulkMatchMask", "l2BulkReplaceData", "l2BulkReplaceMask"};
    for (std::uint32_t i = 0; i < 4; ++i) {
      ChipSim::MemoryRegion const* m = chip.memory(names[i]);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->startAddr, bulk->startAddr + i);
      EXPECT_EQ(m->entries, 4 - i);
      std::vector<std::uint32_t> w(bulk->entryWords, 0x100 + i);
      chip.entryIs(names[i], 0, w);
      EXPECT_EQ(chip.entry("l2Bulk", i), w);  // one storage under both names
    }
    for (std::uint32_t past : {4u, 5u, 6u}) {
      ChipSim::SchanHeader h;
      h.opcode = ChipSim::opWriteMem;
      h.dstBlk = static_cast<std::uint8_t>(bulk->dstBlk);
      h.accType = static_cast<std::uint8_t>(bulk->accType);
      h.dataBytes = 4;
      std::uint32_t req[3] = {h.encode(0), bulk->startAddr + past, 1};
      std::uint32_t resp[1] = {};
      auto const r = chip.schanExecute(req, 3, resp, 1);
      EXPECT_TRUE(r.failed) << past;
      EXPECT_EQ(r.failedAddr, bulk->startAddr + past);
    }
  }
}

}  // namespace
