// The fast-upgrade shutdown step: every module marked not operational, then the stage reported complete,
// all in the one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AgentBase/StagesHelper.h"
#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "support/ExpectAssert.h"
#include "support/TestHost.h"
#include "unicast/KeldaL2WupShutdownSm.h"

using KeldaCommon::L2ModDmaDrv;

namespace {

// Notes how many driver calls had been made when the stage was reported complete.
struct CompletionWatch : Stage::AgentConfig::NotifieeConst {
  explicit CompletionWatch(Qit::Ptr<Stage::AgentConfig const> const& c) { notifierIs(c); }
  void onStageComplete(Qit::String8 const& stage) override {
    if (stage == "DmaDriverShutdown") driverCallsAtCompletion.push_back(L2ModDmaDrv::calls().size());
  }
  std::vector<std::size_t> driverCallsAtCompletion;
};

struct ShutdownWorld {
  ShutdownWorld() {
    Qit::TraceHandle::maskIs("KeldaL2WupSm", 0x3ff);
    helper =
        new AgentBase::StagesHelper("shutdown", Qit::Ptr<Stage::Status const>(new Stage::Status("status")),
                                    Qit::Ptr<Stage::ProgressDir const>(progress), config, nullptr);
    watch = new CompletionWatch(config);
    sm = KeldaL2::l2WupShutdownSmFactory(helper,
                                         Qit::Ptr<Wup::DebugConfig const>(new Wup::DebugConfig("config")),
                                         Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>(host.fcsd()));
  }
  ~ShutdownWorld() { Qit::TraceHandle::maskIs("KeldaL2WupSm", 0); }
  void modules(std::initializer_list<unsigned> ids) {
    for (unsigned m : ids) host.fcsd()->keldaModIdToCoprocessorIdIs(KeldaCentral::ModId(m), m);
  }
  void stageInProgress() { progress->progressIs("DmaDriverShutdown", Stage::inProgress); }
  std::vector<std::string> traces() const { return sink.messages("KeldaL2WupSm"); }

  KeldaTest::TestHost host;
  Qit::CapturingTraceSink sink;
  Qit::Ptr<Stage::ProgressDir> progress = new Stage::ProgressDir("progress");
  Qit::Ptr<Stage::AgentConfig> config = new Stage::AgentConfig("KeldaL2");
  Qit::Ptr<AgentBase::StagesHelper> helper;
  Qit::Ptr<CompletionWatch> watch;
  Qit::Ptr<KeldaL2::L2WupShutdownSm> sm;
};

}  // namespace

TEST(WupShutdownSm, marksEveryModuleNotOperationalThenCompletesTheStageInTheSameCall) {
  ShutdownWorld w;
  w.modules({0, 5, 63});
  w.stageInProgress();
  w.sm->doDmaDriverShutdown();

  auto calls = L2ModDmaDrv::calls();
  std::sort(calls.begin(), calls.end(), [](auto const& a, auto const& b) { return a.device < b.device; });
  EXPECT_EQ(calls, (std::vector<L2ModDmaDrv::Call>{{0, false, true}, {5, false, true}, {63, false, true}}));
  EXPECT_TRUE(w.config->stageComplete("DmaDriverShutdown"));
  EXPECT_EQ(w.watch->driverCallsAtCompletion, (std::vector<std::size_t>{3}));
  EXPECT_EQ(w.traces(), (std::vector<std::string>{"void KeldaL2::L2WupShutdownSm::handleInitialized()",
                                                  "void KeldaL2::L2WupShutdownSm::doDmaDriverShutdown()",
                                                  "L2 Mod driver shutdown complete"}));
}

TEST(WupShutdownSm, doesNothingWhileTheStageIsNotInProgress) {
  ShutdownWorld w;
  w.modules({1, 2});
  w.sm->doDmaDriverShutdown();
  EXPECT_TRUE(L2ModDmaDrv::calls().empty());
  EXPECT_FALSE(w.config->stageComplete("DmaDriverShutdown"));
  EXPECT_EQ(w.traces().back(), "void KeldaL2::L2WupShutdownSm::doDmaDriverShutdown()");
}

TEST(WupShutdownSm, noModulesStillCompletesAndEachCallInTheStageRepeatsTheStep) {
  ShutdownWorld w;
  w.stageInProgress();
  w.sm->doDmaDriverShutdown();
  EXPECT_TRUE(L2ModDmaDrv::calls().empty());
  EXPECT_TRUE(w.config->stageComplete("DmaDriverShutdown"));

  w.modules({7});
  w.sm->doDmaDriverShutdown();
  w.sm->doDmaDriverShutdown();
  EXPECT_EQ(L2ModDmaDrv::calls().size(), 2u);
  auto traces = w.traces();
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "L2 Mod driver shutdown complete"), 3);
}

