// MAC table recovery after a warm restart, end to end over simulated chips: the staging status machine checks
// each candidate's FIFO, the reader reads the tables, the reference module becomes the shadow, the other
// module is cleared where it disagrees; the bounded retries of a lost recovery read.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"
#include "ReadWorld.h"
#include "support/ByNameCall.h"

using namespace ReadTest;
using KeldaL2::StagedModId;

namespace {

class RecoveryTest : public ReadWorld {
 protected:
  // Runs until the candidate's FIFO register is read and its recovery request queued, before the read goes.
  void untilRecoveryQueued() {
    for (int i = 0; i < 1000 && reader().l2TableReadReqQueueSize() == 0; ++i)
      Qit::activityManager()->runOnce();
    ASSERT_EQ(reader().l2TableReadReqQueueSize(), 1u);
    ASSERT_EQ(reader().state(), KeldaL2::L2TableReadSm::l2TableReadSmIdle);
  }
};

TEST_F(RecoveryTest, TwoModulesRebuildTheShadowFromTheReferenceAndClearTheOthersDifferences) {
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  // Module A (the reference): a port entry learned on A, one learned on B, a static entry, a trunk entry
  // whose stale bit is set, a multicast entry, an unconfirmed entry, an entry with VLAN 0.
  put(a, 10, {.mac = 1, .module = 1, .port = 5});
  put(a, 11, {.mac = 2, .module = 2, .port = 6});
  put(a, 12, {.mac = 3, .module = 1, .port = 7, .isStatic = true});
  put(a, 13, {.mac = 4, .trunk = true, .tgid = 9});
  put(a, 14, {.mac = 0x010000000005ull - 0x001c73000000ull, .mcPtr = 33, .classId = 2});
  put(a, 15, {.mac = 6, .module = 1, .port = 5, .confirmed = false});
  put(a, 16, {.mac = 7, .vlan = 0, .module = 1, .port = 5});
  put(a, tableSize() - 1, {.mac = 8, .module = 1, .port = 8});
  // Module B: agrees on 1 and 2 (at other slots), differs on 3 (another port), holds 9 that A lacks.
  put(b, 20, {.mac = 1, .module = 1, .port = 5});
  put(b, 21, {.mac = 2, .module = 2, .port = 6});
  put(b, 22, {.mac = 3, .module = 1, .port = 9, .isStatic = true});
  put(b, 23, {.mac = 9, .module = 2, .port = 1});
  fifoEnabledIs(a, true);
  fifoEnabledIs(b, true);

  candidate(1);
  run(0.05);
  candidate(2);
  run(1.0);

  EXPECT_EQ(stage(1), StagedModId::initialized);
  EXPECT_EQ(stage(2), StagedModId::initialized);
  EXPECT_TRUE(reader().l2xHwShadowRecoveredFromReferenceModule());
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);

  // The shadow is module A's table, every entry stale, with the modules that agree.
  auto e1 = shadowEntry(1);
  EXPECT_EQ(e1.port(), 5);
  EXPECT_EQ(e1.modId(), 1);
  EXPECT_EQ(e1.stale(), 1);
  EXPECT_EQ(e1.bitmap(), bit(1) | bit(2));
  EXPECT_EQ(e1.learningBitmap(), bit(1));
  auto e2 = shadowEntry(2);
  EXPECT_EQ(e2.bitmap(), bit(1) | bit(2));
  EXPECT_EQ(e2.learningBitmap(), bit(2));
  auto e3 = shadowEntry(3);
  EXPECT_EQ(static_cast<std::uint32_t>(e3.entryType()), 4u);
  EXPECT_EQ(e3.staticEntry(), 1);
  EXPECT_EQ(e3.bitmap(), bit(1));  // B differs
  EXPECT_EQ(e3.learningBitmap(), 0u);
  auto e4 = shadowEntry(4);
  EXPECT_EQ(e4.trunkPort(), 1);
  EXPECT_EQ(e4.trunkId(), 9);
  auto e8 = shadowEntry(8);
  EXPECT_EQ(e8.port(), 8);  // the table's last slot
  auto mc = helper->macTblShadow()->tbl()->macEntry(
      Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x010000000005ull), Bridging::VlanId(10)));
  EXPECT_EQ(mc.mcId(), 33);
  EXPECT_EQ(mc.learningBitmap(), 0u);
  EXPECT_EQ(staging->recoveredMcastMacAddrSize(), 1u);
  EXPECT_EQ(shadowEntry(6).valid(), 0);  // unconfirmed: not recovered
  EXPECT_EQ(helper->macTblShadow()
                ->tbl()
                ->macEntry(Bridging::MacVlanPair(mac(7), Bridging::VlanId::unchecked(0)))
                .valid(),
            0);
  EXPECT_EQ(reader().invalidVlanEntries(), 1u);
  EXPECT_EQ(helper->macTblShadow()->tbl()->macEntrySize(), 6u);
  EXPECT_EQ(helper->macTblShadow()->getShadowEntriesCount(), 6u);

  // Module B's differing and extra slots are zeroed in its table; its agreeing ones and A's table stay.
  EXPECT_FALSE(zero(b, 20));
  EXPECT_FALSE(zero(b, 21));
  EXPECT_TRUE(zero(b, 22));
  EXPECT_TRUE(zero(b, 23));
  EXPECT_FALSE(zero(a, 12));
  EXPECT_TRUE(zero(a, 16));   // VLAN 0 cannot be owned by software: cleared
  EXPECT_FALSE(zero(a, 15));  // unconfirmed: left alone
  EXPECT_EQ(helper->numClearMacEntries(), 3u);
}

