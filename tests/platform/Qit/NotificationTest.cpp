// Notification rules of generated attributes: store first, then notify synchronously over a snapshot
// of the reactors in attach order, only on a real change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/Trace.h"

namespace {

// One log for all reactors, so the order between them shows. Tests clear it after their set-up to
// drop the entries that set-up made.
std::vector<std::string> calls;

class Rec : public Qit::PtrInterface {
 public:
// A scalar row gives kind, two spellings of the name, type and an optional default; a collection
// row ends with its container, key and value types. Ids follow the row order, from flag at 130 to
// port at 133, so moving or inserting a row changes the ids the tests expect.
#define TEST_REC_ATTRS(A)                \
  A(SCALAR, flag, Flag, bool, false)     \
  A(SCALAR, count, Count, Qit::U32, 7)   \
  A(SCALAR, other, Other, Qit::Ptr<Rec>) \
  A(COLL, port, Port, Qit::HashMap, Qit::U32, Qit::U32)
  QIT_DECLARE(Rec, Qit::PtrInterface, "Test::Rec", TEST_REC_ATTRS)
};

// A reactor that logs each callback as "<tag>:<callback>" and can be given extra work.
class Watcher : public Rec::NotifieeConst {
 public:
  // Attaches in the constructor, so the moment a Watcher is made fixes its place in the notifier's
  // order. With an owner given, the owner's qitDoZombieReactors also mutes this reactor.
  Watcher(std::string tag, Qit::Ptr<Rec const> const& n, Qit::PtrInterface* owner = nullptr)
      : NotifieeConst(owner), tag_(std::move(tag)) {
    notifierIs(n);
  }
  void onFlag() override {
    // The callback carries no value; it is read from the notifier, so the entry also shows that
    // the store came first. Logging before the hook puts the entries of nested passes after this
    // one.
    calls.push_back(tag_ + ":flag=" + std::to_string(notifier()->flag()));
    if (onFlagDo) onFlagDo();
  }
  void onCount() override { calls.push_back(tag_ + ":count=" + std::to_string(notifier()->count())); }
  // Only the key is passed. After a delete the key is absent and port(k) reads 0, so a removal is
  // logged as "=0".
  void onPort(Qit::U32 k) override {
    calls.push_back(tag_ + ":port(" + std::to_string(k) + ")=" + std::to_string(notifier()->port(k)));
    if (onPortDo) onPortDo(k);
  }
  void onNotificationException(Qit::AttributeId id) override {
    calls.push_back(tag_ + ":exception " + std::to_string(id));
  }
  std::function<void()> onFlagDo;
  std::function<void(Qit::U32)> onPortDo;

