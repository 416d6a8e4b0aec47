#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/SchanHeader.h"
#include "chipsim/helpers/TestDma.h"
#include "support/ExpectAssert.h"

using ChipSim::Chip;
using ChipSim::ChipConfig;
using ChipSim::SchanHeader;

namespace {

// Header words as the senders write them, built independently of the chip's own encoder.
std::uint32_t hdr(std::uint32_t hver, std::uint32_t opcode, std::uint32_t blk, std::uint32_t acc,
                  std::uint32_t bytes) {
  std::uint32_t w = opcode << 26 | (bytes & 0x7c) << 7;
  if (hver == 3) return w | (blk & 0x3f) << 20 | (acc & 0x7) << 14;
  return w | (blk & 0x7f) << 19 | (acc & 0x1f) << 14;
}

TEST(SchanHeaderTest, DecodesBothLayouts) {
  struct Case {
    std::uint32_t word, hver;
    unsigned opcode, blk, acc, bytes;
    bool ebit;
    unsigned ecode;
  } const cases[] = {
      // An L2 insert of a 4-word entry, access type 4, block 1, on a version other than 3.
      {0x90090800u, 0, 36, 1, 4, 16, false, 0},
      {36u << 26 | 1u << 19 | 4u << 14 | 16u << 7, 2, 36, 1, 4, 16, false, 0},
      // Version 3: block 16 at bits 25..20, access type 0, a 4-word and a 7-word entry.
      {36u << 26 | 16u << 20 | 16u << 7, 3, 36, 16, 0, 16, false, 0},
      {36u << 26 | 16u << 20 | 28u << 7, 3, 36, 16, 0, 28, false, 0},
      // The same word read under the other layout lands elsewhere: block 32, access type 0.
      {36u << 26 | 16u << 20 | 16u << 7, 0, 36, 32, 0, 16, false, 0},
      // The largest data byte count, and an answer with the error bit and code 3.
      {9u << 26 | 124u << 7, 0, 9, 0, 0, 124, false, 0},
      {37u << 26 | 1u << 6 | 3u << 4, 0, 37, 0, 0, 0, true, 3},
      // A bulk read header as the senders build it: 0x14000000 + access type x 0x4000 + block x 0x80000.
      {0x14000000u + 2 * 0x4000u + 5 * 0x80000u, 1, 5, 5, 2, 0, false, 0},
  };
  for (auto const& c : cases) {
    SchanHeader h = SchanHeader::decode(c.word, c.hver);
    EXPECT_EQ(h.opcode, c.opcode) << std::hex << c.word;
    EXPECT_EQ(h.dstBlk, c.blk) << std::hex << c.word;
    EXPECT_EQ(h.accType, c.acc) << std::hex << c.word;
    EXPECT_EQ(h.dataBytes, c.bytes) << std::hex << c.word;
    EXPECT_EQ(h.ebit, c.ebit) << std::hex << c.word;
    EXPECT_EQ(h.ecode, c.ecode) << std::hex << c.word;
    EXPECT_EQ(h.encode(c.hver), c.word) << std::hex << c.word;
  }
}

TEST(SchanHeaderTest, EncodingCutsFieldsToTheLayout) {
  SchanHeader h;
  h.opcode = 36;
  h.accType = 14;
  h.dstBlk = 0x45;
  // Version 3 keeps 3 bits of the access type (6) and 6 of the block (5); the others 5 and 7.
  EXPECT_EQ(SchanHeader::decode(h.encode(3), 3).accType, 6);
  EXPECT_EQ(SchanHeader::decode(h.encode(3), 3).dstBlk, 5);
  EXPECT_EQ(SchanHeader::decode(h.encode(0), 0).accType, 14);
  EXPECT_EQ(SchanHeader::decode(h.encode(0), 0).dstBlk, 0x45);
  EXPECT_EQ(h.encode(3) & 0x000e0000u, 0u);  // bits 19..17 stay zero under version 3
  EXPECT_EQ(h.encode(0) & 0xfu, 0u);
}

// A chip with one 4-word table, one 3-word table, a 32-bit and a 64-bit register.
ChipConfig config(std::uint32_t modId, std::uint32_t hver = 0) {
  ChipConfig c;
  c.modId = modId;
  c.chipModel = 2;
  c.hver = hver;
  c.layout.memories = {{"L2_ENTRY", 1, 4, 0x1000000, 8192, 4}, {"VFI", 0x45, 14, 0x2000000, 16, 3}};
  c.layout.registers = {{"CTRL", 2, 3, 0x300, 1}, {"WIDE", 2, 3, 0x304, 2}};
  return c;
}

struct Msg {
  std::vector<std::uint32_t> req;
  std::vector<std::uint32_t> resp;
  SchanAccel::SchanResult result;
};

Msg send(Chip& chip, std::vector<std::uint32_t> req, std::uint32_t respWords) {
  Msg m;
  m.req = std::move(req);
  m.resp.assign(respWords, 0);
  m.result =
      chip.schanExecute(m.req.data(), static_cast<std::uint32_t>(m.req.size()), m.resp.data(), respWords);
  return m;
}

class ChipFixture : public ::testing::Test {
 protected:
  ChipSimTest::TestDma dma;
};

TEST_F(ChipFixture, MemoryWriteThenReadAnswersTheWords) {
  Chip chip(config(0), &dma);
  Msg w = send(chip, {hdr(0, 9, 1, 4, 16), 0x1000000 + 7, 11, 22, 33, 44}, 1);
  EXPECT_FALSE(w.result.failed);
  EXPECT_TRUE(w.result.completed);
  EXPECT_EQ(w.resp[0] & 0xfc000040u, 0x28000000u);  // opcode 10, no error bit
  EXPECT_EQ(chip.entry("L2_ENTRY", 7), (std::vector<std::uint32_t>{11, 22, 33, 44}));

  Msg r = send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 7}, 5);
  EXPECT_FALSE(r.result.failed);
  SchanHeader h = SchanHeader::decode(r.resp[0], 0);
  EXPECT_EQ(h.opcode, 8);
  EXPECT_EQ(h.dataBytes, 16);
  EXPECT_FALSE(h.ebit);
  EXPECT_EQ(std::vector<std::uint32_t>(r.resp.begin() + 1, r.resp.end()),
            (std::vector<std::uint32_t>{11, 22, 33, 44}));

  // An entry never written reads as zeros; a short write leaves the rest of the entry zero.
  EXPECT_EQ(chip.entry("L2_ENTRY", 8), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  send(chip, {hdr(0, 9, 1, 4, 8), 0x1000000 + 7, 5, 6}, 1);
  EXPECT_EQ(chip.entry("L2_ENTRY", 7), (std::vector<std::uint32_t>{5, 6, 0, 0}));
  EXPECT_EQ(chip.image().entryCount(), 1u);
}

