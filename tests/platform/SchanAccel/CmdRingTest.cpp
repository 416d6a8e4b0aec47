// The stand-in accelerator end to end: batches queued on a broadcast accelerator run on the loop through
// the simulated chips of modules 0 and 3.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KeldaCentral/ReadMemBulkSchanCmd.h"
#include "KeldaCentral/ReadMemSchanCmd.h"
#include "KeldaCentral/RegSchanCmds.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "KeldaCentral/SchanAccelSmBaseBcast.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/ActivityManager.h"
#include "SchanAccel/SchanMsgHeader.h"
#include "chipsim/Chip.h"
#include "chipsim/helpers/TestDma.h"
#include "support/ExpectAssert.h"

using namespace KeldaCentral;
using SchanAccel::FapId;
using SchanAccel::Fapmask;

namespace {

constexpr std::uint32_t kL2 = 0x1000000;  // S-channel address of entry 0 of the test table
constexpr std::uint32_t kBlk = 1, kAcc = 4, kWords = 4;

ChipSim::ChipConfig chipConfig(std::uint32_t modId) {
  ChipSim::ChipConfig c;
  c.modId = modId;
  c.chipModel = 2;
  c.hver = 0;
  c.layout.memories = {{"L2_ENTRY", kBlk, kAcc, kL2, 16384, kWords}};
  c.layout.registers = {{"CTRL", 2, 3, 0x300, 1}};
  return c;
}

// The finished batches as the system's status machine sees them.
struct Completions {
  std::vector<Qit::Ptr<SchanAccel::SchanCmds>> batches;
};

class TestStatusSm : public CmdRingStatusSmBase {
 public:
  TestStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& c, Qit::Ptr<SchanAccel::CmdRingStatus> const& s,
               Completions* done)
      : CmdRingStatusSmBase(c, s), done_(done) {}
  void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override {
    done_->batches.push_back(cmds);
  }

 private:
  Completions* done_;
};

class TestAccel : public SchanAccelSmBaseBcast {
 public:
  explicit TestAccel(Completions* done)
      : SchanAccelSmBaseBcast("TestAccel", 5, ChipInfo(2, "chip")), done_(done) {}
  Qit::Ptr<CmdRingStatusSmBase> createCmdRingStatusSm() override {
    return new TestStatusSm(cmdRingConfig(), cmdRingStatus(), done_);
  }
  std::uint32_t cmdRingSize() const override { return ringSize; }
  void handleAttachedCoprocessor(Qit::String8 const& name) override {
    attachEvents.push_back(name + (attachedCoprocessor()->hasCoprocessor(name) ? "+" : "-"));
  }
  std::uint32_t ringSize = 32768;
  std::vector<std::string> attachEvents;

 private:
  Completions* done_;
};

// A one-entry memory read, standing in for the system's read commands: keeps the words it was answered
// with and what the error path told it.
class TestReadCmd : public ReadMemSchanCmd {
 public:
  TestReadCmd(std::uint32_t addr, Fapmask mask) : addr_(addr), mask_(mask) {}
  std::uint32_t dwc_write() const override { return 2; }
  std::uint32_t dwc_read() const override { return 1 + kWords; }
  Fapmask fapmask() const override { return mask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override {
    std::uint32_t w[2] = {SchanAccel::schanHeaderWord(hver(), SchanAccel::schanReadMem, kBlk, kAcc, 0),
                          addr_};
    std::memcpy(buf, w, sizeof w);
  }
  void readRespFromBuf(std::uint8_t const* buf) override {
    std::vector<std::uint32_t> words(1 + kWords);
    std::memcpy(words.data(), buf, 4 * words.size());
    answers.push_back(words);
  }
  bool isFailedAddrValid(std::uint32_t failedAddr) const override { return failedAddr == addr_; }
  void handleCmdError(std::uint32_t failedAddr) override { failedAddrs.push_back(failedAddr); }

  std::vector<std::vector<std::uint32_t>> answers;
  std::vector<std::uint32_t> failedAddrs;

 private:
  std::uint32_t addr_;
  Fapmask mask_;
};

// A bulk read into DMA with the chip library's recovery: re-reads the entries around a failed one.
class TestBulkReadCmd : public ReadMemBulkSchanCmd {
 public:
  TestBulkReadCmd(SchanAccelSmCore* accel, std::uint32_t dmaAddr, std::uint32_t pos, std::uint32_t count,
                  Fapmask mask)
      : accel_(accel), dmaAddr_(dmaAddr), pos_(pos), count_(count), mask_(mask) {}
  std::uint32_t dwc_write() const override { return 5; }
  Fapmask fapmask() const override { return mask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override {
    std::uint32_t w[5] = {SchanAccel::schanHeaderWord(hver(), SchanAccel::schanBulkReadToDma, kBlk, kAcc, 0),
                          kL2 + pos_, dmaAddr_, kWords * 4, count_};
    std::memcpy(buf, w, sizeof w);
  }
  bool isFailedAddrValid(std::uint32_t a) const override {
    return a >= kL2 + pos_ && a - (kL2 + pos_) < count_;
  }
  void handleCmdError(std::uint32_t a) override { failedAddrs.push_back(a); }
  Qit::Ptr<SchanCmds> maybeSpawnCmdBatch(std::uint32_t a) const override {
    std::uint32_t const rel = a - kL2 - pos_;
    Qit::Ptr<SchanCmds> b = schanCmdsFactory();
    if (rel != 0) b->cmdEnq(new TestBulkReadCmd(accel_, dmaAddr_, pos_, rel, mask_));
    if (rel + 1 != count_) {
      b->cmdEnq(new TestBulkReadCmd(accel_, dmaAddr_ + (rel + 1) * kWords * 4, pos_ + rel + 1,
                                    count_ - rel - 1, mask_));
    }
    return b;
  }
  void enqueueSpawnedCmds(Qit::Ptr<SchanCmds> const& spawned) override { accel_->cmdBatchEnqIs(spawned); }
  std::vector<std::uint32_t> failedAddrs;

 private:
  SchanAccelSmCore* accel_;
  std::uint32_t dmaAddr_, pos_, count_;
  Fapmask mask_;
};

// A batch that counts its own destruction, to show what cleanup() releases.
int liveBatches = 0;
class CountedBatch : public SchanCmds {
 public:
  CountedBatch() { ++liveBatches; }
  ~CountedBatch() override { --liveBatches; }
};

Fapmask mods(std::initializer_list<std::uint32_t> ids) {
  Fapmask m;
  for (auto id : ids) m.fapIdIs(FapId(id), true);
  return m;
}

Qit::Ptr<WriteMemSchanCmd> writeEntry(Fapmask mask, std::uint32_t index,
                                      std::vector<std::uint32_t> const& words) {
  auto cmd = writeMemSchanCmdFactory(0, SchanCmdParam(mask), kAcc, kBlk, kL2 + index);
  for (std::uint32_t i = 0; i < words.size() * 4; ++i) {
    cmd->dataIs(i, static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4))));
  }
  return cmd;
}

