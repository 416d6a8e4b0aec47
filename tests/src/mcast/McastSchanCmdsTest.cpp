// The single-entry L2MC commands: their header words and sizes for both header layouts, the entry a write
// and a clear carry, the read's answer decoding and its failed-address handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/helpers/TestDma.h"
#include "mcast/KeldaL2McastSchanCmds.h"
#include "support/ExpectAssert.h"
#include "support/RingTraceCapture.h"

namespace {

using namespace KeldaL2;

// Builds the write, clear and read commands for a single L2MC entry, turns them into raw words and
// compares header, address and payload with fixed values. Answers go the other way: words are
// handed to the read command, which puts the decoded ports into a bitmap object it shares with the
// test. The first tests make those words by hand; the later ones pass the same commands through
// SimChip, which reports an error to the read before handing it the answer. That order matters,
// since the error call is what makes the read ignore the answer.
constexpr std::uint32_t model = 2;  // an L2MC table of 4-word entries, access type 1, block 1

// The buffer is sized by the command itself and filled with a non-zero pattern first, so a word
// the command leaves unwritten shows up instead of passing as zero.
std::vector<std::uint32_t> request(SchanAccel::SchanCmdBase const& cmd) {
  std::vector<std::uint32_t> words(cmd.dwc_write(), 0xdeadbeefu);
  cmd.fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(words.data()));
  return words;
}

Kest::PerUnitBitmap ports(std::vector<Qit::U32> const& list) {
  Kest::PerUnitBitmap b;
  for (Qit::U32 p : list) b.bitSet(p);
  return b;
}

// The entry works on the caller's words in place, so the vector must outlive it and setters change
// the vector. The size is in bytes: a 6-word write request from word 2 gives 4 * (6 - 2) = 16.
L2McEntry entryAt(std::vector<std::uint32_t>& words, std::size_t from) {
  return L2McEntry(KeldaCentral::getChipType(model), reinterpret_cast<std::uint8_t*>(words.data() + from),
                   std::uint16_t(4 * (words.size() - from)), false, 0);
}

TEST(McastSchanCmds, headerWordsAndSizes) {
  SchanAccel::Fapmask const mask(1u);
  std::uint32_t const start = mcastMemParamInfo(model).startAddr();
  struct Case {
    char const* what;
    Qit::Ptr<SchanAccel::SchanCmdBase> cmd;
    std::uint32_t header;
    std::uint32_t writeWords;
    // 0 means the loop does not check the answer size.
    std::uint32_t readWords;
  };
  auto bmap = singleChipBitmapFactory(ports({1}));
  auto raw = rawUnitBitmapFactory(KeldaCentral::ModId(0), 72);
  // A write or clear is header, address and 4 entry words, so 6. A read sends header and address,
  // 2 words, and gets a header and 4 entry words back, 5. Between the two layouts one header bit
  // moves, from 0x080000 to 0x100000.
  Case const cases[] = {
      {"write hver 0", multicastEgressSetSchanCmdFactory(0, 5, mask, model, bmap), 0x24084800u, 6, 0},
      {"write hver 3", multicastEgressSetSchanCmdFactory(3, 5, mask, model, bmap), 0x24104800u, 6, 0},
      {"clear hver 0", multicastDestroySchanCmdFactory(0, 5, mask, model), 0x24084800u, 6, 0},
      {"clear hver 3", multicastDestroySchanCmdFactory(3, 5, mask, model), 0x24104800u, 6, 0},
      {"read hver 0", multicastEgressGetSchanCmdFactory(0, 5, mask, model, raw, KeldaCentral::ModId(0)),
       0x1c084000u, 2, 5},
      {"read hver 3", multicastEgressGetSchanCmdFactory(3, 5, mask, model, raw, KeldaCentral::ModId(0)),
       0x1c104000u, 2, 5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.cmd->dwc_write(), c.writeWords);
    if (c.readWords != 0) {
      EXPECT_EQ(c.cmd->dwc_read(), c.readWords);
    }
    EXPECT_EQ(c.cmd->fapmask(), mask);
    auto const words = request(*c.cmd);
    EXPECT_EQ(words[0], c.header);
    // Addresses count entries, not words: entry 5 is at start + 5 although each entry is 4 words
    // long.
    EXPECT_EQ(words[1], start + 5);
  }
}

