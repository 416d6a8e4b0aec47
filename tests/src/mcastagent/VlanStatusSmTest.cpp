// The IGMP snooping VLAN status machine: the switch-wide snooping flag follows whether any VLAN has an IGMP
// snooping status entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeldaCentral/KeldaL2Config.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "mcastagent/KeldaL2IgmpSnoopingVlanStatusSm.h"

using Bridging::VlanId;
using KeldaL2::IgmpSnoopingVlanStatusSm;
using Status = Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status;
using VlanStatus = Bridging::IgmpSnooping::VlanStatus;

namespace {

struct VlanStatusSmTest : ::testing::Test {
  Qit::Ptr<Status> status = new Status("igmpstatus");
  Qit::Ptr<KeldaCentral::KeldaL2Config> config = new KeldaCentral::KeldaL2Config("layer2");

  void addVlan(std::uint16_t v) { status->vlanStatusIs(VlanId(v), new VlanStatus(VlanId(v))); }
  void removeVlan(std::uint16_t v) { status->vlanStatusDel(VlanId(v)); }
  Qit::Ptr<IgmpSnoopingVlanStatusSm> build(bool withStatus = true) {
    return IgmpSnoopingVlanStatusSm::IgmpSnoopingVlanStatusSmIs(
        withStatus ? Qit::Ptr<Status const>(status) : nullptr, config);
  }
};

}  // namespace

TEST_F(VlanStatusSmTest, theFlagAtConstructionFollowsTheVlansFound) {
  struct Case {
    bool withStatus;
    int vlans;
    bool flagBefore;
  } const cases[] = {{false, 0, true}, {true, 0, true}, {true, 3, false}};
  for (auto const& c : cases) {
    status = new Status("igmpstatus");
    for (int v = 1; v <= c.vlans; ++v) addVlan(static_cast<std::uint16_t>(10 * v));
    config->enableSnoopingOnSwitchIs(c.flagBefore);
    auto sm = build(c.withStatus);
    EXPECT_TRUE(sm->initialized());
    EXPECT_EQ(sm->vlansEnabledCount(), c.vlans);
    EXPECT_EQ(sm->vlanStatusSize(), static_cast<std::size_t>(c.vlans));
    EXPECT_EQ(config->enableSnoopingOnSwitch(), c.vlans != 0) << c.withStatus << " " << c.vlans;
  }
}

TEST_F(VlanStatusSmTest, vlansComingAndGoingCountAndTheLastOneSwitchesSnoopingOff) {
  auto sm = build();
  addVlan(100);
  EXPECT_EQ(sm->vlansEnabledCount(), 1);
  EXPECT_TRUE(config->enableSnoopingOnSwitch());
  // The hardware helper wrote false meanwhile; a new VLAN writes true again.
  config->enableSnoopingOnSwitchIs(false);
  addVlan(200);
  EXPECT_EQ(sm->vlansEnabledCount(), 2);
  EXPECT_TRUE(config->enableSnoopingOnSwitch());

  // Of two counted VLANs one goes: no write.
  config->enableSnoopingOnSwitchIs(false);
  removeVlan(100);
  EXPECT_EQ(sm->vlansEnabledCount(), 1);
  EXPECT_FALSE(config->enableSnoopingOnSwitch());
  config->enableSnoopingOnSwitchIs(true);
  removeVlan(200);
  EXPECT_EQ(sm->vlansEnabledCount(), 0);
  EXPECT_EQ(sm->vlanStatusSize(), 0u);
  EXPECT_FALSE(config->enableSnoopingOnSwitch());

  // A change notice for a VLAN with neither entry nor reactor changes nothing.
  config->enableSnoopingOnSwitchIs(true);
  sm->handleVlanStatus(VlanId(300));
  EXPECT_EQ(sm->vlansEnabledCount(), 0);
  EXPECT_TRUE(config->enableSnoopingOnSwitch());
}

TEST_F(VlanStatusSmTest, aReplacedRecordRepointsTheReactorWithoutCountingAgain) {
  addVlan(100);
  auto sm = build();
  auto* const reactor = sm->qitVlanStatus(VlanId(100));
  Qit::Ptr<VlanStatus> const replacement = new VlanStatus(VlanId(100));
  status->vlanStatusIs(VlanId(100), replacement);
  EXPECT_EQ(sm->qitVlanStatus(VlanId(100)), reactor);
  EXPECT_EQ(sm->vlanStatus(VlanId(100)), Qit::Ptr<VlanStatus const>(replacement));
  EXPECT_EQ(sm->vlansEnabledCount(), 1);

  // Initialising again by name counts nobody twice and rewrites the flag from the count.
  config->enableSnoopingOnSwitchIs(false);
  auto const g = Qit::genericIf(sm);
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("handleInitialized"), 0), nullptr,
                 new Qit::GenericIf::List());
  EXPECT_EQ(sm->vlansEnabledCount(), 1);
  EXPECT_TRUE(config->enableSnoopingOnSwitch());
}

