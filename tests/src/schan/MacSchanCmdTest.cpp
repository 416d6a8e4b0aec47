// The MAC insert and delete commands: their messages, their answers, and the road through a command ring
// to the simulated chip's L2 table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Qit/Trace.h"
#include "schan/KeldaL2SchanMsg.h"
#include "src/schan/helpers/MacPath.h"
#include "support/ExpectAssert.h"
#include "types/KeldaL2Types.h"

using namespace MacPathTest;
using KeldaL2::L2Entry;

namespace {

std::uint32_t word(std::vector<std::uint32_t> const& buf, std::size_t i) { return buf[i]; }

KeldaL2::L2MemRegParam::PtrConst param(std::uint8_t accType, std::uint8_t dstBlk, std::uint16_t entryWords,
                                       std::uint32_t startAddr, std::uint16_t version = 1) {
  KeldaL2::L2MemRegParam::Ptr p(new KeldaL2::L2MemRegParam());
  p->accTypeIs(accType);
  p->dstBlkIs(dstBlk);
  p->entryWordsIs(entryWords);
  p->startAddrIs(startAddr);
  p->versionIs(version);
  return p;
}

// A record of its own with the header fields of `p`, to change in place.
KeldaL2::L2MemRegParam::Ptr copyOf(KeldaL2::L2MemRegParam const& p) {
  KeldaL2::L2MemRegParam::Ptr c(new KeldaL2::L2MemRegParam());
  c->accTypeIs(p.accType());
  c->dstBlkIs(p.dstBlk());
  c->entryWordsIs(p.entryWords());
  c->startAddrIs(p.startAddr());
  c->versionIs(p.version());
  return c;
}

class SchanMsgTest : public ::testing::Test {
 protected:
  void TearDown() override { KeldaCentral::keldaAttributes()->reset(); }
  KeldaCentral::ChipInfo chip(std::uint32_t model, std::uint32_t hver) {
    KeldaCentral::ChipInfo info(model, "hver" + std::to_string(hver));
    KeldaCentral::keldaAttributes()->chipIs(info)->hverIs(static_cast<std::uint8_t>(hver));
    return info;
  }
};

TEST_F(SchanMsgTest, HeaderWordOfBothLayouts) {
  struct Case {
    std::uint32_t hver;
    std::uint8_t opcode, accType, dstBlk;
    std::uint16_t entryWords;
    std::uint32_t word0;
  } const cases[] = {
      // Any version but 3: block at 25..19 (7 bits), access type at 18..14 (5 bits).
      {4, 36, 4, 1, 4, 36u << 26 | 1u << 19 | 4u << 14 | 16u << 7},
      {0, 46, 4, 1, 4, 46u << 26 | 1u << 19 | 4u << 14 | 16u << 7},  // only the opcode changes
      {4, 36, 14, 1, 4, 36u << 26 | 1u << 19 | 14u << 14 | 16u << 7},
      {4, 36, 4, 1, 31, 36u << 26 | 1u << 19 | 4u << 14 | 124u << 7},  // the largest byte count
      // Version 3: block at 25..20 (6 bits), access type at 16..14 (3 bits), 19..17 zero.
      {3, 36, 0, 16, 4, 36u << 26 | 16u << 20 | 16u << 7},
      {3, 36, 0, 16, 7, 36u << 26 | 16u << 20 | 28u << 7},
      {3, 36, 14, 16, 4, 36u << 26 | 16u << 20 | 6u << 14 | 16u << 7},  // 14 keeps its low 3 bits
  };
  for (auto const& c : cases) {
    std::vector<std::uint32_t> buf(c.entryWords + 3, 0xdeadbeef);
    KeldaL2::keldaFillSchanCmd(reinterpret_cast<std::uint8_t*>(buf.data()), c.entryWords + 2u,
                               param(c.accType, c.dstBlk, c.entryWords, 0x1c000000), 1, chip(2, c.hver), 0,
                               c.opcode);
    EXPECT_EQ(word(buf, 0), c.word0) << "hver " << c.hver << " acc " << unsigned(c.accType) << " words "
                                     << c.entryWords;
    EXPECT_EQ(word(buf, 1), 0x1c000000u);
    EXPECT_EQ(word(buf, 0) & 0x18fu, 0u);  // bits 8, 7 and 3..0 of a request are zero
    EXPECT_EQ(buf.back(), 0xdeadbeefu);    // nothing beyond bufWords is touched
  }
}

TEST_F(SchanMsgTest, EmptyEntryCarriesValidKeyTypeConfirmedAndWideBits) {
  struct Case {
    std::uint32_t model;
    KeldaL2::L2MemRegId memId;
  } const cases[] = {
      {2, KeldaL2::l2Entry}, {8, KeldaL2::l2Entry}, {7, KeldaL2::l2Entry}, {7, KeldaL2::l2EntryDwide}};
  for (auto const& c : cases) {
    auto p = KeldaL2::L2MemRegInfo::memRegParam(c.model, c.memId);
    ASSERT_TRUE(p);
    std::vector<std::uint32_t> buf(p->entryWords() + 2u, 0);
    KeldaL2::keldaFillSchanCmd(reinterpret_cast<std::uint8_t*>(buf.data()), p->entryWords() + 2u, p,
                               p->version(), chip(c.model, 4), c.memId, 36);
    L2Entry e(KeldaCentral::getChipType(c.model), reinterpret_cast<std::uint8_t*>(buf.data() + 2),
              static_cast<std::uint16_t>(p->entryWords() * 4), true, static_cast<std::uint8_t>(p->version()));
    EXPECT_EQ(e.confirmed(), 1) << c.model;
    if (c.memId == KeldaL2::l2EntryDwide) {
      EXPECT_EQ(e.valid0(), 1);
      EXPECT_EQ(e.valid1(), 1);
      EXPECT_EQ(e.wide0(), 1);
      EXPECT_EQ(e.wide1(), 1);
      EXPECT_EQ(e.keyType0(), 1);
      EXPECT_EQ(e.keyType1(), 1);
    } else {
      EXPECT_EQ(e.valid(), 1);
      EXPECT_EQ(e.keyType(), 0);
      // Nothing but valid, key type and confirmed is set.
      std::vector<std::uint32_t> expect(p->entryWords(), 0);
      L2Entry x(KeldaCentral::getChipType(c.model), reinterpret_cast<std::uint8_t*>(expect.data()),
                static_cast<std::uint16_t>(p->entryWords() * 4), false,
                static_cast<std::uint8_t>(p->version()));
      x.validIs(1);
      x.confirmedIs(1);
      EXPECT_EQ(std::vector<std::uint32_t>(buf.begin() + 2, buf.end()), expect) << c.model;
    }
  }
}

TEST_F(SchanMsgTest, UnsupportedChipsStop) {
  std::vector<std::uint32_t> buf(6, 0);
  auto* b = reinterpret_cast<std::uint8_t*>(buf.data());
  // Model 6 has a chip type but no key type: it stops after the valid bit was written.
  EXPECT_QIT_ASSERT(KeldaL2::keldaFillSchanCmd(b, 6, param(4, 1, 4, 0x100), 1, chip(6, 4), 0, 36),
                    "0 && \"unsupported chip type\"");
  EXPECT_EQ(buf[2] & 2u, 2u);
  EXPECT_QIT_ASSERT(KeldaL2::keldaFillSchanCmd(b, 6, param(4, 1, 4, 0x100), 1, chip(9, 4), 0, 36),
                    "0 && \"unsupported chip type\"");
  // A chip without an attribute record is refused before anything is written.
  std::fill(buf.begin(), buf.end(), 7u);
  EXPECT_QIT_ASSERT(
      KeldaL2::keldaFillSchanCmd(b, 6, param(4, 1, 4, 0x100), 1, KeldaCentral::ChipInfo(2, "none"), 0, 36),
      "attrs->hasChip(chipInfo)");
  EXPECT_EQ(buf[0], 7u);
}

// The reader sees every change of the chip's record: a new version, and a record removed and made again
// (another chip's record may take the freed block); a chip whose record went stops the agent.
TEST_F(SchanMsgTest, HverReaderFollowsTheChipRecord) {
  KeldaCentral::ChipInfo const info = chip(2, 4);
  KeldaL2::KeldaSchanHverReader const reader(info);
  EXPECT_EQ(reader.hver(), 4u);
  KeldaCentral::keldaAttributes()->chipIs(info)->hverIs(3);
  EXPECT_EQ(reader.hver(), 3u);
  KeldaCentral::keldaAttributes()->chipDel(info);
  KeldaCentral::ChipInfo const other(2, "other");
  KeldaCentral::keldaAttributes()->chipIs(other)->hverIs(7);
  KeldaCentral::keldaAttributes()->chipIs(info)->hverIs(5);
  EXPECT_EQ(reader.hver(), 5u);
  KeldaCentral::keldaAttributes()->chipDel(info);
  EXPECT_QIT_ASSERT(reader.hver(), "attrs->hasChip(chipInfo)");
  KeldaCentral::keldaAttributes()->chipIs(info)->hverIs(6);
  EXPECT_EQ(reader.hver(), 6u);
  KeldaCentral::keldaAttributes()->reset();
  EXPECT_QIT_ASSERT(reader.hver(), "attrs->hasChip(chipInfo)");
}

// Fills that repeat copy a kept message: over more different fills than are kept, in turns, every message
// is the one laid out field by field while the views trace (which lays every message out), the wide entry
// is still traced, a record changed in place gives its new message, a second thread gets the same messages
// at the same time, and while the views trace a repeated fill traces their operations again.
TEST_F(SchanMsgTest, RepeatedFillsGiveTheLaidOutMessage) {
  struct Case {
    std::uint32_t model;
    KeldaL2::L2MemRegId memId;
    std::uint32_t hver;
    std::uint8_t opcode;
    std::uint32_t extraWords;  // beyond header, address and entry
    std::uint32_t startAddr;   // 0: the record's
  } const cases[] = {
      {2, KeldaL2::l2Entry, 4, 36, 0, 0},      {2, KeldaL2::l2Entry, 4, 46, 0, 0},
      {2, KeldaL2::l2Entry, 3, 36, 0, 0},      {2, KeldaL2::l2Entry, 4, 36, 1, 0},
      {2, KeldaL2::l2Entry, 4, 36, 0, 0x40},   {8, KeldaL2::l2Entry, 4, 36, 0, 0},
      {7, KeldaL2::l2Entry, 4, 36, 0, 0},      {7, KeldaL2::l2EntryDwide, 4, 36, 0, 0},
      {7, KeldaL2::l2EntryDwide, 4, 46, 0, 0}, {7, KeldaL2::l2EntryDwide, 3, 46, 2, 0},
  };
  // Chip and memory records found here: neither catalogue is made for use from two threads.
  std::vector<KeldaCentral::ChipInfo> chips;
  std::vector<KeldaL2::L2MemRegParam::PtrConst> records;
  for (auto const& c : cases) {
    chips.push_back(chip(c.model, c.hver));
    KeldaL2::L2MemRegParam::PtrConst p = KeldaL2::L2MemRegInfo::memRegParam(c.model, c.memId);
    if (c.startAddr != 0) {
      KeldaL2::L2MemRegParam::Ptr const moved = copyOf(*p);
      moved->startAddrIs(c.startAddr);
      p = moved;
    }
    records.push_back(p);
  }
  auto fillInto = [&](KeldaL2::L2MemRegParam const& record, Case const& c,
                      KeldaCentral::ChipInfo const& info) {
    std::uint32_t const words = record.entryWords() + 2u + c.extraWords;
    std::vector<std::uint32_t> buf(words + 1, 0xdeadbeef);
    KeldaL2::keldaFillSchanCmd(reinterpret_cast<std::uint8_t*>(buf.data()), words, record, record.version(),
                               info, c.memId, c.opcode, c.hver);
    return buf;
  };
  auto fill = [&](std::size_t i) { return fillInto(*records[i], cases[i], chips[i]); };
  Qit::CapturingTraceSink sink;
  std::vector<std::vector<std::uint32_t>> laidOut;
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, true);
  for (std::size_t i = 0; i < std::size(cases); ++i) laidOut.push_back(fill(i));
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
  ASSERT_FALSE(sink.messages("KeldaL2MetaInfo").empty());

