// The MAC event queue and the 802.1X host-mode hook: their stores, notifications and by-name access.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "mac/intake/KeldaL2MacEventQueue.h"
#include "mac/machine/KeldaL2Dot1xHelper.h"

namespace {

using KeldaL2::MacEvent;
using KeldaL2::MacEventQueue;
using Op = Qit::GenericIf::AttributeOp;

// Logs, for each event notification, the index and whether the queue still held an event there at
// that moment. The two vectors grow in step, so entry i of one belongs to entry i of the other.
struct QueueWatcher : MacEventQueue::NotifieeConst {
  explicit QueueWatcher(Qit::Ptr<MacEventQueue> const& q) {
    notifierIs(q);
    // Plain pointer that owns nothing: the test's own Qit::Ptr has to keep the queue alive while
    // notifications can arrive.
    queue = q.ptr();
  }
  void onEvent(Qit::U32 index) override {
    indexes.push_back(index);
    // An absent index reads as the default event, so a stored event equal to MacEvent() would also
    // count as gone. When 2 is deleted first, 5 and 7 remain and the comparison gives false; after
    // 7 the queue is empty and the iterator test gives it.
    present.push_back(queue->eventIteratorConst() && queue->event(index) != MacEvent());
  }
  MacEventQueue* queue;
  std::vector<Qit::U32> indexes;
  std::vector<bool> present;
};

// Only the table index is set, so events made from the same number compare equal and from
// different numbers unequal, which is what the change detection needs.
MacEvent event(std::int32_t index) {
  MacEvent e;
  e.tblIndexIs(index);
  return e;
}

TEST(MacEventQueueTest, StoresNotifyOnChangeAndDeletesInIndexOrder) {
  Qit::Ptr<MacEventQueue> q = new MacEventQueue("queue");
  Qit::Ptr<QueueWatcher> w = new QueueWatcher(q);
  EXPECT_EQ(q->nextIndex(), 0u);
  q->eventIs(7, event(7));
  q->eventIs(7, event(7));   // equal: nothing
  q->eventIs(7, event(70));  // changed in place: one entry, one notification
  EXPECT_EQ(q->eventSize(), 1u);
  EXPECT_EQ(q->event(7).tblIndex(), 70);
  // Three stores, two notices: the first insertion and the change to 70.
  EXPECT_EQ(w->indexes, (std::vector<Qit::U32>{7, 7}));

  EXPECT_EQ(q->eventDel(3), MacEvent());  // absent: the default event, nobody told
  EXPECT_EQ(w->indexes.size(), 2u);
  // With 7 already stored, the insertion order is 7, 2, 5, so the expected 2, 5, 7 can only come
  // from index order.
  q->eventIs(2, event(2));
  q->eventIs(5, event(5));
  // Drops the notices of the stores, leaving only those of the deletion.
  w->indexes.clear();
  w->present.clear();
  q->eventDelAll();
  EXPECT_EQ(w->indexes, (std::vector<Qit::U32>{2, 5, 7}));
  EXPECT_EQ(w->present, (std::vector<bool>{false, false, false}));  // told after the entry went
  EXPECT_EQ(q->eventSize(), 0u);
  q->eventDelAll();
  // Still the three from before: emptying an empty queue tells nobody.
  EXPECT_EQ(w->indexes.size(), 3u);
  EXPECT_EQ(q->nextIndex(), 0u);  // events never move the counter
}

TEST(MacEventQueueTest, TheCounterWrapsAndNotifiesNobody) {
  Qit::Ptr<MacEventQueue> q = new MacEventQueue("queue");
  Qit::Ptr<QueueWatcher> w = new QueueWatcher(q);
  EXPECT_EQ(q->nextIndexInc(0), 0u);
  q->nextIndexIs(4294967295u);
  // The increment returns the new value: 4294967295 + 1 wraps to 0 in 32 bits, where the old value
  // would have been 4294967295.
  EXPECT_EQ(q->nextIndexInc(1), 0u);
  EXPECT_TRUE(w->indexes.empty());
}

TEST(MacEventQueueTest, IsReachedByNameButNotMadeByName) {
  ASSERT_NE(Qit::QitType::type("KeldaL2::MacEventQueue"), nullptr);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::MacEventQueue")->baseName(), "Qit::Entity");
  // The type is registered and can be looked up, yet creation through the registry throws; the
  // queue has to be constructed directly.
  EXPECT_ANY_THROW(Qit::QitType::newEntity("KeldaL2::MacEventQueue", "q", nullptr));
  Qit::Ptr<MacEventQueue> q = new MacEventQueue("queue");
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(q);
  g->attributeOp(Op(g->attributeId("nextIndex"), Op::set), nullptr, Qit::genericIfValue(Qit::U32(9)));
  EXPECT_EQ(q->nextIndex(), 9u);
  // For a keyed attribute the second argument carries the index and the third the value; nextIndex
  // above has no key and passes null.
  g->attributeOp(Op(g->attributeId("event"), Op::set), Qit::genericIfValue(Qit::U32(4)),
                 Qit::genericIfValue(event(44)));
  EXPECT_EQ(q->event(4).tblIndex(), 44);
  EXPECT_EQ(g->attributeOp(Op(g->attributeId("event"), Op::read), Qit::genericIfValue(Qit::U32(4)), nullptr)
                ->valueAs<MacEvent>()
                .tblIndex(),
            44);
}

// Counts how often the helper reports a change of its record reference.
struct LearnWatcher : KeldaL2::KeldaL2Dot1xHelper::NotifieeConst {
  explicit LearnWatcher(Qit::Ptr<KeldaL2::KeldaL2Dot1xHelper> const& h) { notifierIs(h); }
  void onPortLearnStatus() override { ++calls; }
  int calls = 0;
};

TEST(Dot1xHelperTest, HostModes0And2SetLearnStatus2AndNothingElseWrites) {
  Qit::Ptr<KeldaL2::KeldaL2Dot1xHelper> h = new KeldaL2::KeldaL2Dot1xHelper("dot1xHelper");
  Qit::Ptr<LearnWatcher> w = new LearnWatcher(h);
  Qit::Ptr<Kelda::KeldaPortLearnStatus> record = new Kelda::KeldaPortLearnStatus("portLearnStatus");
  EXPECT_FALSE(h->portLearnStatus());
  h->setHostMode(Dot1x::hostModeSingleHost, Nexo::IntfId("Ethernet1"));  // no record yet: nothing
  h->portLearnStatusIs(record);
  h->portLearnStatusIs(record);  // the same record: nobody told
  EXPECT_EQ(w->calls, 1);

  Qit::CapturingTraceSink traces;
  // Enabled only now, so the call made before the record existed leaves no line in the count
  // below.
  Qit::TraceHandle::levelIs("KeldaL2Dot1xHelper", 8, true);
  record->learnStatusIs(Nexo::IntfId("Ethernet2"), KeldaCentral::learnStatusEnabled);
  h->setHostMode(Dot1x::hostModeSingleHost, Nexo::IntfId("Ethernet1"));  // creates the entry
  h->setHostMode(Dot1x::hostModeMultiAuth, Nexo::IntfId("Ethernet2"));   // 0 becomes 2
  EXPECT_EQ(record->learnStatusSize(), 2u);
  EXPECT_EQ(record->learnStatus(Nexo::IntfId("Ethernet1")), KeldaCentral::learnStatusDot1xHostMode);
  EXPECT_EQ(record->learnStatus(Nexo::IntfId("Ethernet2")), KeldaCentral::learnStatusDot1xHostMode);
  // Ethernet1 already holds the host-mode status and Ethernet3 has no entry, so each mode is tried
  // against both; the size of 2 afterwards shows that Ethernet3 was not added.
  for (std::uint32_t mode : {1u, 3u, 4u, 6u}) {
    h->setHostMode(Dot1x::HostMode(mode), Nexo::IntfId("Ethernet1"));  // never lowered
    h->setHostMode(Dot1x::HostMode(mode), Nexo::IntfId("Ethernet3"));  // never created
  }
  EXPECT_EQ(record->learnStatus(Nexo::IntfId("Ethernet1")), KeldaCentral::learnStatusDot1xHostMode);
  EXPECT_EQ(record->learnStatusSize(), 2u);
  std::vector<std::string> const lines = traces.messages("KeldaL2Dot1xHelper");
  // Switched off before the assertions, since a failing ASSERT leaves the test at once and would
  // keep the level raised for later tests.
  Qit::TraceHandle::levelIs("KeldaL2Dot1xHelper", 8, false);
  // Two calls with modes that write plus four modes on two interfaces: 2 + 4 * 2 = 10.
  ASSERT_EQ(lines.size(), 10u);  // every call, whatever the mode
  EXPECT_NE(lines[1].find(
                "setHostMode(Dot1x::HostMode, Nexo::IntfId), intf: Ethernet2, hostMode: hostModeMultiAuth"),
            std::string::npos)
      << lines[1];
}

TEST(Dot1xHelperTest, IsMadeAndReachedByName) {
  Qit::Ptr<Qit::Entity> e = Qit::QitType::newEntity("KeldaL2::KeldaL2Dot1xHelper", "dot1xHelper", nullptr);
  Qit::Ptr<KeldaL2::KeldaL2Dot1xHelper> h = dynamic_cast<KeldaL2::KeldaL2Dot1xHelper*>(e.ptr());
  ASSERT_TRUE(h);
  Qit::Ptr<Kelda::KeldaPortLearnStatus> record = new Kelda::KeldaPortLearnStatus("portLearnStatus");
  h->portLearnStatusIs(record);
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(h);
  // Arguments go in the order of the method's signature, host mode first.
  std::vector<Qit::Ptr<Qit::GenericIf>> args{Qit::genericIfValue(Dot1x::hostModeMultiAuth),
                                             Qit::genericIfValue(Nexo::IntfId("Ethernet4"))};
  // A method is invoked as a read of the attribute bearing its name, with the arguments packed in
  // one list.
  g->attributeOp(Op(g->attributeId("setHostMode"), Op::read), nullptr, new Qit::GenericIf::List(args));
  EXPECT_EQ(record->learnStatus(Nexo::IntfId("Ethernet4")), KeldaCentral::learnStatusDot1xHostMode);
  EXPECT_GE(g->attributeId("portLearnStatus"), 0);
  // Each argument by its own name: a missing or mistyped one names it, one too many the operation.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  // The first argument that fails is the one named: two interfaces give hostMode although the
  // second would fit, and a surplus argument is reported only when those before it match.
  struct Case {
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {{}, "type mismatch: hostMode"},
      {{v(Nexo::IntfId("Ethernet4")), v(Nexo::IntfId("Ethernet4"))}, "type mismatch: hostMode"},
      {{v(Dot1x::hostModeMultiAuth)}, "type mismatch: intf"},
      {{v(Dot1x::hostModeMultiAuth), v(Qit::U32(4))}, "type mismatch: intf"},
      {{v(Dot1x::hostModeMultiAuth), v(Nexo::IntfId("Ethernet4")), v(true)},
       "unexpected argument for setHostMode"},
  };
  for (Case const& c : cases) {
    // Stays "done" if nothing is thrown, so a call that wrongly succeeds fails the comparison.
    std::string got = "done";
    try {
      g->attributeOp(Op(g->attributeId("setHostMode"), Op::read), nullptr, new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.args.size() << " arguments";
  }
}

}  // namespace
