// The pending queue: appends and takes in arrival order agree with a standard deque, across ring growth
// (and room made ahead) with the head anywhere in the ring and a queue drained and filled again; the iterator
// and the tail show the members in order with their keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "Ozo/PendingMacOpQueue.h"
#include "PlainMacCmd.h"

namespace {

using CmdPtr = Ozo::PendingMacOpQueue::CmdPtr;

using Cmd = OzoTest::PlainMacCmd;

void agreesWithADeque(Ozo::PendingMacOpQueue& q, std::deque<std::pair<std::uint32_t, CmdPtr>>& ref,
                      std::uint32_t& nextKey) {
  std::uint64_t seed = 3;
  auto rnd = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  for (int step = 0; step < 20000; ++step) {
    // Runs of appends and of takes, so the ring grows while its head is away from its start.
    bool const append = (step / 300) % 3 != 2 ? rnd(10) < 7 : rnd(10) < 2;
    if (append) {
      CmdPtr const c = new Cmd;
      ASSERT_EQ(q.enqueue(c), nextKey) << "step " << step;
      ref.emplace_back(nextKey++, c);
    } else {
      CmdPtr const want = ref.empty() ? CmdPtr() : ref.front().second;
      ASSERT_EQ(q.dequeue(), want) << "step " << step;
      if (!ref.empty()) ref.pop_front();
    }
    // Room made ahead with the head anywhere in the ring.
    if (step % 1499 == 0) q.reserve(q.size() + rnd(3000));
    ASSERT_EQ(q.size(), ref.size());
    ASSERT_EQ(bool(q.last()), !ref.empty());
    if (!ref.empty()) {
      ASSERT_EQ(q.last()->key(), ref.back().first);
      ASSERT_EQ(q.last()->value(), ref.back().second);
    }
    if (step % 499 == 0) {
      std::vector<std::pair<std::uint32_t, CmdPtr>> seen;
      for (auto it = q.iteratorConst(); it; ++it) seen.emplace_back(it.key(), it.value());
      std::vector<std::pair<std::uint32_t, CmdPtr>> const want(ref.begin(), ref.end());
      ASSERT_EQ(seen, want) << "step " << step;
    }
  }
}

TEST(PendingMacOpQueue, agreesWithADequeAcrossGrowthAndDrains) {
  Ozo::PendingMacOpQueue q;
  std::deque<std::pair<std::uint32_t, CmdPtr>> ref;
  std::uint32_t nextKey = 0;
  EXPECT_FALSE(q.iteratorConst());
  EXPECT_EQ(q.dequeue(), CmdPtr());
  agreesWithADeque(q, ref, nextKey);
  // Drained: the next key follows the last one given; the ring is used again.
  while (!ref.empty()) {
    ASSERT_EQ(q.dequeue(), ref.front().second);
    ref.pop_front();
  }
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.last());
  EXPECT_FALSE(q.iteratorConst());
  agreesWithADeque(q, ref, nextKey);
}

}  // namespace
