// Chip faults played from scenarios: the fault scenarios of scenarios/ run green (one per road), each ending
// by comparing every table with software, and the faults a step arms reach the chip the way the step says, or
// the step fails naming what the chip lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "PlayScenario.h"
#include "Scenario.h"

namespace {

KeldaHost::RunResult play(std::string const& text) {
  return KeldaHostTest::play(text, false, KELDAL2_PLUGIN_PATH, "faults.json");
}

std::string failures(KeldaHost::RunResult const& r) {
  std::string out;
  for (auto const& f : r.failures) out += f + "\n";
  return out;
}

// Whether the scenario's last expectations compare every command-ring and egress-mask table: once a fault
// is lifted, a table left behind on any road shows only there.
bool endsComparingEveryTable(KeldaHost::Scenario const& s) {
  std::set<std::string> const every = {"vlanXlate", "egrVlanXlate", "sourceVp", "vfi",
                                       "egrVfi",    "ingVtap",      "egrVtap",  "egrMask"};
  for (auto step = s.steps.rbegin(); step != s.steps.rend(); ++step) {
    auto const* expect = std::get_if<KeldaHost::ExpectStep>(&step->body);
    if (!expect) continue;
    for (auto const& e : expect->expectations) {
      auto const* agree = std::get_if<KeldaHost::TablesAgreeExpectation>(&e.body);
      if (agree && std::set<std::string>(agree->tables.begin(), agree->tables.end()) == every) return true;
    }
    return false;
  }
  return false;
}

TEST(FaultScenarios, eachRoadsScenarioRunsGreen) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  int played = 0;
  for (auto const& entry :
       std::filesystem::directory_iterator(std::string(KELDAL2_SOURCE_DIR) + "/scenarios")) {
    std::string const name = entry.path().filename().string();
    if (name.rfind("faults-", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++played;
    auto s = KeldaHost::parseScenarioFile(entry.path().string());
    EXPECT_TRUE(endsComparingEveryTable(s)) << "its last expectations compare not every table";
    KeldaHost::HarnessOptions options;
    options.pluginPath = KELDAL2_PLUGIN_PATH;
    KeldaHost::Harness harness(options, nullptr);
    auto r = harness.run(s);
    EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
    EXPECT_TRUE(r.agentStopped.empty()) << r.agentStopped;
  }
  EXPECT_GT(played, 0) << "no scenarios/faults-*.json";
}

// What a step names that the chip lacks fails the step and arms nothing; the chip's own "faults" key is
// armed before the agent hears of the chip.
TEST(FaultScenarios, aFaultTheChipCannotTakeFailsItsStepAndArmsNothing) {
  struct Case {
    char const* faults;
    char const* failure;
  } const cases[] = {
      {R"({"module": 3, "errorNext": 1})", "module 3 has no chip"},
      {R"({"module": 0, "errors": [{"memory": "noSuchTable"}]})", "has no memory \"noSuchTable\""},
      {R"({"module": 0, "errors": [{"register": "noSuchRegister"}]})", "has no register \"noSuchRegister\""},
      {R"({"module": 0, "errors": [{"memory": "l2Mc", "index": 16777215}]})",
       "index 16777215 lies past them"},
      {R"({"module": 0, "changeEntries": [{"memory": "l2Mc", "index": 1, "words": [1, 2, 3, 4, 5, 6, 7, 8, 9]}]})",
       "words: 9 given"},
      {R"({"module": 0, "errorNext": 2, "parity": [{"index": 999999999}]})", "lies past them"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.faults);
    auto r = play(std::string(R"({"chips": [{"module": 0, "model": 2}], "steps": [{"faults": )") + c.faults +
                  R"(}, {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01"}},
                         {"advance": 2}, {"expect": {"macTablesAgree": true}}]})");
    ASSERT_EQ(r.failures.size(), 1u) << failures(r);
    EXPECT_NE(r.failures[0].find(c.failure), std::string::npos) << r.failures[0];
    for (auto const& chip : r.chips) EXPECT_EQ(chip.errors, 0u) << "a fault was armed";
  }
}

TEST(FaultScenarios, aChipsOwnFaultsAreArmedBeforeTheAgentHearsOfIt) {
  // Chip 1 refuses every L2 write from the start: the MAC learned on chip 0 stays off it (software keeps
  // trying), and the step that lifts the fault lets the retries through.
  auto r = play(R"({"chips": [{"module": 0, "model": 8},
                             {"module": 1, "model": 8, "faults": {"errors": [{"memory": "l2Entry", "writesOnly": true}]}}],
    "steps": [
      {"advance": 1},
      {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01"}},
      {"advance": 3},
      {"expect": {"softwareMacs": 1, "chipCounts": {"0": {"l2Entries": 1}, "1": {"l2Entries": 0}}}},
      {"faults": {"module": 1, "clear": true}},
      {"advance": 40},
      {"expect": {"macTablesAgree": true, "chipCounts": {"1": {"l2Entries": 1}}}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  ASSERT_EQ(r.chips.size(), 2u);
  EXPECT_GT(r.chips[1].errors, 0u);
}

// The table comparison's read of chip 1 waits for a completion that was lost; the command's client has
// gone by the time the answer is written. The write fails (the host ignores SIGPIPE, as a daemon does)
// and the run goes on: the process is not ended without a word.
TEST(FaultScenarios, anAnswerWrittenAfterItsClientWentAwayDoesNotEndTheHost) {
  auto r = play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [
      {"advance": 1},
      {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 8, "sources": 8}},
      {"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 1},
      {"faults": {"module": 1, "lostCompletions": 3}},
      {"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/3", "Ethernet1/3"]}},
      {"advance": 1},
      {"command": "MACT_DIFF 0,1"},
      {"faults": {"module": 1, "clear": true}},
      {"advance": 70},
      {"expect": {"agent": "active", "macTablesAgree": true}}]})");
  EXPECT_TRUE(r.agentStopped.empty()) << r.agentStopped;
  EXPECT_EQ(r.agent, "active");
}

}  // namespace