 private:
  std::string tag_;
};

using Strings = std::vector<std::string>;

// Members are initialised in the order written: rec exists before a and b attach to it, and a is
// called before b.
struct Fixture {
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Watcher> a = new Watcher("a", rec);
  Qit::Ptr<Watcher> b = new Watcher("b", rec);
  Fixture() { calls.clear(); }
};

TEST(Notification, attributeIdsFollowTheBase) {
  EXPECT_EQ(Rec::AttrId::flag, 130);
  EXPECT_EQ(Rec::AttrId::port, 133);
  EXPECT_EQ(Rec().count(), 7u);
}

// Each case acts on a record watched by reactors a and b (attached in that order) and lists the
// callbacks it must cause, in order.
struct Case {
  char const* what;
  std::function<void(Fixture&)> act;
  Strings expected;
};

TEST(Notification, caseTable) {
  std::vector<Case> cases = {
      {"a change notifies every reactor in attach order, after the store",
       [](Fixture& f) { f.rec->flagIs(true); },
       {"a:flag=1", "b:flag=1"}},
      {"an equal value changes and notifies nothing",
       [](Fixture& f) {
         // 7 and false are the defaults, so both calls set an equal value.
         f.rec->countIs(7);
         f.rec->flagIs(false);
       },
       {}},
      {"xInc adds and notifies", [](Fixture& f) { f.rec->countInc(3); }, {"a:count=10", "b:count=10"}},
      {"a throwing reactor is reported and the next still runs",
       [](Fixture& f) {
         f.a->onFlagDo = [] { throw std::runtime_error("boom"); };
         f.rec->flagIs(true);
       },
       {"a:flag=1", "a:exception 130", "b:flag=1"}},
      {"a set inside a handler runs its own pass before the outer pass goes on",
       [](Fixture& f) {
         // a sets count while b has not yet heard of flag. The inner pass finishes first, so b
         // logs count before flag.
         f.a->onFlagDo = [&f] { f.rec->countIs(1); };
         f.rec->flagIs(true);
       },
       {"a:flag=1", "a:count=1", "b:count=1", "b:flag=1"}},
      {"a zombie reactor is silent, and revived it hears again",
       [](Fixture& f) {
         f.a->qitDoZombieReactors(true);
         f.rec->flagIs(true);
         f.a->qitDoZombieReactors(false);
         f.rec->flagIs(false);
       },
       {"b:flag=1", "a:flag=0", "b:flag=0"}},
      {"an owner's qitDoZombieReactors mutes the reactors it owns",
       [](Fixture& f) {
         // c watches f.rec but is owned by another record. Muting goes by owner and not by
         // notifier, so a and b still log.
         Qit::Ptr<Rec> owner = new Rec;
         Qit::Ptr<Watcher> c = new Watcher("c", f.rec, owner.ptr());
         owner->qitDoZombieReactors(true);
         f.rec->flagIs(true);
         owner->qitDoZombieReactors(false);
         f.rec->countIs(2);
       },
       {"a:flag=1", "b:flag=1", "a:count=2", "b:count=2", "c:count=2"}},
      {"a reactor with notification off is silent; a notifier with notification off notifies nobody",
       [](Fixture& f) {
         f.a->hasNotificationActiveIs(false);
         f.rec->flagIs(true);
         f.rec->hasNotificationActiveIs(false);
         f.rec->countIs(1);
       },
       {"b:flag=1"}},
      {"a reactor detached during the pass is not called",
       [](Fixture& f) {
         // b is already in the snapshot, so the pass has to check it again right before its call.
         f.a->onFlagDo = [&f] { f.b->notifierIs(nullptr); };
         f.rec->flagIs(true);
       },
       {"a:flag=1"}},
      {"a reactor released by everyone but the pass is skipped",
       [](Fixture& f) {
         // From here the pass alone holds b, and that hold is not enough for b to be called.
         f.a->onFlagDo = [&f] { f.b = nullptr; };
         f.rec->flagIs(true);
       },
       {"a:flag=1"}},
      {"a reactor attached during the pass waits for the next change",
       [](Fixture& f) {
         Qit::Ptr<Watcher> c;
         f.a->onFlagDo = [&] { c = new Watcher("c", f.rec); };
         f.rec->flagIs(true);
         // Cleared so that the second change makes no further reactor, and before c, which the
         // hook refers to, goes out of scope.
         f.a->onFlagDo = nullptr;
         f.rec->flagIs(false);
       },
       {"a:flag=1", "b:flag=1", "a:flag=0", "b:flag=0", "c:flag=0"}},
      {"unregistered reactors are silent until registered again, then come last",
       [](Fixture& f) {
         // Unregistering keeps the notifier, so a can return without being given it again, but it
         // joins at the end, behind b.
         f.a->isRegisteredNotifieeIs(false);
         f.rec->flagIs(true);
         f.a->isRegisteredNotifieeIs(true);
         f.rec->flagIs(false);
       },
       {"b:flag=1", "b:flag=0", "a:flag=0"}},
      {"a notifier left by all its reactors notifies nobody, and the ones that come back hear again",
       [](Fixture& f) {
         // a leaves by unregistering and b by dropping its notifier, which empties the list in
         // both ways. The first flag change then reaches nobody, the second only b, the first
         // count change nobody, and the last only a.
         f.a->isRegisteredNotifieeIs(false);
         f.b->notifierIs(nullptr);
         f.rec->flagIs(true);
         f.b->notifierIs(f.rec);
         f.rec->flagIs(false);
         f.b->isRegisteredNotifieeIs(false);
         f.rec->countIs(1);
         f.a->isRegisteredNotifieeIs(true);
         f.rec->countIs(2);
       },
       {"b:flag=0", "a:count=2"}},
      {"collection set, rewrite, equal set, delete and delete of an absent key",
       [](Fixture& f) {
         f.rec->portIs(1, 10);
         f.rec->portIs(1, 11);
         f.rec->portIs(1, 11);
         EXPECT_EQ(f.rec->portDel(1), 11u);
         // An absent key returns 0 and starts no pass.
         EXPECT_EQ(f.rec->portDel(1), 0u);
       },
       {"a:port(1)=10", "b:port(1)=10", "a:port(1)=11", "b:port(1)=11", "a:port(1)=0", "b:port(1)=0"}},
      {"delete-all notifies once per key, the key already gone",
       [](Fixture& f) {
         f.b = nullptr;
         f.rec->portIs(1, 10);
         f.rec->portIs(2, 20);
         calls.clear();
         f.rec->portDelAll();
         EXPECT_EQ(f.rec->portSize(), 0u);
       },
       {"a:port(1)=0", "a:port(2)=0"}},
      {"deleting other members from inside a handler",
       [](Fixture& f) {
         f.b = nullptr;
         f.rec->portIs(1, 10);
         f.rec->portIs(2, 20);
         f.rec->portIs(3, 30);
         calls.clear();
         f.a->onPortDo = [&f](Qit::U32 k) {
           // Deleting 3 calls this hook again with k = 3, and the test on k ends the nesting
           // there. Key 2 stays and is not logged.
           if (k == 1) f.rec->portDel(3);
         };
         f.rec->portDel(1);
       },
       {"a:port(1)=0", "a:port(3)=0"}},
      {"xNotify runs a pass without a change",
       [](Fixture& f) { f.rec->portNotify(9); },
       {"a:port(9)=0", "b:port(9)=0"}},
  };
  for (Case const& c : cases) {
    // A new fixture for each case empties the log and leaves no reactor of an earlier case
    // attached.
    Fixture f;
    c.act(f);
    EXPECT_EQ(calls, c.expected) << c.what;
  }
}

TEST(Notification, aPassHoldsItsReactorsAndItsNotifier) {
  // The only reference to the record goes away inside the handler; the pass still ends cleanly.
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Watcher> w = new Watcher("w", rec);
  // A bare pointer, valid only while w holds the record, so it must not be used once flagIs has
  // returned.
  Rec* raw = rec.ptr();
  rec = nullptr;  // the reactor still holds it
  calls.clear();
  // Gives up the last outside hold while flagIs is still running on the record, so the pass must
  // keep a hold of its own until it ends.
  w->onFlagDo = [&w] { w->notifierIs(nullptr); };
  raw->flagIs(true);
  EXPECT_EQ(calls, Strings{"w:flag=1"});
  EXPECT_EQ(w->qitNotifier(), nullptr);
}

class Zero : public Watcher {
 public:
  using Watcher::Watcher;
  void onZeroReferences() override { calls.push_back("zero"); }
};

TEST(Notification, weakReactorHearsTheLastReferenceGo) {
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Zero> w = new Zero("w", rec);
  // Going weak gives back the reactor's own reference, 2 to 1, which leaves rec as the only
  // holder.
  w->isWeakReferenceIs(true);
  EXPECT_EQ(rec->references(), 1u);
  calls.clear();
  rec = nullptr;
  EXPECT_EQ(calls, Strings{"zero"});
  EXPECT_EQ(w->qitNotifier(), nullptr);
}

TEST(Notification, aReactorHoldsItsNotifierUnlessWeak) {
  Qit::Ptr<Rec> rec = new Rec;
  Qit::Ptr<Watcher> w = new Watcher("w", rec);
  EXPECT_EQ(rec->references(), 2u);
  EXPECT_EQ(rec->notifieeCount(), 1u);
  w = nullptr;
  EXPECT_EQ(rec->references(), 1u);
  EXPECT_EQ(rec->notifieeCount(), 0u);
}

TEST(Notification, threadSafeCountsAreStillCounts) {
  // A process-wide switch. The pointers live in an inner block so that their counts rise and fall
  // in the same mode, and the switch goes back only after they are gone.
  Qit::VFPtrInterface::enableThreadSafePointers = true;
  {
    Qit::Ptr<Rec> rec = new Rec;
    Qit::Ptr<Rec> copy = rec;
    EXPECT_EQ(rec->references(), 2u);
  }
  Qit::VFPtrInterface::enableThreadSafePointers = false;
}

}  // namespace