class CmdRingFixture : public ::testing::Test {
 protected:
  CmdRingFixture() : chip0(chipConfig(0), &dma), chip3(chipConfig(3), &dma), accel(new TestAccel(&done)) {
    accel->coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor("cop0", 0, mods({0})));
    accel->coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor("cop3", 3, mods({3})));
    accel->initializeCmdRing();
  }
  void run() { Qit::activityManager()->runUntilIdle(); }

  Qit::ManualClockScope clock;
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip0;
  ChipSim::Chip chip3;
  Completions done;
  Qit::Ptr<TestAccel> accel;
};

TEST_F(CmdRingFixture, WriteBatchLandsOnBothChipsAndCompletesOnceLater) {
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  auto w1 = writeEntry(mods({0, 3}), 10, {1, 2, 3, 4});
  auto w2 = writeEntry(mods({0, 3}), 11, {5, 6, 7, 8});
  batch->cmdEnq(w1);
  batch->cmdEnq(w2);
  accel->cmdBatchEnqIs(batch);
  EXPECT_TRUE(done.batches.empty());  // never inside the call
  EXPECT_EQ(chip0.messages(), 0u);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 2u);  // counted from the call on, while still queued
  run();
  ASSERT_EQ(done.batches.size(), 1u);
  EXPECT_EQ(done.batches[0], batch);
  for (ChipSim::Chip* chip : {&chip0, &chip3}) {
    EXPECT_EQ(chip->entry("L2_ENTRY", 10), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(chip->entry("L2_ENTRY", 11), (std::vector<std::uint32_t>{5, 6, 7, 8}));
  }
  EXPECT_TRUE(w1->responseReceived());
  EXPECT_FALSE(w1->error());
  EXPECT_EQ(w1->opcode(), SchanAccel::schanWriteMemAck);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 2u);
  EXPECT_EQ(accel->cmdRingStatus()->totalCmds(), 2u);
  EXPECT_EQ(accel->cmdRingConfig()->doorbells(), 1u);

  // The following read batch returns the written words from each chip.
  Qit::Ptr<SchanCmds> reads = schanCmdsFactory();
  Qit::Ptr<TestReadCmd> r0 = new TestReadCmd(kL2 + 10, mods({0}));
  Qit::Ptr<TestReadCmd> r3 = new TestReadCmd(kL2 + 11, mods({3}));
  reads->cmdEnq(r0);
  reads->cmdEnq(r3);
  accel->cmdBatchEnqIs(reads);
  run();
  ASSERT_EQ(done.batches.size(), 2u);
  ASSERT_EQ(r0->answers.size(), 1u);
  EXPECT_EQ(SchanAccel::schanOpcode(r0->answers[0][0]), SchanAccel::schanReadMemAck);
  EXPECT_EQ(std::vector<std::uint32_t>(r0->answers[0].begin() + 1, r0->answers[0].end()),
            (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<std::uint32_t>(r3->answers[0].begin() + 1, r3->answers[0].end()),
            (std::vector<std::uint32_t>{5, 6, 7, 8}));
  run();
  EXPECT_EQ(done.batches.size(), 2u);  // nothing completes twice

  // A command added to a batch while it waits on the ring runs with it and is counted handed over once.
  Qit::Ptr<SchanCmds> grown = schanCmdsFactory();
  grown->cmdEnq(writeEntry(mods({0}), 12, {9, 0, 0, 0}));
  accel->cmdBatchEnqIs(grown);
  grown->cmdEnq(writeEntry(mods({0}), 13, {9, 0, 0, 0}));
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 6u);
  run();
  EXPECT_EQ(chip0.entry("L2_ENTRY", 13), (std::vector<std::uint32_t>{9, 0, 0, 0}));
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 6u);
  EXPECT_EQ(accel->cmdRingStatus()->totalCmds(), 6u) << "nothing is left pending";
}