  Qit::TraceHandle::levelIs("KeldaL2Types", 8, true);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      sink.records.clear();
      EXPECT_EQ(fill(i), laidOut[i]) << "case " << i << " round " << round;
      bool const wide = cases[i].memId == KeldaL2::l2EntryDwide;
      EXPECT_EQ(sink.messages("KeldaL2Types").size(), wide ? 1u : 0u) << "case " << i;
    }
  }
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, false);

  // One record changed in place between fills: each change gives the message laid out from it.
  KeldaL2::L2MemRegParam::Ptr const changed =
      copyOf(*KeldaL2::L2MemRegInfo::memRegParam(2, KeldaL2::l2Entry));
  KeldaL2::L2MemRegParam& record = *changed;
  std::vector<std::uint32_t> const before = fillInto(record, cases[0], chips[0]);
  EXPECT_EQ(before, laidOut[0]);
  for (int change = 0; change < 4; ++change) {
    if (change == 0) record.startAddrIs(record.startAddr() + 8);
    if (change == 1) record.dstBlkIs(static_cast<std::uint8_t>(record.dstBlk() + 1));
    if (change == 2) record.accTypeIs(static_cast<std::uint8_t>(record.accType() ^ 1));
    if (change == 3) record.entryWordsIs(static_cast<std::uint16_t>(record.entryWords() + 1));
    std::vector<std::uint32_t> const kept = fillInto(record, cases[0], chips[0]);
    Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, true);
    std::vector<std::uint32_t> const fresh = fillInto(record, cases[0], chips[0]);
    Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
    EXPECT_EQ(kept, fresh) << "change " << change;
    EXPECT_NE(kept, before) << "change " << change;
  }

  // A second thread fills beside this one; neither sees the other's messages.
  std::thread other([&] {
    for (int round = 0; round < 200; ++round) {
      for (std::size_t i = std::size(cases); i-- > 0;) {
        if (fill(i) != laidOut[i]) {
          ADD_FAILURE() << "second thread, case " << i << " round " << round;
          return;
        }
      }
    }
  });
  for (int round = 0; round < 200; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) ASSERT_EQ(fill(i), laidOut[i]) << "case " << i;
  }
  other.join();

  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, true);
  sink.records.clear();
  EXPECT_EQ(fill(0), laidOut[0]);
  EXPECT_FALSE(sink.messages("KeldaL2MetaInfo").empty());
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
}

