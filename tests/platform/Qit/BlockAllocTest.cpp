// Qit::BlockAlloc: objects come from blocks (many to a block, each object its own cell), a dropped
// object's cell is handed out again, emptied blocks rest but one and are used again first (in place, then
// those whose cells' pages were given back lazily after a rest), an emptied block is carved again in
// address order, a block is made resident as its
// cells are carved, objects dropped on another thread
// reach their blocks again, another thread's objects are kept apart, and a subclass of another size takes
// the heap.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Qit/BlockAlloc.h"

namespace {

struct Cmd : Qit::BlockAlloc<Cmd, 4096> {
  explicit Cmd(int v) : value(v) {}
  virtual ~Cmd() = default;
  int value;
  long pad[9] = {};
};

struct BiggerCmd : Cmd {
  BiggerCmd() : Cmd(7) {}
  long more[8] = {};
};

TEST(BlockAlloc, CellsAreReusedAndEmptyBlocksRestButOne) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  std::vector<std::unique_ptr<Cmd>> live;
  for (int i = 0; i < 1000; ++i) live.push_back(std::make_unique<Cmd>(i));
  EXPECT_EQ(Cmd::live(), 1000u);
  std::size_t const held = Cmd::blocks();
  EXPECT_GE(held, 1000u * sizeof(Cmd) / 4096);
  EXPECT_LT(held, 1000u / 8);
  // Distinct cells, each object intact.
  std::set<void*> cells;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(cells.insert(live[i].get()).second);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(live[i].get()) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
    ASSERT_EQ(live[i]->value, i);
  }

  // Every other object dropped: their cells come back first, built anew; no new block.
  for (int i = 0; i < 1000; i += 2) live[i].reset();
  EXPECT_EQ(Cmd::live(), 500u);
  for (int i = 0; i < 1000; i += 2) {
    live[i] = std::make_unique<Cmd>(-i);
    ASSERT_EQ(cells.count(live[i].get()), 1u);
    ASSERT_EQ(live[i]->pad[0], 0);
  }
  EXPECT_EQ(Cmd::blocks(), held);

  // All dropped (in the order they were made, as completions come): one empty block is kept, the others
  // rest.
  live.clear();
  EXPECT_EQ(Cmd::live(), 0u);
  EXPECT_EQ(Cmd::blocks(), 1u);
  EXPECT_EQ(Cmd::resting(), held - 1);
  live.push_back(std::make_unique<Cmd>(1));
  EXPECT_EQ(Cmd::blocks(), 1u);
  live.clear();

  // A subclass of another size neither takes a cell nor gives one back, also deleted through its base.
  std::unique_ptr<Cmd> big = std::make_unique<BiggerCmd>();
  EXPECT_EQ(Cmd::live(), 0u);
  big.reset();
  EXPECT_EQ(Cmd::live(), 0u);
}

// Blocks of 16 pages, a class of them per tag (each test its own pools).
template <int kTag>
struct Small : Qit::BlockAlloc<Small<kTag>, 65536> {
  explicit Small(long v) : value(v) {}
  long value;
  long pad[5] = {};
};
std::uintptr_t blockOf(void* p) { return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(65535); }

// At rest, blocks are used again before new ones are mapped.
using Entry = Small<0>;

TEST(BlockAlloc, BlocksAtRestAreTakenBeforeNewOnes) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<Entry>> live;
    std::set<std::uintptr_t> blocks;
    for (long i = 0; i < 5000; ++i) {
      live.push_back(std::make_unique<Entry>(i));
      blocks.insert(blockOf(live.back().get()));
    }
    static std::set<std::uintptr_t> const first = blocks;
    // Every round after the first builds in the blocks of the first: the spare and those at rest.
    EXPECT_EQ(blocks, first) << "round " << round;
    EXPECT_EQ(Entry::blocks(), first.size());
    EXPECT_EQ(Entry::resting(), 0u);
    for (long i = 0; i < 5000; ++i) ASSERT_EQ(live[i]->value, i);
    // Dropped from the back: blocks empty one after another and rest, but the spare.
    while (!live.empty()) live.pop_back();
    EXPECT_EQ(Entry::blocks(), 1u);
    EXPECT_EQ(Entry::resting(), first.size() - 1);
  }
}