TEST_F(CmdRingFixture, BatchesCompleteInOrderAndWorkQueuedByACompletionRunsOnALaterPass) {
  std::vector<Qit::Ptr<SchanCmds>> batches;
  for (int i = 0; i < 3; ++i) {
    batches.push_back(schanCmdsFactory());
    if (i != 1)
      batches.back()->cmdEnq(writeEntry(mods({0}), i, {std::uint32_t(i), 0, 0, 0}));  // batch 1 is empty
    accel->cmdBatchEnqIs(batches.back());
  }
  Qit::activityManager()->runOnce();
  ASSERT_EQ(done.batches.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(done.batches[i], batches[i]) << i;

  // A batch queued while the ring reports runs on the next pass, not inside the current one.
  Qit::Ptr<SchanCmds> later = schanCmdsFactory();
  accel->cmdBatchEnqIs(later);
  Qit::Ptr<SchanCmds> after = schanCmdsFactory();
  struct Requeue : CmdRingStatusSmBase {
    Requeue(TestAccel* a, Qit::Ptr<SchanCmds> next, Completions* d)
        : CmdRingStatusSmBase(a->cmdRingConfig(), a->cmdRingStatus()),
          accel(a),
          next(std::move(next)),
          done(d) {}
    void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override {
      done->batches.push_back(cmds);
      if (next) accel->cmdBatchEnqIs(std::exchange(next, nullptr));
    }
    TestAccel* accel;
    Qit::Ptr<SchanCmds> next;
    Completions* done;
  };
  accel->cmdRingStatusSmIs(new Requeue(accel.ptr(), after, &done));
  Qit::activityManager()->runOnce();
  EXPECT_EQ(done.batches.size(), 4u);
  Qit::activityManager()->runOnce();
  ASSERT_EQ(done.batches.size(), 5u);
  EXPECT_EQ(done.batches[4], after);
}

// A deep queue that completions keep feeding: while its head is taken the queue grows, and later moves its
// batches to its front; every batch completes once, in the order queued.
TEST_F(CmdRingFixture, ADeepQueueFedByCompletionsCompletesEveryBatchOnceInOrder) {
  struct Feeder : CmdRingStatusSmBase {
    Feeder(TestAccel* a, Completions* d)
        : CmdRingStatusSmBase(a->cmdRingConfig(), a->cmdRingStatus()), accel(a), done(d) {}
    void queueOne() {
      queued.push_back(schanCmdsFactory());
      accel->cmdBatchEnqIs(queued.back());
    }
    void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override {
      done->batches.push_back(cmds);
      if (queued.size() < 300) queueOne();
    }
    TestAccel* accel;
    Completions* done;
    std::vector<Qit::Ptr<SchanAccel::SchanCmds>> queued;
  };
  auto* const feeder = new Feeder(accel.ptr(), &done);
  accel->cmdRingStatusSmIs(feeder);
  for (int i = 0; i < 50; ++i) feeder->queueOne();
  Qit::activityManager()->runOnce();
  EXPECT_EQ(done.batches.size(), 50u);  // those queued on the way run on later passes
  EXPECT_EQ(accel->cmdRing()->queuedBatches(), 50u);
  run();
  EXPECT_EQ(done.batches, feeder->queued);
  EXPECT_EQ(accel->cmdRing()->queuedBatches(), 0u);
}

TEST_F(CmdRingFixture, BulkWriteOf5000EntriesAndBulkReadIntoAnotherBlockGiveEqualBytes) {
  std::uint32_t const n = 5000, bytes = n * kWords * 4;
  std::uint32_t const srcBus = dma.alloc(bytes);
  std::uint32_t const dstBus = dma.alloc(bytes);
  std::uint8_t* src = dma.host(srcBus);
  std::uint8_t* dst = dma.host(dstBus);
  for (std::uint32_t i = 0; i < bytes; ++i) src[i] = static_cast<std::uint8_t>(i * 13 + i / 251);

  // Runs of at most 2048 entries, as the system sends them, to chip 3.
  Qit::Ptr<SchanCmds> writes = schanCmdsFactory();
  Qit::Ptr<SchanCmds> reads = schanCmdsFactory();
  for (std::uint32_t pos = 0; pos < n; pos += 2048) {
    std::uint32_t const count = std::min(2048u, n - pos);
    writes->cmdEnq(
        writeMemBulkSchanCmdFactory(0, kAcc, kBlk, kL2 + pos, srcBus + pos * 16, 16, count, mods({3})));
    reads->cmdEnq(new TestBulkReadCmd(accel.ptr(), dstBus + pos * 16, pos, count, mods({3})));
  }
  accel->cmdBatchEnqIs(writes);
  accel->cmdBatchEnqIs(reads);
  run();
  ASSERT_EQ(done.batches.size(), 2u);
  EXPECT_EQ(std::memcmp(src, dst, bytes), 0);
  EXPECT_EQ(chip0.image().entryCount(), 0u);
  EXPECT_EQ(chip3.image().entryCount(), n);
}

TEST_F(CmdRingFixture, InjectedErrorsReachHandleCmdErrorWithTheFailedAddress) {
  chip0.entryIs("L2_ENTRY", 20, {9, 9, 9, 9});
  chip0.faults().errorNextIs(1, 3);
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  Qit::Ptr<TestReadCmd> failing = new TestReadCmd(kL2 + 20, mods({0}));
  Qit::Ptr<TestReadCmd> fine = new TestReadCmd(kL2 + 20, mods({0}));
  batch->cmdEnq(failing);
  batch->cmdEnq(fine);
  accel->cmdBatchEnqIs(batch);
  run();
  ASSERT_EQ(done.batches.size(), 1u);
  EXPECT_EQ(failing->failedAddrs, (std::vector<std::uint32_t>{kL2 + 20}));
  EXPECT_TRUE(failing->error());
  ASSERT_EQ(failing->answers.size(), 1u);  // the answer still reaches the command, with the error bit
  EXPECT_EQ(SchanAccel::schanEbit(failing->answers[0][0]), 1u);
  EXPECT_EQ(SchanAccel::schanEcode(failing->answers[0][0]), 3u);
  EXPECT_TRUE(fine->failedAddrs.empty());
  EXPECT_EQ(fine->answers[0][1], 9u);

  // An error at a chosen address, and a chip without an attached coprocessor, reach the same path.
  chip0.faults().errorAtIs(kL2 + 21);
  chip3.detachedIs(true);
  Qit::Ptr<SchanCmds> more = schanCmdsFactory();
  Qit::Ptr<TestReadCmd> atAddr = new TestReadCmd(kL2 + 21, mods({0}));
  Qit::Ptr<TestReadCmd> detached = new TestReadCmd(kL2 + 22, mods({3}));
  more->cmdEnq(atAddr);
  more->cmdEnq(detached);
  accel->cmdBatchEnqIs(more);
  run();
  ASSERT_EQ(done.batches.size(), 2u);
  EXPECT_EQ(atAddr->failedAddrs, (std::vector<std::uint32_t>{kL2 + 21}));
  EXPECT_EQ(detached->failedAddrs, (std::vector<std::uint32_t>{kL2 + 22}));
  EXPECT_EQ(chip3.messages(), 0u);
}

// Every chip of the mask is walked once, in id order, across the mask's words: chips 0 and 3 answer,
// chips 40 and 127 (no coprocessor) get the error and an empty answer.
TEST_F(CmdRingFixture, ACommandRunsOnEveryChipOfItsMaskInIdOrder) {
  chip0.entryIs("L2_ENTRY", 30, {1, 1, 1, 1});
  chip3.entryIs("L2_ENTRY", 30, {3, 3, 3, 3});
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  Qit::Ptr<TestReadCmd> cmd = new TestReadCmd(kL2 + 30, mods({127, 40, 3, 0}));
  batch->cmdEnq(cmd);
  accel->cmdBatchEnqIs(batch);
  run();
  ASSERT_EQ(done.batches.size(), 1u);
  ASSERT_EQ(cmd->answers.size(), 4u);
  EXPECT_EQ(cmd->answers[0][1], 1u);
  EXPECT_EQ(cmd->answers[1][1], 3u);
  EXPECT_EQ(cmd->answers[2], std::vector<std::uint32_t>(1 + kWords, 0));
  EXPECT_EQ(cmd->answers[3], std::vector<std::uint32_t>(1 + kWords, 0));
  EXPECT_EQ(cmd->failedAddrs, (std::vector<std::uint32_t>{kL2 + 30, kL2 + 30}));
  EXPECT_EQ(chip0.messages(), 1u);
  EXPECT_EQ(chip3.messages(), 1u);
}

// A read that gives its header and address as its look-ahead hint.
class HintedReadCmd : public TestReadCmd {
 public:
  using TestReadCmd::TestReadCmd;
  std::uint32_t fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override {
    if (bufWords < 2) return 0;
    fillCmdIntoBuf(buf);
    return 2;
  }
};

// Stands in front of a chip's device: records the hints and the messages that reach it (by entry index)
// and hands both on.
class RecordingDevice : public SchanAccel::SchanDevice {
 public:
  RecordingDevice(std::uint32_t fap, std::vector<std::string>* log)
      : fap_(fap), inner_(registry().device(fap)), log_(log) {
    registry().deviceIs(fap, this);
  }
  ~RecordingDevice() override { registry().deviceIs(fap_, inner_); }
  SchanAccel::SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                       std::uint32_t respWords) override {
    log_->push_back(std::to_string(fap_) + " run " + std::to_string(req[1] - kL2));
    return inner_->schanExecute(req, reqWords, resp, respWords);
  }
  void schanAhead(std::uint32_t const* req, std::uint32_t reqWords) override {
    log_->push_back(std::to_string(fap_) + " ahead " + std::to_string(req[1] - kL2) + " " +
                    std::to_string(reqWords));
    inner_->schanAhead(req, reqWords);
  }

 private:
  static SchanAccel::SchanDeviceRegistry& registry() { return SchanAccel::SchanDeviceRegistry::instance(); }
  std::uint32_t fap_;
  SchanAccel::SchanDevice* inner_;
  std::vector<std::string>* log_;
};

