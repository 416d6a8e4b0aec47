// The in-progress commands by transaction id: random insertions (mostly growing ids, some below the last),
// look-ups, removals (some handing nothing back) and room made ahead agree with a standard ordered map, in
// size, look-up (an in-order caller's too), order, upper bound and the test of every member, also when a
// removal follows the in-order look-up of its id, whose place a removal uses (after places moved or went,
// too), and the keeping of the ids still in progress out of a list; the test that asks only the members
// placed since its last clean walk agrees with a walk of every member.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Ozo/InProgMacOpMap.h"
#include "PlainMacCmd.h"

namespace {

using CmdPtr = Ozo::InProgMacOpMap::CmdPtr;

using Cmd = OzoTest::PlainMacCmd;

TEST(InProgMacOpMap, agreesWithAnOrderedMap) {
  auto owned = std::make_unique<Ozo::InProgMacOpMap>();
  Ozo::InProgMacOpMap& m = *owned;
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
      if (rnd(3) != 0) c->statusIs(Ozo::macProgramInProgress);
      m.set(txn, c);
      ref[txn] = c;
    } else if (r < 8) {  // a completion, mostly of the oldest commands
      std::uint64_t const txn =
          rnd(3) == 0 ? next - rnd(200) : (ref.empty() ? 0 : ref.begin()->first + rnd(3));
      auto const it = ref.find(txn);
      CmdPtr const want = it == ref.end() ? CmdPtr() : it->second;
      // An answer's completion: the look-up in order first, now and then of another id.
      if (rnd(2) == 0) {
        Ozo::IndirectAccessMacCmd const* near = nullptr;
        std::uint64_t const looked = rnd(4) == 0 ? next - rnd(300) : txn;
        auto const lit = ref.find(looked);
        ASSERT_EQ(m.findInOrder(looked, sizeof(Cmd), &near), lit == ref.end() ? nullptr : lit->second.ptr())
            << "step " << step;
      }
      if (rnd(4) == 0) {  // the completion's removal that hands nothing back
        m.drop(txn);
        ASSERT_FALSE(m.find(txn)) << "step " << step;
        if (want) {
          ASSERT_EQ(want->references(), 2u) << "step " << step;  // `want`'s and the reference map's
        }
      } else {
        ASSERT_EQ(m.take(txn), want) << "step " << step;
      }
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
      Ozo::IndirectAccessMacCmd const* near = nullptr;
      ASSERT_EQ(m.findInOrder(txn, sizeof(Cmd), &near), m.find(txn)) << "step " << step;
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
        // Places move as raw memory (closing up, growth, insertion in order): each member still holds
        // exactly one reference, beside the reference map's.
        ASSERT_EQ(cmd->references(), 2u) << "step " << step;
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
      // Of a list of ids (of members in progress and not, of no member, below the first), in no order,
      // only those of members in progress are kept, in their order.
      std::vector<std::uint64_t> ids;
      std::vector<std::uint64_t> want;
      for (int i = 0; i < 200; ++i) {
        std::uint64_t const txn = rnd(5) == 0 ? rnd(100) : next - rnd(400);
        ids.push_back(txn);
        auto const it = ref.find(txn);
        if (it != ref.end() && it->second->status() == Ozo::macProgramInProgress) want.push_back(txn);
      }
      m.keepInProgress(ids);
      ASSERT_EQ(ids, want) << "step " << step;
    }
  }
  // The collection's end releases each member it still holds, once.
  ASSERT_FALSE(ref.empty());
  owned.reset();
  for (auto const& [txn, cmd] : ref) ASSERT_EQ(cmd->references(), 1u) << "txn " << txn;
}

// anySince(pred, true) may leave out the members an earlier call found clean, as long as pred has not
// changed for them: here pred is "marked", marks are added to members in place (then the caller must ask
// everything), to new commands appended, placed below the last id, or replacing a member, and to commands
// that come back to an id after it emptied.
TEST(InProgMacOpMap, theTestSinceTheLastCleanWalkAgreesWithAWalkOfEveryMember) {
  Ozo::InProgMacOpMap m;
  std::map<std::uint64_t, CmdPtr> ref;
  std::set<Ozo::IndirectAccessMacCmd const*> marked;
  std::uint64_t seed = 11;
  auto rnd = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  auto isMarked = [&](Ozo::IndirectAccessMacCmd const& c) { return marked.count(&c) != 0; };
  bool markedInPlace = false;  // a member asked clean since got a mark: the caller asks everything
  std::uint64_t next = 100;
  for (int step = 0; step < 20000; ++step) {
    std::uint64_t const r = rnd(12);
    if (r < 4) {  // a new command, now and then marked: growing ids, some below the last or on a member
      std::uint64_t const txn = rnd(6) == 0 ? next - rnd(60) : ++next;
      CmdPtr const c = new Cmd;
      if (rnd(40) == 0) marked.insert(c.ptr());
      m.set(txn, c);
      ref[txn] = c;
    } else if (r < 8) {  // a completion, mostly of the oldest, now and then of the whole collection
      if (rnd(500) == 0) {
        while (!ref.empty()) {
          ASSERT_EQ(m.take(ref.begin()->first), ref.begin()->second);
          marked.erase(ref.begin()->second.ptr());
          ref.erase(ref.begin());
        }
        continue;
      }
      std::uint64_t const txn = ref.empty() ? 0 : ref.begin()->first + rnd(3);
      auto const it = ref.find(txn);
      ASSERT_EQ(m.take(txn), it == ref.end() ? CmdPtr() : it->second) << "step " << step;
      if (it != ref.end()) {
        marked.erase(it->second.ptr());
        ref.erase(it);
      }
    } else if (r == 8) {  // a mark on a member in place, or one taken off
      if (!ref.empty()) {
        auto it = ref.lower_bound(next - rnd(200));
        if (it == ref.end()) --it;
        if (marked.erase(it->second.ptr()) == 0) {
          marked.insert(it->second.ptr());
          markedInPlace = true;
        }
      }
    } else {
      bool want = false;
      for (auto const& [txn, cmd] : ref) want = want || isMarked(*cmd);
      ASSERT_EQ(m.anySince(isMarked, !markedInPlace), want) << "step " << step;
      if (!want) markedInPlace = false;
    }
  }
}

}  // namespace
