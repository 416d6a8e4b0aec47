// The MAC command queue manager: merging per key, fan-out to the modules, per-module answers and
// completion into the shadow, module insertion and removal.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "Qit/LogHandle.h"
#include "helpers/MacWorld.h"
#include "support/ExpectAssert.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

class QueueMgrTest : public MacWorld {
 protected:
  KeldaL2::KeldaL2MacQueueMgr& mgr() { return *helper.queueMgr; }
  // Puts a command in progress as the queue base does when it starts one.
  void inProgress(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const& cmd) {
    mgr().inProgMacOpIs(cmd);
    mgr().inProgAddrOpIs(cmd);
    cmd->statusIs(Ozo::macProgramInProgress);
  }
};

TEST_F(QueueMgrTest, NewCommandSupersedesOlderOnesOnItsKey) {
  // Where older commands on the key sit, and what the new command ends with.
  struct Case {
    char const* name;
    bool overflow, inProg, pending;
    std::uint64_t expectedReq;
  } const cases[] = {
      {"none", false, false, false, bit(0)},
      {"pending", false, false, true, bit(0) | bit(2)},
      {"in progress", false, true, false, bit(0) | bit(3)},
      {"overflow", true, false, false, bit(0) | bit(1)},
      {"in progress and pending", false, true, true, bit(0) | bit(2) | bit(3)},
      {"all three", true, true, true, bit(0) | bit(1) | bit(2) | bit(3)},
  };
  std::uint64_t txn = 1;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Nexo::EthAddr const a = mac(txn);
    Qit::Ptr<KeldaL2::KeldaMacAddrCmd> over, prog, pend;
    if (c.overflow) {
      over = addCmd(txn++, a, 5, bit(1));
      mgr().overflowAddrOpIs(over);
    }
    if (c.inProg) {
      prog = addCmd(txn++, a, 5, bit(3));
      inProgress(prog);
    }
    if (c.pending) {
      pend = addCmd(txn++, a, 5, bit(2));
      mgr().handleAddrOp(pend);
    }
    std::size_t const queued = mgr().pendingMacOp().size();
    auto cmd = delCmd(txn++, a, 5, bit(0));
    mgr().handleAddrOp(cmd);
    EXPECT_EQ(cmd->reqBitmap(), c.expectedReq);
    EXPECT_EQ(mgr().pendingAddrOp(cmd->key()), cmd);
    EXPECT_FALSE(mgr().inProgAddrOp(cmd->key()));
    EXPECT_FALSE(mgr().overflowAddrOp(cmd->key()));
    EXPECT_EQ(mgr().pendingMacOp().size(), queued + 1);  // superseded pending commands keep their place
    EXPECT_EQ(mgr().pendingMacOp().last()->value(), cmd);
    EXPECT_EQ(mgr().updatePendingAddressClock()->timeMin(), Qit::now());
    if (over) {
      EXPECT_TRUE(over->valid());  // dropped, not invalidated
    }
    if (prog) {
      EXPECT_FALSE(prog->valid());
      EXPECT_EQ(mgr().inProgMacOp(prog->transactionId()), prog);  // stays in flight
    }
    if (pend) {
      EXPECT_FALSE(pend->valid());
    }
  }
  EXPECT_QIT_ASSERT(
      mgr().handleAddrOp(addCmd(99, mac(99), 5, bit(0), PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushAll)),
      "cmd->addrOp()");
}

TEST_F(QueueMgrTest, AnInFlightOlderCommandAddsOnlyItsUnansweredModules) {
  insert(1, 2);
  insert(3, 2);
  auto old = addCmd(10, mac(1), 5, bit(1) | bit(3));
  inProgress(old);
  mgr().handleModCmdResponse(10, KeldaCentral::ModId(1), 4, Ozo::macProgramSuccess);
  auto cmd = addCmd(11, mac(1), 5, 0);
  mgr().handleAddrOp(cmd);
  EXPECT_EQ(cmd->reqBitmap(), bit(3));
}

