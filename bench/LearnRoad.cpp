// The learn road end to end in one process, as keldal2-host runs it: the agent made by type name and booted
// on two simulated chips (modules 0 and 1, two chip families), then a burst of new sources offered at once
// to module 0. The chip learns them from the frames (its hash and buckets) and writes a learn record each to
// its modification FIFO; the FIFO delivers on the loop; the agent's intake decodes the records, the batcher
// hands them to the MAC address state machine, which programs each MAC on module 1 (queue manager,
// programmer, batches, command ring, S-channel of the simulated chip) and keeps it in the shadow with both
// modules in its bitmap. An iteration ends when software and both chips hold every source.
//
// The time is the CPU time of the running thread (the only one) from the offer to the end of the loop's
// run, read where the harness writes the step lines, so the agent's boot and stop are not counted. It
// holds the simulated chips' share of the road (learning from the frames, the FIFO, the S-channel and
// table writes on module 1); "chip_learn_ms" is the first part alone.
//
// Counters: "learned/s" (learned MACs per second of CPU time), "ratio_goal" (1,000,000 per second over the
// rate: above 1 misses the goal), "goal_goal" (1), "chip_learn_ms", and "first_ms" and "later_ms": the
// first iteration's time and the mean of the others'. The first burst of a process is the one that makes
// its memory resident (the pools' blocks, the tables' pages), so it takes longer than the later ones; the
// two show how much of a run's time is that. A run that misses the goal says so in its label.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Harness.h"
#include "Report.h"
#include "Scenario.h"

namespace {

constexpr std::uint64_t kSources = 50000;
constexpr double kGoalPerS = 1e6;

double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Keeps the thread's CPU time at the start of every line the report writes whose text holds a marker.
class MarkedLines : public std::streambuf {
 public:
  std::vector<std::pair<std::string, double>> marks;

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    line_ += static_cast<char>(c);
    if (c == '\n') {
      double const now = threadCpuNs();
      for (char const* m : {"@offer", "@offered", "@settled"}) {
        if (line_.find(std::string(m) + " ") != std::string::npos ||
            line_.find(std::string(m) + "\n") != std::string::npos)
          marks.emplace_back(m, now);
      }
      line_.clear();
    }
    return c;
  }
  std::streamsize xsputn(char const* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }

 private:
  std::string line_;
};

std::string scenarioText() {
  std::ostringstream os;
  os << R"({"name": "learn-road",
    "chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"advance": 2, "note": "the boot settles"},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:10:00:00", "count": )"
     << kSources << R"(, "sources": )" << kSources << R"(}, "note": "@offer"},
      {"advance": 5, "note": "@offered"},
      {"advance": 0.001, "note": "@settled"},
      {"expect": {"softwareMacs": )"
     << kSources << R"(, "macTablesAgree": true, "chipCounts": {"0": {"learned": )" << kSources
     << R"(, "l2Entries": )" << kSources << R"(, "tableFull": 0}, "1": {"l2Entries": )" << kSources << R"(}}}}
    ]})";
  return os.str();
}

void BM_LearnRoadTwoModules(benchmark::State& state) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string tmpl = (std::filesystem::temp_directory_path() / "keldal2-bench-learn.XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    state.SkipWithError("no run folder");
    return;
  }
  std::filesystem::path const runDir(tmpl);
  KeldaHost::Scenario const scenario = KeldaHost::parseScenarioText(scenarioText(), "learn-road.json");
  double roadNs = 0, chipNs = 0, firstNs = 0;
  std::uint64_t runs = 0;
  std::string failure;
  for (auto _ : state) {
    MarkedLines lines;
    std::ostream out(&lines);
    std::ostringstream err;
    KeldaHost::Report report(KeldaHost::Report::Mode::normal, out, err);
    KeldaHost::HarnessOptions options;
    // $KELDAL2_PLUGIN (with LD_LIBRARY_PATH naming its folder) times another build's plug-in, so that two
    // builds can run in turns.
    char const* plugin = getenv("KELDAL2_PLUGIN");
    options.pluginPath = plugin != nullptr && *plugin != '\0' ? plugin : KELDAL2_PLUGIN_PATH;
    options.runDir = (runDir / "run").string();
    KeldaHost::RunResult result;
    {
      KeldaHost::Harness harness(options, &report);
      result = harness.run(scenario);
    }
    if (result.exitStatus() != 0 || lines.marks.size() != 3) {
      failure = result.failures.empty() ? "the run failed" : result.failures.front();
      break;
    }
    // "@offer" is written before the traffic step runs, "@offered" after it (the chip has learned), and
    // "@settled" once the five seconds of the loop have run.
    double const offer = lines.marks[0].second, offered = lines.marks[1].second,
                 settled = lines.marks[2].second;
    state.SetIterationTime((settled - offer) * 1e-9);
    if (runs == 0) firstNs = settled - offer;
    roadNs += settled - offer;
    chipNs += offered - offer;
    ++runs;
  }
  std::filesystem::remove_all(runDir);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double const perS = double(kSources) * double(runs) / (roadNs * 1e-9);
  state.counters["learned/s"] = perS;
  state.counters["ratio_goal"] = kGoalPerS / perS;
  state.counters["goal_goal"] = 1;
  state.counters["chip_learn_ms"] = chipNs / double(runs) * 1e-6;
  state.counters["first_ms"] = firstNs * 1e-6;
  if (runs > 1) state.counters["later_ms"] = (roadNs - firstNs) / double(runs - 1) * 1e-6;
  if (perS < kGoalPerS) state.SetLabel("under the 1,000,000 learned MACs per second goal");
}
BENCHMARK(BM_LearnRoadTwoModules)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