// ---- answers ----------------------------------------------------------------------------------------------

class AnswerTest : public MacPathFixture {
 protected:
  void SetUp() override { build(2, 4, 1); }
  // Decodes one answer on a fresh insert command of transaction 9.
  Qit::Ptr<KeldaL2::KeldaMacAddSchanCmd> decode(std::uint32_t w0, std::uint32_t w1,
                                                std::vector<std::uint32_t> data = {}) {
    auto cmd = mods[0]->addCmd(mac(1), 10, 9);
    std::vector<std::uint32_t> buf(6, 0);
    buf[0] = w0;
    buf[1] = w1;
    std::copy(data.begin(), data.end(), buf.begin() + 2);
    cmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(buf.data()));
    return cmd;
  }
  ProgrammerDouble& programmer() { return mods[0]->programmer; }
};

TEST_F(AnswerTest, ResponseTypesGiveTheModuleResult) {
  struct Case {
    std::uint32_t opcode, respType, errInfo, index;
    Ozo::MacProgramStatus status;
  } const cases[] = {
      {37, 0, 0, 7, Ozo::macProgramSuccess},
      {37, 1, 0, 7, Ozo::macProgramSuccess},
      {37, 2, 0, 0, Ozo::macProgramTableFull},
      {37, 3, 0, 0x123, Ozo::macProgramSuccess},
      {47, 5, 0, 10, Ozo::macProgramSuccess},
      {37, 6, 0, 3, Ozo::macProgramSuccess},
      {37, 9, 0, 3, Ozo::macProgramFailed},
      {37, 14, 0, 3, Ozo::macProgramFailed},
      {37, 15, KeldaL2::l2ErrInfoModFifoFull, 3, Ozo::macProgramBusy},
      {37, 15, 0, 3, Ozo::macProgramFailed},  // other error information: the status stays as it was
      {47, 3, 0, 1, Ozo::macProgramSuccess},  // either acknowledgement is accepted
  };
  // The same results with no trace on and with the decode's lines written (each naming the command's hook):
  // a quiet plain success is decoded on a shorter road than the rest.
  for (bool const traced : {false, true}) {
    Qit::CapturingTraceSink sink;
    Qit::TraceHandle::levelIs("KeldaL2Types", 3, traced);
    for (auto const& c : cases) {
      programmer().responses.clear();
      auto cmd = decode(c.opcode << 26, c.respType << 28 | c.errInfo << 24 | 0xf00000u | c.index);
      EXPECT_EQ(cmd->respType(), int(c.respType));
      EXPECT_EQ(cmd->errInfo(), int(c.errInfo));
      EXPECT_EQ(cmd->tblIndex(), c.index);  // bits 23..20 are not the index
      EXPECT_EQ(cmd->cmdStatus(), c.status) << "respType " << c.respType << " traced " << traced;
      EXPECT_EQ(programmer().responses, (std::vector<Response>{{9, c.index, c.status}}));
      EXPECT_EQ(cmd->programmer(), nullptr);  // let go after the report
    }
    Qit::TraceHandle::levelIs("KeldaL2Types", 3, false);
    for (auto const& r : sink.records) EXPECT_EQ(r.function, "readRespFromBuf");
    std::vector<std::string> const lines = {
        "readRespFromBuf Mac address operation in module: 0 at index: 7 response: 0",
        "readRespFromBuf Mac address operation in module: 0 at index: 7 response: 1",
        "readRespFromBuf Mac address inserted in module: 0 at index: 291",
        "readRespFromBuf Mac address deleted in module: 0 at index: 10",
        "readRespFromBuf Mac address in module: 0 at index: 3 is old",
        "readRespFromBuf Mac address inserted in module: 0 at index: 1"};
    EXPECT_EQ(sink.messages("KeldaL2Types"), traced ? lines : std::vector<std::string>{});
  }
}