TEST_F(CmdRingFixture, EachChipIsShownThePassesNextCommandWhileTheCurrentOneRuns) {
  for (std::uint32_t i = 1; i <= 6; ++i) {
    chip0.entryIs("L2_ENTRY", i, {i, 0, 0, 0});
    chip3.entryIs("L2_ENTRY", i, {30 + i, 0, 0, 0});
  }
  std::vector<std::string> log;
  RecordingDevice rec0(0, &log), rec3(3, &log);
  auto read = [](std::uint32_t index, Fapmask mask) { return new HintedReadCmd(kL2 + index, mask); };
  Qit::Ptr<HintedReadCmd> r1 = read(1, mods({0})), r2 = read(2, mods({0})), r3 = read(3, mods({0}));
  Qit::Ptr<HintedReadCmd> r4 = read(4, mods({0})), r6 = read(6, mods({0, 3}));
  std::vector<Qit::Ptr<SchanCmds>> batches(4);
  for (auto& b : batches) b = schanCmdsFactory();
  batches[0]->cmdEnq(r1);
  batches[0]->cmdEnq(r2);
  batches[1]->cmdEnq(writeEntry(mods({0}), 5, {5, 0, 0, 0}));  // a command without a hint
  batches[1]->cmdEnq(r3);
  batches[2]->cmdEnq(r4);
  batches[3]->cmdEnq(r6);
  for (auto const& b : batches) accel->cmdBatchEnqIs(b);
  Qit::activityManager()->runOnce();
  ASSERT_EQ(done.batches.size(), 4u);
  // The next of the batch, else the head of the next batch, before the current message; never the first.
  EXPECT_EQ(log, (std::vector<std::string>{"0 ahead 2 2", "0 run 1", "0 run 2", "0 ahead 3 2", "0 run 5",
                                           "0 ahead 4 2", "0 run 3", "0 ahead 6 2", "3 ahead 6 2", "0 run 4",
                                           "0 run 6", "3 run 6"}));
  // Answers as without hints.
  for (auto const& [cmd, index] : {std::pair{r1, 1u}, {r2, 2u}, {r3, 3u}, {r4, 4u}}) {
    ASSERT_EQ(cmd->answers.size(), 1u);
    EXPECT_EQ(cmd->answers[0][1], index);
  }
  ASSERT_EQ(r6->answers.size(), 2u);
  EXPECT_EQ(r6->answers[1][1], 36u);

  // A batch queued by a completion runs on a later pass: the pass before shows nothing of it.
  log.clear();
  Qit::Ptr<SchanCmds> later = schanCmdsFactory();
  later->cmdEnq(read(1, mods({0})));
  struct Requeue : CmdRingStatusSmBase {
    Requeue(TestAccel* a, Qit::Ptr<SchanCmds> next)
        : CmdRingStatusSmBase(a->cmdRingConfig(), a->cmdRingStatus()), accel(a), next(std::move(next)) {}
    void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const&) override {
      if (next) accel->cmdBatchEnqIs(std::exchange(next, nullptr));
    }
    TestAccel* accel;
    Qit::Ptr<SchanCmds> next;
  };
  accel->cmdRingStatusSmIs(new Requeue(accel.ptr(), later));
  Qit::Ptr<SchanCmds> first = schanCmdsFactory();
  first->cmdEnq(read(2, mods({0})));
  accel->cmdBatchEnqIs(first);
  Qit::activityManager()->runOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"0 run 2"}));
  Qit::activityManager()->runOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"0 run 2", "0 run 1"}));
}

