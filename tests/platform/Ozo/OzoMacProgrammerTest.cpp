// The MAC programming queue's per-key commands: a command reaches its key's pending and in-progress entry
// through the handle it kept when it was queued, and still finds the right entry (and touches no other
// key's) once that handle went out of date: its key dropped and made again elsewhere, its old place given
// to another key.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Ozo/OzoMacProgrammer.h"

namespace {

using CmdPtr = Ozo::OzoMacProgrammer::CmdPtr;

struct Cmd : Ozo::IndirectAccessMacCmd {
  Cmd(std::uint64_t mac, std::uint64_t txn)
      : IndirectAccessMacCmd(Ozo::macCmdAddUnicast,
                             Ozo::MacEntryKey(Nexo::EthAddr::fromU64(mac), Bridging::VlanId(10)),
                             Nexo::IntfId("Ethernet1"), Bridging::EntryType(0), -1, txn) {}
};

// Leaves every started command in progress, as a family waiting for its chips' answers does.
struct Programmer : Ozo::OzoMacProgrammer {
  Programmer() : Ozo::OzoMacProgrammer(nullptr) {}
  Ozo::MacProgramStatus writeToHw(CmdPtr const& cmd) override {
    cmd->statusIs(Ozo::macProgramInProgress);
    return Ozo::macProgramInProgress;
  }
};

TEST(OzoMacProgrammer, aCommandFindsItsKeyWhetherOrNotItsHandleIsStillTheKeys) {
  struct Case {
    char const* name;
    bool moveKey;  // the key dropped after the command was queued, then made again in another place
    bool drop;     // the completion's removal that hands nothing back
  } const cases[] = {{"handle current", false, false},
                     {"handle out of date", true, false},
                     {"handle current, dropped", false, true},
                     {"handle out of date, dropped", true, true}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Qit::Ptr<Programmer> p = new Programmer;
    CmdPtr const a = new Cmd(1, 1);
    CmdPtr const other = new Cmd(2, 2);
    p->handleAddrOp(a);
    p->pendingAddrOpIs(other);
    CmdPtr stranger, keyHolder;
    if (c.moveKey) {
      // While a waits in the queue its key goes (the map emptied, so every place is freed) and comes
      // back held by another command, after a third key took a's old place.
      EXPECT_EQ(p->pendingAddrOpDel(a->key()), a);
      EXPECT_EQ(p->pendingAddrOpDel(other->key()), other);
      stranger = new Cmd(3, 3);
      p->pendingAddrOpIs(stranger);
      keyHolder = new Cmd(1, 4);
      p->inProgAddrOpIs(keyHolder);
      p->pendingAddrOpIs(other);
    }
    p->processPendingOps();
    EXPECT_EQ(p->inProgAddrOp(a->key()), a);
    EXPECT_FALSE(p->pendingAddrOp(a->key()));
    EXPECT_EQ(p->pendingAddrOp(other->key()), other);
    if (stranger) {
      EXPECT_EQ(p->pendingAddrOp(stranger->key()), stranger);
    }
    EXPECT_EQ(p->inProgMacOp(a->transactionId()), a);
    // The completion takes the key's in-progress command and drops the key, leaving the others.
    if (c.drop) {
      p->inProgAddrOpDrop(*a);
      p->inProgAddrOpDrop(*a);  // nothing left under the key: changes nothing
    } else {
      EXPECT_EQ(p->inProgAddrOpDel(a), a);
      EXPECT_FALSE(p->inProgAddrOpDel(a));
    }
    EXPECT_FALSE(p->inProgAddrOp(a->key()));
    EXPECT_EQ(p->pendingAddrOp(other->key()), other);
    if (stranger) {
      EXPECT_EQ(p->pendingAddrOp(stranger->key()), stranger);
    }
    EXPECT_EQ(p->inProgAddrOpSize(), 0u);
    EXPECT_EQ(p->pendingAddrOpSize(), c.moveKey ? 2u : 1u);
  }
}

// The bound on commands in flight: at the bound the queue holds until half of them have settled (left
// progress, or failed and wait for their retry), then starts more; a superseded command at the head is
// dropped without a start and does not wait for room.
TEST(OzoMacProgrammer, theInFlightBoundHoldsTheQueueUntilHalfItsCommandsSettle) {
  struct Exposed : Programmer {
    using Programmer::armPollClock;
  };
  Qit::Ptr<Exposed> p = new Exposed;
  p->inFlightMaxIs(4);
  std::vector<CmdPtr> cmds;
  for (std::uint64_t i = 1; i <= 8; ++i) {
    cmds.push_back(new Cmd(i, i));
    p->handleAddrOp(cmds.back());
  }
  auto started = [&] { return 8 - p->pendingMacOp().size(); };
  p->processPendingOps();
  EXPECT_EQ(started(), 4u);
  EXPECT_TRUE(p->inFlightHeld());
  // One settled of the two that wake it: still held.
  p->inProgMacOpDel(1);
  p->processPendingOps();
  EXPECT_EQ(started(), 4u);
  // A failure completes the second: two are left in flight, so two more start before the bound holds
  // again.
  cmds[1]->statusIs(Ozo::macProgramBusy);
  p->armPollClock();
  p->processPendingOps();
  EXPECT_EQ(started(), 6u);
  EXPECT_TRUE(p->inFlightHeld());
  EXPECT_EQ(p->inProgMacOp(2), cmds[1]);  // the failed one stays in progress for its retry
  // Command 7 is superseded while it waits: it goes unstarted once the queue moves again.
  cmds[6]->validIs(false);
  p->inProgMacOpDel(3);
  p->inProgMacOpDel(4);
  p->processPendingOps();
  EXPECT_TRUE(p->pendingMacOp().empty());
  EXPECT_FALSE(p->inProgMacOp(7));
  EXPECT_EQ(p->inProgMacOp(8), cmds[7]);
  EXPECT_FALSE(p->inFlightHeld());
  // Without a bound everything pending starts at once.
  Qit::Ptr<Programmer> unbounded = new Programmer;
  unbounded->inFlightMaxIs(0);
  for (std::uint64_t i = 1; i <= 8; ++i) unbounded->handleAddrOp(new Cmd(i, i));
  unbounded->processPendingOps();
  EXPECT_EQ(unbounded->inProgMacOp().size(), 8u);
}

// A family whose chips answer every attempt at once with the status it is told.
struct Answering : Ozo::OzoMacProgrammer {
  Answering() : Ozo::OzoMacProgrammer(nullptr) {}
  Ozo::MacProgramStatus writeToHw(CmdPtr const& cmd) override {
    ++attempts;
    cmd->statusIs(answer);
    return Ozo::macProgramInProgress;
  }
  Ozo::MacProgramStatus answer = Ozo::macProgramTableFull;
  int attempts = 0;
};

// A command the chips keep refusing as "table full" is retried ever less often, doubling its wait up to 64
// poll runs; another failure is retried at every run and starts the back-off over.
TEST(OzoMacProgrammer, tableFullRetriesBackOffAndOtherFailuresRetryAtEveryRun) {
  Qit::Ptr<Answering> p = new Answering;
  CmdPtr const cmd = new Cmd(1, 1);
  p->handleAddrOp(cmd);
  p->processPendingOps();
  ASSERT_EQ(p->attempts, 1);
  std::vector<int> retriedAt;
  auto poll = [&](int from, int to) {
    for (int run = from; run <= to; ++run) {
      int const before = p->attempts;
      p->pollInProgressOps();
      if (p->attempts != before) retriedAt.push_back(run);
    }
  };
  poll(1, 300);
  EXPECT_EQ(retriedAt, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 192, 256}));
  // Busy: every run; full again: the back-off starts from one run.
  retriedAt.clear();
  p->answer = Ozo::macProgramBusy;
  poll(301, 400);  // the wait of the last full answer runs out first
  EXPECT_EQ(retriedAt.size(), 400u - 320u + 1u);
  EXPECT_EQ(retriedAt.front(), 320);
  retriedAt.clear();
  p->answer = Ozo::macProgramTableFull;
  poll(401, 410);  // 401 still retries on the busy answer; the first full answer then counts as one
  EXPECT_EQ(retriedAt, (std::vector<int>{401, 402, 403, 405, 409}));
  EXPECT_EQ(p->inProgMacOp(1), cmd);
}

}  // namespace