TEST_F(AnswerTest, ErrorAnswersAndSkippedCommandsReportFailed) {
  // The error bit, or an opcode that acknowledges neither: failed, nothing of word 1 taken.
  for (std::uint32_t w0 : {37u << 26 | 1u << 6 | 2u << 4, 10u << 26}) {
    programmer().responses.clear();
    auto cmd = decode(w0, 3u << 28 | 0x55);
    EXPECT_EQ(cmd->cmdStatus(), Ozo::macProgramFailed);
    EXPECT_EQ(cmd->respType(), 0);
    EXPECT_EQ(programmer().responses, (std::vector<Response>{{9, 0, Ozo::macProgramFailed}}));
    EXPECT_EQ(cmd->programmer(), &programmer());  // the error path keeps it
  }
  // A command the ring reported an error on reports failed whatever its buffer holds.
  programmer().responses.clear();
  auto cmd = mods[0]->addCmd(mac(1), 10, 9);
  EXPECT_TRUE(cmd->isFailedAddrValid(0x1234));
  cmd->handleCmdError(0x1234);
  EXPECT_TRUE(cmd->cmdSkipped());
  std::uint32_t good[6] = {37u << 26, 3u << 28 | 8};
  cmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(good));
  EXPECT_EQ(programmer().responses, (std::vector<Response>{{9, 0, Ozo::macProgramFailed}}));
}