// A read that writes its whole request ahead where asked, says whether that still holds, and counts both
// kinds of fill.
class AheadReadCmd : public TestReadCmd {
 public:
  using TestReadCmd::TestReadCmd;
  SchanAccel::AheadRequest fillCmdAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const override {
    if (bufWords < dwc_write()) return {};
    ++aheadFills;
    TestReadCmd::fillCmdIntoBuf(buf);
    return {dwc_write(), dwc_read()};
  }
  bool filledAheadStill() const override { return still; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override {
    ++fills;
    TestReadCmd::fillCmdIntoBuf(buf);
  }
  mutable int fills = 0;
  mutable int aheadFills = 0;
  bool still = true;
};

// A request written ahead is the hint, and is sent as it is when its command runs next in the same pass
// and says it still holds; otherwise the command fills it again.
TEST_F(CmdRingFixture, ARequestWrittenAheadIsSentAsItIsOnlyWhileItHoldsInThePassThatWroteIt) {
  for (std::uint32_t i = 1; i <= 7; ++i) {
    chip0.entryIs("L2_ENTRY", i, {i, 0, 0, 0});
    chip3.entryIs("L2_ENTRY", i, {30 + i, 0, 0, 0});
  }
  std::vector<std::string> log;
  RecordingDevice rec0(0, &log), rec3(3, &log);
  auto read = [](std::uint32_t index, Fapmask mask) { return new AheadReadCmd(kL2 + index, mask); };
  Qit::Ptr<AheadReadCmd> r1 = read(1, mods({0})), r2 = read(2, mods({0})), r3 = read(3, mods({0}));
  Qit::Ptr<AheadReadCmd> r4 = read(4, mods({0, 3}));
  r3->still = false;
  std::vector<Qit::Ptr<SchanCmds>> batches(3);
  for (auto& b : batches) b = schanCmdsFactory();
  batches[0]->cmdEnq(r1);
  batches[0]->cmdEnq(r2);
  batches[1]->cmdEnq(r3);
  batches[2]->cmdEnq(r4);
  for (auto const& b : batches) accel->cmdBatchEnqIs(b);
  Qit::activityManager()->runOnce();
  ASSERT_EQ(done.batches.size(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"0 ahead 2 2", "0 run 1", "0 ahead 3 2", "0 run 2", "0 ahead 4 2",
                                           "3 ahead 4 2", "0 run 3", "0 run 4", "3 run 4"}));
  EXPECT_EQ((std::vector<int>{r1->fills, r2->fills, r3->fills, r4->fills}), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ((std::vector<int>{r1->aheadFills, r2->aheadFills, r3->aheadFills, r4->aheadFills}),
            (std::vector<int>{0, 1, 1, 1}));
  for (auto const& [cmd, index] : {std::pair{r1, 1u}, {r2, 2u}, {r3, 3u}}) {
    ASSERT_EQ(cmd->answers.size(), 1u);
    EXPECT_EQ(cmd->answers[0][1], index);
  }
  ASSERT_EQ(r4->answers.size(), 2u);
  EXPECT_EQ(r4->answers[1][1], 34u);

  // Written ahead while a batch whose completion is then lost runs, but held back by the full ring: written
  // again when it runs on a later pass.
  accel->ringSize = 14;  // two reads (2 request and 5 answer words each) fill it
  accel->initializeCmdRing();
  accel->cmdRing()->completionTimeoutIs(20.0);
  chip0.faults().loseCompletionsIs(2);
  Qit::Ptr<AheadReadCmd> held = read(7, mods({0}));
  for (Qit::Ptr<AheadReadCmd> const& cmd :
       std::vector<Qit::Ptr<AheadReadCmd>>{read(5, mods({0})), read(6, mods({0})), held}) {
    Qit::Ptr<SchanCmds> b = schanCmdsFactory();
    b->cmdEnq(cmd);
    accel->cmdBatchEnqIs(b);
  }
  run();
  EXPECT_EQ(accel->cmdRing()->queuedBatches(), 1u);
  EXPECT_EQ(held->aheadFills, 1);
  EXPECT_EQ(held->fills, 0);
  Qit::activityManager()->runFor(20.0);
  EXPECT_EQ(held->fills, 1);
  ASSERT_EQ(held->answers.size(), 1u);
  EXPECT_EQ(held->answers[0][1], 7u);
}

TEST_F(CmdRingFixture, FailedEntryOfABulkReadIsReReadAroundAndTheBatchWaitsForTheReRead) {
  for (std::uint32_t i = 0; i < 64; ++i) chip0.entryIs("L2_ENTRY", i, {i + 100, 0, 0, 0});
  chip0.faults().errorAtIs(kL2 + 40);
  std::uint32_t const bus = dma.alloc(64 * 16);
  std::uint8_t* img = dma.host(bus);
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  Qit::Ptr<TestBulkReadCmd> read = new TestBulkReadCmd(accel.ptr(), bus, 0, 64, mods({0}));
  batch->cmdEnq(read);
  accel->cmdBatchEnqIs(batch);
  Qit::activityManager()->runOnce();
  EXPECT_EQ(read->failedAddrs, (std::vector<std::uint32_t>{kL2 + 40}));
  EXPECT_TRUE(done.batches.empty());  // waits for its re-read batch
  EXPECT_EQ(batch->numChildCmdBatch(), 1u);
  run();
  ASSERT_EQ(done.batches.size(), 2u);
  EXPECT_EQ(done.batches[1], batch);  // the child reports first, then the batch it was spawned for
  auto word = [&](std::uint32_t i) {
    std::uint32_t w;
    std::memcpy(&w, img + i * 16, 4);
    return w;
  };
  EXPECT_EQ(word(39), 139u);
  EXPECT_EQ(word(40), 0u);  // the failed entry is never read again
  EXPECT_EQ(word(63), 163u);
}

TEST_F(CmdRingFixture, ALostCompletionIsReportedFailedAtItsTimeOut) {
  EXPECT_EQ(SchanAccel::CmdRing::defaultCompletionTimeout(), 60.0);  // well above a programmer's 15 s
  chip0.faults().loseCompletionsIs(1);
  Qit::Ptr<SchanCmds> lost = schanCmdsFactory();
  Qit::Ptr<TestReadCmd> first = new TestReadCmd(kL2 + 1, mods({0, 3}));
  Qit::Ptr<TestReadCmd> second = new TestReadCmd(kL2 + 2, mods({0, 3}));
  lost->cmdEnq(first);
  lost->cmdEnq(second);
  Qit::Ptr<SchanCmds> next = schanCmdsFactory();
  next->cmdEnq(writeEntry(mods({0}), 3, {9, 0, 0, 0}));
  accel->cmdBatchEnqIs(lost);
  accel->cmdBatchEnqIs(next);
  run();
  ASSERT_EQ(done.batches.size(), 1u);
  EXPECT_EQ(done.batches[0], next);
  EXPECT_EQ(accel->cmdRing()->inFlightBatches(), 1u);
  // Its share of the ring: the words of both commands, the one never run included.
  EXPECT_EQ(accel->cmdRing()->inFlightWords(), lost->sizeInCmdRing());
  EXPECT_EQ(lost->sizeInCmdRing(), 2 * (first->dwc_write() + first->dwc_read()));
  Qit::activityManager()->runFor(59.9);
  EXPECT_EQ(done.batches.size(), 1u) << "still in flight before its time-out";

  Qit::activityManager()->runFor(0.1);
  ASSERT_EQ(done.batches.size(), 2u);
  EXPECT_EQ(done.batches[1], lost);
  // The lost command for chip 0 and chip 3 (never asked), the second command for both: each failed.
  EXPECT_EQ(first->failedAddrs, (std::vector<std::uint32_t>{kL2 + 1, kL2 + 1}));
  EXPECT_EQ(second->failedAddrs, (std::vector<std::uint32_t>{kL2 + 2, kL2 + 2}));
  EXPECT_TRUE(first->error());
  EXPECT_TRUE(second->error());
  // Each is then handed an empty answer, as after any other error, so a command that reports its result
  // from its answer is not left waiting for one.
  std::vector<std::uint32_t> const empty(first->dwc_read(), 0);
  EXPECT_EQ(first->answers, (std::vector<std::vector<std::uint32_t>>{empty, empty}));
  EXPECT_EQ(second->answers, (std::vector<std::vector<std::uint32_t>>{empty, empty}));
  EXPECT_EQ(accel->cmdRing()->inFlightBatches(), 0u);
  EXPECT_EQ(accel->cmdRing()->inFlightWords(), 0u);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), accel->cmdRingStatus()->totalCmds());
  Qit::activityManager()->runFor(120.0);
  EXPECT_EQ(done.batches.size(), 2u) << "reported once";
}