// The reference pass's and the comparison's per-entry traces are twinned in the ring-buffer trace: the same
// text from the same values, one message per form.
TEST_F(RecoveryTest, TheEntryTracesOfBothPassesAreTwinnedInTheRingBuffer) {
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  HwEntry const port{.mac = 1, .module = 1, .port = 5};
  HwEntry const trunk{.mac = 2, .trunk = true, .tgid = 9};
  HwEntry const multicast{.mac = 0x010000000005ull - 0x001c73000000ull, .mcPtr = 33};
  std::uint32_t slot = 10;
  for (HwEntry const& e : {port, trunk, multicast}) {
    put(a, slot, e);
    put(b, slot + 100, e);
    ++slot;
  }
  fifoEnabledIs(a, true);
  fifoEnabledIs(b, true);
  char dirName[] = "/tmp/keldal2-recovery-blg-XXXXXX";
  ASSERT_NE(mkdtemp(dirName), nullptr);
  ASSERT_TRUE(Blinklog::initialize("recovery.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 64, 4}, dirName,
                                   0, 24));
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, true);
  candidate(1);
  run(0.05);
  candidate(2);
  run(1.0);
  Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, false);
  std::vector<Blinklog::Entry> const records = Blinklog::readFile(Blinklog::fileName());
  Blinklog::close();
  std::filesystem::remove_all(dirName);
  ASSERT_EQ(stage(2), StagedModId::initialized);
  std::vector<std::string> const traces = sink.messages("KeldaL2MacAddrSmHelper");
  char const* const formats[] = {
      "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "portModId: %u portId: %u keyType: %c",
      "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "mcId: %u keyType: %c",
      "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "trunkId: %u Stale : %c keyType: %c",
      "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "portModId: %u portId: %u keyType: %u",
      "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "trunkId: %u Stale: %c",
      "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
      "mcId: %u",
  };
  for (char const* format : formats) {
    SCOPED_TRACE(format);
    std::size_t n = 0;
    for (Blinklog::Entry const& r : records) {
      if (r.format != format) continue;
      ++n;
      EXPECT_EQ(r.level, 8);
      EXPECT_FALSE(r.truncated);
      EXPECT_NE(std::find(traces.begin(), traces.end(), r.text), traces.end()) << r.text;
    }
    EXPECT_GE(n, 1u);
  }
}

TEST_F(RecoveryTest, ACandidateWithoutFifoLearningOrProgrammerIsWithdrawn) {
  Module& a = insert(1, 2);
  fifoEnabledIs(a, false);
  candidate(1);
  candidate(7);  // no programmer
  EXPECT_EQ(stage(7), StagedModId::uninitialized);
  run(0.1);
  EXPECT_EQ(stage(1), StagedModId::uninitialized);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
  EXPECT_EQ(reader().nextTransactionId(), 0u);
}

TEST_F(RecoveryTest, ALostRecoveryReadIsSentAgainBoundedlyThenGivenUpWithALogMessage) {
  Qit::CapturingLogSink logs;
  Module& a = insert(1, 2);
  fifoEnabledIs(a, true);
  candidate(1);
  untilRecoveryQueued();
  a.chip.faults().loseCompletionsIs(1000000);
  double const start = Qit::now();
  run(200.0);
  EXPECT_EQ(reader().readRetries(), 0u);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
  EXPECT_EQ(reader().state(), KeldaL2::L2TableReadSm::l2TableReadSmIdle);
  EXPECT_EQ(stage(1), StagedModId::uninitialized);
  EXPECT_FALSE(reader().l2xHwShadowRecoveredFromReferenceModule());
  // Only the give-up record counts: a shadow left by an earlier test of the same process may be reported too.
  std::vector<Qit::LogRecord> failed;
  for (auto const& r : logs.records) {
    if (r.name == "KELDAL2_L2_TABLE_RECOVERY_READ_FAILED") failed.push_back(r);
  }
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].text.find("module 1 "), std::string::npos);
  // Four reads of 30 s each, then given up.
  EXPECT_GT(failed[0].time - start, 4 * 30.0);
  EXPECT_LT(failed[0].time - start, 5 * 30.0);
  // Nothing is armed any more: the reader is idle and stopped.
  EXPECT_EQ(reader().l2TableReadTimer()->timeMin(), Qit::infinity);
}