TEST_F(ChipFixture, HeaderVersion3ChipReadsItsOwnLayout) {
  Chip chip(config(0, 3), &dma);
  // VFI sits in block 0x45, access type 14; on a version-3 chip these are block 5, access type 6.
  Msg w = send(chip, {hdr(3, 9, 0x45, 14, 12), 0x2000000 + 2, 1, 2, 3}, 1);
  EXPECT_FALSE(w.result.failed);
  EXPECT_EQ(chip.entry("VFI", 2), (std::vector<std::uint32_t>{1, 2, 3}));
  // Sent in the other layout, the same fields name a block the chip does not have.
  Msg wrong = send(chip, {hdr(0, 9, 0x45, 14, 12), 0x2000000 + 2, 1, 2, 3}, 1);
  EXPECT_TRUE(wrong.result.failed);
}

TEST_F(ChipFixture, RegistersOfOneAndTwoWords) {
  Chip chip(config(0), &dma);
  send(chip, {hdr(0, 13, 2, 3, 4), 0x300, 0xdeadbeef}, 1);
  send(chip, {hdr(0, 13, 2, 3, 8), 0x304, 0x11111111, 0x22222222}, 1);
  EXPECT_EQ(chip.reg("CTRL"), 0xdeadbeefu);
  EXPECT_EQ(chip.reg("WIDE"), 0x2222222211111111ull);
  Msg r = send(chip, {hdr(0, 11, 2, 3, 0), 0x304}, 3);
  EXPECT_EQ(SchanHeader::decode(r.resp[0], 0).opcode, 12);
  EXPECT_EQ(SchanHeader::decode(r.resp[0], 0).dataBytes, 8);
  EXPECT_EQ(r.resp[1], 0x11111111u);
  EXPECT_EQ(r.resp[2], 0x22222222u);
}