TEST(McastSchanCmds, writeCarriesTheBitmapValidAndClearCarriesZeros) {
  SchanAccel::Fapmask const mask(1u);
  // One port in each of the first three 32-bit words of the bitmap (0, 33 - 32 = 1, 71 - 64 = 7),
  // so a lost or swapped word is noticed.
  auto const bitmap = ports({0, 33, 71});
  auto words =
      request(*multicastEgressSetSchanCmdFactory(0, 4095, mask, model, singleChipBitmapFactory(bitmap)));
  EXPECT_EQ(words[1], mcastMemParamInfo(model).startAddr() + 4095);
  L2McEntry const entry = entryAt(words, 2);
  EXPECT_EQ(entry.valid(), 1u);
  EXPECT_EQ(entry.portBitmap(), bitmap);

  auto cleared = request(*multicastDestroySchanCmdFactory(0, 7, mask, model));
  // Starts after header and address. The zeros must come from the command, because request()
  // filled the buffer with another pattern.
  for (std::size_t i = 2; i < cleared.size(); ++i) EXPECT_EQ(cleared[i], 0u) << i;
}

TEST(McastSchanCmds, readAnswerFillsTheBitmapUnlessSkipped) {
  SchanAccel::Fapmask const mask(1u);
  auto const bitmap = ports({2, 64});
  std::vector<std::uint32_t> answer(5, 0);
  answer[0] = 0x24084800u;  // a header announcing 16 data bytes
  // Writes through to answer from word 1 on, leaving the header in word 0 as set above.
  L2McEntry e = entryAt(answer, 1);
  e.portBitmapIs(bitmap);
  e.validIs(1);

  auto raw = rawUnitBitmapFactory(KeldaCentral::ModId(2), 72);
  auto read = multicastEgressGetSchanCmdFactory(0, 9, mask, model, raw, KeldaCentral::ModId(2));
  read->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(answer.data()));
  EXPECT_EQ(raw->data(), bitmap);

  // A header that claims 124 data bytes: the answer's own 16 are read and nothing past them (the answer
  // lies in a block of exactly its five words, so a read past it is a sanitizer error).
  auto const exact = std::make_unique<std::uint32_t[]>(5);
  std::copy(answer.begin(), answer.end(), exact.get());
  // The byte count starts at bit 7: 124 << 7 is 0x3e00, where the true 16 << 7 is 0x800. The claim
  // is 31 words with only 4 present.
  exact[0] = 0x24083e00u;
  auto rawLong = rawUnitBitmapFactory(KeldaCentral::ModId(2), 72);
  multicastEgressGetSchanCmdFactory(0, 9, mask, model, rawLong, KeldaCentral::ModId(2))
      ->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(exact.get()));
  EXPECT_EQ(rawLong->data(), bitmap);
  // One that claims 4: no whole entry, not decoded; the requester's bitmap stays as it was.
  exact[0] = 0x24080200u;
  auto rawShort = rawUnitBitmapFactory(KeldaCentral::ModId(2), 72);
  // Port 7 is set beforehand so that an untouched bitmap can be told from one that was emptied.
  // The claim here is 4 << 7 = 0x200, less than the 16 bytes of an entry.
  rawShort->dataIs(ports({7}));
  multicastEgressGetSchanCmdFactory(0, 9, mask, model, rawShort, KeldaCentral::ModId(2))
      ->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(exact.get()));
  EXPECT_EQ(rawShort->data(), ports({7}));

  // An S-channel error at the command's own address skips the answer; another address is not its own.
  auto raw2 = rawUnitBitmapFactory(KeldaCentral::ModId(2), 72);
  auto skipped = multicastEgressGetSchanCmdFactory(0, 9, mask, model, raw2, KeldaCentral::ModId(2));
  std::uint32_t const own = mcastMemParamInfo(model).startAddr() + 9;
  EXPECT_FALSE(skipped->isFailedAddrValid(own + 1));
  EXPECT_TRUE(skipped->isFailedAddrValid(own));
  skipped->handleCmdError(own);
  EXPECT_TRUE(skipped->cmdSkipped());
  // This is the same answer that decoded to ports 2 and 64 above, so an empty bitmap can only mean
  // that it was skipped.
  skipped->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(answer.data()));
  EXPECT_TRUE(raw2->data().empty());
}