TEST_F(AnswerTest, AReplacedEntryShorterThanTheTablesEntriesIsNotDecoded) {
  // The data byte count (bits 13..7 of word 0) of a four-word entry: 16 bytes decode, fewer do not.
  for (std::uint32_t bytes : {16u, 15u, 0u}) {
    programmer().responses.clear();
    programmer().replaced.clear();
    decode(37u << 26 | bytes << 7, 4u << 28 | 21, {1, 2, 3, 4});
    EXPECT_EQ(programmer().replaced.size(), bytes == 16 ? 1u : 0u) << bytes;
    EXPECT_EQ(programmer().responses, (std::vector<Response>{{9, 21, Ozo::macProgramSuccess}})) << bytes;
  }
  // A programmer that reads no replaced entry gets none; the insert still succeeds.
  programmer().responses.clear();
  programmer().replaced.clear();
  programmer().readsReplaced = false;
  decode(37u << 26 | 16u << 7, 4u << 28 | 21, {1, 2, 3, 4});
  EXPECT_TRUE(programmer().replaced.empty());
  EXPECT_EQ(programmer().responses, (std::vector<Response>{{9, 21, Ozo::macProgramSuccess}}));
  programmer().readsReplaced = true;
}

TEST_F(AnswerTest, LateAnswersAreDropped) {
  // Answered twice: the second answer finds no programmer and is not used.
  auto cmd = decode(37u << 26, 3u << 28 | 4);
  std::uint32_t again[6] = {37u << 26, 2u << 28};
  cmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(again));
  EXPECT_EQ(programmer().responses.size(), 1u);
  EXPECT_EQ(cmd->cmdStatus(), Ozo::macProgramSuccess);
  // The programmer goes while its command is out: the answer reaches nobody.
  auto orphan = std::make_unique<ProgrammerDouble>(mods[0]->info.chipInfo);
  auto cmd2 = mods[0]->addCmd(mac(2), 10, 11);
  cmd2->programmerIs(orphan.get());
  orphan.reset();
  EXPECT_EQ(cmd2->programmer(), nullptr);
  std::uint32_t ack[6] = {37u << 26, 3u << 28 | 4};
  cmd2->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(ack));
  EXPECT_EQ(cmd2->respType(), 0);
}

TEST_F(AnswerTest, SizesComeFromTheCatalogueAndABareCommandCannotFill) {
  EXPECT_EQ(mods[0]->addCmd(mac(1), 10, 1)->dwc_write(), 6u);
  EXPECT_EQ(mods[0]->delCmd(mac(1), 10, 1)->dwc_read(), 6u);
  auto bare = KeldaL2::keldaMacSchanCmdFactory(4);
  EXPECT_EQ(bare->cmdStatus(), Ozo::macProgramFailed);
  EXPECT_EQ(bare->hver(), 4u);
  std::uint32_t buf[8];
  EXPECT_QIT_ASSERT(bare->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(buf)),
                    "0 && \"unimplemented overridable function\"");
  // No catalogue record for the memory on the programmer's chip.
  auto dwide = mods[0]->addCmd(mac(1), 10, 1, KeldaL2::l2EntryDwide);
  EXPECT_QIT_ASSERT(dwide->dwc_write(), "memParamInfo");
  // The record follows the programmer: one of a chip with double-wide entries gives their sizes, the
  // first one's again none; a programmer that went, or was let go, leaves no record to use.
  ProgrammerDouble wide(KeldaCentral::ChipInfo(7, "wide"));
  dwide->programmerIs(&wide);
  EXPECT_EQ(dwide->dwc_write(), 9u);
  EXPECT_EQ(dwide->dwc_read(), 9u);
  dwide->programmerIs(&programmer());
  EXPECT_QIT_ASSERT(dwide->dwc_read(), "memParamInfo");
  auto add = mods[0]->addCmd(mac(1), 10, 1);
  EXPECT_EQ(add->dwc_write(), 6u);
  add->programmerIs(nullptr);
  EXPECT_QIT_ASSERT(add->dwc_write(), "memParamInfo");
  auto orphan = std::make_unique<ProgrammerDouble>(mods[0]->info.chipInfo);
  add->programmerIs(orphan.get());
  EXPECT_EQ(add->dwc_read(), 6u);
  orphan.reset();
  EXPECT_QIT_ASSERT(add->dwc_read(), "memParamInfo");
}

TEST_F(AnswerTest, DeleteWritesTheKeyAndTheFixedNoneDestination) {
  auto del = mods[0]->delCmd(mac(5), 77, 3);
  std::vector<std::uint32_t> buf(6, 0);
  del->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(buf.data()));
  EXPECT_EQ(KeldaL2::keldaSchanOpcode(buf[0]), 46u);
  L2Entry e(0, reinterpret_cast<std::uint8_t*>(buf.data() + 2), 16, true, 1);
  EXPECT_EQ(e.macAddr(), mac(5));
  EXPECT_EQ(e.vlanId(), 77);
  EXPECT_EQ(e.valid(), 1);
  EXPECT_EQ(e.confirmed(), 1);
  EXPECT_EQ(programmer().commonFieldCalls, 0);
  EXPECT_EQ(del->cmdType(), Ozo::macCmdDelete);
  EXPECT_EQ(mods[0]->addCmd(mac(5), 77, 3)->cmdType(), Ozo::macCmdAddUnicast);
}

