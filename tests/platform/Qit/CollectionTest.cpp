// Framework collections: lookups with defaults, entity members, and iterators that survive the removal
// or rewrite of the member they stand on.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "Qit/Dir.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/LinkQueue.h"
#include "Qit/RingQueue.h"
#include "support/ExpectAssert.h"

namespace {

class Port : public Qit::Entity {
 public:
#define TEST_PORT_ATTRS(A) A(SCALAR, speed, Speed, Qit::U32, 0)
  QIT_DECLARE(Port, Qit::Entity, "Test::Port", TEST_PORT_ATTRS)
  Port(Qit::Name const& name, Qit::U32 lane) : Qit::Entity(name), lane_(lane) {}
  Qit::U32 lane() const { return lane_; }
  void qitReinstantiate(Qit::U32 lane) const {
    if (lane != lane_)
      Qit::throwNameInUseException(
          Qit::reinstantiateError(name(), "_lane", std::to_string(lane), std::to_string(lane_)));
  }

 private:
  Qit::U32 lane_;
};

class Switch : public Qit::Entity {
 public:
#define TEST_SWITCH_ATTRS(A)                                   \
  A(COLL, port, Port, Qit::HashMap, Qit::Name, Qit::Ptr<Port>) \
  A(COLL, vlan, Vlan, Qit::HashMap, Qit::U32, Qit::U64)        \
  A(CHILD, uplink, Uplink, Port)
  QIT_DECLARE(Switch, Qit::Entity, "Test::Switch", TEST_SWITCH_ATTRS)
  explicit Switch(Qit::Name const& name) : Qit::Entity(name) {}
};

TEST(Collection, entityMembersAreMadeOnceAndKeptByConstructorValues) {
  Qit::Ptr<Switch> sw = new Switch("sw");
  EXPECT_EQ(Switch::AttrId::port, 258);
  Qit::Ptr<Port> p = sw->newPort("et1", 4);
  EXPECT_EQ(p->parent(), sw.ptr());
  EXPECT_EQ(sw->newPort("et1", 4), p);
  EXPECT_EQ(sw->port("et1"), p);
  EXPECT_EQ(sw->port("et2"), nullptr);
  try {
    sw->newPort("et1", 5);
    ADD_FAILURE() << "re-making et1 with another lane must fail";
  } catch (Qit::NameInUseException const& e) {
    EXPECT_STREQ(e.what(),
                 "Reinstantiating the entity with name et1 where constructor parameter attribute _lane has a "
                 "different value of 5 than the current value of 4 not allowed");
  }
  Qit::U64 before = sw->changeCount();
  EXPECT_EQ(sw->portDel("et1"), p);
  EXPECT_GT(sw->changeCount(), before);
  sw->portIs("et1", p);
  sw->portIs("et1", nullptr);  // a null pointer removes
  EXPECT_EQ(sw->portSize(), 0u);

  Qit::Ptr<Port> up = sw->uplinkIs("up", 1);
  EXPECT_EQ(sw->newUplink("up", 1), up);
  EXPECT_THROW(sw->uplinkIs("up", 2), Qit::NameInUseException);
  EXPECT_EQ(sw->uplinkDel(), up);
  EXPECT_EQ(sw->uplink(), nullptr);
}

TEST(Collection, iteratorsSurviveRemovalAndRewriteOfTheCurrentMember) {
  Qit::Ptr<Switch> sw = new Switch("sw");
  for (Qit::U32 v = 1; v <= 100; ++v) sw->vlanIs(v, v * 10);

  // Remove the current member at every step: each member is visited once.
  std::set<Qit::U32> seen;
  for (auto it = sw->vlanIteratorConst(); it; ++it) {
    EXPECT_TRUE(seen.insert(it.key()).second);
    if (it.key() % 2) {
      EXPECT_EQ(sw->vlanDel(it), Qit::U64(it.key()) * 10);
      EXPECT_FALSE(it.isMemberOf(it.key()));
    } else {
      sw->vlanIs(it.key(), 1);  // rewritten in place
      EXPECT_EQ(it.value(), 1u);
    }
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(sw->vlanSize(), 50u);

  // Remove the current member and the ones after it while an iterator stands on each.
  auto first = sw->vlanIterator();
  auto second = first;
  ++second;
  Qit::U32 secondKey = second.key();
  sw->vlanDel(first.key());
  sw->vlanDel(secondKey);
  ++first;  // skips the removed member it used to lead to
  ASSERT_TRUE(first);
  EXPECT_NE(first.key(), secondKey);
  EXPECT_TRUE(sw->vlan(first.key()) == 1u);
  ++second;
  EXPECT_EQ(second.key(), first.key());

  sw->vlanDelAll();
  EXPECT_FALSE(first.isMemberOf(first.key()));
  ++first;
  EXPECT_FALSE(first);
}

// Through growth past the size from which the bucket table is a mapping of its own (32768 slots), and
// emptied and filled again in it.
TEST(Collection, growingKeepsEveryMemberFindable) {
  Qit::HashMap<Qit::U64, int> m;
  for (int round = 0; round < 2; ++round) {
    for (Qit::U64 k = 0; k < 40000; ++k) m.insertNew(k << 12, int(k));
    for (Qit::U64 k = 0; k < 40000; ++k) ASSERT_NE(m.find(k << 12), nullptr);
    EXPECT_EQ(m.find(1), nullptr);
    int order = 0;
    for (auto it = m.iteratorConst(); it; ++it) ASSERT_EQ(it.value(), order++);  // insertion order
    m.clear();
    EXPECT_EQ(m.find(0), nullptr);
  }
}

// Room made ahead, on an empty map and on one that holds members (past the mapped size): the members
// stay findable and in their order, before it and after the room is filled.
TEST(Collection, reservedRoomKeepsMembersFindableAndInOrder) {
  Qit::HashMap<Qit::U64, int> m;
  m.reserve(0);
  EXPECT_EQ(m.find(1), nullptr);
  for (Qit::U64 k = 0; k < 100; ++k) m.set(k << 12, int(k));
  std::size_t const before = m.bucketCount();
  m.reserve(50);  // less than it holds: nothing changes
  EXPECT_EQ(m.bucketCount(), before);
  m.reserve(70000);
  std::size_t const reserved = m.bucketCount();
  EXPECT_GE(reserved, 70000u);
  for (Qit::U64 k = 0; k < 100; ++k) ASSERT_NE(m.find(k << 12), nullptr) << k;
  for (Qit::U64 k = 100; k < 70000; ++k) {
    ASSERT_TRUE(m.set(k << 12, int(k)));
    if (k % 10000 == 0) m.prefetchSlot(k << 12);
  }
  for (Qit::U64 k = 0; k < 70000; ++k) ASSERT_EQ(*m.findValue(k << 12), int(k)) << k;
  int order = 0;
  for (auto it = m.iteratorConst(); it; ++it) ASSERT_EQ(it.value(), order++);
  EXPECT_EQ(order, 70000);
  EXPECT_EQ(m.bucketCount(), reserved);  // filled to the room made: no growth
  // A count no table can hold is refused, and the map is as it was.
  for (std::size_t n : {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() / 2})
    EXPECT_THROW(m.reserve(n), std::length_error) << n;
  EXPECT_EQ(*m.findValue(Qit::U64(69999) << 12), 69999);
}

// `set` through growth and removal in the order a batch sees (new keys at the end, the oldest taken
// first, some keys stored again): every member stays findable, a key set again keeps its place, and a
// removed one is gone.
TEST(Collection, setKeepsMembersFindableWhileTheOldestAreTaken) {
  Qit::HashMap<Qit::U64, int> m;
  Qit::U64 oldest = 0;
  for (Qit::U64 k = 0; k < 6000; ++k) {
    EXPECT_TRUE(m.set(k << 12, int(k)));
    if (k % 7 == 0) {
      EXPECT_TRUE(m.set((k / 2) << 12, -int(k) - 1));  // a present key rewritten in place
    }
    if (k % 3 == 2) m.remove(m.find((oldest++) << 12));
  }
  EXPECT_EQ(m.size(), 6000u - oldest);
  for (Qit::U64 k = 0; k < 6000; ++k) EXPECT_EQ(m.find(k << 12) != nullptr, k >= oldest) << k;
  Qit::U64 next = oldest;
  for (auto it = m.iteratorConst(); it; ++it) EXPECT_EQ(it.key(), (next++) << 12);  // the order of arrival
  EXPECT_EQ(next, 6000u);
}

// `set` of an lvalue copies, of an rvalue moves; an equal value changes nothing and is not taken.
struct Tracked {
  static inline int copies = 0;
  int v;
  explicit Tracked(int x) : v(x) {}
  Tracked(Tracked const& o) : v(o.v) { ++copies; }
  Tracked(Tracked&& o) noexcept : v(o.v) { o.v = -1; }
  Tracked& operator=(Tracked const& o) {
    v = o.v;
    ++copies;
    return *this;
  }
  Tracked& operator=(Tracked&& o) noexcept {
    v = o.v;
    o.v = -1;
    return *this;
  }
  bool operator==(Tracked const& o) const { return v == o.v; }
};

TEST(Collection, setMovesAnRvalueCopiesAnLvalueAndLeavesAnEqualValue) {
  Qit::HashMap<Qit::U64, Tracked> m;
  Tracked five(5);
  EXPECT_TRUE(m.set(1, std::move(five)));  // new member, moved in
  EXPECT_EQ(five.v, -1);
  Tracked same(5);
  EXPECT_FALSE(m.set(1, std::move(same)));  // equal: not taken
  EXPECT_EQ(same.v, 5);
  EXPECT_FALSE(m.set(1, same));
  Tracked six(6);
  EXPECT_TRUE(m.set(1, std::move(six)));  // present member, moved over
  EXPECT_EQ(six.v, -1);
  EXPECT_EQ(Tracked::copies, 0);
  Tracked seven(7);
  EXPECT_TRUE(m.set(2, seven));  // copied
  EXPECT_EQ(seven.v, 7);
  EXPECT_EQ(Tracked::copies, 1);
  ASSERT_NE(m.findValue(1), nullptr);
  EXPECT_EQ(m.findValue(1)->v, 6);
  EXPECT_EQ(m.findValue(2)->v, 7);
}

// The look-up hints read at most a bucket slot and change nothing: safe on a map that has no buckets yet,
// on an empty bucket, and with no member; the map answers and walks as before.
TEST(Collection, lookUpHintsAreSafeOnAnEmptyMapAndChangeNothing) {
  Qit::HashMap<Qit::U64, int> m;
  m.prefetchSlot(7);
  m.prefetchChain(7);
  m.prefetchSlotOf(nullptr);
  EXPECT_TRUE(m.empty());
  for (Qit::U64 k = 1; k <= 100; ++k) m.insertNew(k * 3, int(k));
  for (Qit::U64 k = 0; k <= 400; ++k) {
    m.prefetchSlot(k);
    m.prefetchChain(k);
  }
  m.prefetchSlotOf(m.first());
  m.prefetchSlotOf(nullptr);
  EXPECT_EQ(m.size(), 100u);
  for (Qit::U64 k = 0; k <= 400; ++k) EXPECT_EQ(m.find(k) != nullptr, k % 3 == 0 && k >= 3 && k <= 300) << k;
  int order = 1;
  for (auto it = m.iteratorConst(); it; ++it) EXPECT_EQ(it.value(), order++);
}

// A removed entry's block goes to the next member only once no iterator holds the entry (nor an entry
// removed before it that leads to it); until then new members get other blocks and the held entries keep
// their values. Hash map and link queue alike, each also with entries that come from blocks; the values
// are types of this test alone, so the free lists and blocks are too.
struct HashTag {
  int v;
  bool operator==(HashTag const&) const = default;
};
struct QueueTag {
  int v;
  bool operator==(QueueTag const&) const = default;
};

struct BlockQueueTag {
  int v;
  bool operator==(BlockQueueTag const&) const = default;
};
struct BlockHashTag {
  int v;
  bool operator==(BlockHashTag const&) const = default;
};

// A count of an entry type that each dropped entry raises by one: the blocks its free list keeps, or minus
// its live cells when its entries come from blocks.
template <class Entry>
long idleCells() {
  if constexpr (requires { Entry::kept(); })
    return long(Entry::kept());
  else
    return -long(Entry::live());
}

template <class Coll, class Add>
void expectHeldEntriesAreNotReused(Coll& c, Add add) {
  using Entry = typename Coll::Entry;
  Entry* a = add(c, 1);
  Entry* b = add(c, 2);
  Entry* cc = add(c, 3);
  long const idle = idleCells<Entry>();
  auto it = c.iteratorConst();  // on a
  auto onB = it;
  ++onB;
  c.remove(a);
  c.remove(b);
  onB = {};  // b is now kept alive only by the removed a that led to it
  EXPECT_EQ(idleCells<Entry>(), idle);
  Entry* d = add(c, 4);
  [[maybe_unused]] long const withD = idleCells<Entry>();
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_EQ(it.value().v, 1);
  EXPECT_FALSE(it);

  ++it;  // past the removed b to c: a and b are dropped
  ASSERT_TRUE(it);
  EXPECT_EQ(it.value().v, 3);
  EXPECT_EQ(cc->references(), 2u);
#ifndef QIT_FREE_LIST_OFF
  EXPECT_EQ(idleCells<Entry>(), withD + 2);
#endif
  Entry* e = add(c, 5);
  Entry* f = add(c, 6);
  for (Entry* n : {e, f}) {  // built anew in the reused blocks
    EXPECT_EQ(n->references(), 1u);
    EXPECT_FALSE(n->removed());
  }
#ifndef QIT_FREE_LIST_OFF
  EXPECT_EQ((std::set<Entry*>{e, f}), (std::set<Entry*>{a, b}));
  EXPECT_EQ(idleCells<Entry>(), withD);
#endif
  std::vector<int> order;
  for (auto w = c.iteratorConst(); w; ++w) order.push_back(w.value().v);
  EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6}));
}