TEST_F(QueueMgrTest, FanOutToModulesThreeAndFortyWithTableFullThenModuleRemoval) {
  Module& m3 = insert(3, 2);
  Module& m40 = insert(40, 2);
  run();
  // Module 40's bucket for the key is full: its insert is answered table full.
  ChipSim::L2Table::Key const key{0, 5, mac(1).toU64(), false};
  std::uint32_t const first = m40.table.bucketOf(key) * ChipSim::L2Table::bucketSlots;
  for (std::uint32_t s = 0; s < ChipSim::L2Table::bucketSlots; ++s) {
    std::vector<std::uint32_t> words(4, 0);
    auto e = viewOf(words, m40);
    e.validIs(1);
    e.macAddrIs(mac(1000 + s));
    e.vlanIdIs(5);
    m40.chip.entryIs("l2Entry", first + s, words);
  }
  helper.shadow->hold(mac(1), 5);
  auto cmd = addCmd(20, mac(1), 5, bit(3) | bit(40));
  mgr().handleAddrOp(cmd);
  // The module programmers' command queues: module 3's first batches were start-up's.
  run();
  EXPECT_EQ(cmd->status(), Ozo::macProgramTableFull);
  EXPECT_EQ(cmd->reqBitmap(), bit(40));
  EXPECT_EQ(cmd->successBitmap(), 0u);
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  EXPECT_EQ(helper.full, 1u);
  EXPECT_TRUE(slotOf(m3, mac(1), 5));
  ASSERT_EQ(helper.shadow->applied.size(), 1u);
  EXPECT_EQ(helper.shadow->applied[0], (ShadowDouble::Applied{'a', 20, bit(3)}));
  EXPECT_EQ(mgr().inProgMacOp(20), cmd);

  remove(40);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  EXPECT_FALSE(mgr().inProgMacOp(20));
  EXPECT_FALSE(mgr().inProgAddrOp(cmd->key()));
}

TEST_F(QueueMgrTest, FinalStatusByFailureKinds) {
  struct Case {
    Ozo::MacProgramStatus a, b, expected;
  } const cases[] = {
      {Ozo::macProgramSuccess, Ozo::macProgramSuccess, Ozo::macProgramSuccess},
      {Ozo::macProgramParityError, Ozo::macProgramSuccess, Ozo::macProgramParityError},
      {Ozo::macProgramParityError, Ozo::macProgramBusy, Ozo::macProgramFailed},
      {Ozo::macProgramTableFull, Ozo::macProgramTableFull, Ozo::macProgramTableFull},
      {Ozo::macProgramBusy, Ozo::macProgramSuccess, Ozo::macProgramFailed},
      {static_cast<Ozo::MacProgramStatus>(7), Ozo::macProgramSuccess, Ozo::macProgramFailed},
  };
  std::uint64_t txn = 30;
  for (auto const& c : cases) {
    auto cmd = addCmd(txn, mac(txn), 5, bit(3) | bit(40));
    inProgress(cmd);
    mgr().handleModCmdResponse(txn, KeldaCentral::ModId(3), 1, c.a);
    EXPECT_EQ(cmd->status(), Ozo::macProgramInProgress);
    mgr().handleModCmdResponse(txn, KeldaCentral::ModId(40), 2, c.b);
    EXPECT_EQ(cmd->status(), c.expected) << txn;
    ++txn;
  }
  EXPECT_EQ(helper.parity, 2u);
  EXPECT_EQ(helper.busy, 2u);
  EXPECT_EQ(helper.full, 2u);
  EXPECT_EQ(helper.failed, 1u);
  // What each module has not taken: every failed module of a failed add, the full ones counted apart.
  auto const notTaken = mgr().entriesNotTaken();
  ASSERT_EQ(notTaken.size(), 2u);
  EXPECT_EQ(std::make_pair(notTaken.at(3).entries, notTaken.at(3).tableFull), std::make_pair(5u, 1u));
  EXPECT_EQ(std::make_pair(notTaken.at(40).entries, notTaken.at(40).tableFull), std::make_pair(2u, 1u));
}

TEST_F(QueueMgrTest, AnswersOutsideTheBookkeeping) {
  auto cmd = addCmd(50, mac(2), 5, bit(3) | bit(40));
  inProgress(cmd);
  // Unknown transaction: traced, nothing changes.
  mgr().handleModCmdResponse(51, KeldaCentral::ModId(3), 0, Ozo::macProgramSuccess);
  EXPECT_EQ(cmd->reqBitmap(), bit(3) | bit(40));
  mgr().handleModCmdResponse(50, KeldaCentral::ModId(3), 1, Ozo::macProgramSuccess);
  mgr().handleModCmdResponse(50, KeldaCentral::ModId(40), 9, Ozo::macProgramSuccess);
  EXPECT_EQ(cmd->tblIndex(), 9u);  // the later answer's index
  // Completed and gone: a further answer is only traced.
  mgr().handleModCmdResponse(50, KeldaCentral::ModId(40), 9, Ozo::macProgramSuccess);
  auto other = addCmd(52, mac(3), 5, bit(3));
  inProgress(other);
  EXPECT_QIT_ASSERT(mgr().handleModCmdResponse(52, KeldaCentral::ModId(4), 0, Ozo::macProgramSuccess),
                    "0 && \"cmd bitmap status not sane\"");
}