// The look-ahead hint: the fill's header and address, the entry's key and nothing the fill does not write;
// none (and never a stop or a trace) where the fill would stop the agent or trace.
TEST_F(AnswerTest, TheLookAheadHintIsTheFillsHeaderAndKey) {
  std::vector<Qit::Ptr<KeldaL2::KeldaMacSchanCmd>> const cmds = {mods[0]->addCmd(mac(7), 77, 1),
                                                                 mods[0]->delCmd(mac(8), 78, 2)};
  Qit::CapturingTraceSink sink;
  for (auto const& cmd : cmds) {
    std::vector<std::uint32_t> hint(16, 0), fill(6, 0);
    ASSERT_EQ(cmd->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(hint.data()), 16), 6u);
    cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(fill.data()));
    EXPECT_EQ(hint[0], fill[0]);
    EXPECT_EQ(hint[1], fill[1]);
    L2Entry h(0, reinterpret_cast<std::uint8_t*>(hint.data() + 2), 16, true, 1);
    L2Entry f(0, reinterpret_cast<std::uint8_t*>(fill.data() + 2), 16, true, 1);
    EXPECT_EQ(h.macAddr(), f.macAddr());
    EXPECT_EQ(h.vlanId(), f.vlanId());
    EXPECT_EQ(h.keyType(), f.keyType());
    for (std::size_t i = 2; i < 16; ++i)
      EXPECT_EQ(hint[i] & ~(i < 6 ? fill[i] : 0u), 0u) << "word " << i;  // a part of the fill
  }
  EXPECT_TRUE(sink.records.empty());

  std::uint32_t buf[16] = {};
  auto add = mods[0]->addCmd(mac(1), 10, 1);
  EXPECT_EQ(add->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 5), 0u);  // too long for the buffer
  // Tracing of the fill, on by level or coverage: no hint.
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, true);
  EXPECT_EQ(add->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 16), 0u);
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, false);
  KeldaL2::typesTrace().coverageIs(true);
  EXPECT_EQ(add->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 16), 0u);
  KeldaL2::typesTrace().coverageIs(false);
  EXPECT_TRUE(sink.records.empty());
  // Where the fill stops the agent ("memParamInfo"), the hint is none.
  auto dwide = mods[0]->addCmd(mac(1), 10, 1, KeldaL2::l2EntryDwide);
  EXPECT_EQ(dwide->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 16), 0u);
  add->programmerIs(nullptr);
  EXPECT_EQ(add->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 16), 0u);
  EXPECT_EQ(std::vector<std::uint32_t>(std::begin(buf), std::end(buf)), std::vector<std::uint32_t>(16, 0));
  EXPECT_EQ(KeldaL2::keldaMacSchanCmdFactory(4)->fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(buf), 16),
            0u);
}