TEST_F(CmdRingFixture, LostCompletionsThatFillTheRingHoldItUntilTheyTimeOut) {
  accel->ringSize = 14;  // two single-entry writes (6 request and 1 answer words each) fill it
  accel->initializeCmdRing();
  accel->cmdRing()->completionTimeoutIs(20.0);
  chip0.faults().loseCompletionsIs(2);
  std::vector<Qit::Ptr<SchanAccel::SchanCmds>> batches;
  for (int i = 0; i < 3; ++i) {
    Qit::Ptr<SchanCmds> b = schanCmdsFactory();
    b->cmdEnq(writeEntry(mods({0}), i, {1, 0, 0, 0}));
    accel->cmdBatchEnqIs(b);
    batches.push_back(b);
  }
  run();
  EXPECT_TRUE(done.batches.empty());
  EXPECT_EQ(accel->cmdRing()->inFlightBatches(), 2u);
  EXPECT_EQ(accel->cmdRing()->queuedBatches(), 1u);
  EXPECT_EQ(chip0.messages(), 2u);
  // The time-out frees their shares: the third batch runs.
  Qit::activityManager()->runFor(20.0);
  EXPECT_EQ(done.batches, batches);
  EXPECT_EQ(accel->cmdRing()->inFlightBatches(), 0u);
  EXPECT_EQ(accel->cmdRing()->queuedBatches(), 0u);
  EXPECT_EQ(chip0.messages(), 3u);
  EXPECT_EQ(chip0.entry("L2_ENTRY", 2)[0], 1u);
}