TEST_F(QueueMgrTest, WriteToHwWithoutModulesAndFlushes) {
  // A delete naming no module while no module is inserted goes to the shadow at once.
  EXPECT_EQ(mgr().writeToHw(delCmd(60, mac(6), 5, 0)), Ozo::macProgramSuccess);
  EXPECT_EQ(helper.shadow->applied.back(), (ShadowDouble::Applied{'d', 60, 0}));
  helper.shadow->modInserted_ = bit(2);
  EXPECT_EQ(mgr().writeToHw(delCmd(61, mac(6), 5, 0)), Ozo::macProgramSuccess);
  EXPECT_EQ(mgr().writeToHw(addCmd(62, mac(6), 5, 0)), Ozo::macProgramSuccess);
  EXPECT_EQ(helper.shadow->applied.size(), 1u);
  auto flush = addCmd(63, mac(6), 5, bit(2), PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushVlan);
  flush->statusIs(Ozo::macProgramTableFull);
  EXPECT_EQ(mgr().writeToHw(flush), Ozo::macProgramBusy);
  helper.shadow->flushStatus = Ozo::macProgramSuccess;
  EXPECT_EQ(mgr().writeToHw(flush), Ozo::macProgramSuccess);
  EXPECT_EQ(flush->status(), Ozo::macProgramTableFull);  // untouched
  EXPECT_EQ(helper.shadow->flushes, (std::vector<std::uint64_t>{63, 63}));
}

TEST_F(QueueMgrTest, FlushHoldsThePendingQueueUntilItsWorkerIsDone) {
  insert(2, 2);
  run();
  auto flush = addCmd(70, mac(7), 5, bit(2), PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushAll);
  mgr().handleFlushOp(flush);
  helper.shadow->hold(mac(8), 5);
  auto add = addCmd(71, mac(8), 5, bit(2));
  mgr().handleAddrOp(add);
  run();
  EXPECT_EQ(mgr().flushInProgress(), flush);
  EXPECT_EQ(add->status(), Ozo::macProgramSuccess);  // as made: not started
  EXPECT_EQ(mgr().pendingMacOp().size(), 1u);
  helper.shadow->flushStatus = Ozo::macProgramSuccess;
  mgr().handleFlushOpCompleted();
  run();
  EXPECT_FALSE(mgr().flushInProgress());
  EXPECT_EQ(helper.shadow->applied.back(), (ShadowDouble::Applied{'a', 71, bit(2)}));
}

TEST_F(QueueMgrTest, WriteToHwShadowByType) {
  auto add = addCmd(80, mac(8), 5, 0);
  mgr().writeToHwShadow(add);  // nothing programmed: shadow untouched
  EXPECT_TRUE(helper.shadow->applied.empty());
  add->successBitmapIs(bit(1));
  add->validIs(false);
  mgr().writeToHwShadow(add);  // not valid is still written
  auto odd =
      addCmd(81, mac(8), 5, 0, PortType::fpPort, {3, 7}, 0, static_cast<Ozo::IndirectAccessMacCmdType>(9));
  odd->successBitmapIs(bit(1));
  mgr().writeToHwShadow(odd);
  EXPECT_EQ(helper.shadow->applied, (std::vector<ShadowDouble::Applied>{{'a', 80, bit(1)}}));
  auto flush = addCmd(82, mac(8), 5, 0, PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushPort);
  flush->successBitmapIs(bit(1));
  EXPECT_QIT_ASSERT(mgr().writeToHwShadow(flush), "0");
}