TEST(WupShutdownSm, initialisesOnceAndIsQuietWhenNotInitialized) {
  ShutdownWorld w;
  EXPECT_TRUE(w.sm->initialized());
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(w.sm);
  EXPECT_QIT_ASSERT(
      g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("handleInitialized"), 0), nullptr, nullptr),
      "!initialized()");
  w.sm->initializedIs(false);
  w.modules({1});
  w.stageInProgress();
  w.sm->doDmaDriverShutdown();
  EXPECT_TRUE(L2ModDmaDrv::calls().empty());
  EXPECT_FALSE(w.config->stageComplete("DmaDriverShutdown"));
}

TEST(WupShutdownSm, missingInputsAreSafe) {
  ShutdownWorld w;
  w.stageInProgress();
  auto noHelper =
      KeldaL2::l2WupShutdownSmFactory(nullptr, nullptr, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>());
  noHelper->doDmaDriverShutdown();
  auto noData =
      KeldaL2::l2WupShutdownSmFactory(w.helper, nullptr, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>());
  noData->doDmaDriverShutdown();
  EXPECT_TRUE(L2ModDmaDrv::calls().empty());
  EXPECT_TRUE(w.config->stageComplete("DmaDriverShutdown"));  // only the helper-less one stayed quiet
}

// By name: the three inputs are read (never set), the two operations invoked, and the list constructor
// builds a machine from "shutdownStagesHelper", "debugConfig" and "fcsd", naming the first bad input.
TEST(WupShutdownSm, membersAndListConstructionByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  ShutdownWorld w;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.sm);
  auto outcome = [](auto const& f) -> std::string {
    try {
      return f();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto read = [&](char const* name) {
    return outcome([&] {
      Qit::Ptr<Qit::GenericIf> const v = g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
      return v && v->obj()
                 ? std::string("object ") + std::to_string(reinterpret_cast<std::uintptr_t>(v->obj()))
                 : std::string("none");
    });
  };
  auto id = [](Qit::PtrInterface const* p) {
    return "object " + std::to_string(reinterpret_cast<std::uintptr_t>(p));
  };
  Qit::Ptr<Wup::DebugConfig const> const debug = w.sm->debugConfig();
  struct Read {
    char const* name;
    std::string want;
  } const reads[] = {
      {"shutdownStagesHelper", id(w.helper.ptr())},
      {"debugConfig", id(debug.ptr())},
      {"fcsd", id(w.host.fcsd())},
  };
  for (Read const& r : reads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(read(r.name), r.want);
    EXPECT_EQ(outcome([&] {
                g->attributeOp(Op(g->attributeId(r.name), Op::set), nullptr, Qit::genericIf(w.helper));
                return std::string("set");
              }),
              std::string("operation 128 not supported by attribute ") + r.name);
  }
  // The list constructor: a machine over the inputs given, or the error naming the first bad one.
  Qit::Ptr<Qit::GenericIf> const helper = Qit::genericIf(w.helper);
  Qit::Ptr<Qit::GenericIf> const config =
      Qit::genericIf(Qit::Ptr<Wup::DebugConfig>(new Wup::DebugConfig("c")));
  Qit::Ptr<Qit::GenericIf> const fcsd =
      Qit::genericIf(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>(w.host.fcsd()));
  auto build = [&](Items items) {
    return outcome([&] {
      Qit::Ptr<Qit::GenericIf> const made =
          Qit::QitType::newInstance("KeldaL2::L2WupShutdownSm", Qit::GenericIf::List(std::move(items)));
      auto* sm = dynamic_cast<KeldaL2::L2WupShutdownSm*>(made->obj());
      if (!sm) return std::string("not a machine");
      return std::string(sm->shutdownStagesHelper().ptr() == helper->obj() ? "helper" : "-") +
             (sm->debugConfig().ptr() == config->obj() ? " config" : " -") +
             (sm->fcsd().ptr() == fcsd->obj() ? " fcsd" : " -") + (sm->initialized() ? " initialized" : "");
    });
  };
  struct Build {
    Items items;
    std::string want;
  } const builds[] = {
      {{helper, config, fcsd}, "helper config fcsd initialized"},
      {{}, "type mismatch: shutdownStagesHelper"},
      {{helper}, "type mismatch: debugConfig"},
      {{helper, config}, "type mismatch: fcsd"},
      {{config, config, fcsd}, "type mismatch: shutdownStagesHelper"},
      {{helper, helper, fcsd}, "type mismatch: debugConfig"},
      {{helper, config, helper}, "type mismatch: fcsd"},
      {{helper, config, fcsd, fcsd}, "unexpected argument for L2WupShutdownSm"},
  };
  for (Build const& b : builds) EXPECT_EQ(build(b.items), b.want);
}
