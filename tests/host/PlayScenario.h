// Scenarios played through the harness library in the test process, as the host tests play them, and a
// look for a text among the lines a run reports.
#pragma once

#include <string>
#include <vector>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "Scenario.h"

namespace KeldaHostTest {

// `file` names the scenario in the run's failure texts.
inline KeldaHost::RunResult play(std::string const& text, bool warm = false,
                                 std::string plugin = KELDAL2_PLUGIN_PATH,
                                 std::string const& file = "test.json") {
  KeldaHost::HarnessOptions options;
  options.pluginPath = std::move(plugin);
  options.warm = warm;
  KeldaHost::Harness harness(options, nullptr);
  return harness.run(KeldaHost::parseScenarioText(text, file));
}

// A run's failures and what did not run, one a line, for a test's message.
inline std::string failures(KeldaHost::RunResult const& r) {
  std::string out;
  for (auto const& f : r.failures) out += f + "\n";
  for (auto const& f : r.notRun) out += "not run: " + f + "\n";
  return out;
}

// Whether any line of `v` holds `text`.
inline bool has(std::vector<std::string> const& v, std::string const& text) {
  for (auto const& s : v) {
    if (s.find(text) != std::string::npos) return true;
  }
  return false;
}

// Whether any step of the run said `text`.
inline bool said(KeldaHost::RunResult const& r, std::string const& text) {
  for (auto const& s : r.steps)
    if (s.text.find(text) != std::string::npos) return true;
  return false;
}

// Every table a `tablesAgree` expectation can name, as a JSON list.
inline constexpr char const* kAllTables =
    R"(["vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap", "egrMask"])";

}  // namespace KeldaHostTest