TEST_F(ChipFixture, BadMessagesAreAnsweredWithAnErrorAndTheFailedAddress) {
  Chip chip(config(0), &dma);
  struct Case {
    const char* what;
    std::vector<std::uint32_t> req;
    std::uint32_t failedAddr;
    std::uint8_t code;
  } const cases[] = {
      {"address past the table",
       {hdr(0, 9, 1, 4, 16), 0x1000000 + 8192, 1, 2, 3, 4},
       0x1000000 + 8192,
       ChipSim::errAddress},
      {"wrong block", {hdr(0, 7, 2, 4, 0), 0x1000000}, 0x1000000, ChipSim::errAddress},
      {"no such register", {hdr(0, 11, 2, 3, 0), 0x308}, 0x308, ChipSim::errAddress},
      {"data beyond the message", {hdr(0, 9, 1, 4, 16), 0x1000000, 1}, 0x1000000, ChipSim::errAddress},
      {"unknown opcode", {hdr(0, 40, 1, 4, 0), 0x1000000}, 0x1000000, ChipSim::errOpcode},
      {"L2 insert before the L2 table exists",
       {hdr(0, 36, 1, 4, 16), 0x1000000, 0, 0, 0, 0},
       0x1000000,
       ChipSim::errOpcode},
  };
  for (auto const& c : cases) {
    Msg m = send(chip, c.req, 1);
    EXPECT_TRUE(m.result.failed) << c.what;
    EXPECT_EQ(m.result.failedAddr, c.failedAddr) << c.what;
    EXPECT_EQ(m.result.errorCode, c.code) << c.what;
    SchanHeader h = SchanHeader::decode(m.resp[0], 0);
    EXPECT_TRUE(h.ebit) << c.what;
    EXPECT_EQ(h.ecode, c.code) << c.what;
  }
  EXPECT_EQ(chip.image().entryCount(), 0u);
  EXPECT_EQ(chip.errors(), std::size(cases));
}

TEST_F(ChipFixture, OpcodeHandlerExtendsTheChip) {
  Chip chip(config(0), &dma);
  chip.opcodeHandlerIs(ChipSim::opL2Insert, [](Chip& c, Chip::Request const& r) {
    c.storeEntry(*c.memory("L2_ENTRY"), 3, r.words + 2, 4);
    r.resp[0] = SchanHeader{ChipSim::opL2InsertAck, 0, 0, 0, false, 0}.encode(c.hver());
    return SchanAccel::SchanResult{};
  });
  Msg m = send(chip, {0x90090800u, 0x1000000, 9, 8, 7, 6}, 1);
  EXPECT_FALSE(m.result.failed);
  EXPECT_EQ(m.resp[0] >> 26, 37u);
  EXPECT_EQ(chip.entry("L2_ENTRY", 3), (std::vector<std::uint32_t>{9, 8, 7, 6}));
  // A handler of an opcode the chip executes itself takes its place; taking it away leaves none.
  chip.opcodeHandlerIs(ChipSim::opReadMem, [](Chip&, Chip::Request const& r) {
    r.resp[0] = 0x5a5a;
    return SchanAccel::SchanResult{};
  });
  EXPECT_EQ(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 3}, 5).resp[0], 0x5a5au);
  chip.opcodeHandlerIs(ChipSim::opReadMem, nullptr);
  Msg const none = send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 3}, 5);
  EXPECT_TRUE(none.result.failed);
  EXPECT_EQ(none.result.errorCode, ChipSim::errOpcode);
  EXPECT_FALSE(
      send(chip, {hdr(0, 9, 1, 4, 16), 0x1000000 + 7, 1, 2, 3, 4}, 1).result.failed);  // the others stay
}

TEST_F(ChipFixture, BulkWriteFromDmaAndBulkReadIntoAnotherBlockGiveEqualBytes) {
  Chip chip(config(0), &dma);
  std::uint32_t const n = 5000, bytes = n * 16;
  std::uint32_t const src = dma.alloc(bytes), dst = dma.alloc(bytes);
  for (std::uint32_t i = 0; i < bytes; ++i) dma.host(src)[i] = static_cast<std::uint8_t>(i * 7 + 3);
  Msg w = send(chip, {hdr(0, 6, 1, 4, 0), 0x1000000 + 100, src, 16, n}, 0);
  ASSERT_FALSE(w.result.failed);
  Msg r = send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000 + 100, dst, 16, n}, 0);
  ASSERT_FALSE(r.result.failed);
  EXPECT_EQ(std::memcmp(dma.host(src), dma.host(dst), bytes), 0);
  std::uint32_t word;
  std::memcpy(&word, dma.host(src) + 16 * 4999, 4);
  EXPECT_EQ(chip.entry("L2_ENTRY", 100 + 4999)[0], word);
}

