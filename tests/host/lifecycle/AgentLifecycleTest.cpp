// The harness driving the real top agent through its life cycle, with the plug-in's unicast and multicast
// sub-agents: activation, chip hooks, the boot stages in order up to the reconcile stages, the staging
// records in the summary, and a warm restart in the same process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "Scenario.h"

namespace {

struct NoTraceFile : ::testing::Environment {
  void SetUp() override { setenv("BLINKLOG_DISABLE", "1", 1); }
};
[[maybe_unused]] auto* const noTraceFile = ::testing::AddGlobalTestEnvironment(new NoTraceFile);

KeldaHost::RunResult play(std::string const& text, bool warm = false) {
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_PLUGIN_PATH;
  options.warm = warm;
  KeldaHost::Harness harness(options, nullptr);
  return harness.run(KeldaHost::parseScenarioText(text, "lifecycle.json"));
}

std::vector<std::string> texts(KeldaHost::RunResult const& r) {
  std::vector<std::string> out;
  for (auto const& s : r.steps) out.push_back(s.text);
  return out;
}

bool has(std::vector<std::string> const& v, std::string const& text) {
  for (auto const& s : v) {
    if (s.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(AgentLifecycle, theAgentComesUpTakesTheChipsAndReportsItsBootStages) {
  auto r = play(R"({
    "chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"expect": {"agent": "active", "chips": [0, 1],
                  "stagesComplete": ["HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile", "L2McastSmReconcile"]}},
      {"advance": 5},
      {"removeChip": 1},
      {"expect": {"agent": "active", "staging": {"l2x": {"1": "uninitialized"}, "l2xReference": null}}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  EXPECT_EQ(r.agent, "active");
  // The top agent made both sub-agents from the plug-in's types.
  ASSERT_EQ(r.subAgents.size(), 2u);
  EXPECT_EQ(r.subAgents[0].type, "KeldaL2::UnicastAgent");
  EXPECT_EQ(r.subAgents[0].madeBy, "plug-in");
  EXPECT_EQ(r.subAgents[1].type, "KeldaL2::MulticastAgent");
  EXPECT_EQ(r.subAgents[1].madeBy, "plug-in");
  // The stage manager ran the boot stages in order. All modules reported and the reconcile stage ready, L2X
  // staging completes: the unicast agent finishes its start-up and marks it complete, which releases L2MC
  // staging, and both reconcile stages complete.
  auto t = texts(r);
  auto at = [&](std::string const& s) {
    return std::find_if(t.begin(), t.end(), [&](std::string const& l) { return l.rfind(s, 0) == 0; }) -
           t.begin();
  };
  EXPECT_LT(at("boot stage FeatureAgent complete"), at("boot stage L2MacAddrSmReconcile started"));
  EXPECT_LT(at("boot stage L2MacAddrSmReconcile started"), at("boot stage L2MacAddrSmReconcile complete"));
  EXPECT_LT(at("boot stage L2McastSmReconcile complete"), static_cast<std::ptrdiff_t>(t.size()));
  EXPECT_EQ(r.stagesComplete, (std::vector<std::string>{"FeatureAgent", "HardwareAgent",
                                                        "L2MacAddrSmReconcile", "L2McastSmReconcile"}));
}

TEST(AgentLifecycle, aWarmRestartInTheSameProcessBringsANewAgentUpOnTheSameChips) {
  auto r = play(R"({
    "chips": [{"module": 3, "model": 7, "genId": 5}],
    "steps": [
      {"warmRestart": true},
      {"expect": {"agent": "active", "chips": [3], "stagesComplete": ["FeatureAgent"]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  // A later run in the same process activates again (the process-wide state was cleared with the agent).
  EXPECT_EQ(play(R"({"chips": [{"module": 0, "model": 5}]})").exitStatus(), 0);
}

// A command of a type no callback takes gets no answer; the agent's own type answers.
TEST(AgentLifecycle, aDebugCommandWithoutAnAnswerFailsItsStep) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}],
                  "steps": [{"command": {"text": "MACT_COUNT", "type": "nobody"}},
                            {"command": {"text": "MACT_COUNT", "expect": "Number of shadow entries : 0"}}]})");
  EXPECT_EQ(r.exitStatus(), 1);
  EXPECT_EQ(r.failures.size(), 1u) << r.summaryTable();
  EXPECT_TRUE(has(r.failures,
                  "lifecycle.json:2:41: steps[0].command: command \"MACT_COUNT\" (nobody): expected an "
                  "answer, found none"))
      << r.summaryTable();
}

}  // namespace