TEST(Collection, entryBlocksAreReusedOnlyOnceNothingHoldsThem) {
  Qit::HashMap<Qit::U32, HashTag> m;
  expectHeldEntriesAreNotReused(m, [](auto& c, int v) { return c.insertNew(Qit::U32(v), HashTag{v}); });
  Qit::LinkQueue<QueueTag> q;
  expectHeldEntriesAreNotReused(q, [](auto& c, int v) { return c.enqueue(QueueTag{v}); });
  Qit::LinkQueue<BlockQueueTag, Qit::BlockCells> bq;
  expectHeldEntriesAreNotReused(bq, [](auto& c, int v) { return c.enqueue(BlockQueueTag{v}); });
  Qit::HashMap<Qit::U32, BlockHashTag, Qit::Hasher, Qit::BlockCells> bm;
  expectHeldEntriesAreNotReused(bm, [](auto& c, int v) { return c.insertNew(Qit::U32(v), BlockHashTag{v}); });
}

TEST(Collection, dirMakesChildrenByTypeName) {
  Qit::Ptr<Qit::Dir> root = new Qit::Dir("root");
  Qit::Ptr<Qit::Entity> child = root->entityIs("sub", "Qit::Dir");
  ASSERT_TRUE(child);
  EXPECT_EQ(root->entityRef("sub"), child);
  EXPECT_EQ(child->parent(), root.ptr());
  EXPECT_EQ(child->name(), "sub");
  EXPECT_EQ(root->entityIs("sub", "Qit::Dir"), child);
  EXPECT_THROW(root->entityIs("sub", "Test::Other"), Qit::NameInUseException);
  EXPECT_THROW(root->entityIs("x", "No::SuchType"), Qit::InternalException);
}