TEST_F(ChipFixture, BulkTransfersCheckTheirRange) {
  Chip chip(config(0), &dma);
  std::uint32_t const buf = dma.alloc(64);
  // Past the end of the table, past the end of the DMA block, and an entry size that is not whole words.
  EXPECT_EQ(send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000 + 8190, buf, 16, 4}, 0).result.failedAddr,
            0x1000000u + 8192);
  EXPECT_TRUE(send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000, buf, 16, 5}, 0).result.failed);
  EXPECT_TRUE(send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000, buf, 6, 2}, 0).result.failed);
  EXPECT_TRUE(send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000, 0x1234, 16, 1}, 0).result.failed);
  EXPECT_FALSE(send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000, buf, 16, 0}, 0).result.failed);
}

TEST_F(ChipFixture, ErrorForTheNextCommandsExecutesNothing) {
  Chip chip(config(0), &dma);
  chip.faults().errorNextIs(2, 3);
  for (int i = 0; i < 3; ++i) {
    Msg m = send(chip, {hdr(0, 9, 1, 4, 16), 0x1000000 + static_cast<std::uint32_t>(i), 1, 1, 1, 1}, 1);
    EXPECT_EQ(m.result.failed, i < 2) << i;
    if (i < 2) {
      EXPECT_EQ(m.result.failedAddr, 0x1000000u + i);
      EXPECT_EQ(SchanHeader::decode(m.resp[0], 0).ecode, 3);
    }
  }
  EXPECT_EQ(chip.image().entryCount(), 1u);
}

TEST_F(ChipFixture, FaultyAddressStopsABulkReadThere) {
  Chip chip(config(0), &dma);
  for (std::uint32_t i = 0; i < 8; ++i) chip.entryIs("L2_ENTRY", i, {i + 1, 0, 0, 0});
  chip.faults().errorAtIs(0x1000000 + 5);
  std::uint32_t const buf = dma.alloc(8 * 16);
  Msg m = send(chip, {hdr(0, 5, 1, 4, 0), 0x1000000, buf, 16, 8}, 0);
  EXPECT_TRUE(m.result.failed);
  EXPECT_EQ(m.result.failedAddr, 0x1000000u + 5);
  EXPECT_EQ(m.result.errorCode, ChipSim::errParity);
  auto word = [&](std::uint32_t i) {
    std::uint32_t w;
    std::memcpy(&w, dma.host(buf) + i * 16, 4);
    return w;
  };
  EXPECT_EQ(word(4), 5u);
  EXPECT_EQ(word(5), 0u);  // the failed entry and the ones after it are not transferred
  EXPECT_EQ(word(7), 0u);
  // A read of the faulty entry fails too; reads around it do not.
  EXPECT_TRUE(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 5}, 5).result.failed);
  EXPECT_FALSE(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 6}, 5).result.failed);
}

TEST_F(ChipFixture, DamagedEntryHealsWhenWritten) {
  Chip chip(config(0), &dma);
  chip.faults().errorAtIs(0x1000000 + 2, ChipSim::errParity, true);
  EXPECT_TRUE(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 2}, 5).result.failed);
  EXPECT_FALSE(send(chip, {hdr(0, 9, 1, 4, 16), 0x1000000 + 2, 0, 0, 0, 0}, 1).result.failed);
  EXPECT_FALSE(chip.faults().errorAt(0x1000000 + 2));
  EXPECT_FALSE(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000 + 2}, 5).result.failed);
}

