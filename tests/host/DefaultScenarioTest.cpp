// The README's first command plays scenarios/default.json; it must run green.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Harness.h"
#include "KeldaTestPaths.h"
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
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  // Every S-channel message the agent sent, on either chip family, was within the chip's memories.
  for (auto const& c : r.chips) EXPECT_EQ(c.errors, 0u) << "chip " << c.module << "\n" << r.summaryTable();
  // Both sub-agents are the plug-in's, and the run says so.
  ASSERT_EQ(r.subAgents.size(), 2u);
  for (auto const& a : r.subAgents) EXPECT_EQ(a.madeBy, "plug-in") << a.type;
}

}  // namespace
