// The flow egress VLAN rewrite machine: rules to egress translations and the flows' codes, its
// initialisation pass, and each flow taking away only the translation it wrote.
#include <gtest/gtest.h>

#include <set>

#include "Qit/GenericIf.h"
#include "features/KeldaL2FlowVlanXlate.h"
#include "support/ByNameCall.h"

namespace {

using KeldaCentral::PortVlanKey;
using KeldaL2::EgrPortVlanXlateConfig;
using KeldaL2::EgrPortVlanXlateStatus;
using KeldaL2::FxL2VlanXlateCfg;

Nexo::IntfId const eth3("Ethernet3");
Nexo::IntfId const eth4("Ethernet4");

// Plays the egress manager: writes each key's status inside the configuration's write (a failure for the
// keys in `failing`, none for the keys in `late`) and removes it with the configuration.
class EgressManager : public KeldaL2::EgrPortVlanXlateConfigDir::NotifieeConst {
 public:
  EgressManager(Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> const& config,
                Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> const& status)
      : config_(config), status_(status) {
    notifierIs(config);
  }
  void onEgrPortVlanXlateConfig(PortVlanKey const& key) override {
    ++writes;
    EgrPortVlanXlateConfig const c = config_->egrPortVlanXlateConfig(key);
    bool const present = !(c == EgrPortVlanXlateConfig());
    if (!present) {
      status_->egrPortVlanXlateStatusDel(key);
      return;
    }
    if (late.count(key.vlanId().value())) return;
    status_->egrPortVlanXlateStatusIs(EgrPortVlanXlateStatus(
        key, failing.count(key.vlanId().value()) ? KeldaL2::vlanXlateFailure_ : KeldaL2::vlanXlateSuccess_,
        c.outVlanId().value()));
  }
  std::set<Qit::U16> failing;
  std::set<Qit::U16> late;
  int writes = 0;

