// MacAddrTblShadow: stores by the entry's own key, notifies once per effective change and never for an equal
// value, and answers a missing key with the default entry.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace {

using KeldaL2::MacAddrTblShadow;
using KeldaL2::MacEntry;

Bridging::MacVlanPair key(std::uint8_t last, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(Nexo::EthAddr(0, 0x1c, 0x73, 0, 0, last), Bridging::VlanId(vlan));
}

MacEntry entry(std::uint8_t last, std::uint8_t port = 1) {
  MacEntry e(key(last));
  e.intfIdIs(Nexo::IntfId("Ethernet1"));
  e.portIs(port);
  e.validIs(1);
  return e;
}

class Observer : public MacAddrTblShadow::NotifieeConst {
 public:
  Observer(std::string tag, Qit::Ptr<MacAddrTblShadow const> const& shadow, std::vector<std::string>& log)
      : tag_(std::move(tag)), log_(log) {
    notifierIs(shadow);
  }
  void onMacEntry(Bridging::MacVlanPair const& k) override {
    log_.push_back(tag_ + ":" + k.stringValue());
    if (throws) throw std::runtime_error("observer failed");
  }
  void onNotificationException(Qit::AttributeId id) override {
    log_.push_back(tag_ + ":exception " + std::to_string(id));
  }
  bool throws = false;

 private:
  std::string tag_;
  std::vector<std::string>& log_;
};

struct Fixture {
  Qit::Ptr<MacAddrTblShadow> shadow = KeldaL2::macAddrTblShadowFactory("macAddrTblShadow");
  std::vector<std::string> log;
  Qit::Ptr<Observer> observer = new Observer("a", shadow, log);
};

TEST(MacAddrTblShadow, anEqualEntryChangesAndNotifiesNothing) {
  Fixture f;
  f.shadow->macEntryIs(entry(1));
  auto const count = f.shadow->changeCount();
  f.log.clear();
  f.shadow->macEntryIs(entry(1));
  EXPECT_EQ(f.shadow->changeCount(), count);
  EXPECT_TRUE(f.log.empty());

  // Meta data is part of the value: a change of it alone is a change.
  std::vector<std::function<void(MacEntry&)>> const metaChanges = {
      [](MacEntry& e) { e.learningBitmapIs(2); },
      [](MacEntry& e) { e.pendingIs(1); },
  };
  for (auto const& change : metaChanges) {
    MacEntry e = f.shadow->macEntry(key(1));
    change(e);
    f.log.clear();
    f.shadow->macEntryIs(e);
    EXPECT_EQ(f.log, std::vector<std::string>{"a:" + key(1).stringValue()});
    EXPECT_EQ(f.shadow->macEntry(key(1)), e);
  }
  EXPECT_EQ(f.shadow->changeCount(), count + 2);
  EXPECT_EQ(f.shadow->macEntrySize(), 1u);
}

TEST(MacAddrTblShadow, aNewKeyAddsOneMemberAndNotifiesOnce) {
  Fixture f;
  f.shadow->macEntryIs(entry(1));
  f.shadow->macEntryIs(entry(2));
  EXPECT_EQ(f.shadow->macEntrySize(), 2u);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:" + key(1).stringValue(), "a:" + key(2).stringValue()}));
  EXPECT_EQ(f.shadow->macEntry(key(2)), entry(2));

  // Made in place: the same member, count and notification, after the key was asked for and missed (the
  // miss is remembered until an insertion), then found; through the table's growth, in insertion order.
  for (std::uint8_t last = 3; last < 40; ++last) {
    auto const count = f.shadow->changeCount();
    f.log.clear();
    ASSERT_EQ(f.shadow->macEntryFind(key(last)), nullptr);
    MacEntry const e = entry(last, last);
    f.shadow->macEntryCreate(key(last), e.intfId(), e.fields());
    EXPECT_EQ(f.log, std::vector<std::string>{"a:" + key(last).stringValue()});
    EXPECT_EQ(f.shadow->changeCount(), count + 1);
    MacEntry const* const stored = f.shadow->macEntryFind(key(last));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, e);
  }
  EXPECT_EQ(f.shadow->macEntrySize(), 39u);
  std::uint8_t last = 1;
  for (auto it = f.shadow->macEntryIteratorConst(); it; ++it) EXPECT_EQ(it.key(), key(last++));
}