// The whole request written ahead: the fill's own words, without a trace; it holds until the programmer is
// set again or a trace of the fill goes on. None (nothing written) where the fill would read a LAG's members,
// could stop the agent or trace.
TEST_F(AnswerTest, TheRequestWrittenAheadIsTheFillsAndHoldsUntilItsProgrammerOrATraceChanges) {
  auto words = [](std::uint32_t* b) { return reinterpret_cast<std::uint8_t*>(b); };
  Qit::CapturingTraceSink sink;
  std::vector<Qit::Ptr<KeldaL2::KeldaMacSchanCmd>> const cmds = {mods[0]->addCmd(mac(7), 77, 1),
                                                                 mods[0]->delCmd(mac(8), 78, 2)};
  for (auto const& cmd : cmds) {
    std::uint32_t ahead[16] = {}, fill[16] = {};
    EXPECT_FALSE(cmd->filledAheadStill());
    ASSERT_EQ(cmd->fillCmdAheadIntoBuf(words(ahead), 16).words, 6u);
    cmd->fillCmdIntoBuf(words(fill));
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(ahead), std::end(ahead)),
              std::vector<std::uint32_t>(std::begin(fill), std::end(fill)));
    EXPECT_TRUE(cmd->filledAheadStill());
  }
  EXPECT_TRUE(sink.records.empty());

  auto add = mods[0]->addCmd(mac(1), 10, 1);
  std::uint32_t buf[16] = {};
  EXPECT_EQ(add->fillCmdAheadIntoBuf(words(buf), 5).words, 0u);  // too long for the buffer
  ASSERT_EQ(add->fillCmdAheadIntoBuf(words(buf), 16).words, 6u);
  // The fill's own and the header's trace, the programmer's, the encoder's and the views'.
  for (char const* facility :
       {"KeldaL2Types", "KeldaL2MacAddrSmHelper", "KeldaL2xConversion", "KeldaL2MetaInfo"}) {
    Qit::TraceHandle::levelIs(facility, 8, true);
    EXPECT_FALSE(add->filledAheadStill()) << facility;
    std::uint32_t none[16] = {};
    EXPECT_EQ(add->fillCmdAheadIntoBuf(words(none), 16).words, 0u) << facility;
    Qit::TraceHandle::levelIs(facility, 8, false);
  }
  KeldaL2::typesTrace().coverageIs(true);
  EXPECT_FALSE(add->filledAheadStill());
  KeldaL2::typesTrace().coverageIs(false);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_TRUE(add->filledAheadStill());
  add->programmerIs(&mods[0]->programmer);
  EXPECT_FALSE(add->filledAheadStill());
  add->programmerIs(nullptr);
  EXPECT_EQ(add->fillCmdAheadIntoBuf(words(buf), 16).words, 0u);

  // A value too wide for the chip's entry: nothing written ahead, so the agent stops in the command's own
  // fill (after the previous command's answer), not while the command before it runs.
  for (auto const& wide : std::vector<Qit::Ptr<KeldaL2::KeldaMacSchanCmd>>{
           mods[0]->addCmd(mac(3), 4096, 3), mods[0]->delCmd(mac(4), 4096, 4)}) {
    std::uint32_t none[16] = {};
    EXPECT_EQ(wide->fillCmdAheadIntoBuf(words(none), 16).words, 0u);
    EXPECT_FALSE(wide->filledAheadStill());
    EXPECT_QIT_ASSERT(wide->fillCmdIntoBuf(words(none)), "vlanId <= 0xfff");
  }

  // A trunk destination, the VXLAN form (a virtual port or a remote entry type), no catalogue record.
  auto made = [&](Bridging::EntryType type, KeldaL2::PortType port, KeldaL2::VxlanInfo vxl,
                  KeldaL2::L2MemRegId memId) -> Qit::Ptr<KeldaL2::KeldaMacSchanCmd> {
    auto cmd = KeldaL2::keldaMacAddSchanCmdFactory(mods[0]->hver(), mac(3), 10, type, -1, 0, mods[0]->mask,
                                                   port, KeldaCentral::KeldaPortId(0, 5),
                                                   KeldaCentral::KeldaLag(3), memId, vxl);
    cmd->programmerIs(&mods[0]->programmer);
    return cmd;
  };
  using KeldaL2::PortType;
  for (auto const& cmd : {made(Bridging::learnedDynamicMac, PortType::trunkPort, {}, KeldaL2::l2Entry),
                          made(Bridging::learnedDynamicMac, PortType::vxlanPort, {5, 6}, KeldaL2::l2Entry),
                          made(Bridging::learnedRemoteMac, PortType::fpPort, {}, KeldaL2::l2Entry),
                          made(Bridging::learnedDynamicMac, PortType::fpPort, {}, KeldaL2::l2EntryDwide)}) {
    std::uint32_t none[16] = {};
    EXPECT_EQ(cmd->fillCmdAheadIntoBuf(words(none), 16).words, 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(none), std::end(none)),
              std::vector<std::uint32_t>(16, 0));
    EXPECT_FALSE(cmd->filledAheadStill());
  }
  auto vxlDel = KeldaL2::keldaMacDelSchanCmdFactory(mods[0]->hver(), mac(3), 10, Bridging::learnedDynamicMac,
                                                    mods[0]->mask, KeldaL2::l2Entry, {5, 6});
  vxlDel->programmerIs(&mods[0]->programmer);
  EXPECT_EQ(vxlDel->fillCmdAheadIntoBuf(words(buf), 16).words, 0u);
  EXPECT_TRUE(sink.records.empty());
}

// ---- through the ring to the simulated chip ----------------------------------------------------------

class MacRoadTest : public MacPathFixture {};