TEST_F(QueueMgrTest, ModuleInsertionWidensQueuedCommandsAndRemovalNarrowsThem) {
  auto pending = addCmd(90, mac(9), 5, bit(1));
  mgr().handleAddrOp(pending);
  auto overflowOnly40 = addCmd(91, mac(10), 5, bit(40));
  mgr().overflowAddrOpIs(overflowOnly40);
  auto flying = addCmd(92, mac(11), 5, bit(1));
  inProgress(flying);
  mgr().handleModule(KeldaCentral::ModId(7), true);
  EXPECT_EQ(pending->reqBitmap(), bit(1) | bit(7));
  EXPECT_EQ(overflowOnly40->reqBitmap(), bit(7) | bit(40));
  EXPECT_EQ(flying->reqBitmap(), bit(1));
  mgr().handleModule(KeldaCentral::ModId(7), false);
  mgr().handleModule(KeldaCentral::ModId(40), false);
  EXPECT_EQ(pending->reqBitmap(), bit(1));
  EXPECT_FALSE(mgr().overflowAddrOp(overflowOnly40->key()));
}

TEST_F(QueueMgrTest, RouterMacResourceMessagesOncePerFailureAndRecovery) {
  Qit::CapturingLogSink logs;
  helper.routerMac = mac(12);
  auto cmd = addCmd(100, mac(12), 5, bit(3));
  inProgress(cmd);
  mgr().handleModCmdResponse(100, KeldaCentral::ModId(3), 0, Ozo::macProgramTableFull);
  mgr().handleModCmdResponse(100, KeldaCentral::ModId(3), 0, Ozo::macProgramFailed);
  mgr().handleModCmdResponse(100, KeldaCentral::ModId(3), 0, Ozo::macProgramSuccess);
  auto plain = addCmd(101, mac(13), 5, bit(3));
  inProgress(plain);
  mgr().handleModCmdResponse(101, KeldaCentral::ModId(3), 0, Ozo::macProgramTableFull);
  std::vector<std::string> names;
  for (auto const& r : logs.records) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"KELDA_VXLAN_ROUTING_RESOURCE_FULL",
                                             "KELDA_VXLAN_ROUTING_RESOURCE_NORMAL"}));
}

TEST_F(QueueMgrTest, BaseRetriesFailedCommandsAndDropsSupersededOnes) {
  Module& m3 = insert(3, 2);
  run();
  (void)m3;
  auto cmd = addCmd(110, mac(14), 5, bit(3));
  mgr().handleAddrOp(cmd);  // not held by the shadow record: still programmed on the chip
  run();
  ASSERT_EQ(cmd->status(), Ozo::macProgramSuccess);
  // A failed command in progress is offered again by the poll clock.
  auto failing = addCmd(111, mac(15), 5, bit(3));
  inProgress(failing);
  mgr().handleModCmdResponse(111, KeldaCentral::ModId(3), 0, Ozo::macProgramBusy);
  ASSERT_EQ(failing->status(), Ozo::macProgramFailed);
  run(1.1);
  EXPECT_EQ(failing->status(), Ozo::macProgramSuccess);
  EXPECT_FALSE(mgr().inProgMacOp(111));
}

// The end of a run of the pending clock asks no in-progress command while no failure status was stored
// since its last clean walk and none was placed failed: a failure given to a walked command outside the
// completion, or a failed command put among the walked ones or after them, still arms the poll clock,
// which offers it again.
TEST_F(QueueMgrTest, AFailedCommandInProgressArmsThePollClockWhereverItCameFrom) {
  struct Case {
    char const* name;
    std::uint64_t txn;  // of the failed command; the walked one is 131
    bool failedFirst;   // its status failed before the clean walk, it enters progress after
  } const cases[] = {
      {"a walked command fails in place", 131, false},
      {"a failed command placed after the walked ones", 140, true},
      {"a failed command placed among the walked ones", 130, true},
  };
  insert(3, 2);
  run();
  std::uint64_t base = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    base += 1000;
    auto const walked = addCmd(base + 131, mac(30), 5, bit(3));
    auto const failing = c.txn == 131 ? walked : addCmd(base + c.txn, mac(31), 5, bit(3));
    if (c.failedFirst) failing->statusIs(Ozo::macProgramBusy);
    auto const tail = addCmd(base + 135, mac(32), 5, bit(3));
    inProgress(walked);
    inProgress(tail);
    mgr().processPendingOps();  // the clean walk: nothing failed in progress
    if (c.failedFirst) {
      mgr().inProgMacOpIs(failing);
      mgr().inProgAddrOpIs(failing);
    } else {
      failing->statusIs(Ozo::macProgramBusy);
    }
    mgr().processPendingOps();
    run(1.1);
    EXPECT_EQ(failing->status(), Ozo::macProgramSuccess);
    EXPECT_FALSE(mgr().inProgMacOp(base + c.txn));
    for (auto const& cmd : {walked, tail}) mgr().inProgMacOpDel(cmd->transactionId());
    mgr().inProgAddrOpDel(walked->key());
    mgr().inProgAddrOpDel(tail->key());
  }
}