TEST_F(RecoveryTest, ARecoveryReadAnsweredAfterOneRetryStillRecovers) {
  Module& a = insert(1, 2);
  put(a, 3, {.mac = 1, .module = 1, .port = 5});
  fifoEnabledIs(a, true);
  candidate(1);
  untilRecoveryQueued();
  a.chip.faults().loseCompletionsIs(1);  // the first read's batch never completes
  run(31.0);
  EXPECT_EQ(reader().readRetries(), 1u);
  run(1.0);
  EXPECT_EQ(stage(1), StagedModId::initialized);
  EXPECT_EQ(shadowEntry(1).port(), 5);
}

TEST_F(RecoveryTest, ModelFiveReadsItsWholeTableInsideTheCache) {
  Module& a = insert(4, 5);
  std::uint32_t const n = tableSize();
  ASSERT_EQ(n, 557056u);
  EXPECT_GE(reader().readCacheBytes(), n * 16u);
  put(a, n - 1, {.mac = 1, .module = 4, .port = 3});
  fifoEnabledIs(a, true);
  candidate(4);
  run(1.0);
  EXPECT_EQ(stage(4), StagedModId::initialized);
  EXPECT_EQ(shadowEntry(1).port(), 3);
  EXPECT_EQ(shadowEntry(1).learningBitmap(), bit(4));
}

}  // namespace

namespace {

TEST_F(RecoveryTest, TheStagingStatusMachineIsReachedByName) {
  Module& a = insert(1, 2);
  fifoEnabledIs(a, false);
  status->l2xCandidateModIdIs(KeldaCentral::ModId(1), true);
  run(0.1);
  ASSERT_EQ(stage(1), StagedModId::uninitialized);
  staging->stagedModIdDel(KeldaCentral::ModId(1));
  Qit::Ptr<Qit::GenericIf> gi = Qit::genericIf(helper->l2StagingStatusSm());
  EXPECT_EQ(gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("initialized"), 0), nullptr, nullptr)
                ->valueAs<bool>(),
            true);
  EXPECT_TRUE(
      gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("l2StagingStatus"), 0), nullptr, nullptr));
  // The candidate handled again by name: another register read, the same answer.
  Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List();
  args->itemIs(Qit::genericIfValue(KeldaCentral::ModId(1)));
  gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("handleCandidateModId"), 0), nullptr,
                  Qit::Ptr<Qit::GenericIf>(args.ptr()));
  run(0.1);
  EXPECT_EQ(staging->stagedModIdSize(), 1u);
  // The completion by name takes its module under its name.
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  EXPECT_EQ(TestSupport::callByName(gi, "handleCmdsResult", {}), "type mismatch: modId");
  EXPECT_EQ(TestSupport::callByName(gi, "handleCmdsResult", {v(true)}), "type mismatch: modId");
  EXPECT_EQ(TestSupport::callByName(gi, "handleCmdsResult", {v(KeldaCentral::ModId(1)), v(true)}),
            "unexpected argument for handleCmdsResult");
}

}  // namespace

namespace {

TEST_F(RecoveryTest, AnEmptyTableIsRecoveredAtOnceWithoutARead) {
  Module& a = insert(1, 2);
  helper->macTblShadow()->macTblSizeIs(0);
  fifoEnabledIs(a, true);
  candidate(1);
  run(0.1);
  EXPECT_EQ(stage(1), StagedModId::initialized);
  EXPECT_TRUE(reader().l2xHwShadowRecoveredFromReferenceModule());
  EXPECT_EQ(helper->macTblShadow()->getShadowEntriesCount(), 0u);
  EXPECT_EQ(a.programmer->schanAccelSm()->cmdRingConfig()->totalCmds(), 1u);  // the FIFO register read only
}

}  // namespace