// The read's three level-8 traces, each written to the trace and to the ring-buffer trace with the same text.
TEST(McastSchanCmds, readTracesGoToTheTraceAndTheRing) {
  // The level is set through a static call and outlives this test unless it is switched off again
  // below.
  Qit::TraceHandle::levelIs("KeldaL2McastSchanCmds", 8, true);
  std::vector<std::string> traced;
  std::vector<std::string> ring;
  std::uint32_t const own = mcastMemParamInfo(model).startAddr() + 9;
  {
    // Both captures end with this block, so their lines are copied out before it closes and
    // compared afterwards.
    Qit::CapturingTraceSink sink;
    TestSupport::RingTraceCapture capture;
    std::vector<std::uint32_t> answer(5, 0);
    auto read = multicastEgressGetSchanCmdFactory(0, 9, SchanAccel::Fapmask(1u), model,
                                                  rawUnitBitmapFactory(KeldaCentral::ModId(3), 72),
                                                  KeldaCentral::ModId(3));
    read->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(answer.data()));
    EXPECT_FALSE(read->isFailedAddrValid(own + 1));
    read->handleCmdError(own);
    read->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(answer.data()));
    traced = sink.messages("KeldaL2McastSchanCmds");
    ring = capture.lines();
  }
  Qit::TraceHandle::levelIs("KeldaL2McastSchanCmds", 8, false);
  // One line per call, in call order. The first and last come from the same call on the same
  // answer and differ only in cmdSkipped, which handleCmdError turned from 0 to 1 in between.
  std::vector<std::string> const expected = {
      "MulticastEgressGetSchanCmd::readRespFromBuf mcastId 9 modId 3 cmdSkipped 0",
      "MulticastEgressGetSchanCmd::isFailedAddrValid mcastId 9 modId 3 cmdAddr " + std::to_string(own) +
          " failedAddr " + std::to_string(own + 1),
      "MulticastEgressGetSchanCmd::handleCmdError mcastId 9 modId 3 failedAddr " + std::to_string(own),
      "MulticastEgressGetSchanCmd::readRespFromBuf mcastId 9 modId 3 cmdSkipped 1",
  };
  EXPECT_EQ(traced, expected);
  EXPECT_EQ(ring, expected);
}

TEST(McastSchanCmds, aChipWithoutAnL2mcTableStops) {
  // Model 5 has no L2MC table: asked for its words, a command stops the agent.
  auto cmd = multicastDestroySchanCmdFactory(0, 1, SchanAccel::Fapmask(1u), 5);
  // Creating the command succeeds even for this model; the table is looked up only when the size
  // is asked for, so only that call is expected to assert.
  EXPECT_QIT_ASSERT(cmd->dwc_write(), "memParamInfo");
}