TEST(MacAddrTblShadow, aValueStoredUnderAnotherKeyIsStoredWithThatKey) {
  // The member is its entry: the key it is filed and found under is the entry's own, for a new member and
  // for one rewritten, and the entry's other attributes are the value's.
  Fixture f;
  f.shadow->macEntryIs(key(4), entry(5, 7));
  f.shadow->macEntryIs(entry(6));
  f.shadow->macEntryIs(key(6), entry(8, 9));
  EXPECT_EQ(f.shadow->macEntrySize(), 2u);
  for (auto [k, port] : {std::pair{key(4), 7}, std::pair{key(6), 9}}) {
    MacEntry const* const stored = f.shadow->macEntryFind(k);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->key(), k);
    EXPECT_EQ(stored->port(), port);
  }
  EXPECT_EQ(f.shadow->macEntryFind(key(5)), nullptr);
  EXPECT_EQ(f.shadow->macEntryFind(key(8)), nullptr);
  std::vector<Bridging::MacVlanPair> walked;
  for (auto it = f.shadow->macEntryIteratorConst(); it; ++it) {
    EXPECT_EQ(it.key(), it.value().key());
    walked.push_back(it.key());
  }
  EXPECT_EQ(walked, (std::vector<Bridging::MacVlanPair>{key(4), key(6)}));
  EXPECT_EQ(f.shadow->macEntryDel(key(4)).key(), key(4));
  EXPECT_EQ(f.shadow->macEntrySize(), 1u);
}

TEST(MacAddrTblShadow, aMissingKeyReadsAndDeletesAsTheDefaultEntry) {
  Fixture f;
  f.shadow->macEntryIs(entry(1));
  f.log.clear();
  MacEntry const absent = f.shadow->macEntry(key(9));
  EXPECT_EQ(absent, MacEntry());
  EXPECT_EQ(absent.key(), Bridging::MacVlanPair());
  EXPECT_TRUE(absent.intfId().empty());
  EXPECT_EQ(f.shadow->macEntryDel(key(9)).key(), Bridging::MacVlanPair());
  EXPECT_TRUE(f.log.empty());
  EXPECT_FALSE(f.shadow->macEntryIteratorConst().isMemberOf(key(9)));
  EXPECT_TRUE(f.shadow->macEntryIteratorConst().isMemberOf(key(1)));

  EXPECT_EQ(f.shadow->macEntryDel(key(1)), entry(1));
  EXPECT_EQ(f.log, std::vector<std::string>{"a:" + key(1).stringValue()});
  EXPECT_EQ(f.shadow->macEntrySize(), 0u);
}