// A range fault over entries 4 to 7 of the table: every access there fails, or with writesOnly only the
// writes; a bulk transfer that runs into the range stops at its first entry; a range never heals.
TEST_F(ChipFixture, RangeFaultFailsTheTableOrOnlyItsWrites) {
  std::uint32_t const base = 0x1000000;
  struct Case {
    char const* what;
    bool writesOnly;
    bool readFails;
  } const cases[] = {{"reads and writes", false, true}, {"writes only", true, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Chip chip(config(0), &dma);
    for (std::uint32_t i = 0; i < 8; ++i) chip.entryIs("L2_ENTRY", i, {i + 1, 0, 0, 0});
    chip.faults().errorInIs(base + 4, 4, 6, c.writesOnly);
    Msg w = send(chip, {hdr(0, 9, 1, 4, 16), base + 5, 9, 9, 9, 9}, 1);
    EXPECT_TRUE(w.result.failed);
    EXPECT_EQ(w.result.failedAddr, base + 5);
    EXPECT_EQ(w.result.errorCode, 6);
    EXPECT_EQ(chip.entry("L2_ENTRY", 5)[0], 6u);  // nothing was written, and the fault stays
    EXPECT_TRUE(send(chip, {hdr(0, 9, 1, 4, 16), base + 5, 9, 9, 9, 9}, 1).result.failed);
    EXPECT_EQ(send(chip, {hdr(0, 7, 1, 4, 0), base + 7}, 5).result.failed, c.readFails);
    EXPECT_FALSE(send(chip, {hdr(0, 7, 1, 4, 0), base + 8}, 5).result.failed);
    EXPECT_FALSE(send(chip, {hdr(0, 9, 1, 4, 16), base + 3, 9, 9, 9, 9}, 1).result.failed);

    // A bulk write from entry 2 moves entries 2 and 3, then fails at the range's first entry.
    std::uint32_t const buf = dma.alloc(6 * 16);
    std::memset(dma.host(buf), 0x77, 6 * 16);
    Msg b = send(chip, {hdr(0, 6, 1, 4, 0), base + 2, buf, 16, 6}, 0);
    EXPECT_TRUE(b.result.failed);
    EXPECT_EQ(b.result.failedAddr, base + 4);
    EXPECT_EQ(chip.entry("L2_ENTRY", 2)[0], 0x77777777u);
    EXPECT_EQ(chip.entry("L2_ENTRY", 4)[0], 5u);
    // A bulk read from inside the range fails at once, unless only writes are refused.
    Msg rd = send(chip, {hdr(0, 5, 1, 4, 0), base + 6, buf, 16, 2}, 0);
    EXPECT_EQ(rd.result.failed, c.readFails);
    if (c.readFails) {
      EXPECT_EQ(rd.result.failedAddr, base + 6);
    }
    chip.faults().clear();
    EXPECT_FALSE(chip.faults().anyAddressFault());
    EXPECT_FALSE(send(chip, {hdr(0, 9, 1, 4, 16), base + 5, 9, 9, 9, 9}, 1).result.failed);
  }
}

TEST_F(ChipFixture, LostCompletionStillExecutes) {
  Chip chip(config(0), &dma);
  chip.faults().loseCompletionsIs(1);
  Msg m = send(chip, {hdr(0, 9, 1, 4, 16), 0x1000000, 4, 3, 2, 1}, 1);
  EXPECT_FALSE(m.result.completed);
  EXPECT_EQ(chip.entry("L2_ENTRY", 0)[0], 4u);
  EXPECT_TRUE(send(chip, {hdr(0, 7, 1, 4, 0), 0x1000000}, 5).result.completed);
}

TEST_F(ChipFixture, ChipRegistersAsTheDeviceOfItsModule) {
  auto& registry = SchanAccel::SchanDeviceRegistry::instance();
  {
    Chip chip(config(3), &dma);
    EXPECT_EQ(registry.device(3), &chip);
    EXPECT_TRUE(registry.attached(3));
    chip.detachedIs(true);
    EXPECT_FALSE(registry.attached(3));
    EXPECT_TRUE(chip.detached());
    EXPECT_QIT_ASSERT(Chip(config(3), &dma), "registry.device(config_.modId) == nullptr");
  }
  EXPECT_EQ(registry.device(3), nullptr);
  EXPECT_FALSE(registry.attached(3));
}

}  // namespace

namespace {

TEST(CatalogueLayoutTest, ChipAnswersWhereTheCatalogueSaysEveryModel) {
  ChipSimTest::TestDma dma;
  for (std::uint32_t model : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u}) {
    Chip chip(ChipSim::catalogueChipConfig(0, model, 0), &dma);
    auto const l2 = KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2Entry);
    ASSERT_TRUE(l2) << model;
    ASSERT_NE(chip.memory("l2Entry"), nullptr) << model;
    EXPECT_EQ(chip.memory("l2Entry")->entries, l2->maxEntries()) << model;
    // The last entry of the L2 table takes a write of its full width; one past it does not.
    std::uint32_t const words = l2->entryWords();
    std::vector<std::uint32_t> req{hdr(0, 9, l2->dstBlk(), l2->accType(), words * 4),
                                   l2->startAddr() + l2->maxEntries() - 1};
    for (std::uint32_t i = 0; i < words; ++i) req.push_back(i + 1);
    EXPECT_FALSE(send(chip, req, 1).result.failed) << model;
    EXPECT_EQ(chip.entry("l2Entry", l2->maxEntries() - 1).back(), words) << model;
    req[1] += 1;
    EXPECT_TRUE(send(chip, req, 1).result.failed) << model;
    bool const hasDwide = static_cast<bool>(KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2EntryDwide));
    EXPECT_EQ(chip.memory("l2EntryDwide") != nullptr, hasDwide) << model;
  }
}

}  // namespace