TEST(Collection, singletonIsMadeOnce) {
  Qit::Ptr<Qit::Dir> a = Qit::Entity::singleton<Qit::Dir>();
  EXPECT_EQ(Qit::Entity::singleton<Qit::Dir>(), a);
  EXPECT_EQ(a->name(), "Qit::Dir");
}

TEST(Collection, nullValidPtr) {
  try {
    Qit::ValidPtr<Port> p(static_cast<Port*>(nullptr));
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_STREQ(e.what(), "null ValidPtr");
  }
}

}  // namespace

namespace {

class Queues : public Qit::PtrInterface {
 public:
#define TEST_QUEUES_ATTRS(A)                                    \
  A(QUEUE, cmd, Cmd, Qit::U64)                                  \
  A(COLL, ordered, Ordered, Qit::RbTreeMap, Qit::I64, Qit::U32) \
  A(ARRAY, word, Word, Qit::U32)
  QIT_DECLARE(Queues, Qit::PtrInterface, "Test::Queues", TEST_QUEUES_ATTRS)
};

std::vector<Qit::U32> indexes(Queues const& q) {
  std::vector<Qit::U32> out;
  for (auto it = q.cmdIteratorConst(); it; ++it) out.push_back(it.key());
  return out;
}

TEST(LinkQueue, indexesAreConsecutiveAndRemovalRulesHold) {
  Qit::Ptr<Queues> q = new Queues;
  EXPECT_EQ(q->cmdEnq(10), 0u);
  EXPECT_EQ(q->cmdEnq(11), 1u);
  EXPECT_EQ(q->cmdEnq(12), 2u);
  EXPECT_EQ(q->cmdDeq(), 10u);
  EXPECT_EQ(q->cmdMetadata(), (Qit::LinkQueueMetadata{1, 3}));
  EXPECT_EQ(q->cmdDel(2), 12u);  // the tail of a longer queue: its index is given again
  EXPECT_EQ(q->cmdMetadata(), (Qit::LinkQueueMetadata{1, 2}));
  EXPECT_EQ(q->cmdEnq(13), 2u);
  q->cmdIs(7, 70);  // beyond the tail: appended, the next index raised
  q->cmdIs(5, 50);  // between: placed in index order
  q->cmdIs(0, 1);   // before the head: the new head
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0, 1, 2, 5, 7}));
  EXPECT_EQ(q->cmdMetadata(), (Qit::LinkQueueMetadata{0, 8}));
  EXPECT_EQ(q->cmdEnq(14), 8u);
  q->cmdIs(5, 51);  // rewritten in place
  EXPECT_EQ(q->cmd(5), 51u);
  EXPECT_EQ(q->cmd(6), 0u);
  q->cmdDelAll();
  EXPECT_EQ(q->cmdMetadata(), (Qit::LinkQueueMetadata{9, 9}));
  EXPECT_EQ(q->cmdDeq(), 0u);
}