TEST(MacAddrTblShadow, anEditInPlaceCountsAndNotifiesOnlyWhenItReportsAChange) {
  Fixture f;
  f.shadow->macEntryIs(entry(1));
  EXPECT_EQ(f.shadow->macEntryFind(key(9)), nullptr);
  MacEntry const* const stored = f.shadow->macEntryFind(key(1));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, entry(1));
  auto const count = f.shadow->changeCount();
  f.log.clear();

  bool called = false;
  EXPECT_FALSE(f.shadow->macEntryEdit(key(9), [&](MacEntry&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(f.shadow->macEntryEdit(key(1), [](MacEntry&) { return false; }));
  EXPECT_EQ(f.shadow->changeCount(), count);
  EXPECT_TRUE(f.log.empty());

  // The edit is made in the stored entry, seen through the pointer read before it.
  EXPECT_TRUE(f.shadow->macEntryEdit(key(1), [](MacEntry& e) {
    e.bitmapIs(6);
    e.pendingIs(1);
    return true;
  }));
  EXPECT_EQ(f.shadow->changeCount(), count + 1);
  EXPECT_EQ(f.log, std::vector<std::string>{"a:" + key(1).stringValue()});
  EXPECT_EQ(f.shadow->macEntryFind(key(1)), stored);
  MacEntry expected = entry(1);
  expected.bitmapIs(6);
  expected.pendingIs(1);
  EXPECT_EQ(f.shadow->macEntry(key(1)), expected);
  EXPECT_EQ(f.shadow->macEntrySize(), 1u);
}

TEST(MacAddrTblShadow, deleteAllNotifiesOncePerMember) {
  Fixture f;
  f.shadow->macEntryDelAll();
  EXPECT_TRUE(f.log.empty());
  for (std::uint8_t i = 1; i <= 3; ++i) f.shadow->macEntryIs(entry(i));
  f.log.clear();
  f.shadow->macEntryDelAll();
  EXPECT_EQ(f.log.size(), 3u);
  EXPECT_EQ(f.shadow->macEntrySize(), 0u);
}

TEST(MacAddrTblShadow, aThrowingObserverDoesNotStopTheNextOne) {
  Fixture f;
  Qit::Ptr<Observer> second = new Observer("b", f.shadow, f.log);
  f.observer->throws = true;
  f.shadow->macEntryIs(entry(1));
  EXPECT_EQ(f.log,
            (std::vector<std::string>{"a:" + key(1).stringValue(),
                                      "a:exception " + std::to_string(MacAddrTblShadow::AttrId::macEntry),
                                      "b:" + key(1).stringValue()}));
  EXPECT_EQ(f.shadow->macEntry(key(1)), entry(1));
}

TEST(MacAddrTblShadow, aWalkKeepsItsPlaceWhileEntriesAreRewrittenUnderTheirKeys) {
  Fixture f;
  for (std::uint8_t i = 1; i <= 4; ++i) f.shadow->macEntryIs(entry(i));
  int visited = 0;
  for (auto it = f.shadow->macEntryIteratorConst(); it; ++it) {
    MacEntry e = it.value();
    e.markedForDeletionIs(1);
    f.shadow->macEntryIs(e);
    if (e.key() == key(2)) f.shadow->macEntryDel(key(2));
    ++visited;
  }
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(f.shadow->macEntrySize(), 3u);
  for (auto it = f.shadow->macEntryIteratorConst(); it; ++it) EXPECT_EQ(it.value().markedForDeletion(), 1);
}

// The collection remembers the member found last and the one after it: look-ups in the collection's order,
// out of it, of the same key again and of missing keys, mixed with removals of the remembered members and
// insertions, find what a plain map holds.
TEST(MacAddrTblShadow, lookUpsInAndOutOfOrderFindWhatTheTableHolds) {
  using Map = KeldaL2::MacEntryHashMap<Bridging::MacVlanPair, MacEntry>;
  Map map;
  std::map<std::uint8_t, std::uint8_t> model;  // last key byte -> port
  auto const check = [&](std::uint8_t last) {
    MacEntry const* v = map.findValue(key(last));
    auto const m = model.find(last);
    if (m == model.end()) {
      EXPECT_EQ(v, nullptr) << int(last);
    } else {
      ASSERT_NE(v, nullptr) << int(last);
      EXPECT_EQ(*v, entry(last, m->second)) << int(last);
    }
  };
  auto const put = [&](std::uint8_t last, std::uint8_t port) {
    map.set(key(last), entry(last, port));
    model[last] = port;
  };
  auto const drop = [&](std::uint8_t last) {
    MacEntry out;
    EXPECT_EQ(map.take(key(last), out), model.erase(last) == 1) << int(last);
  };
  for (std::uint8_t i = 0; i < 64; ++i) put(i, 1);

  // A walk in order that rewrites each member, drops the one found (and, every eighth, the next one).
  for (std::uint8_t i = 0; i < 64; ++i) {
    check(i);
    put(i, 2);
    check(i);
    if (i % 5 == 0) drop(i);
    if (i % 8 == 0) drop(static_cast<std::uint8_t>(i + 1));
    check(static_cast<std::uint8_t>(i + 1));
  }
  // Insertions before the remembered member (of a key just found missing), then out of order, missing
  // keys and removals at random.
  check(10);
  check(100);
  map.insertBefore(map.find(key(11)), key(100), entry(100, 3));
  model[100] = 3;
  check(11);
  check(100);
  std::mt19937 rng(7);
  for (int step = 0; step < 2000; ++step) {
    auto const k = static_cast<std::uint8_t>(rng() % 80);
    switch (rng() % 4) {
      case 0:
        put(k, static_cast<std::uint8_t>(rng() % 4 + 1));
        break;
      case 1:
        drop(k);
        break;
      default:
        check(k);
        check(static_cast<std::uint8_t>(k + 1));
    }
  }
  EXPECT_EQ(map.size(), model.size());
  map.clear();
  model.clear();
  for (std::uint8_t i = 0; i < 4; ++i) check(i);
  put(3, 1);
  check(3);
}

TEST(MacAddrTblShadow, madeByTypeName) {
  Qit::Ptr<Qit::Entity> e = Qit::QitType::newEntity("KeldaL2::MacAddrTblShadow", "shadow", nullptr);
  auto* shadow = dynamic_cast<MacAddrTblShadow*>(e.ptr());
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->name(), "shadow");
  EXPECT_EQ(shadow->macEntrySize(), 0u);
}

}  // namespace