// By name each VLAN's reactor is reached under its own type name; a VLAN without one has none, and the
// argument is the VLAN.
TEST_F(VlanStatusSmTest, eachVlansReactorIsReachedByNameUnderItsTypeName) {
  using Op = Qit::GenericIf::AttributeOp;
  addVlan(100);
  auto sm = build();
  auto const g = Qit::genericIf(sm);
  auto reactorOf = [&](Qit::Ptr<Qit::GenericIf> const& arg) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const r =
          g->attributeOp(Op(g->attributeId("qitVlanStatus"), Op::read), nullptr, arg);
      if (!r) return "none";
      if (r->obj() != sm->qitVlanStatus(VlanId(100))) return "another object";
      return std::string(r->typeName());
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  struct Case {
    char const* what;
    Qit::Ptr<Qit::GenericIf> arg;
    std::string result;
  } const cases[] = {
      {"VLAN with a reactor", Qit::genericIfValue(VlanId(100)),
       "KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus"},
      {"VLAN without", Qit::genericIfValue(VlanId(200)), "none"},
      {"no VLAN", new Qit::GenericIf::List(), "type mismatch: vlanId"},
      {"a number", Qit::genericIfValue(Qit::U32(100)), "type mismatch: vlanId"},
  };
  for (Case const& c : cases) EXPECT_EQ(reactorOf(c.arg), c.result) << c.what;
  ASSERT_NE(Qit::QitType::type("KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus"), nullptr);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus")->baseName(),
            "Bridging::IgmpSnooping::VlanStatus::NotifieeConst");
}

// A VLAN's reactor, reached by name through qitVlanStatus(vlanId), offers its machine, its counted flag and
// its record for reading and its counting and uncounting as calls without arguments.
TEST_F(VlanStatusSmTest, aVlansReactorCountsAndUncountsByName) {
  using Op = Qit::GenericIf::AttributeOp;
  addVlan(100);
  addVlan(200);
  auto sm = build();
  auto const g = Qit::genericIf(sm);
  Qit::Ptr<Qit::GenericIf> const r = g->attributeOp(Op(g->attributeId("qitVlanStatus"), Op::read), nullptr,
                                                    Qit::genericIfValue(VlanId(100)));
  ASSERT_TRUE(r);
  auto run = [&](char const* member, Qit::Ptr<Qit::GenericIf> const& args) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const got =
          r->attributeOp(Op(r->attributeId(member), Op::read), nullptr, args);
      return got ? std::string(got->strRep()) : std::string("done");
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto none = [] { return Qit::Ptr<Qit::GenericIf>(new Qit::GenericIf::List()); };
  struct Case {
    char const* member;
    Qit::Ptr<Qit::GenericIf> args;
    std::string result;
    int count;  // vlansEnabledCount afterwards
    bool flag;  // the switch-wide flag afterwards
  } const cases[] = {
      {"initialized", nullptr, "True", 2, true},
      {"doVlanStatusCleanup", none(), "done", 1, true},
      {"initialized", nullptr, "False", 1, true},
      {"handleInitialized", none(), "done", 2, true},  // uncounted: counted again
      {"handleInitialized", none(), "done", 2, true},  // counted already: not again
      {"handleInitialized", Qit::genericIfValue(true), "unexpected argument for handleInitialized", 2, true},
      {"doVlanStatusCleanup", Qit::genericIfValue(true), "unexpected argument for doVlanStatusCleanup", 2,
       true},
      {"noSuchMember", nullptr, "no such attribute: noSuchMember", 2, true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(run(c.member, c.args), c.result) << c.member;
    EXPECT_EQ(sm->vlansEnabledCount(), c.count) << c.member;
    EXPECT_EQ(config->enableSnoopingOnSwitch(), c.flag) << c.member;
  }
  Qit::Ptr<Qit::GenericIf> const owner =
      r->attributeOp(Op(r->attributeId("igmpSnoopingVlanStatusSm"), Op::read), nullptr, nullptr);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->obj(), sm.ptr());
  Qit::Ptr<Qit::GenericIf> const record =
      r->attributeOp(Op(r->attributeId("vlanStatus"), Op::read), nullptr, nullptr);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->obj(), status->vlanStatus(VlanId(100)).ptr());
  std::vector<std::string> members;
  for (Qit::Member const& m :
       Qit::QitType::type("KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus")->members())
    members.push_back(m.name);
  EXPECT_EQ(members, (std::vector<std::string>{"igmpSnoopingVlanStatusSm", "initialized", "vlanStatus",
                                               "handleInitialized", "doVlanStatusCleanup"}));
}

