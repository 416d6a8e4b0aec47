// The in-progress commands by transaction id: random insertions (mostly growing ids, some below the last),
// look-ups, removals and room made ahead agree with a standard ordered map, in size, look-up, order, upper
// bound and the test of every member.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "Ozo/InProgMacOpMap.h"
#include "PlainMacCmd.h"

namespace {

using CmdPtr = Ozo::InProgMacOpMap::CmdPtr;

using Cmd = OzoTest::PlainMacCmd;

TEST(InProgMacOpMap, agreesWithAnOrderedMap) {
  Ozo::InProgMacOpMap m;
  std::map<std::uint64_t, CmdPtr> ref;
  std::uint64_t seed = 7;
  auto rnd = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  std::uint64_t next = 100;
  for (int step = 0; step < 30000; ++step) {
    std::uint64_t const r = rnd(10);
    if (r < 4) {  // a new command: a growing id, now and then one skipped or one below the last
      std::uint64_t const txn = rnd(8) == 0 ? next - rnd(40) : (next += 1 + (rnd(6) == 0));
      CmdPtr const c = new Cmd;
      m.set(txn, c);
      ref[txn] = c;
    } else if (r < 8) {  // a completion, mostly of the oldest commands
      std::uint64_t const txn =
          rnd(3) == 0 ? next - rnd(200) : (ref.empty() ? 0 : ref.begin()->first + rnd(3));
      auto const it = ref.find(txn);
      CmdPtr const want = it == ref.end() ? CmdPtr() : it->second;
      ASSERT_EQ(m.take(txn), want) << "step " << step;
      if (it != ref.end()) ref.erase(it);
    } else if (r == 8) {  // a removal that names another command removes nothing
      if (!ref.empty()) {
        CmdPtr const other = new Cmd;
        ASSERT_FALSE(m.take(ref.rbegin()->first, other.ptr()));
      }
    } else {
      std::uint64_t const txn = next - rnd(300);
      auto const it = ref.find(txn);
      ASSERT_EQ(m.find(txn), it == ref.end() ? CmdPtr() : it->second) << "step " << step;
      auto const ub = m.upper_bound(txn);
      auto const rub = ref.upper_bound(txn);
      ASSERT_EQ(ub == m.end(), rub == ref.end()) << "step " << step;
      if (rub != ref.end()) {
        ASSERT_EQ(ub->first, rub->first) << "step " << step;
      }
    }
    if (step % 2003 == 0) m.reserve(m.size() + rnd(500));
    ASSERT_EQ(m.size(), ref.size());
    if (step % 1000 == 0) {
      auto it = m.begin();
      for (auto const& [txn, cmd] : ref) {
        ASSERT_FALSE(it == m.end());
        ASSERT_EQ(it->first, txn);
        ASSERT_EQ(it->second, cmd);
        ++it;
      }
      ASSERT_TRUE(it == m.end());
      // The test of every member finds a member, past the empty places, and nothing else.
      if (!ref.empty()) {
        Ozo::IndirectAccessMacCmd const* const last = ref.rbegin()->second.ptr();
        EXPECT_TRUE(m.any([&](Ozo::IndirectAccessMacCmd const& c) { return &c == last; })) << "step " << step;
      }
      CmdPtr const outside = new Cmd;
      EXPECT_FALSE(m.any([&](Ozo::IndirectAccessMacCmd const& c) { return &c == outside.ptr(); }));
    }
  }
}

}  // namespace
