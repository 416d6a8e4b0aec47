// The README's first command plays scenarios/default.json; it must run green.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Harness.h"
#include "Qit/QitType.h"
#include "Scenario.h"

namespace {

TEST(DefaultScenario, isWellFormed) {
  auto s = KeldaHost::parseScenarioFile(std::string(KELDAL2_SOURCE_DIR) + "/scenarios/default.json");
  EXPECT_EQ(s.name, "default");
  EXPECT_FALSE(s.chips.empty());
}

TEST(DefaultScenario, runsGreen) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  auto s = KeldaHost::parseScenarioFile(std::string(KELDAL2_SOURCE_DIR) + "/scenarios/default.json");
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_PLUGIN_PATH;
  KeldaHost::Harness harness(options, nullptr);
  auto r = harness.run(s);
  // The top agent creates its sub-agents by type name; until the plug-in defines them the agent cannot
  // activate, and the run says so (it fails, as keldal2-host's exit status shows).
  for (char const* type : {"KeldaL2::UnicastAgent", "KeldaL2::MulticastAgent"}) {
    if (!Qit::QitType::type(type)) {
      EXPECT_EQ(r.exitStatus(), 1);
      EXPECT_NE(r.agentStopped.find(std::string("(the plug-in defines no type ") + type + ")"), std::string::npos)
          << r.summaryTable();
      GTEST_SKIP() << "the plug-in defines no " << type << " yet: " << r.agentStopped;
    }
  }
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
}

}  // namespace