// A block whose last object went hands its cells out from its first again, in address order, whatever
// order they were dropped in; a block still holding an object hands out its dropped cells, the latest
// dropped first.
using Note = Small<2>;

TEST(BlockAlloc, AnEmptiedBlockIsCarvedAgainInAddressOrder) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  std::vector<std::unique_ptr<Note>> live;
  for (long i = 0; i < 200; ++i) live.push_back(std::make_unique<Note>(i));
  std::vector<Note*> made;
  for (auto const& n : live) made.push_back(n.get());
  for (std::size_t i = 1; i < made.size(); ++i) ASSERT_LT(made[i - 1], made[i]);
  ASSERT_EQ(blockOf(made.front()), blockOf(made.back()));

  // Dropped in make order (completions), then in reverse, then odd before even: made again in address order.
  for (int order = 0; order < 3; ++order) {
    for (std::size_t k = 0; k < live.size(); ++k) {
      std::size_t const i = order == 0   ? k
                            : order == 1 ? live.size() - 1 - k
                                         : (k * 2 + 1) % (live.size() + 1);
      live[i].reset();
    }
    EXPECT_EQ(Note::live(), 0u);
    for (long i = 0; i < 200; ++i) {
      live[i] = std::make_unique<Note>(-i);
      ASSERT_EQ(live[i].get(), made[i]) << "order " << order << " object " << i;
    }
  }
  for (long i = 0; i < 200; ++i) ASSERT_EQ(live[i]->value, -i);

  // One object kept: the dropped cells come back latest first.
  live[10].reset();
  live[20].reset();
  live[30].reset();
  EXPECT_EQ(std::make_unique<Note>(1).get(), made[30]);  // made and dropped again at once
  live[30] = std::make_unique<Note>(30);
  live[20] = std::make_unique<Note>(20);
  EXPECT_EQ(live[30].get(), made[30]);
  EXPECT_EQ(live[20].get(), made[20]);
  live.clear();
}

// Blocks of 16 pages, of a class of their own: the blocks emptied past the spare rest with their pages in
// place; once they have rested a while, all but the four latest to rest are given back (asked of the class,
// or of every class as the event loop asks before it waits); blocks are used again in place first, the
// latest rested first, then those given back, the latest first.
using Rec = Small<1>;

TEST(BlockAlloc, EmptiedBlocksRestInPlaceAWhileThenAllButFourAreGivenBack) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  std::vector<std::unique_ptr<Rec>> live;
  auto const fill = [&] {
    std::vector<std::uintptr_t> order;  // blocks in the order cells came from them
    for (long i = 0; i < 20000; ++i) {
      live.push_back(std::make_unique<Rec>(i));
      if (order.empty() || order.back() != blockOf(live.back().get()))
        order.push_back(blockOf(live.back().get()));
    }
    for (long i = 0; i < 20000; ++i) EXPECT_EQ(live[i]->value, i);
    return order;
  };
  std::vector<std::uintptr_t> const first = fill();
  std::size_t const n = first.size();
  ASSERT_GE(n, 8u);
  EXPECT_EQ(Rec::blocks(), n);
  auto const drained = Qit::RestClock::now();
  while (!live.empty()) live.pop_back();  // the last block empties first: it is the spare
  EXPECT_EQ(Rec::blocks(), 1u);
  EXPECT_EQ(Rec::resting(), n - 1);
  EXPECT_EQ(Rec::givenBack(), 0u);
  // Not yet rested long enough: nothing goes; the first to rest is due a rest's length after it did.
  auto const rested = Qit::RestClock::now() + Rec::kRestSeconds;
  auto const due = Rec::giveBackRested(drained);
  EXPECT_GE(due, drained + Rec::kRestSeconds);
  EXPECT_LE(due, rested);
  EXPECT_EQ(Rec::givenBack(), 0u);
  // By the time the first to rest has rested long enough, it goes (with any that rested in the same tick).
  Rec::giveBackRested(due);
  EXPECT_GE(Rec::givenBack(), 1u);
  EXPECT_EQ(Rec::giveBackRested(rested), Qit::RestClock::time_point::max());
  EXPECT_EQ(Rec::resting(), n - 1);
  EXPECT_EQ(Rec::givenBack(), n - 5);

  // The blocks rested latest first (first[0] emptied last), then those given back (the first to rest
  // went first).
  std::vector<std::uintptr_t> expected = {first[n - 1], first[0], first[1], first[2], first[3]};
  for (std::size_t i = 4; i + 1 < n; ++i) expected.push_back(first[i]);
  EXPECT_EQ(fill(), expected);
  EXPECT_EQ(Rec::blocks(), n);
  EXPECT_EQ(Rec::resting(), 0u);
  EXPECT_EQ(Rec::givenBack(), 0u);

  // Emptied again, and given back through the loop's call for every class once their rest is over.
  live.clear();
  EXPECT_EQ(Rec::givenBack(), 0u);
  auto const later = Qit::RestClock::now() + Rec::kRestSeconds;
  EXPECT_LE(Qit::giveBackRestedBlocks(Qit::RestClock::now()), later);
  EXPECT_EQ(Rec::givenBack(), 0u);
  EXPECT_EQ(Qit::giveBackRestedBlocks(later), Qit::RestClock::time_point::max());
  EXPECT_EQ(Rec::resting(), n - 1);
  EXPECT_EQ(Rec::givenBack(), n - 5);
  live.push_back(std::make_unique<Rec>(1));
  live.clear();
}