// Under the bound on commands in flight a long queue reaches the chip in slices, each started as the
// answers of the one before come back; adds the chip refuses (table full) stay in progress for their
// retry and do not hold the queue.
TEST_F(QueueMgrTest, ALongQueueGoesOutInSlicesAndRefusedAddsDoNotHoldIt) {
  Module& m3 = insert(3, 2);
  run();
  mgr().inFlightMaxIs(4);
  std::vector<Qit::Ptr<KeldaL2::KeldaMacAddrCmd>> cmds;
  // The first four keys' buckets are full.
  for (std::uint64_t i = 0; i < 16; ++i) {
    if (i < 4) {
      ChipSim::L2Table::Key const key{0, 5, mac(i + 1).toU64(), false};
      std::uint32_t const first = m3.table.bucketOf(key) * ChipSim::L2Table::bucketSlots;
      for (std::uint32_t s = 0; s < ChipSim::L2Table::bucketSlots; ++s) {
        std::vector<std::uint32_t> words(4, 0);
        auto e = viewOf(words, m3);
        e.validIs(1);
        e.macAddrIs(mac(1000 + 16 * i + s));
        e.vlanIdIs(5);
        m3.chip.entryIs("l2Entry", first + s, words);
      }
    }
    cmds.push_back(addCmd(100 + i, mac(i + 1), 5, bit(3)));
    mgr().handleAddrOp(cmds.back());
  }
  mgr().processPendingOps();
  EXPECT_EQ(mgr().pendingMacOp().size(), 12u);
  run();
  EXPECT_TRUE(mgr().pendingMacOp().empty());
  for (std::uint64_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cmds[i]->status(), i < 4 ? Ozo::macProgramTableFull : Ozo::macProgramSuccess);
    EXPECT_EQ(slotOf(m3, mac(i + 1), 5).has_value(), i >= 4);
  }
  EXPECT_EQ(helper.shadow->applied.size(), 12u);
  EXPECT_EQ(mgr().inProgMacOp().size(), 4u);
}

// The bound meets the two things that hold a queue: the module's read of new entries (a bulk-engine
// batch at the head of its programmer's queue) holds the first slice, and a flush queued behind the adds
// starts only after them and then holds the adds behind it until its worker is done.
TEST_F(QueueMgrTest, UnderTheBoundAFlushStartsAfterTheAddsBeforeItAndABulkReadDelaysNothingForGood) {
  bulkEngine = true;
  Module& m = insert(3, 2, false, false);
  m.programmer->hwInit();  // the read of new entries now holds the module's queue
  mgr().inFlightMaxIs(4);
  auto const add = [&](std::uint64_t i) {
    auto cmd = addCmd(200 + i, mac(50 + i), 5, bit(3));
    mgr().handleAddrOp(cmd);
    return cmd;
  };
  for (std::uint64_t i = 0; i < 8; ++i) add(i);
  auto flush = addCmd(300, mac(49), 5, bit(3), PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushAll);
  mgr().handleFlushOp(flush);
  auto const after = add(8);
  run(0.001);
  EXPECT_TRUE(helper.shadow->applied.empty());  // the first slice waits behind the read
  EXPECT_EQ(mgr().pendingMacOp().size(), 6u);
  run();
  EXPECT_EQ(helper.shadow->applied.size(), 8u);
  EXPECT_EQ(mgr().flushInProgress(), flush);
  EXPECT_EQ(mgr().pendingMacOp().size(), 1u);
  helper.shadow->flushStatus = Ozo::macProgramSuccess;
  mgr().handleFlushOpCompleted();
  run();
  EXPECT_FALSE(mgr().flushInProgress());
  EXPECT_EQ(helper.shadow->applied.back(), (ShadowDouble::Applied{'a', after->transactionId(), bit(3)}));
  EXPECT_TRUE(slotOf(m, mac(50), 5).has_value());
}