TEST(LinkQueue, indexesWrapAndAFullIndexSpaceIsRefused) {
  Qit::Ptr<Queues> q = new Queues;
  q->cmdMetadataIs({0xfffffffeu, 0xfffffffeu});
  EXPECT_EQ(q->cmdEnq(1), 0xfffffffeu);
  EXPECT_EQ(q->cmdEnq(2), 0xffffffffu);
  EXPECT_EQ(q->cmdEnq(3), 0u);
  q->cmdIs(2, 5);
  q->cmdIs(0xfffffffdu, 9);  // before the head across the wrap
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{0xfffffffdu, 0xfffffffeu, 0xffffffffu, 0, 2}));
  EXPECT_EQ(q->cmdMetadata(), (Qit::LinkQueueMetadata{0xfffffffdu, 3}));

  // An index space used up to the head: the next enqueue would take the index before the head.
  Qit::Ptr<Queues> full = new Queues;
  full->cmdMetadataIs({5, 5});
  full->cmdEnq(1);              // index 5
  full->cmdMetadataIs({5, 4});  // the next index has come round to just before the head
  std::vector<Qit::U32> before = indexes(*full);
  try {
    full->cmdEnq(2);
    ADD_FAILURE() << "the enqueue must be refused";
  } catch (Qit::RangeException const& e) {
    EXPECT_STREQ(e.what(), "linkqueue index space full");
  }
  EXPECT_EQ(indexes(*full), before);
  EXPECT_EQ(full->cmdSize(), 1u);
}

