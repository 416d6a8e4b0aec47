// What the unicast accessor tests share: the world, fresh inputs, the rule every create-or-keep accessor
// follows, the by-name call and the argument lists it is given, and the machine doubles.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Ozo/OzoTunnel.h"
#include "Ozo/OzoVxlanMachines.h"
#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Records/VxlanVti.h"
#include "src/unicast/helpers/UnicastAgentIf.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vxlan/KeldaL2VxlanHelperVni.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace {

using KeldaL2::UnicastAgent;
using UnicastTest::ChipWorld;

template <class T>
Qit::Ptr<T> fresh(char const* name) {
  return new T(Qit::Name(name));
}

// One input of a manager replaced by another object (or another value) of its type.
template <class Args>
struct Change {
  char const* input;
  std::function<void(Args&)> change;
};

// The rule over one manager: the same inputs keep it (one change counted, nothing made, notifications as
// they were); each changed input makes a new one from exactly the inputs given, the old one released but not
// switched off; the remover takes it out once.
template <class M, class Args, class Is, class Del>
inline void expectKeepOrMake(UnicastAgent& agent, Args const& base, std::vector<Args> const& made, Is is,
                             Del del, std::vector<Change<Args>> const& changes, bool reactor) {
  for (auto const& c : changes) {
    SCOPED_TRACE(c.input);
    del();
    Qit::Ptr<M> const held = is(base);
    ASSERT_TRUE(held);
    EXPECT_EQ(made.back(), base);
    EXPECT_EQ(held->hasNotificationActive(), reactor);
    std::size_t const builds = made.size();
    std::uint64_t const changesBefore = agent.changeCount();
    EXPECT_EQ(is(base), held);
    EXPECT_EQ(made.size(), builds) << "kept: nothing made";
    EXPECT_EQ(agent.changeCount(), changesBefore + 1) << "a kept manager counts one change";
    Args changed = base;
    c.change(changed);
    Qit::Ptr<M> const replaced = is(changed);
    EXPECT_NE(replaced, held);
    ASSERT_EQ(made.size(), builds + 1);
    EXPECT_EQ(made.back(), changed) << "the factory takes the inputs unchanged";
    EXPECT_EQ(held->hasNotificationActive(), reactor) << "the old one is released, not switched off";
    EXPECT_EQ(replaced->hasNotificationActive(), reactor);
    EXPECT_EQ(is(changed), replaced);
    std::uint64_t const beforeDel = agent.changeCount();
    EXPECT_EQ(del(), replaced);
    EXPECT_FALSE(replaced->hasNotificationActive());
    EXPECT_FALSE(del()) << "nothing held: nothing removed";
    EXPECT_EQ(agent.changeCount(), beforeDel + 1);
  }
}

// ---- by name ----

using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// The result's text, "null" for none, or the error's text.
inline std::string byName(UnicastAgent* agent, char const* member, Items items) {
  try {
    Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(Qit::Ptr<UnicastAgent>(agent));
    Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(member), Op::read), nullptr,
                                                        new Qit::GenericIf::List(std::move(items)));
    return got ? std::string(got->strRep()) : std::string("null");
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// An expected text of "" stands for an object: any result but none and no type error.
inline void expectResult(std::string const& got, std::string const& expected) {
  if (expected.empty()) {
    EXPECT_NE(got, "null");
    EXPECT_EQ(got.find("mismatch"), std::string::npos) << got;
  } else {
    EXPECT_EQ(got, expected);
  }
}

inline Items without(Items items, std::size_t i) {
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  return items;
}
inline Items replaced(Items items, std::size_t i, Qit::Ptr<Qit::GenericIf> value) {
  items[i] = std::move(value);
  return items;
}
inline Items dropLast(Items items) {
  items.pop_back();
  return items;
}
inline Items oneMore(Items items) {
  items.push_back(v(Qit::U32(1)));
  return items;
}

struct FeatureDouble : KeldaL2::UnicastFeatureSmIf {
  std::vector<bool> initialized;
  void initializedIs(bool i) override { initialized.push_back(i); }
};

struct VtiStatusDouble : KeldaL2::VxlanVtiStatusSmIf {
  void initializedIs(bool) override {}
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const&) override {}
};

}  // namespace