 private:
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> config_;
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> status_;
};

struct World {
  Qit::Ptr<KeldaL2::FxL2VlanXlateConfig> rules = new KeldaL2::FxL2VlanXlateConfig(Qit::Name("rules"));
  Qit::Ptr<KeldaL2::FxL2VlanXlateStatus> statuses = new KeldaL2::FxL2VlanXlateStatus(Qit::Name("statuses"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> egrConfig =
      new KeldaL2::EgrPortVlanXlateConfigDir(Qit::Name("egrConfig"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> egrStatus =
      new KeldaL2::EgrPortVlanXlateStatusDir(Qit::Name("egrStatus"));
  Qit::Ptr<EgressManager> manager = new EgressManager(egrConfig, egrStatus);
  Qit::Ptr<KeldaL2::FlowVlanXlate> sm =
      KeldaL2::FlowVlanXlate::FlowVlanXlateIs(rules, statuses, egrConfig, egrStatus);

  void rule(char const* name, Nexo::IntfId const& intf, Qit::U16 vlan, Qit::U16 newVlan) {
    rules->fxL2VlanXlateCfgIs(FxL2VlanXlateCfg(name, intf, vlan, newVlan));
  }
  KeldaL2::FxL2VlanXlateStatusCode code(char const* name) const {
    return statuses->fxL2VlanXlateSt(name).status();
  }
  // The new VLAN configured for (intf, vlan); 0 without a configuration.
  Qit::U16 out(Nexo::IntfId const& intf, Qit::U16 vlan) const {
    EgrPortVlanXlateConfig const c = egrConfig->egrPortVlanXlateConfig(PortVlanKey(intf, vlan));
    return c == EgrPortVlanXlateConfig() ? 0 : c.outVlanId().value();
  }
};

TEST(FlowVlanXlate, theInitialisationPassWipesOldStatusesAndAppliesEachRuleOnce) {
  World w;
  w.rule("f1", eth3, 10, 30);
  EXPECT_EQ(w.out(eth3, 10), 0) << "not initialized: the rule waits";
  w.statuses->fxL2VlanXlateStIs("gone", KeldaL2::FxL2VlanXlateStRaw(eth4, 5, KeldaL2::fxStatusProgrammed));
  w.sm->initializedIs(true);
  EXPECT_EQ(w.out(eth3, 10), 30);
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusProgrammed);
  EXPECT_EQ(w.statuses->fxL2VlanXlateSt("f1").intfId(), eth3);
  EXPECT_FALSE(w.statuses->fxL2VlanXlateStHas("gone"));
  int const writes = w.manager->writes;
  w.sm->initializedIs(true);
  EXPECT_EQ(w.manager->writes, writes) << "a second initializedIs(true) changes nothing";
}

TEST(FlowVlanXlate, theCodeFollowsTheEgressStatusOfTheKey) {
  struct Row {
    char const* what;
    bool failing, late, switchportFirst;
    KeldaL2::FxL2VlanXlateStatusCode code;
    Qit::U16 out;
    Qit::U16 switchportOut = 77;  // the output VLAN of the switchport mapping written first
  };
  Row const rows[] = {
      {"programmed", false, false, false, KeldaL2::fxStatusProgrammed, 30},
      {"not programmed yet", false, true, false, KeldaL2::fxStatusProgrammed, 30},
      {"programming failed: the configuration stays", true, false, false, KeldaL2::fxStatusHwError, 30},
      {"switchport mapping of another output there: left as it is, the flow fails", false, false, true,
       KeldaL2::fxStatusHwError, 77},
      {"switchport mapping of the flow's own output there", false, false, true, KeldaL2::fxStatusProgrammed,
       30, 30},
      {"switchport mapping failed there: the flow fails too", true, false, true, KeldaL2::fxStatusHwError,
       77},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    if (r.failing) w.manager->failing.insert(10);
    if (r.late) w.manager->late.insert(10);
    if (r.switchportFirst)
      w.egrConfig->egrPortVlanXlateConfigIs(
          EgrPortVlanXlateConfig(PortVlanKey(eth3, 10), r.switchportOut, false));
    w.sm->initializedIs(true);
    w.rule("f1", eth3, 10, 30);
    EXPECT_EQ(w.code("f1"), r.code);
    EXPECT_EQ(w.out(eth3, 10), r.out);
    // Notified again: the code stays.
    w.rules->fxL2VlanXlateCfgNotify("f1");
    EXPECT_EQ(w.code("f1"), r.code);
    // Removed: a translation the flow wrote goes, another writer's stays.
    w.rules->fxL2VlanXlateCfgDel("f1");
    EXPECT_FALSE(w.statuses->fxL2VlanXlateStHas("f1"));
    EXPECT_EQ(w.out(eth3, 10), r.switchportFirst ? r.switchportOut : 0);
  }
}

// A flow failed over another writer's translation is not looked at again when that translation goes: it
// stays failed and writes nothing until its rule is notified again.
TEST(FlowVlanXlate, aFlowFailedOverAnotherOutputIsNotReevaluatedWhenTheKeyFrees) {
  World w;
  w.sm->initializedIs(true);
  w.egrConfig->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(PortVlanKey(eth3, 10), 77, false));
  w.rule("f1", eth3, 10, 30);
  ASSERT_EQ(w.code("f1"), KeldaL2::fxStatusHwError);
  w.egrConfig->egrPortVlanXlateConfigDel(PortVlanKey(eth3, 10));
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusHwError);
  EXPECT_EQ(w.out(eth3, 10), 0);
  w.rules->fxL2VlanXlateCfgNotify("f1");
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusProgrammed);
  EXPECT_EQ(w.out(eth3, 10), 30);
}

TEST(FlowVlanXlate, aFlowMovesAndRewritesOnlyTheTranslationItWrote) {
  World w;
  w.sm->initializedIs(true);
  w.rule("f1", eth3, 10, 30);
  w.rule("f1", eth3, 10, 40);
  EXPECT_EQ(w.out(eth3, 10), 40) << "a new VLAN under the same key is written";
  w.rule("f1", eth4, 10, 40);
  EXPECT_EQ(w.out(eth3, 10), 0) << "the earlier key's translation goes";
  EXPECT_EQ(w.out(eth4, 10), 40);
  EXPECT_EQ(w.statuses->fxL2VlanXlateSt("f1").intfId(), eth4);

  // Two flows on one key: the second finds the first's translation (of another output VLAN: it fails),
  // and only the first's removal takes it.
  w.rule("f2", eth4, 10, 50);
  EXPECT_EQ(w.code("f2"), KeldaL2::fxStatusHwError);
  EXPECT_EQ(w.out(eth4, 10), 40);
  w.rules->fxL2VlanXlateCfgDel("f2");
  EXPECT_EQ(w.out(eth4, 10), 40);
  w.rules->fxL2VlanXlateCfgDel("f1");
  EXPECT_EQ(w.out(eth4, 10), 0);
  EXPECT_EQ(w.statuses->fxL2VlanXlateStSize(), 0u);

  // A removal for a flow never applied does nothing.
  w.rules->fxL2VlanXlateCfgNotify("never");
  EXPECT_EQ(w.statuses->fxL2VlanXlateStSize(), 0u);
}

TEST(FlowVlanXlate, itsOperationsAreReachableByNameWithTheirArgumentNames) {
  World w;
  w.sm->initializedIs(true);
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::FlowVlanXlate>(w.sm.ptr()));
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const port = v(eth3);
  Qit::Ptr<Qit::GenericIf> const vlan = v(Bridging::VlanId(20));
  struct Call {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string result;
  } const calls[] = {
      {"doAddEgressVlanMapping", {port, vlan}, "type mismatch: newVlan"},
      {"doAddEgressVlanMapping", {vlan}, "type mismatch: intfId"},
      {"doAddEgressVlanMapping", {port, v(true)}, "type mismatch: oldVlan"},
      {"doAddEgressVlanMapping", {port, vlan, vlan, vlan}, "unexpected argument for doAddEgressVlanMapping"},
      {"doDelEgressVlanMapping", {port}, "type mismatch: oldVlan"},
      {"doDelEgressVlanMapping", {v(true), vlan}, "type mismatch: intfId"},
      {"doDelEgressVlanMapping", {port, vlan, vlan}, "unexpected argument for doDelEgressVlanMapping"},
      {"handleFlowEntry", {}, "type mismatch: name"},
      {"handleFlowEntry", {v(true)}, "type mismatch: name"},
      {"handleFlowEntry", {v(Qit::String8("f")), vlan}, "unexpected argument for handleFlowEntry"},
      {"doAddEgressVlanMapping", {port, vlan, v(Bridging::VlanId(21))}, "value"},
  };
  for (Call const& c : calls)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.result) << c.op << " of " << c.args.size();
  EXPECT_EQ(w.out(eth3, 20), 21);
  for (char const* name : {"initialized", "agent", "fxL2VlanXlateConfigDir", "fxL2VlanXlateStatusDir",
                           "egrPortVlanXlateConfigDir", "egrPortVlanXlateStatusDir", "handleInitialized",
                           "doDelEgressVlanMapping", "doInit", "handleFlowEntry"})
    EXPECT_GE(g->attributeId(name), 0) << name;
}

}  // namespace