template <class Q>
void expectCountedValuesSurviveDequeue();

TEST(LinkQueue, anIteratorSurvivesDequeueOfItsMember) {
  Qit::RingQueue<Qit::U64> ring;
  for (Qit::U64 v = 0; v < 5; ++v) ring.enqueue(v);
  std::vector<Qit::U64> ringSeen;
  for (auto it = ring.iteratorConst(); it; ++it) {
    ringSeen.push_back(it.value());
    Qit::U64 out = 0;
    ring.dequeue(out);
    EXPECT_FALSE(it);  // its member is gone
  }
  EXPECT_EQ(ringSeen, (std::vector<Qit::U64>{0, 1, 2, 3, 4}));

  Qit::Ptr<Queues> q = new Queues;
  for (Qit::U64 v = 0; v < 5; ++v) q->cmdEnq(v);
  std::vector<Qit::U64> seen;
  for (auto it = q->cmdIteratorConst(); it; ++it) {
    seen.push_back(it.value());
    q->cmdDeq();
  }
  EXPECT_EQ(seen, (std::vector<Qit::U64>{0, 1, 2, 3, 4}));
  EXPECT_EQ(q->cmdSize(), 0u);

  expectCountedValuesSurviveDequeue<Qit::LinkQueue<Qit::Ptr<Queues>, Qit::BlockCells>>();
  expectCountedValuesSurviveDequeue<Qit::RingQueue<Qit::Ptr<Queues>>>();
}

// A ring grown past the size from which it is a mapping of its own, across its wrap, keeps its members in
// order and holds one reference per member: released as members go and when the queue goes.
TEST(RingQueue, aLargeRingKeepsItsOrderAndReleasesItsValues) {
  Qit::Ptr<Queues> const a = new Queues;
  {
    Qit::RingQueue<Qit::Ptr<Queues>> ring;
    for (int i = 0; i < 30000; ++i) ring.enqueue(a);
    Qit::Ptr<Queues> out;
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(ring.dequeue(out));
    for (int i = 0; i < 40000; ++i) ring.enqueue(a);
    EXPECT_EQ(ring.size(), 50000u);
    EXPECT_EQ(a->references(), 50002u);  // `a`, `out` and the members
    Qit::U32 next = ring.first()->key();
    for (auto it = ring.iteratorConst(); it; ++it) ASSERT_EQ(it.key(), next++);
    EXPECT_EQ(next, 70000u);
  }
  EXPECT_EQ(a->references(), 1u);
}

