// The fast-upgrade shutdown step: every module marked not operational, then the stage reported complete,
// all in the one call.
#include <gtest/gtest.h>

#include <algorithm>

#include "AgentBase/StagesHelper.h"
#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/GenericIf.h"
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
