// Qit::FreeListAlloc: a dropped object's block is handed to the next object of its class, at most kKept
// blocks are kept, and a subclass of another size never touches the list; the first thread to ask is the
// owner, and only it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Qit/FreeList.h"

namespace {

struct Small : Qit::FreeListAlloc<Small, 3> {
  explicit Small(int v) : value(v) {}
  virtual ~Small() = default;
  int value;
  long pad[3] = {};
};

struct Bigger : Small {
  Bigger() : Small(7) {}
  long more[8] = {};
};

TEST(FreeList, BlocksAreReusedUpToTheBoundAndABiggerSubclassTakesTheHeap) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  std::vector<std::unique_ptr<Small>> live;
  for (int i = 0; i < 5; ++i) live.push_back(std::make_unique<Small>(i));
  std::set<void*> dropped;
  for (auto& s : live) dropped.insert(s.get());
  live.clear();
  EXPECT_EQ(Small::kept(), 3u);  // two of the five went back to the heap

  // The kept blocks come back first, each object built anew.
  for (int i = 0; i < 3; ++i) {
    live.push_back(std::make_unique<Small>(10 + i));
    EXPECT_EQ(dropped.count(live.back().get()), 1u);
    EXPECT_EQ(live.back()->value, 10 + i);
    EXPECT_EQ(live.back()->pad[0], 0);
  }
  EXPECT_EQ(Small::kept(), 0u);

  // A subclass of another size neither takes from nor gives to the list, also deleted through its base.
  live.clear();
  EXPECT_EQ(Small::kept(), 3u);
  std::unique_ptr<Small> big = std::make_unique<Bigger>();
  EXPECT_EQ(Small::kept(), 3u);
  big.reset();
  EXPECT_EQ(Small::kept(), 3u);
}

TEST(FreeList, TheFirstThreadToAskIsTheOwnerAndNoOtherIs) {
  Qit::FirstThread owner;
  bool firstOnOther = false, againOnOther = true;
  std::thread([&] {
    firstOnOther = owner.mine();
    againOnOther = owner.mine();
  }).join();
  EXPECT_TRUE(firstOnOther);
  EXPECT_TRUE(againOnOther);
  // The owner has ended; this thread is still not it.
  EXPECT_FALSE(owner.mine());
  Qit::FirstThread mainOwned;
  EXPECT_TRUE(mainOwned.mine());
  bool other = true;
  std::thread([&] { other = mainOwned.mine(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(mainOwned.mine());
}

}  // namespace