// One command through a simulated chip laid out from the catalogue: its request, the chip's answer handed
// back as the ring does (an error reported through the read's error hooks first).
struct SimChip {
  explicit SimChip(std::uint32_t chipModel, std::uint32_t hver = 0) : chip(config(chipModel, hver), &dma) {}
  // Static because it runs in the constructor's initializer list, before the chip it configures
  // exists.
  static ChipSim::ChipConfig config(std::uint32_t chipModel, std::uint32_t hver) {
    ChipSim::ChipConfig c;
    c.chipModel = chipModel;
    c.hver = hver;
    c.layout = ChipSim::catalogueLayout(chipModel);
    return c;
  }
  SchanAccel::SchanResult run(SchanAccel::SchanCmdBase& cmd) {
    std::vector<std::uint32_t> req = request(cmd);
    // At least one word is allocated so that data() points at real storage even for a command that
    // expects no answer.
    std::vector<std::uint32_t> resp(std::max<std::uint32_t>(cmd.dwc_read(), 1), 0);
    auto const result = chip.schanExecute(req.data(), std::uint32_t(req.size()), resp.data(), cmd.dwc_read());
    // Only reads have the error hooks; for a write or clear the failure is visible in the returned
    // result alone. The hooks run before the answer is delivered, so a failed read is already
    // marked as skipped when readRespFromBuf is called.
    if (auto* read = dynamic_cast<KeldaCentral::ReadMemSchanCmd*>(&cmd); read && result.failed) {
      if (read->isFailedAddrValid(result.failedAddr)) read->handleCmdError(result.failedAddr);
    }
    if (cmd.dwc_read() != 0) cmd.readRespFromBuf(reinterpret_cast<std::uint8_t const*>(resp.data()));
    return result;
  }
  // Must stay declared before chip: members are built in this order and destroyed in reverse, and
  // chip is given the address of dma.
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip;
};

TEST(McastSchanCmds, writeReadAndClearThroughTheSimulatedL2mcTable) {
  SchanAccel::Fapmask const mask(1u);
  for (std::uint32_t hver : {0u, 3u}) {
    SCOPED_TRACE(hver);
    // A new chip for each layout, configured with the same hver as the commands sent to it, so the
    // second pass cannot find entries left by the first.
    SimChip sim(model, hver);
    // Port 100 is above the 72 given to the read's bitmap below and is still expected back, so
    // maxPorts does not cut the result.
    auto const bitmap = ports({3, 40, 100});
    EXPECT_FALSE(
        sim.run(*multicastEgressSetSchanCmdFactory(hver, 77, mask, model, singleChipBitmapFactory(bitmap)))
            .failed);
    // Looks at the table directly, so the write is proved without relying on the read command
    // tested next.
    std::vector<std::uint32_t> stored = sim.chip.entry("l2Mc", 77);
    EXPECT_EQ(entryAt(stored, 0).portBitmap(), bitmap);
    EXPECT_EQ(entryAt(stored, 0).valid(), 1u);

    auto raw = rawUnitBitmapFactory(KeldaCentral::ModId(0), 72);
    EXPECT_FALSE(
        sim.run(*multicastEgressGetSchanCmdFactory(hver, 77, mask, model, raw, KeldaCentral::ModId(0)))
            .failed);
    EXPECT_EQ(raw->data(), bitmap);

    EXPECT_FALSE(sim.run(*multicastDestroySchanCmdFactory(hver, 77, mask, model)).failed);
    EXPECT_EQ(sim.chip.entry("l2Mc", 77), std::vector<std::uint32_t>(stored.size(), 0));
  }
}

TEST(McastSchanCmds, injectedErrorsFailAtTheEntrysAddress) {
  SchanAccel::Fapmask const mask(1u);
  SimChip sim(model);
  std::uint32_t const addr = mcastMemParamInfo(model).startAddr() + 12;
  // Armed by address, and still armed after the write has failed, since the read of the same entry
  // further down must fail too.
  sim.chip.faults().errorAtIs(addr);
  auto const write =
      sim.run(*multicastEgressSetSchanCmdFactory(0, 12, mask, model, singleChipBitmapFactory(ports({1}))));
  EXPECT_TRUE(write.failed);
  EXPECT_EQ(write.failedAddr, addr);

  // The failed read is skipped: the requester's bitmap keeps what it held.
  auto raw = rawUnitBitmapFactory(KeldaCentral::ModId(0), 72);
  raw->dataIs(ports({9}));
  auto read = multicastEgressGetSchanCmdFactory(0, 12, mask, model, raw, KeldaCentral::ModId(0));
  EXPECT_TRUE(sim.run(*read).failed);
  EXPECT_TRUE(read->cmdSkipped());
  EXPECT_EQ(raw->data(), ports({9}));
}

}  // namespace