TEST_F(CmdRingFixture, CleanupDropsPendingBatchesAndNothingCompletesLater) {
  liveBatches = 0;
  chip0.faults().loseCompletionsIs(1);
  {
    Qit::Ptr<SchanCmds> inFlight = new CountedBatch;
    inFlight->cmdEnq(writeEntry(mods({0}), 1, {1, 0, 0, 0}));
    accel->cmdBatchEnqIs(inFlight);
  }
  run();
  for (int i = 0; i < 3; ++i) {
    Qit::Ptr<SchanCmds> b = new CountedBatch;
    b->cmdEnq(writeEntry(mods({0, 3}), 5, {2, 0, 0, 0}));
    accel->cmdBatchEnqIs(b);
  }
  EXPECT_EQ(liveBatches, 4);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 4u);
  accel->cleanup();
  EXPECT_EQ(liveBatches, 0);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 4u) << "the dropped batches were handed to the ring";
  Qit::activityManager()->runFor(2 * SchanAccel::CmdRing::defaultCompletionTimeout());
  EXPECT_TRUE(done.batches.empty()) << "no time-out reports a dropped batch";
  EXPECT_EQ(chip3.messages(), 0u);
  // A batch queued after cleanup is dropped at once, also one handed over (the caller's reference with it).
  Qit::Ptr<SchanCmds> late = new CountedBatch;
  accel->cmdBatchEnqIs(late);
  late = nullptr;
  EXPECT_EQ(liveBatches, 0);
  Qit::Ptr<SchanCmds> handed = new CountedBatch;
  accel->cmdBatchEnqIs(std::move(handed));
  EXPECT_EQ(liveBatches, 0);
  EXPECT_EQ(accel->cmdRingConfig()->totalCmds(), 4u);
}