TEST_F(QueueMgrTest, AKeysPendingAndInProgressCommandsAreHeldApartAndCountedApart) {
  auto const a = addCmd(120, mac(20), 5, bit(0));
  auto const b = addCmd(121, mac(20), 5, bit(0));
  auto const c = addCmd(122, mac(21), 5, bit(0));
  Ozo::MacEntryKey const key = a->key();
  using Sizes = std::pair<std::size_t, std::size_t>;
  auto sizes = [&] { return Sizes(mgr().pendingAddrOpSize(), mgr().inProgAddrOpSize()); };
  mgr().inProgAddrOpIs(a);
  mgr().pendingAddrOpIs(b);
  mgr().pendingAddrOpIs(c);
  mgr().pendingAddrOpIs(b);  // the same command again counts once
  EXPECT_EQ(sizes(), Sizes(2, 1));
  EXPECT_EQ(mgr().inProgAddrOp(key), a);
  EXPECT_EQ(mgr().pendingAddrOp(key), b);
  // Taking one leaves the other.
  EXPECT_EQ(mgr().inProgAddrOpDel(key), a);
  EXPECT_FALSE(mgr().inProgAddrOpDel(key));
  EXPECT_EQ(mgr().pendingAddrOp(key), b);
  EXPECT_EQ(sizes(), Sizes(2, 0));
  // The replacement hands back what it displaced: the in-progress command leaves progress.
  mgr().inProgAddrOpIs(a);
  auto const d = mgr().pendingAddrOpReplace(c);  // c's own key: nothing there but c
  EXPECT_FALSE(d.inProg);
  EXPECT_EQ(d.pending, c);
  auto const e = mgr().pendingAddrOpReplace(a);
  EXPECT_EQ(e.inProg, a);
  EXPECT_EQ(e.pending, b);
  EXPECT_EQ(mgr().pendingAddrOp(key), a);
  EXPECT_FALSE(mgr().inProgAddrOp(key));
  EXPECT_EQ(sizes(), Sizes(2, 0));
  EXPECT_EQ(mgr().pendingAddrOpDel(key), a);
  EXPECT_FALSE(mgr().pendingAddrOpDel(key));
  EXPECT_FALSE(mgr().pendingAddrOp(key));
  EXPECT_EQ(sizes(), Sizes(1, 0));
}

}  // namespace

namespace {

// A module goes while MAC batches wait in its command ring: removed as the MAC helper removes it, its
// programmer dropped without the clean-up, or the whole agent let go. Nothing of the gone module is ever
// run or answered; the other module's answers still complete the commands.
TEST_F(QueueMgrTest, AModuleGoesWithMacBatchesStillInItsRing) {
  enum class How { removed, droppedWithoutCleanup, agentGone };
  for (How how : {How::removed, How::droppedWithoutCleanup, How::agentGone}) {
    SCOPED_TRACE(static_cast<int>(how));
    insert(3, 2);
    Module& m40 = insert(40, 2);
    run();
    std::vector<Qit::Ptr<KeldaL2::KeldaMacAddrCmd>> cmds;
    for (std::uint64_t n = 0; n < 4; ++n) {
      helper.shadow->hold(mac(200 + n), 5);
      cmds.push_back(addCmd(200 + n, mac(200 + n), 5, bit(3) | bit(40)));
      mgr().handleAddrOp(cmds.back());
    }
    // Loop passes one at a time until module 40's ring holds the batches, none of them run yet.
    Qit::Ptr<SchanAccel::CmdRing> const ring40 = m40.programmer->schanAccelSm()->cmdRing();
    std::uint64_t const messages40 = m40.chip.messages();
    for (int pass = 0; ring40->queuedBatches() == 0 && pass < 100; ++pass) {
      if (!Qit::activityManager()->runOnce()) clock.timeIs(Qit::activityManager()->clock()->nextTimeMin());
    }
    ASSERT_GT(ring40->queuedBatches(), 0u);
    ASSERT_EQ(m40.chip.messages(), messages40);

    switch (how) {
      case How::removed:
        remove(40);
        break;
      case How::droppedWithoutCleanup:
        helper.queueMgr->handleModule(KeldaCentral::ModId(40), false);
        helper.programmers.erase(40);
        modules.erase(40);
        break;
      case How::agentGone:
        for (auto& [id, m] : modules) m->programmer->cleanup();
        helper.programmers.clear();
        modules.clear();
        break;
    }
    EXPECT_TRUE(ring40->stopped());
    EXPECT_EQ(ring40->queuedBatches(), 0u);
    run();
    if (how != How::agentGone) {
      for (auto const& cmd : cmds) {
        EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
        EXPECT_EQ(cmd->successBitmap(), bit(3));
      }
    }
    for (auto& [id, m] : modules) m->programmer->cleanup();
    helper.programmers.clear();
    modules.clear();
  }
}

}  // namespace