TEST_F(MacRoadTest, AddOnModel2EndsInTheTableAndReplacesAndDeletes) {
  build(2);
  Module& m = *mods[1];
  m.send(m.addCmd(mac(1), 10, 100));
  EXPECT_TRUE(m.programmer.responses.empty());  // the ring runs on a later pass
  run();
  ASSERT_EQ(m.programmer.responses.size(), 1u);
  Response const r = m.programmer.responses[0];
  EXPECT_EQ(r.transactionId, 100u);
  EXPECT_EQ(r.status, Ozo::macProgramSuccess);
  auto stored = m.table.entryAt(r.tblIndex);
  ASSERT_FALSE(stored.empty());
  L2Entry e(0, reinterpret_cast<std::uint8_t*>(stored.data()), 16, true, 1);
  EXPECT_EQ(e.macAddr(), mac(1));
  EXPECT_EQ(e.vlanId(), 10);
  EXPECT_EQ(e.confirmed(), 1);
  EXPECT_EQ(m.table.count(), 1u);
  EXPECT_EQ(mods[0]->table.count(), 0u);  // the other module saw nothing
  EXPECT_EQ(m.programmer.commonFieldCalls, 1);

  // The same key again: replaced in place, the old entry handed to the programmer.
  m.send(m.addCmd(mac(1), 10, 101));
  run();
  ASSERT_EQ(m.programmer.responses.size(), 2u);
  EXPECT_EQ(m.programmer.responses[1], (Response{101, r.tblIndex, Ozo::macProgramSuccess}));
  ASSERT_EQ(m.programmer.replaced.size(), 1u);
  EXPECT_EQ(m.programmer.replaced[0].first, int(r.tblIndex));
  EXPECT_EQ(m.programmer.replaced[0].second.key(), Bridging::MacVlanPair(mac(1), Bridging::VlanId(10)));
  EXPECT_EQ(m.table.count(), 1u);

  // Delete: found, then absent (nothing to do, and a success).
  m.send(m.delCmd(mac(1), 10, 102));
  m.send(m.delCmd(mac(1), 10, 103));
  run();
  ASSERT_EQ(m.programmer.responses.size(), 4u);
  EXPECT_EQ(m.programmer.responses[2], (Response{102, r.tblIndex, Ozo::macProgramSuccess}));
  EXPECT_EQ(m.programmer.responses[3], (Response{103, 0, Ozo::macProgramSuccess}));
  EXPECT_EQ(m.table.count(), 0u);
  EXPECT_EQ(m.table.notFound(), 1u);
}

TEST_F(MacRoadTest, AFullBucketAnswersTableFull) {
  build(2, 4, 1);
  Module& m = *mods[0];
  // Keys of one bucket, found with the table's own hash.
  std::vector<std::uint64_t> same;
  std::uint32_t const bucket = m.table.bucketOf({0, 10, mac(0).toU64(), false});
  for (std::uint64_t n = 0; same.size() < ChipSim::L2Table::bucketSlots + 1; ++n) {
    if (m.table.bucketOf({0, 10, mac(n).toU64(), false}) == bucket) same.push_back(n);
  }
  for (std::size_t i = 0; i < same.size(); ++i) m.send(m.addCmd(mac(same[i]), 10, 200 + i));
  run();
  ASSERT_EQ(m.programmer.responses.size(), same.size());
  for (std::size_t i = 0; i + 1 < same.size(); ++i) {
    EXPECT_EQ(m.programmer.responses[i].status, Ozo::macProgramSuccess);
    EXPECT_EQ(m.programmer.responses[i].tblIndex / ChipSim::L2Table::bucketSlots, bucket);
  }
  EXPECT_EQ(m.programmer.responses.back().status, Ozo::macProgramTableFull);
  EXPECT_EQ(m.table.count(), ChipSim::L2Table::bucketSlots);
}

TEST_F(MacRoadTest, DoubleWideEntriesOnModel7TakeAPair) {
  build(7, 3, 1);
  Module& m = *mods[0];
  m.send(m.addCmd(mac(3), 20, 1, KeldaL2::l2EntryDwide));
  m.send(m.addCmd(mac(3), 20, 2));  // the same MAC single-wide is another key
  run();
  ASSERT_EQ(m.programmer.responses.size(), 2u);
  EXPECT_EQ(m.programmer.responses[0].status, Ozo::macProgramSuccess);
  EXPECT_EQ(m.programmer.responses[0].tblIndex % 2, 0u);
  EXPECT_FALSE(m.table.entryAt(m.programmer.responses[0].tblIndex, true).empty());
  EXPECT_EQ(m.table.count(), 2u);
  m.send(m.delCmd(mac(3), 20, 3, KeldaL2::l2EntryDwide));
  run();
  EXPECT_EQ(m.programmer.responses[2],
            (Response{3, m.programmer.responses[0].tblIndex, Ozo::macProgramSuccess}));
  EXPECT_EQ(m.table.count(), 1u);
}

TEST_F(MacRoadTest, ChipErrorsReportFailedAndRemovedModulesAnswerNothing) {
  build(2);
  // An S-channel error on the message: the ring marks the command skipped; it reports failed.
  mods[0]->chip.faults().errorNextIs(1);
  mods[0]->send(mods[0]->addCmd(mac(1), 10, 1));
  run();
  EXPECT_EQ(mods[0]->programmer.responses, (std::vector<Response>{{1, 0, Ozo::macProgramFailed}}));
  EXPECT_EQ(mods[0]->table.count(), 0u);
  // A batch still queued when the module's accelerator is cleaned up is cancelled: no answer ever comes.
  mods[1]->send(mods[1]->addCmd(mac(2), 10, 2));
  mods[1]->accel->cleanup();
  mods[1]->send(mods[1]->addCmd(mac(3), 10, 3));  // handed over after the clean-up: dropped
  run();
  EXPECT_TRUE(mods[1]->programmer.responses.empty());
  EXPECT_EQ(mods[1]->chip.messages(), 0u);
}

}  // namespace