// Counted values: a dequeue hands the head's value over, yet an iterator on that member still reads it,
// and the value is released once both let go.
template <class Q>
void expectCountedValuesSurviveDequeue() {
  Q held;
  Qit::Ptr<Queues> const a = new Queues, b = new Queues;
  held.enqueue(a);
  held.enqueue(Qit::Ptr<Queues>(b));
  EXPECT_EQ(b->references(), 2u);  // moved in: the queue's and `b`
  {
    auto it = held.iteratorConst();
    Qit::Ptr<Queues> out;
    ASSERT_TRUE(held.dequeue(out));
    EXPECT_EQ(out, a);
    EXPECT_EQ(it.value(), a);
    EXPECT_EQ(a->references(), 3u);
    ++it;
    EXPECT_EQ(it.value(), b);
  }
  EXPECT_EQ(a->references(), 1u);
  Qit::Ptr<Queues> out;
  ASSERT_TRUE(held.dequeue(out));
  EXPECT_EQ(out, b);
  EXPECT_EQ(b->references(), 2u);  // `out` and `b`: nothing left in the queue
  EXPECT_TRUE(held.empty());
}

// Random enqueues, dequeues, sets and removals by index (consecutive runs, gaps, the head side, across
// the index wrap): after each step every member is found by its index as the entry the walk meets, the
// walk runs in index order from the head, and an index between members is not found.
TEST(LinkQueue, findByIndexAndByPlaceAgreeWithTheWalkThroughGapsAndWrap) {
  for (Qit::U32 start : {0u, 0xfffff000u}) {
    Qit::LinkQueue<Qit::U64> q;
    q.metadataIs({start, start});
    std::uint64_t seed = 12345 + start;
    auto rnd = [&seed](Qit::U32 n) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return Qit::U32((seed >> 33) % n);
    };
    for (int step = 0; step < 6000; ++step) {
      Qit::U32 const head = q.metadata().headIndex;
      switch (rnd(8)) {
        case 0:
        case 1:
        case 2:
          q.enqueue(step);
          break;
        case 3: {
          Qit::U64 out = 0;
          q.dequeue(out);
          break;
        }
        case 4:  // anywhere from a little before the head to past the tail
          q.set(head - 8 + rnd(Qit::U32(q.size()) + 24), step);
          break;
        case 5:
        case 6: {
          Qit::U64 out = 0;
          q.take(head + rnd(Qit::U32(q.size()) + 4), out);
          break;
        }
        case 7:
          if (q.size() > 300) q.clear();
          break;
      }
      Qit::U32 const base = q.metadata().headIndex;
      Qit::U32 prev = 0;
      std::size_t n = 0;
      for (auto it = q.iteratorConst(); it; ++it, ++n) {
        Qit::U32 const k = it.key();
        ASSERT_EQ(q.find(k), it.qitEntry()) << "step " << step;
        ASSERT_EQ(q.nth(n), it.qitEntry()) << "step " << step;  // places counted from the head
        if (n > 0) {
          ASSERT_GT(Qit::U32(k - base), prev) << "step " << step;
          if (Qit::U32(k - base) > prev + 1) {
            ASSERT_EQ(q.find(k - 1), nullptr) << "step " << step;
          }
        }
        prev = Qit::U32(k - base);
      }
      ASSERT_EQ(n, q.size());
      ASSERT_EQ(q.nth(n), nullptr);
      if (n) {
        ASSERT_EQ(q.first()->key(), base);
      }
    }
  }
}

