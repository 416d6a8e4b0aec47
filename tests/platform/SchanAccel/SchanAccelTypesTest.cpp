/*
 * Checks the chip message types from the bottom up: the set of chips with its text form, the queue
 * that holds commands, and the words that the command factories write. CountedCmd stands in for a
 * real command where just the queue matters, and its counter shows when each command is freed. For
 * the factories, filled() has a command write itself into a word buffer, which is then compared
 * with words built from visible shifts, so each field's position can be read off the test. The
 * last test goes the other way and feeds response words to a command.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KeldaCentral/RegSchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Exception.h"
#include "SchanAccel/Fapmask.h"
#include "SchanAccel/SchanCmds.h"
#include "SchanAccel/SchanMsgHeader.h"
#include "support/ExpectAssert.h"

using SchanAccel::FapId;
using SchanAccel::Fapmask;

namespace {

TEST(FapmaskTest, WalkSetAndText) {
  Fapmask m(0x9ull | 1ull << 63);  // chips 0, 3 and 63
  m.fapIdIs(FapId(64), true);
  m.fapIdIs(FapId(127), true);
  std::vector<std::uint32_t> ids;
  // The null id is both ends of the walk: asked for the id after null, the set gives its first
  // member, and after 127 it gives null again. Ids 63 and 64 lie on either side of a 64-bit word
  // boundary, so the walk has to carry on into the next word.
  for (FapId f = m.nextFapId(FapId()); !f.isNull(); f = m.nextFapId(f)) ids.push_back(f.value());
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 3, 63, 64, 127}));
  EXPECT_EQ(m.count(), 5u);
  EXPECT_EQ(valueToStrep(m), "{0,3,63,64,127}");
  EXPECT_EQ(SchanAccel::fapmaskFromStrep(" { 0, 3,63 ,64,127 } "), m);
  EXPECT_EQ(SchanAccel::fapmaskFromStrep("{}"), Fapmask());
  EXPECT_TRUE(Fapmask().nextFapId(FapId()).isNull());
  m.fapIdIs(FapId(3), false);
  EXPECT_FALSE(m.fapId(FapId(3)));
  EXPECT_TRUE(m.fapId(FapId(64)));
  EXPECT_TRUE(Fapmask(1) > Fapmask(0));
  EXPECT_TRUE(Fapmask(0, 0, 0, 1) > Fapmask(0xffffffffffffffffull));  // word 3 is the most significant
  // One fault each: an id past 127, a comma with nothing after it, no braces, no comma between
  // ids, and text after the closing brace.
  for (char const* bad : {"{128}", "{1,}", "0,1", "{1 2}", "{1}x"}) {
    EXPECT_THROW(SchanAccel::fapmaskFromStrep(bad), Qit::RangeException) << bad;
  }
  try {
    // The upper bound is the null value, not the highest chip, because FapId() must itself be
    // constructible.
    FapId(129);
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_STREQ(e.what(), "FapId::value < FapId::min or > FapId::null not allowed");
  }
}

// The counter belongs to the test and must outlive every command. The two sizes add up to the 4
// ring words per command that the queue test multiplies.
class CountedCmd : public SchanAccel::SchanCmd {
 public:
  explicit CountedCmd(int* live) : live_(live) { ++*live_; }
  ~CountedCmd() override { --*live_; }
  std::uint32_t dwc_write() const override { return 3; }
  std::uint32_t dwc_read() const override { return 1; }
  Fapmask fapmask() const override { return Fapmask(1); }
  void fillCmdIntoBuf(std::uint8_t*) const override {}

 private:
  int* live_;
};

TEST(SchanCmdsTest, QueueAndReleaseWithoutRecursion) {
  int live = 0;
  {
    // The batch lives in an inner block so that it and the remaining 300000 commands are gone
    // before the counter is read.
    Qit::Ptr<SchanAccel::SchanCmds> batch = SchanAccel::schanCmdsFactory();
    Qit::Ptr<SchanAccel::SchanCmd> first = new CountedCmd(&live);
    batch->cmdEnq(first);
    // The queued mark sits on the command itself, so a second enqueue is refused until a dequeue
    // clears it.
    EXPECT_QIT_ASSERT(batch->cmdEnq(first), "!cmd->queued_");
    for (int i = 0; i < 300000; ++i) batch->cmdEnq(new CountedCmd(&live));
    EXPECT_EQ(batch->cmdCount(), 300001u);
    EXPECT_EQ(batch->sizeInCmdRing(), 4u * 300001u);
    EXPECT_EQ(batch->cmd(0), first);
    EXPECT_EQ(batch->cmdDeq(), first);
    EXPECT_FALSE(first->queued());
    EXPECT_EQ(batch->cmdCount(), 300000u);
  }
  EXPECT_EQ(live, 0);  // a deep chain is freed command by command
}

// The buffer starts as 0xeeeeeeee so that a word the command forgets to write shows up in the
// comparison instead of passing as zero.
std::vector<std::uint32_t> filled(SchanAccel::SchanCmd const& cmd) {
  std::vector<std::uint32_t> w(cmd.dwc_write(), 0xeeeeeeee);
  cmd.fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(w.data()));
  return w;
}

TEST(SchanCmdFactoriesTest, MessagesInBothHeaderLayouts) {
  Fapmask const m(1);
  // Memory write: opcode 9, access type 2, block 5, 3 words of data set byte by byte.
  auto w = KeldaCentral::writeMemSchanCmdFactory(1, KeldaCentral::SchanCmdParam(m), 2, 5, 0x400);
  for (std::uint32_t i = 0; i < 12; ++i) w->dataIs(i, static_cast<std::uint8_t>(i + 1));
  EXPECT_EQ(w->dwc_write(), 5u);
  EXPECT_EQ(w->dwc_read(), 1u);
  // Two header words and 12 / 4 = 3 data words make the five. Data byte 0 lands in the low end of
  // its word, so bytes 1, 2, 3, 4 read back as 0x04030201.
  EXPECT_EQ(filled(*w), (std::vector<std::uint32_t>{9u << 26 | 5u << 19 | 2u << 14 | 12u << 7, 0x400,
                                                    0x04030201, 0x08070605, 0x0c0b0a09}));
  EXPECT_QIT_ASSERT(w->dataIs(124, 0), "byteIndex < 124");
  w->hverIs(3);
  // Header version 3 moves the block field from bit 19 to bit 20; the opcode, access type and
  // length stay where they were.
  EXPECT_EQ(filled(*w)[0], 9u << 26 | 5u << 20 | 2u << 14 | 12u << 7);

  // Bulk write from DMA: opcode 6, no data bytes, five words.
  auto b = KeldaCentral::writeMemBulkSchanCmdFactory(1, 2, 5, 0x400, 0x10001000, 16, 2048, m);
  EXPECT_EQ(filled(*b),
            (std::vector<std::uint32_t>{6u << 26 | 5u << 19 | 2u << 14, 0x400, 0x10001000, 16, 2048}));
  EXPECT_EQ(b->dwc_read(), 0u);

  // Register write of 64 bits and a register read.
  auto rw = KeldaCentral::writeRegSchanCmdFactory(0, 0x1122334455667788ull, KeldaCentral::hwRegWidth64, 3, 1,
                                                  0x13170000, m);
  // The length field is 8 bytes, and the low half of the value goes out before the high half.
  EXPECT_EQ(filled(*rw), (std::vector<std::uint32_t>{13u << 26 | 1u << 19 | 3u << 14 | 8u << 7, 0x13170000,
                                                     0x55667788, 0x11223344}));
  auto rr = KeldaCentral::readRegSchanCmdFactory(3, KeldaCentral::regFactory(), KeldaCentral::hwRegWidth32, 3,
                                                 1, 0x13170000, m);
  EXPECT_EQ(filled(*rr), (std::vector<std::uint32_t>{11u << 26 | 1u << 20 | 3u << 14, 0x13170000}));
  EXPECT_EQ(rr->dwc_read(), 2u);
}

TEST(SchanCmdFactoriesTest, AcknowledgementsAreJudgedByOpcodeAndErrorBit) {
  struct Case {
    std::uint32_t word;
    bool error;
  } const cases[] = {
      {10u << 26, false},
      {10u << 26 | 3u << 4, false},  // the code alone is no error
      {10u << 26 | 1u << 6, true},
      {9u << 26, true},
  };
  for (auto const& c : cases) {
    // A new command for each word, so that no error state carries over from the case before.
    auto w = KeldaCentral::writeMemSchanCmdFactory(0, KeldaCentral::SchanCmdParam(Fapmask(1)), 0, 0, 0);
    w->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(&c.word));
    EXPECT_EQ(w->error(), c.error) << std::hex << c.word;
    // A response counts as received even when it is judged an error.
    EXPECT_TRUE(w->responseReceived());
    EXPECT_EQ(w->ecode(), SchanAccel::schanEcode(c.word));
  }
}

}  // namespace
