// The frame's records in the type registry: the staging records and their value with their member tables
// and list construction, the type records of the machines, and the top agent reached by name (its
// fatal-error reboot request included).
#include <gtest/gtest.h>

#include "AgentWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "agent/KeldaL2Agent.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "support/NamedOpRefusals.h"

namespace {

using Qit::GenericIf;
using Qit::QitType;
using Op = GenericIf::AttributeOp;
using KeldaTest::AgentWorld;

std::vector<Qit::Member> numbered(std::vector<char const*> const& names, Qit::AttributeId first) {
  std::vector<Qit::Member> out;
  for (char const* n : names) out.push_back({n, first++});
  return out;
}

TEST(AgentTypeRecord, stagingRecordsAndTheirValue) {
  struct Case {
    char const* type;
    char const* base;
    std::vector<Qit::Member> members;
  };
  Case const cases[] = {
      {"KeldaL2::L2xStagingConfig", "Qit::PtrInterface",
       numbered({"stagedModId", "allPreInitModulesRcvd", "recoveredMcastMacAddr", "l2mcIdAllRecoveredFromL2x",
                 "allDepStagesComplete", "stagingComplete"},
                130)},
      {"KeldaL2::L2mcStagingConfig", "Qit::PtrInterface",
       numbered({"stagedModId", "allPreInitModulesRcvd", "privateVlanLibSmInitDone", "allDepStagesComplete",
                 "stagingComplete"},
                130)},
      {"KeldaL2::StagedModId", "", numbered({"modId", "stage"}, 2)},
      {"KeldaL2::StagedModId::Stage", "", numbered({"value"}, 2)},
      // The short names name the same types.
      {"L2xStagingConfig", "Qit::PtrInterface",
       numbered({"stagedModId", "allPreInitModulesRcvd", "recoveredMcastMacAddr", "l2mcIdAllRecoveredFromL2x",
                 "allDepStagesComplete", "stagingComplete"},
                130)},
      {"L2mcStagingConfig", "Qit::PtrInterface",
       numbered({"stagedModId", "allPreInitModulesRcvd", "privateVlanLibSmInitDone", "allDepStagesComplete",
                 "stagingComplete"},
                130)},
      {"Stage", "", numbered({"value"}, 2)},
  };
  for (Case const& c : cases) {
    QitType const* t = QitType::type(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base) << c.type;
    EXPECT_EQ(t->members(), c.members) << c.type;
  }
  for (char const* machine :
       {"KeldaL2::L2StagingStatus", "KeldaL2::L2StagingSm", "KeldaL2::L2WupShutdownSm"}) {
    ASSERT_NE(QitType::type(machine), nullptr) << machine;
    EXPECT_EQ(QitType::type(machine)->baseName(), "Qit::PtrInterface") << machine;
  }
}

Qit::Ptr<GenericIf> val(auto const& x) { return Qit::genericIfValue(x); }

std::string built(char const* type, std::vector<Qit::Ptr<GenericIf>> items) {
  try {
    return QitType::newInstance(type, GenericIf::List(std::move(items)))->strRep();
  } catch (Qit::TypeException const& e) {
    return "type error: " + e.detail();
  } catch (Qit::UnknownArgException const& e) {
    return "unknown argument: " + e.detail();
  }
}

TEST(AgentTypeRecord, stagingValuesAndRecordsFromArgumentLists) {
  using KeldaL2::StagedModId;
  KeldaCentral::ModId const m3(3);
  struct Case {
    char const* type;
    std::vector<Qit::Ptr<GenericIf>> args;
    std::string want;
  };
  Case const cases[] = {
      {"KeldaL2::StagedModId", {}, StagedModId().qitStrep()},
      {"KeldaL2::StagedModId",
       {val(m3), val(StagedModId::unknown)},
       StagedModId(m3, StagedModId::unknown).qitStrep()},
      {"KeldaL2::StagedModId", {val(m3)}, "type error: stage"},
      {"KeldaL2::StagedModId", {val(StagedModId::unknown), val(m3)}, "type error: modId"},
      {"KeldaL2::StagedModId",
       {val(m3), val(StagedModId::unknown), val(m3)},
       "unknown argument: StagedModId"},
      {"KeldaL2::StagedModId::Stage", {val(StagedModId::initialized)}, "'initialized'"},
      {"KeldaL2::L2xStagingConfig", {}, "KeldaL2::L2xStagingConfig"},
      {"KeldaL2::L2xStagingConfig", {val(true)}, "unknown argument: L2xStagingConfig"},
      {"KeldaL2::L2mcStagingConfig", {}, "KeldaL2::L2mcStagingConfig"},
      {"KeldaL2::L2mcStagingConfig", {val(m3)}, "unknown argument: L2mcStagingConfig"},
      {"Stage", {val(StagedModId::unknown)}, "'unknown'"},
      {"L2xStagingConfig", {}, "KeldaL2::L2xStagingConfig"},
      {"L2xStagingConfig", {val(true)}, "unknown argument: L2xStagingConfig"},
      {"L2mcStagingConfig", {}, "KeldaL2::L2mcStagingConfig"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(built(c.type, c.args), c.want) << c.type << " from " << GenericIf::List(c.args).strRep();
  }
  // A record made from a list is a fresh record, reachable by name.
  Qit::Ptr<GenericIf> g = QitType::newInstance("KeldaL2::L2xStagingConfig", GenericIf::List());
  g->attributeOp(Op(g->attributeId("stagingComplete"), Op::set), nullptr, val(true));
  EXPECT_TRUE(g->valueAs<KeldaL2::L2xStagingConfig>().stagingComplete());
}

TEST(AgentTypeRecord, theTopAgentByName) {
  AgentWorld w;
  auto agent = w.startAgent();
  QitType const* t = QitType::type("KeldaL2::KeldaL2Agent");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->baseName(), "KeldaCentral::FeatureAgentBase");
  auto const members = t->members();
  Qit::AttributeId const op = KeldaL2::KeldaL2Agent::AttrId::issueFatalErrorRebootRequest;
  EXPECT_NE(std::find(members.begin(), members.end(), Qit::Member{"issueFatalErrorRebootRequest", op}),
            members.end());

  // Its own members follow the base's, in declaration order.
  std::vector<char const*> const own = {"bridgingConfig",
                                        "mcastMacAddrStatus",
                                        "vfiMcastMacAddrStatus",
                                        "mlagStatus",
                                        "trunkMapTblMgr",
                                        "intfVlanIdData",
                                        "l2xStagingConfig",
                                        "l2mcStagingConfig",
                                        "l2StagingStatus",
                                        "flowL2McastStatus",
                                        "timerWheel",
                                        "keldaMacAddrSmHelper",
                                        "unicastAgent",
                                        "multicastAgent",
                                        "unicastAgentMountsComplete",
                                        "multicastAgentMountsComplete",
                                        "cliRequestDir",
                                        "cliRequestStatus",
                                        "cliRequestDirSm",
                                        "stormControlConfig",
                                        "stormControlStatusDir",
                                        "stormControlAllStatus",
                                        "stormControlDropSm",
                                        "cliCallback",
                                        "l2CapacityStatus",
                                        "l2CapacitySm",
                                        "bootStagesHelper",
                                        "parityEventStatusDir",
                                        "ozoParitySm",
                                        "l2StagingSm",
                                        "fxL2McastConfigSliceDir",
                                        "flowdexL2McastHelperSm",
                                        "fatalError",
                                        "issueFatalErrorRebootRequest"};
  ASSERT_GE(members.size(), own.size());
  std::vector<Qit::Member> const tail(members.end() - static_cast<long>(own.size()), members.end());
  EXPECT_EQ(tail, numbered(own, tail.front().id));

  Qit::Ptr<GenericIf> g = Qit::genericIf(agent);
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaL2Agent");
  // The sub-agents' mount flags are read and set by name, as by their setters.
  Qit::AttributeId const flag = g->attributeId("unicastAgentMountsComplete");
  EXPECT_EQ(g->attributeOp(Op(flag, Op::read), nullptr, nullptr)->valueAs<bool>(),
            agent->unicastAgentMountsComplete());
  g->attributeOp(Op(flag, Op::set), nullptr, val(true));
  EXPECT_TRUE(agent->unicastAgentMountsComplete());
  EXPECT_EQ(g->attributeId("issueFatalErrorRebootRequest"), op);
  g->attributeOp(Op(op, Op::read), nullptr, new GenericIf::List({val(Qit::String8("parity storm"))}));
  ASSERT_TRUE(agent->fatalError());
  EXPECT_EQ(agent->fatalError()->rebootReason(), "parity storm");
  EXPECT_EQ(agent->fatalError()->requestReboot(), Stage::FatalError::ResetMode(1));
  EXPECT_EQ(TestSupport::namedOpRefusals(g, "issueFatalErrorRebootRequest", {val(Qit::String8("x"))}),
            TestSupport::namedOpRefusalsOf("issueFatalErrorRebootRequest", {"reason"}));

  // The staging machine's operations with arguments name them; their argument-less twins are not reached
  // by name (an empty call is the missing argument).
  ASSERT_TRUE(agent->l2StagingSm());
  Qit::Ptr<GenericIf> const sm = Qit::genericIf(agent->l2StagingSm());
  struct Row {
    char const* op;
    char const* param;
    Qit::Ptr<GenericIf> good;
  };
  Row const rows[] = {
      {"handleL2xStagedModId", "modId", val(KeldaCentral::ModId(3))},
      {"handleL2mcStagedModId", "modId", val(KeldaCentral::ModId(3))},
      {"handleRecoveredMcastMacAddr", "key", val(Bridging::MacVlanPair())},
  };
  for (Row const& r : rows)
    EXPECT_EQ(TestSupport::namedOpRefusals(sm, r.op, {r.good}),
              TestSupport::namedOpRefusalsOf(r.op, {r.param}))
        << r.op;
  // A read of an attribute whose type has no text form still answers, named by its type.
  EXPECT_FALSE(g->attributeOp(Op(g->attributeId("running"), Op::read), nullptr, nullptr)->strRep().empty());
}

}  // namespace