// The ring queue keeps the linked queue's rules: random enqueues, dequeues, sets, removals by index,
// clears and moves of the metadata (over members too, and up to a full index space) applied to both give
// the same results, metadata, walks and look-ups after every step, and a walk that removes the member it
// stands on goes on where the linked queue's does.
TEST(RingQueue, followsTheLinkedQueueRulesStepForStep) {
  for (Qit::U32 start : {0u, 0xffffff00u}) {
    Qit::LinkQueue<Qit::U64> lq;
    Qit::RingQueue<Qit::U64> rq;
    lq.metadataIs({start, start});
    rq.metadataIs({start, start});
    std::uint64_t seed = 777 + start;
    auto rnd = [&seed](Qit::U32 n) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return Qit::U32((seed >> 33) % n);
    };
    auto walk = [](auto const& q) {
      std::vector<std::pair<Qit::U32, Qit::U64>> out;
      for (auto it = q.iteratorConst(); it; ++it) out.emplace_back(it.key(), it.value());
      return out;
    };
    for (int step = 0; step < 8000; ++step) {
      Qit::U32 const head = lq.metadata().headIndex;
      Qit::U64 lo = 0, ro = 0;
      switch (rnd(12)) {
        case 0:
        case 1:
        case 2:
        case 3: {
          bool lFull = false, rFull = false;
          try {
            lq.enqueue(step);
          } catch (Qit::RangeException const&) {
            lFull = true;
          }
          try {
            ASSERT_EQ(rq.enqueue(step)->key(), lq.last()->key()) << "step " << step;
          } catch (Qit::RangeException const& e) {
            rFull = true;
            EXPECT_STREQ(e.what(), "linkqueue index space full");
          }
          ASSERT_EQ(lFull, rFull) << "step " << step;
          break;
        }
        case 4:
        case 5:
          ASSERT_EQ(lq.dequeue(lo), rq.dequeue(ro)) << "step " << step;
          ASSERT_EQ(lo, ro) << "step " << step;
          break;
        case 6: {
          Qit::U32 const i = head - 8 + rnd(Qit::U32(lq.size()) + 24);
          ASSERT_EQ(lq.set(i, step % 7), rq.set(i, step % 7)) << "step " << step;
          break;
        }
        case 7:
        case 8: {
          Qit::U32 const i = head + rnd(Qit::U32(lq.size()) + 4);
          ASSERT_EQ(lq.take(i, lo), rq.take(i, ro)) << "step " << step;
          ASSERT_EQ(lo, ro) << "step " << step;
          break;
        }
        case 9:
          if (lq.size() > 200) {
            lq.clear();
            rq.clear();
          }
          break;
        case 10:
          // The metadata moved over members, or (a queue of at most one) to a full index space.
          if (rnd(20) == 0) {
            Qit::LinkQueueMetadata const m = lq.size() > 1 || rnd(2)
                                                 ? Qit::LinkQueueMetadata{head + rnd(6), head + rnd(40)}
                                                 : Qit::LinkQueueMetadata{head, head - 1};
            lq.metadataIs(m);
            rq.metadataIs(m);
          }
          break;
        case 11: {  // a walk that removes every third member it stands on
          std::vector<Qit::U32> lSeen, rSeen;
          int n = 0;
          for (auto it = lq.iterator(); it; ++it) {
            lSeen.push_back(it.key());
            if (n++ % 3 == 0) lq.take(it.key(), lo);
          }
          n = 0;
          for (auto it = rq.iterator(); it; ++it) {
            rSeen.push_back(it.key());
            if (n++ % 3 == 0) rq.take(it.key(), ro);
          }
          ASSERT_EQ(lSeen, rSeen) << "step " << step;
          break;
        }
      }
      ASSERT_EQ(lq.metadata(), rq.metadata()) << "step " << step;
      ASSERT_EQ(lq.size(), rq.size()) << "step " << step;
      ASSERT_EQ(lq.enqueueIndex(), rq.enqueueIndex()) << "step " << step;
      ASSERT_EQ(walk(lq), walk(rq)) << "step " << step;
      for (Qit::U32 d = 0; d < 6; ++d) {
        Qit::U32 const i = lq.metadata().headIndex - 2 + rnd(Qit::U32(lq.size()) + 4);
        Qit::U64 const* lv = lq.findValue(i);
        Qit::U64 const* rv = rq.findValue(i);
        ASSERT_EQ(lv == nullptr, rv == nullptr) << "step " << step << " index " << i;
        if (lv) {
          ASSERT_EQ(*lv, *rv) << "step " << step;
        }
      }
      if (!lq.empty()) {
        std::size_t const p = rnd(Qit::U32(lq.size()));
        ASSERT_EQ(lq.nth(p)->key(), rq.nth(p)->key()) << "step " << step;
        ASSERT_EQ(lq.first()->value(), rq.first()->value()) << "step " << step;
      }
    }
  }
}