// Blocks of the default size (2 MiB): every block, the first and a later one, is made resident 256 KiB at a
// time as its cells are carved, so no page past the carved cells' next 256 KiB is resident.
struct Wide : Qit::BlockAlloc<Wide> {
  char bytes[1000] = {};
};

TEST(BlockAlloc, BlocksAreMadeResidentAsTheirCellsAreCarved) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  std::size_t const page = Qit::pageBytes();
  std::size_t const blockBytes = std::size_t(2) << 20;
  std::size_t const ahead = (std::size_t(256) << 10) / page + 1;  // a window, and the page it starts in
  auto const wideBlockOf = [&](void* p) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(blockBytes - 1));
  };
  auto const resident = [&](void* b) {
    std::vector<unsigned char> v(blockBytes / page);
    if (::mincore(b, blockBytes, v.data()) != 0) return std::size_t(0);
    std::size_t n = 0;
    for (unsigned char c : v) n += c & 1;
    return n;
  };
  std::vector<std::unique_ptr<Wide>> live;
  live.push_back(std::make_unique<Wide>());
  void* const firstBlock = wideBlockOf(live.back().get());
  EXPECT_LE(resident(firstBlock), ahead);
  while (wideBlockOf(live.back().get()) == firstBlock) live.push_back(std::make_unique<Wide>());
  void* const second = wideBlockOf(live.back().get());
  EXPECT_LE(resident(second), ahead);
#ifdef MADV_POPULATE_WRITE
  void* const probe = Qit::mapAligned(page, page);
  bool const populates = ::madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  Qit::unmap(probe, page);
  if (populates) {
    EXPECT_GE(resident(second), ahead - 1);  // the first window, in one call
    EXPECT_EQ(resident(firstBlock), blockBytes / page);
  }
#endif
  for (auto const& w : live) ASSERT_EQ(w->bytes[999], 0);
  live.clear();
  EXPECT_EQ(Wide::live(), 0u);
}

TEST(BlockAlloc, ObjectsCrossingThreadsReachTheirBlocks) {
#ifdef QIT_FREE_LIST_OFF
  GTEST_SKIP() << "the address sanitizer's heap is used instead";
#endif
  // This thread owns the class's first blocks (it made the first object above or makes it now).
  std::vector<Cmd*> mine;
  for (int i = 0; i < 300; ++i) mine.push_back(new Cmd(i));
  std::vector<Cmd*> theirs;
  std::thread([&] {
    // Made on another thread: kept apart from the owner's blocks; the owner's objects dropped here.
    for (int i = 0; i < 300; ++i) theirs.push_back(new Cmd(1000 + i));
    for (Cmd* c : mine) delete c;
  }).join();
  EXPECT_EQ(Cmd::live(), 600u);  // the handed-back cells wait for the owner's next make or drop
  for (Cmd* c : theirs) EXPECT_GE(c->value, 1000);
  // The owner takes its cells back and drops the other thread's objects under the lock.
  for (Cmd* c : theirs) delete c;
  EXPECT_EQ(Cmd::live(), 0u);
  EXPECT_LE(Cmd::blocks(), 2u);  // at most the one spare of each set
}

}  // namespace