namespace {

// Virtual accessors: a derived type replaces generated mutators.
class Manager : public Qit::PtrInterface {
 public:
#define TEST_MANAGER_ATTRS(A)                              \
  A(VCOUNTER, nextId, NextId, Qit::U64, 1)                 \
  A(VCOLL, group, Group, Qit::HashMap, Qit::U32, Qit::U32) \
  A(VSCALAR, name, Name, Qit::String8)
  QIT_DECLARE(Manager, Qit::PtrInterface, "Test::Manager", TEST_MANAGER_ATTRS)
};

class PseudoManager : public Manager {
 public:
  // Names the base version explicitly; an unqualified call would come back to this override
  // without end.
  void groupIs(Qit::U32 k, Qit::U32 v) override { Manager::groupIs(k, v + 100); }
  void nextIdInc(Qit::U64 n) override { Manager::nextIdInc(2 * n); }
  Qit::U32 groupDel(Qit::U32) override { return 7; }
};

TEST(Notification, virtualAccessorsCanBeReplaced) {
  Qit::Ptr<PseudoManager> pm = new PseudoManager;
  // Calls go through the base type, so they reach the overrides by virtual dispatch: group(1) is 1
  // + 100 = 101, nextId is 1 + 2 * 3 = 7, and the replaced delete leaves its one member in place.
  Manager& m = *pm;
  m.groupIs(1, 1);
  EXPECT_EQ(m.group(1), 101u);
  m.nextIdInc(3);
  EXPECT_EQ(m.nextId(), 7u);
  EXPECT_EQ(m.groupDel(1), 7u);
  EXPECT_EQ(m.groupSize(), 1u);
  m.nameIs("x");
  EXPECT_EQ(m.name(), "x");
}

}  // namespace