// The metadata moved over the members: an index set against the new head lands where the rules put
// it, and every member is still found by its index.
TEST(LinkQueue, membersAreFoundAfterTheMetadataMovedOverThem) {
  Qit::Ptr<Queues> q = new Queues;
  for (Qit::U64 v = 0; v < 6; ++v) q->cmdEnq(v);  // indexes 0 to 5
  q->cmdDel(1);
  q->cmdMetadataIs({3, 6});
  q->cmdIs(1000, 7);  // after the tail as judged from head 3
  q->cmdIs(1, 8);     // before head 3: the new head, ahead of member 0
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{1, 0, 2, 3, 4, 5, 1000}));
  std::vector<Qit::U64> values;
  for (Qit::U32 i : {1u, 0u, 2u, 3u, 4u, 5u, 1000u}) values.push_back(q->cmd(i));
  EXPECT_EQ(values, (std::vector<Qit::U64>{8, 0, 2, 3, 4, 5, 7}));
  EXPECT_EQ(q->cmdDel(0), 0u);
  EXPECT_EQ(q->cmdDel(1000), 7u);
  EXPECT_EQ(indexes(*q), (std::vector<Qit::U32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(q->cmd(4), 4u);
}

TEST(RbTreeMap, walksInKeyOrderAndSurvivesRemoval) {
  Qit::Ptr<Queues> q = new Queues;
  for (Qit::I64 k : {5, -3, 9, 0, 7}) q->orderedIs(k, Qit::U32(k + 10));
  std::vector<Qit::I64> keys;
  for (auto it = q->orderedIteratorConst(); it; ++it) {
    keys.push_back(it.key());
    q->orderedDel(it);
    if (it.key() == 0) q->orderedDel(7);  // a later member goes too
  }
  EXPECT_EQ(keys, (std::vector<Qit::I64>{-3, 0, 5, 9}));
  EXPECT_EQ(q->orderedSize(), 0u);
}

TEST(DynArray, unsetWordsReadZero) {
  Qit::Ptr<Queues> q = new Queues;
  q->wordIs(3, 0xabcd);
  EXPECT_EQ(q->wordSize(), 4u);
  EXPECT_EQ(q->word(1), 0u);
  EXPECT_EQ(q->word(100), 0u);
  EXPECT_EQ(q->word(3), 0xabcdu);
}

// The highest 32-bit index needs 2^32 slots: where a size does not hold that (32-bit processes), setting it
// is a range error and the array is unchanged, never a write past its end.
TEST(DynArray, anIndexBeyondWhatTheArrayCanHoldIsARangeError) {
  if (sizeof(std::size_t) > 4) GTEST_SKIP() << "a 64-bit size holds every 32-bit index";
  Qit::Ptr<Queues> q = new Queues;
  q->wordIs(2, 7);
  EXPECT_THROW(q->wordIs(0xffffffffu, 1), Qit::RangeException);
  EXPECT_EQ(q->wordSize(), 3u);
  EXPECT_EQ(q->word(2), 7u);
}

// The REACTOR kind: an owner watching a record through its own nested reactor.
class Record : public Qit::PtrInterface {
 public:
#define TEST_RECORD_ATTRS(A) A(SCALAR, done, Done, bool, false)
  QIT_DECLARE(Record, Qit::PtrInterface, "Test::Record", TEST_RECORD_ATTRS)
};

class Machine : public Qit::PtrInterface {
 public:
  class QitRecord;
#define TEST_MACHINE_ATTRS(A) A(REACTOR, record, Record, Record, QitRecord)
  QIT_DECLARE(Machine, Qit::PtrInterface, "Test::Machine", TEST_MACHINE_ATTRS)
  void handleDone() { ++doneSeen; }
  void handleReplay() { ++replays; }
  int doneSeen = 0;
  int replays = 0;
};

class Machine::QitRecord : public Record::NotifieeConst {
 public:
  QitRecord(Qit::Ptr<Record> const& r, Machine* owner) : NotifieeConst(owner), owner_(owner) {
    NotifieeConst::notifierIs(r);
  }
  void onDone() override { owner_->handleDone(); }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    NotifieeConst::notifierIs(n);
    owner_->handleReplay();
  }

 private:
  Machine* owner_;
};

TEST(Reactor, anOwnedReactorFollowsItsAttribute) {
  Qit::Ptr<Machine> m = new Machine;
  Qit::Ptr<Record> r1 = new Record, r2 = new Record;
  m->recordIs(r1);
  ASSERT_TRUE(m->recordReactor());
  EXPECT_EQ(m->replays, 0);  // built, not replayed
  r1->doneIs(true);
  EXPECT_EQ(m->doneSeen, 1);
  m->recordIs(r1);  // the same record changes nothing
  m->recordIs(r2);  // re-pointed, with its replay
  EXPECT_EQ(m->replays, 1);
  r1->doneIs(false);
  EXPECT_EQ(m->doneSeen, 1);
  r2->doneIs(true);
  EXPECT_EQ(m->doneSeen, 2);
  m->qitDoZombieReactors(true);
  r2->doneIs(false);
  EXPECT_EQ(m->doneSeen, 2);
  m->qitDoZombieReactors(false);
  EXPECT_EQ(m->recordDel(), r2);
  EXPECT_FALSE(m->recordReactor());
  EXPECT_EQ(r2->notifieeCount(), 0u);
}

}  // namespace