namespace {

// By name, a set files the entry under its own key, as macEntryIs(entry) does, whatever index comes with it;
// read and delete go by key.
TEST(MacAddrTblShadow, aSetByNameFilesTheEntryUnderItsOwnKey) {
  using Op = Qit::GenericIf::AttributeOp;
  Fixture f;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(f.shadow);
  Qit::AttributeId const id = g->attributeId("macEntry");
  auto v = [](auto const& x) { return Qit::genericIfValue(x); };
  g->attributeOp(Op(id, Op::set), nullptr, v(entry(4, 7)));
  g->attributeOp(Op(id, Op::set), v(key(9)), v(entry(5, 8)));
  EXPECT_EQ(f.shadow->macEntrySize(), 2u);
  EXPECT_EQ(f.shadow->macEntryFind(key(4))->port(), 7);
  EXPECT_EQ(f.shadow->macEntryFind(key(5))->port(), 8);
  EXPECT_EQ(f.shadow->macEntryFind(key(9)), nullptr);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:" + key(4).stringValue(), "a:" + key(5).stringValue()}));
  EXPECT_EQ(g->attributeOp(Op(id, Op::read), v(key(4)), nullptr)->valueAs<MacEntry>().port(), 7);
  EXPECT_EQ(g->attributeOp(Op(id, Op::del), v(key(4)), nullptr)->valueAs<MacEntry>().port(), 7);
  EXPECT_EQ(f.shadow->macEntrySize(), 1u);

  struct Row {
    Qit::Ptr<Qit::GenericIf> index;
    Qit::Ptr<Qit::GenericIf> value;
    bool constant;
    std::string error;
  };
  Row const rows[] = {
      {v(true), v(entry(6)), false, "type mismatch: key"},
      {nullptr, v(key(6)), false, "type mismatch: macEntry"},
      {nullptr, nullptr, false, "type mismatch: macEntry"},
      {nullptr, v(entry(6)), true, "attempting to modify a const instance"},
  };
  for (Row const& r : rows) {
    Qit::Ptr<Qit::GenericIf> const on =
        r.constant ? Qit::genericIf(Qit::Ptr<MacAddrTblShadow const>(f.shadow)) : g;
    try {
      on->attributeOp(Op(id, Op::set), r.index, r.value);
      ADD_FAILURE() << "taken: " << r.error;
    } catch (Qit::Exception const& e) {
      EXPECT_EQ(std::string(e.what()), r.error);
    }
  }
  EXPECT_EQ(f.shadow->macEntrySize(), 1u);
}

}  // namespace