TEST(Notification, aBrokenInvariantInAReactorReachesTheCallerAfterTheStore) {
  Fixture f;
  // Unlike the runtime errors thrown in other tests, an AssertionFailure is not contained by the
  // pass.
  f.a->onFlagDo = [] { QIT_ASSERT_TEXT(false, "reactor invariant"); };
  bool reached = false;
  try {
    f.rec->flagIs(true);
  } catch (Qit::AssertionFailure const& e) {
    reached = true;
    EXPECT_EQ(e.expression(), "reactor invariant");
  }
  EXPECT_TRUE(reached);
  // The store came before the pass, so the new value stays although the setter threw.
  EXPECT_TRUE(f.rec->flag());
  // Not a reactor failure: no onNotificationException, and the pass stopped there.
  EXPECT_EQ(calls, (Strings{"a:flag=1"}));
  // The record and its reactors are still sound afterwards.
  f.a->onFlagDo = nullptr;
  // The flag is still true, so this is a real change and starts a full pass.
  f.rec->flagIs(false);
  EXPECT_EQ(calls, (Strings{"a:flag=1", "a:flag=0", "b:flag=0"}));
}

// The pass contains a reactor's error, so it says at level 1 whose handler raised it, on which attribute,
// and what it said; the reactor still hears of it, and the pass goes on.
TEST(Notification, aContainedErrorIsTracedNamingTheReactorTheAttributeAndTheError) {
  Qit::CapturingTraceSink traces;
  Qit::TraceHandle::levelIs("QitNotification", 1, true);
  Fixture f;
  f.a->onFlagDo = [] { throw std::runtime_error("boom"); };
  f.b->onPortDo = [](Qit::U32 k) { Qit::throwRangeException("no port " + std::to_string(k)); };
  f.rec->flagIs(true);
  f.rec->portIs(4, 1);
  Qit::TraceHandle::levelIs("QitNotification", 1, false);
  // a's hook still throws and a still gets its onNotificationException; only the trace line is
  // missing.
  f.rec->flagIs(false);  // with the level off, nothing is said
  EXPECT_EQ(traces.messages("QitNotification"),
            (Strings{"(anonymous namespace)::Watcher on attribute 130 raised: boom",
                     "(anonymous namespace)::Watcher on attribute 133 raised: no port 4"}));
  EXPECT_EQ(calls, (Strings{"a:flag=1", "a:exception 130", "b:flag=1", "a:port(4)=1", "b:port(4)=1",
                            "b:exception 133", "a:flag=0", "a:exception 130", "b:flag=0"}));
}
