// Framework collections: lookups with defaults, entity members, and iterators that survive the removal
// or rewrite of the member they stand on.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Qit/Dir.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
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
#define TEST_SWITCH_ATTRS(A)                                             \
  A(COLL, port, Port, Qit::HashMap, Qit::Name, Qit::Ptr<Port>)           \
  A(COLL, vlan, Vlan, Qit::HashMap, Qit::U32, Qit::U64)                  \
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

TEST(Collection, growingKeepsEveryMemberFindable) {
  Qit::HashMap<Qit::U64, int> m;
  for (Qit::U64 k = 0; k < 5000; ++k) m.insertNew(k << 12, int(k));
  for (Qit::U64 k = 0; k < 5000; ++k) ASSERT_NE(m.find(k << 12), nullptr);
  EXPECT_EQ(m.find(1), nullptr);
  int order = 0;
  for (auto it = m.iteratorConst(); it; ++it) EXPECT_EQ(it.value(), order++);  // insertion order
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