namespace {

// A read the chip answers without reading at a warm start: the FIFO enable register's or the table's. It is
// made again after the re-post delay; once it never succeeds the module is withdrawn with a log line, and
// the MACs learned on its ports, which the other module's table holds, stay in software as learned there.
enum class ReadFault { fifoFailsTwice, fifoNeverRead, tableNeverRead };
struct FailedReadCase {
  char const* what;
  std::uint32_t failing;  // 1: the first candidate (the reference but for the fault), 2: the other
  ReadFault fault;
};

class FailedReadTest : public RecoveryTest, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(FailedReadTest, IsMadeAgainAndNeverEmptiesTheTable) {
  FailedReadCase const& c = GetParam();
  Qit::CapturingLogSink logs;
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  for (Module* m : {&a, &b}) {
    put(*m, m == &a ? 10 : 20, {.mac = 1, .module = 1, .port = 5});
    put(*m, m == &a ? 11 : 21, {.mac = 2, .module = 2, .port = 6});
    fifoEnabledIs(*m, true);
  }
  Module& x = c.failing == 1 ? a : b;
  std::uint32_t const other = c.failing == 1 ? 2 : 1;
  if (c.fault == ReadFault::fifoFailsTwice) x.chip.faults().errorNextIs(2);
  if (c.fault == ReadFault::fifoNeverRead)
    x.chip.faults().errorAtIs(x.chip.registerDef("l2FifoEnableReg")->addr);
  double const start = Qit::now();
  candidate(1);
  candidate(2);
  if (c.fault == ReadFault::tableNeverRead) {
    // Both FIFO registers read, then every completion of the failing chip is lost; its ring gives up on
    // each batch after a second.
    for (int i = 0; i < 1000 && reader().l2TableReadReqQueueSize() < 2; ++i)
      Qit::activityManager()->runOnce();
    ASSERT_EQ(reader().l2TableReadReqQueueSize(), 2u);
    x.programmer->schanAccelSm()->cmdRing()->completionTimeoutIs(1.0);
    x.chip.faults().loseCompletionsIs(1000000);
  }
  run(60.0);

  bool const givenUp = c.fault != ReadFault::fifoFailsTwice;
  EXPECT_EQ(stage(c.failing), givenUp ? StagedModId::uninitialized : StagedModId::initialized);
  EXPECT_EQ(stage(other), StagedModId::initialized);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
  EXPECT_EQ(helper->l2StagingStatusSm()->readFailures(KeldaCentral::ModId(c.failing)), 0u);
  // Both MACs stay, each learned where it was; only modules whose table was read hold them.
  std::uint64_t const held = givenUp ? bit(other) : bit(1) | bit(2);
  for (std::uint32_t n : {1u, 2u}) {
    auto const e = shadowEntry(n);
    ASSERT_EQ(e.key(), HelperTest::key(n, 10)) << "MAC " << n << " lost";
    EXPECT_EQ(e.bitmap(), held) << "MAC " << n;
    EXPECT_NE(e.learningBitmap() & bit(n), 0u) << "MAC " << n;
  }
  std::vector<Qit::LogRecord> failed;
  for (auto const& r : logs.records) {
    if (r.name == "KELDAL2_L2_FIFO_ENABLE_READ_FAILED" || r.name == "KELDAL2_L2_TABLE_RECOVERY_READ_FAILED")
      failed.push_back(r);
  }
  if (!givenUp) {
    EXPECT_TRUE(failed.empty()) << failed[0].text;
    return;
  }
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].name, c.fault == ReadFault::fifoNeverRead ? "KELDAL2_L2_FIFO_ENABLE_READ_FAILED"
                                                                : "KELDAL2_L2_TABLE_RECOVERY_READ_FAILED");
  EXPECT_NE(failed[0].text.find("module " + std::to_string(c.failing) + " "), std::string::npos);
  EXPECT_NE(failed[0].text.find(" after 9 attempts"), std::string::npos) << failed[0].text;
  // Nine reads, the re-posts waiting 0, 0.05, 0.1, ... 3.2 s (6.35 s in all); a table read also waits
  // for each of its nine batches to time out.
  double const waited = c.fault == ReadFault::fifoNeverRead ? 6.35 : 6.35 + 9 * 1.0;
  EXPECT_GE(failed[0].time - start, waited);
  EXPECT_LT(failed[0].time - start, waited + 1.0);
}

FailedReadCase const kFailedReads[] = {
    {"referenceFifoFailsTwice", 1, ReadFault::fifoFailsTwice},
    {"otherFifoFailsTwice", 2, ReadFault::fifoFailsTwice},
    {"referenceFifoNeverRead", 1, ReadFault::fifoNeverRead},
    {"otherFifoNeverRead", 2, ReadFault::fifoNeverRead},
    {"referenceTableNeverRead", 1, ReadFault::tableNeverRead},
    {"otherTableNeverRead", 2, ReadFault::tableNeverRead},
};
INSTANTIATE_TEST_SUITE_P(AtAWarmStart, FailedReadTest, ::testing::ValuesIn(kFailedReads),
                         [](auto const& info) { return std::string(info.param.what); });

}  // namespace