// A VLAN uncounted by name is uncounted once: a second cleanup, its entry's removal or the machine's
// dropping never uncounts it again, so the count never wraps and the flag is never written false while a
// counted VLAN snoops; counted again by name, its removal uncounts it once.
TEST_F(VlanStatusSmTest, aVlanUncountedByNameIsNeverUncountedTwice) {
  using Op = Qit::GenericIf::AttributeOp;
  enum Action { cleanup, count, initialize, add, remove, drop };
  struct Step {
    Action action;
    std::uint16_t vlan;
    int count;  // vlansEnabledCount afterwards (-1: the machine is gone)
    bool flag;  // the switch-wide flag afterwards
  };
  struct Case {
    char const* what;
    std::vector<std::uint16_t> vlans;  // at the start
    std::vector<Step> steps;
  } const cases[] = {
      {"the only VLAN",
       {100},
       {{cleanup, 100, 0, false},
        {cleanup, 100, 0, false},
        {remove, 100, 0, false},
        {add, 200, 1, true},
        {remove, 200, 0, false}}},
      {"one of two VLANs",
       {100, 200},
       {{cleanup, 100, 1, true}, {remove, 100, 1, true}, {remove, 200, 0, false}}},
      {"counted again by name",
       {100},
       {{cleanup, 100, 0, false}, {count, 100, 1, true}, {remove, 100, 0, false}}},
      {"counted again by the machine's initialisation",
       {100, 200},
       {{cleanup, 100, 1, true}, {initialize, 0, 2, true}, {remove, 200, 1, true}, {remove, 100, 0, false}}},
      {"dropped with it uncounted",
       {100, 200},
       {{cleanup, 100, 1, true}, {cleanup, 200, 0, false}, {drop, 0, -1, true}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    status = new Status("igmpstatus");
    for (std::uint16_t const v : c.vlans) addVlan(v);
    auto sm = build();
    auto call = [&](Qit::Ptr<Qit::GenericIf> const& g, char const* member) {
      g->attributeOp(Op(g->attributeId(member), Op::read), nullptr, new Qit::GenericIf::List());
    };
    auto reactor = [&](std::uint16_t v) {
      Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(sm);
      return g->attributeOp(Op(g->attributeId("qitVlanStatus"), Op::read), nullptr,
                            Qit::genericIfValue(VlanId(v)));
    };
    for (Step const& s : c.steps) {
      SCOPED_TRACE(std::to_string(s.action) + " " + std::to_string(s.vlan));
      switch (s.action) {
        case cleanup:
          call(reactor(s.vlan), "doVlanStatusCleanup");
          break;
        case count:
          call(reactor(s.vlan), "handleInitialized");
          break;
        case initialize:
          call(Qit::genericIf(sm), "handleInitialized");
          break;
        case add:
          addVlan(s.vlan);
          break;
        case remove:
          removeVlan(s.vlan);
          break;
        case drop:
          config->enableSnoopingOnSwitchIs(true);  // nothing counted: the drop writes nothing
          sm = nullptr;
          break;
      }
      if (sm) {
        EXPECT_EQ(sm->vlansEnabledCount(), s.count);
      }
      EXPECT_EQ(config->enableSnoopingOnSwitch(), s.flag);
    }
  }
}

TEST_F(VlanStatusSmTest, droppingTheMachineUncountsItsVlans) {
  addVlan(100);
  addVlan(200);
  auto sm = build();
  sm = nullptr;
  EXPECT_FALSE(config->enableSnoopingOnSwitch());

  // Dropped with no VLAN counted, it writes nothing.
  status = new Status("igmpstatus");
  sm = build();
  config->enableSnoopingOnSwitchIs(true);
  sm = nullptr;
  EXPECT_TRUE(config->enableSnoopingOnSwitch());
}

TEST_F(VlanStatusSmTest, theStatusReactorMovedToNoRecordKeepsTheVlans) {
  addVlan(100);
  auto sm = build();
  sm->igmpSnoopingStatusReactor()->notifierIs(Qit::Ptr<Qit::PtrInterface const>());
  EXPECT_EQ(sm->vlansEnabledCount(), 1);
  EXPECT_EQ(sm->vlanStatusSize(), 1u);

  // Moved to another record: a pass over that record's VLANs.
  Qit::Ptr<Status> other = new Status("other");
  other->vlanStatusIs(VlanId(7), new VlanStatus(VlanId(7)));
  sm->igmpSnoopingStatusReactor()->notifierIs(Qit::Ptr<Qit::PtrInterface const>(other));
  EXPECT_EQ(sm->vlansEnabledCount(), 1);
  EXPECT_NE(sm->qitVlanStatus(VlanId(7)), nullptr);
  EXPECT_EQ(sm->qitVlanStatus(VlanId(100)), nullptr);
}

TEST_F(VlanStatusSmTest, aNullRecordIsRefused) {
  auto sm = build();
  try {
    sm->vlanStatusIs(Qit::Ptr<VlanStatus const>());
    FAIL() << "no error";
  } catch (Qit::RangeException const& e) {
    EXPECT_STREQ(
        e.what(),
        "null _vlanStatus parameter to mutator for KeldaL2::IgmpSnoopingVlanStatusSm::vlanStatus not "
        "allowed\"");
  }
}
