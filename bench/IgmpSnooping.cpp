// IGMP snooping groups through the host harness and the forwarding library's stand-ins, as keldal2-host runs
// them: the agent made by type name on two simulated chips (modules 0 and 1, two chip families), snooping on,
// then one snooped group after another, each published as the harness publishes a change of one group (the
// group's new record in the VLAN's status record, Harness::publishSnooping) and programmed by the multicast
// machine (Ozo::MulticastSm::syncGroup) before the next; the run ends with the chips' L2MC and MAC tables
// agreeing with software.
//
// Each figure is the thread's CPU time of a whole run less that of the same run without groups (boot, stop),
// the two run in turns: 1,000 and 4,000 groups in one VLAN, and 4,000 groups one per VLAN.
//
// Counters: "s_1000", "s_4000" (one VLAN), "s_4000_vlans" (one group per VLAN), "ratio_goal" (s_4000 over
// the 1.5 s goal: above 1 misses it), "goal_goal" (1), "ratio_linear" (the time per group at 4,000 over that
// at 1,000 in one VLAN: 1 where the time grows linearly, 4 where it grows with the square). A run that
// misses the goal says so in its label.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "Harness.h"
#include "Report.h"
#include "Scenario.h"

namespace {

constexpr double kGoalS = 1.5;

using KeldaBench::threadCpuNs;

// `groups` snooped groups, in one VLAN or one per VLAN (VLANs from 2).
std::string scenarioText(std::uint32_t groups, bool vlanEach) {
  std::ostringstream os;
  os << R"({"name": "igmp-snooping", "chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [{"advance": 2, "note": "the boot settles"})";
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t const vlan = vlanEach ? 2 + g : 60;
    if (g == 0 || vlanEach) os << R"(, {"igmpSnooping": {"vlan": )" << vlan << R"(, "enabled": true}})";
    char mac[32];
    std::snprintf(mac, sizeof mac, "01:00:5e:%02x:%02x:%02x", (g >> 16) & 0x7f, (g >> 8) & 0xff, g & 0xff);
    os << R"(, {"mcastGroup": {"vlan": )" << vlan << R"(, "mac": ")" << mac
       << R"(", "interfaces": ["Ethernet1/2", "Ethernet1/4"]}})";
  }
  os << R"(, {"advance": 1}, {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true}}]})";
  return os.str();
}

// The thread's CPU time of one run of the scenario; a failed run leaves `failure`.
double runNs(KeldaHost::Scenario const& scenario, std::filesystem::path const& runDir, std::string& failure) {
  std::ostringstream out, err;
  KeldaHost::Report report(KeldaHost::Report::Mode::normal, out, err);
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_PLUGIN_PATH;
  options.runDir = (runDir / "run").string();
  KeldaHost::RunResult result;
  double const t0 = threadCpuNs();
  {
    KeldaHost::Harness harness(options, &report);
    result = harness.run(scenario);
  }
  double const ns = threadCpuNs() - t0;
  if (result.exitStatus() != 0 && failure.empty())
    failure = result.failures.empty() ? "the run failed" : result.failures.front();
  return ns;
}

void BM_SnoopedGroups(benchmark::State& state) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string tmpl = (std::filesystem::temp_directory_path() / "keldal2-bench-igmp.XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    state.SkipWithError("no run folder");
    return;
  }
  std::filesystem::path const runDir(tmpl);
  KeldaHost::Scenario const none = KeldaHost::parseScenarioText(scenarioText(0, false), "igmp-0.json");
  KeldaHost::Scenario const few = KeldaHost::parseScenarioText(scenarioText(1000, false), "igmp-1000.json");
  KeldaHost::Scenario const many = KeldaHost::parseScenarioText(scenarioText(4000, false), "igmp-4000.json");
  KeldaHost::Scenario const spread =
      KeldaHost::parseScenarioText(scenarioText(4000, true), "igmp-4000-vlans.json");
  std::string failure;
  double fewNs = 0, manyNs = 0, spreadNs = 0;
  std::uint64_t runs = 0;
  // Each figure less a run without groups made just before or after it, in turns.
  auto less = [&](KeldaHost::Scenario const& s, bool baseFirst) {
    double base = 0, with = 0;
    if (baseFirst) base = runNs(none, runDir, failure);
    with = runNs(s, runDir, failure);
    if (!baseFirst) base = runNs(none, runDir, failure);
    return with - base;
  };
  for (auto _ : state) {
    bool const first = runs % 2 == 0;
    fewNs += less(few, first);
    manyNs += less(many, !first);
    spreadNs += less(spread, first);
    ++runs;
    if (!failure.empty()) break;
  }
  std::filesystem::remove_all(runDir);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double const n = double(runs);
  double const fewS = fewNs / n * 1e-9, manyS = manyNs / n * 1e-9, spreadS = spreadNs / n * 1e-9;
  state.counters["s_1000"] = fewS;
  state.counters["s_4000"] = manyS;
  state.counters["s_4000_vlans"] = spreadS;
  state.counters["ratio_goal"] = manyS / kGoalS;
  state.counters["goal_goal"] = 1;
  if (fewS > 0) state.counters["ratio_linear"] = (manyS / 4000.0) / (fewS / 1000.0);
  if (manyS > kGoalS) state.SetLabel("over the 1.5 s goal for 4,000 groups in one VLAN");
}
BENCHMARK(BM_SnoopedGroups)->Iterations(4)->Unit(benchmark::kSecond);

}  // namespace
