#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Kest/CodefBase.h"
#include "Qit/ActivityManager.h"

namespace {

using Qit::activityManager;

// Removes one item per 0.5 s of (manual) time; each item advances the clock, so the quantum decides
// how many items fit in a slice.
struct Worker : Kest::CodefBase {
  Worker() : CodefBase(activityManager()->clock()) { backlogQuantumIs(2.0); }
  std::uint64_t backlogSize() const override { return items; }
  std::uint64_t processBacklog(Qit::Seconds const& start) override {
    slices.push_back(activityManager()->passes());
    if (throwOnce) {
      throwOnce = false;
      if (throwInt) throw 42;  // a slice may throw what is no std::exception
      throw std::runtime_error("bad request");
    }
    std::uint64_t done = 0;
    while (items > 0 && Qit::now() < start + backlogQuantum()) {
      --items;
      ++done;
      activityManager()->clock()->advance(0.5);
    }
    return done;
  }
  std::uint64_t items = 0;
  bool throwOnce = false;
  bool throwInt = false;
  std::vector<std::uint64_t> slices;
};

TEST(CodefBase, runsOneSliceOfAQuantumPerTurnUntilTheBacklogIsEmpty) {
  Qit::ManualClockScope clock(100.0);
  Qit::Ptr<Worker> wp = new Worker();
  Worker& w = *wp;
  w.items = 10;
  w.updatesSeenInc(1);
  w.clockNotifiee()->timeMinIs(0.0);  // at the next turn
  EXPECT_TRUE(w.slices.empty());
  activityManager()->runUntilIdle();
  // 4 items per 2.0 s quantum: slices of 4, 4 and 2, each on its own turn.
  ASSERT_EQ(w.slices.size(), 3u);
  EXPECT_EQ(w.slices[1], w.slices[0] + 1);
  EXPECT_EQ(w.slices[2], w.slices[1] + 1);
  EXPECT_EQ(w.items, 0u);
  EXPECT_EQ(w.updatesSeen(), 1u);
  EXPECT_EQ(w.updatesProcessed(), 10u);
  EXPECT_EQ(w.dispatchCount(), 3u);
  EXPECT_EQ(w.yieldBeforeFinishingCount(), 2u);
  EXPECT_DOUBLE_EQ(w.timeUsed(), 5.0);

  // Idle until armed again.
  w.items = 1;
  activityManager()->runUntilIdle();
  EXPECT_EQ(w.dispatchCount(), 3u);
  w.clockNotifiee()->timeMinIs(0.0);
  activityManager()->runUntilIdle();
  EXPECT_EQ(w.dispatchCount(), 4u);
  EXPECT_EQ(w.items, 0u);
}

TEST(CodefBase, aSliceThatThrowsEndsTheRunUntilTheWorkerArmsAgain) {
  for (bool throwInt : {false, true}) {
    Qit::ManualClockScope clock(0.0);
    Qit::Ptr<Worker> wp = new Worker();
    Worker& w = *wp;
    w.items = 2;
    w.throwOnce = true;
    w.throwInt = throwInt;
    w.clockNotifiee()->timeMinIs(0.0);
    activityManager()->runUntilIdle();
    EXPECT_EQ(w.dispatchCount(), 1u) << throwInt;
    EXPECT_EQ(w.items, 2u) << throwInt;
    w.clockNotifiee()->timeMinIs(0.0);
    activityManager()->runUntilIdle();
    EXPECT_EQ(w.items, 0u) << throwInt;
  }
}

TEST(CodefBase, aRetiredWorkerRunsNoSliceUntilRevived) {
  Qit::ManualClockScope clock(0.0);
  Qit::Ptr<Worker> w = new Worker();
  w->items = 1;
  w->clockNotifiee()->timeMinIs(0.0);
  w->qitDoZombieReactors(true);
  activityManager()->runUntilIdle();
  EXPECT_EQ(w->dispatchCount(), 0u);
  w->qitDoZombieReactors(false);
  w->clockNotifiee()->timeMinIs(0.0);
  activityManager()->runUntilIdle();
  EXPECT_EQ(w->dispatchCount(), 1u);
  // A worker that goes while armed leaves nothing armed behind.
  std::size_t const armed = activityManager()->clock()->armedTimers();
  w->items = 1;
  w->clockNotifiee()->timeMinIs(0.0);
  EXPECT_EQ(activityManager()->clock()->armedTimers(), armed + 1);
  w = nullptr;
  EXPECT_EQ(activityManager()->clock()->armedTimers(), armed);
}

}  // namespace