TEST_F(CmdRingFixture, ReleasingTheAcceleratorFromACompletionStopsTheRest) {
  struct Dropper : CmdRingStatusSmBase {
    Dropper(TestAccel* a, Qit::Ptr<TestAccel>* holder, Completions* d)
        : CmdRingStatusSmBase(a->cmdRingConfig(), a->cmdRingStatus()), holder(holder), done(d) {}
    void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override {
      done->batches.push_back(cmds);
      *holder = nullptr;  // the owner goes away while the ring is reporting
    }
    Qit::Ptr<TestAccel>* holder;
    Completions* done;
  };
  accel->cmdRingStatusSmIs(new Dropper(accel.ptr(), &accel, &done));
  for (int i = 0; i < 3; ++i) {
    Qit::Ptr<SchanCmds> b = schanCmdsFactory();
    b->cmdEnq(writeEntry(mods({0}), i, {1, 0, 0, 0}));
    accel->cmdBatchEnqIs(b);
  }
  run();
  EXPECT_EQ(done.batches.size(), 1u);
  EXPECT_EQ(accel, nullptr);
  EXPECT_EQ(chip0.messages(), 1u);
}

TEST_F(CmdRingFixture, DetachAndAttachReachHandleAttachedCoprocessor) {
  EXPECT_EQ(accel->attachEvents, (std::vector<std::string>{"cop0+", "cop3+"}));
  EXPECT_EQ(accel->attachedCoprocessor()->coprocessors(), 2u);
  chip3.detachedIs(true);
  chip3.detachedIs(false);
  {
    ChipSim::Chip chip5(chipConfig(5), &dma);
    accel->coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor("cop5", 5, mods({5})));
  }
  EXPECT_EQ(accel->attachEvents,
            (std::vector<std::string>{"cop0+", "cop3+", "cop3-", "cop3+", "cop5+", "cop5-"}));
  accel->cleanup();
  chip0.detachedIs(true);
  EXPECT_EQ(accel->attachEvents.size(), 6u);  // a cleaned-up accelerator hears nothing more
}

TEST_F(CmdRingFixture, RegisterWriteAndReadThroughTheFactories) {
  Qit::Ptr<Reg> holder = regFactory();
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  auto write = writeRegSchanCmdFactory(0, 0x12345678, hwRegWidth32, 3, 2, 0x300, mods({3}));
  auto read = readRegSchanCmdFactory(0, holder, hwRegWidth32, 3, 2, 0x300, mods({3}));
  auto bad = readRegSchanCmdFactory(0, holder, hwRegWidth32, 3, 2, 0x304, mods({3}));
  batch->cmdEnq(write);
  batch->cmdEnq(read);
  batch->cmdEnq(bad);
  accel->cmdBatchEnqIs(batch);
  run();
  EXPECT_EQ(chip3.reg("CTRL"), 0x12345678u);
  EXPECT_FALSE(write->error());
  EXPECT_TRUE(holder->readStatus());
  EXPECT_EQ(holder->regLo(), 0x12345678u);
  EXPECT_TRUE(bad->error());  // no such register: the holder keeps the good read's value
  EXPECT_EQ(holder->regLo(), 0x12345678u);
}

// One accelerator per module, as the MAC path and the egress masks use them.
class ModuleAccel : public SchanAccelSmBase {
 public:
  ModuleAccel(ModuleInfo const& info, SchanAccel::Coprocessor const& cop, Completions* done)
      : SchanAccelSmBase(info, cop, 2, "KeldaL2-mact"), done_(done) {}
  Qit::Ptr<CmdRingStatusSmBase> createCmdRingStatusSm() override {
    return new TestStatusSm(cmdRingConfig(), cmdRingStatus(), done_);
  }
  std::uint32_t cmdRingSize() const override { return 32768; }

 private:
  Completions* done_;
};

TEST_F(CmdRingFixture, ModuleAcceleratorServesItsCoprocessor) {
  ModuleInfo info(ModId(3), ChipInfo(2, "chip3"), 7, 1);
  Completions mine;
  Qit::Ptr<ModuleAccel> m =
      new ModuleAccel(info, SchanAccel::Coprocessor("KeldaL2-cop3", 3, mods({3})), &mine);
  EXPECT_FALSE(m->coprocessorAttached());  // not before the ring is set up
  m->initializeCmdRing();
  EXPECT_TRUE(m->coprocessorAttached());
  EXPECT_EQ(m->modId(), ModId(3));
  EXPECT_EQ(m->cmdRingConfig()->size(), 32768u);
  Qit::Ptr<SchanCmds> batch = schanCmdsFactory();
  batch->cmdEnq(writeEntry(m->cop().fapmask(), 4, {4, 4, 4, 4}));
  m->cmdBatchEnqIs(batch);
  run();
  EXPECT_EQ(mine.batches.size(), 1u);
  EXPECT_TRUE(done.batches.empty());  // the other accelerator's status machine hears nothing of it
  EXPECT_EQ(chip3.entry("L2_ENTRY", 4)[0], 4u);
  m->cleanup();
  EXPECT_EQ(m->cmdRingStatusSm(), nullptr);
}

}  // namespace
