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
// table writes on module 1), which the chips' own clock (ChipSim::ChipClock) counts apart: a real chip
// does that work in hardware, so the agent's share alone is the road's time less the chips'. The clock
// reads the time-stamp counter four times per MAC (two scopes per S-channel message), about 5% of the
// road: it runs in half the iterations only (two in every four, so that the bursts just after the
// bridge's and those just before it are as many in each half), which give the chips' share of the
// time; the road's figures are those of the other iterations, and the agent's and the chips' are the
// road's time split by that share.
//
// Every heap allocation of the process (malloc and its kin, which operator new calls) made from the offer
// to the end of the run is counted. Each iteration boots a fresh agent, whose containers still grow during
// its first burst; then the VLAN is flushed and the same sources are offered again, a second burst into the
// agent whose table and containers the first one sized: the road's steady state.
//
// Beside it, in the same run and in turns with it, the Linux bridge learns as many new sources from frames
// (LinuxBridge.h), where the process may make a network namespace.
//
// Counters: "learned/s" (learned MACs per second of CPU time), "ratio_goal" (1,000,000 per second over the
// rate: above 1 misses the goal), "goal_goal" (1), "agent_learned/s" (the agent's share alone),
// "ratio_agent_goal" (1,000,000 per second over it), "chip_ms" (the chips' time per burst),
// "chip_learn_ms" (the chip's learning from the frames alone), "allocs/MAC" (heap allocations per learned
// MAC in the second burst of an agent, less "known_allocs"), "again_allocs" (that burst's allocations),
// "known_allocs" (those of the same steps once more with the sources known, so that nothing is learned:
// the harness's own step texts), "again_ms" (the second burst's time),
// "first_allocs/MAC" (in an agent's first burst), "first_ms" and "later_ms" (the
// first iteration's time and the mean of the others' without the clock: the first burst of a process is
// the one that makes its memory resident, the pools' blocks and the tables' pages), "clocked_ms" (the
// mean time of the bursts the chips' clock ran in), and where the bridge ran
// "bridge_learned/s" and "ratio_bridge" (the bridge's rate over the agent's share: below 1 the agent learns
// faster). A run that misses the goal says so in its label, and so does one where the bridge could not run.
// A second row learns the same burst behind a VXLAN edge, in the VFI form (BM_LearnRoadVxlanEdge), in turns
// with this row's first burst, and gives the two rates' ratio.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Harness.h"
#include "LinuxBridge.h"
#include "Report.h"
#include "Scenario.h"
#include "chipsim/ChipClock.h"

// The counting allocator: the process's malloc and its kin, which count while `counting` is set and hand the
// work to the C library's own. (operator new and the containers reach them through malloc.)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

struct AllocCount {
  bool counting = false;
  std::uint64_t n = 0;
};
AllocCount allocCount;

inline void counted() {
  if (allocCount.counting) ++allocCount.n;
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
  counted();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  counted();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  counted();
  void* const p = __libc_memalign(align, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

constexpr std::uint64_t kSources = 50000;
constexpr double kGoalPerS = 1e6;

using KeldaBench::threadCpuNs;

// Keeps the thread's CPU time at the start of every line the report writes whose text holds a marker.
class MarkedLines : public std::streambuf {
 public:
  // The CPU time and the chips' time at each marked line, and the allocations counted from the "@offer"
  // line to the "@settled" one, from the "@again" line to the "@againSettled" one and from the "@known" line
  // to the "@knownSettled" one, less the lines' own.
  struct Mark {
    std::string name;
    double cpuNs;
    double chipNs;
  };
  std::vector<Mark> marks;
  std::uint64_t allocs = 0;
  std::uint64_t againAllocs = 0;
  std::uint64_t knownAllocs = 0;

  Mark const* mark(std::string const& name) const {
    for (Mark const& m : marks) {
      if (m.name == name) return &m;
    }
    return nullptr;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    bool wasCounting = allocCount.counting;
    allocCount.counting = false;
    line_ += static_cast<char>(c);
    if (c == '\n') {
      double const now = threadCpuNs();
      for (char const* m :
           {"@offer", "@offered", "@settled", "@again", "@againSettled", "@known", "@knownSettled"}) {
        std::string const name(m);
        if (line_.find(name + " ") == std::string::npos && line_.find(name + "\n") == std::string::npos)
          continue;
        marks.push_back({name, now, ChipSim::ChipClock::ns()});
        if (name == "@offer" || name == "@again" || name == "@known") {
          allocCount.n = 0;
          wasCounting = true;
        } else if (name == "@settled" || name == "@againSettled" || name == "@knownSettled") {
          (name == "@settled" ? allocs : name == "@againSettled" ? againAllocs : knownAllocs) = allocCount.n;
          wasCounting = false;
        }
        break;
      }
      line_.clear();
    }
    allocCount.counting = wasCounting;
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
     << R"(, "l2Entries": )" << kSources << R"(, "tableFull": 0}, "1": {"l2Entries": )" << kSources
     << R"(}}}},
      {"flush": {"vlan": 10}},
      {"advance": 5},
      {"expect": {"softwareMacs": 0, "macTablesAgree": true}},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:10:00:00", "count": )"
     << kSources << R"(, "sources": )" << kSources << R"(}, "note": "@again"},
      {"advance": 5},
      {"advance": 0.001, "note": "@againSettled"},
      {"expect": {"softwareMacs": )"
     << kSources << R"(, "macTablesAgree": true}},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:10:00:00", "count": )"
     << kSources << R"(, "sources": )" << kSources << R"(}, "note": "@known"},
      {"advance": 5},
      {"advance": 0.001, "note": "@knownSettled"},
      {"expect": {"softwareMacs": )"
     << kSources << R"(, "chipCounts": {"0": {"learned": )" << 2 * kSources << R"(}}}}
    ]})";
  return os.str();
}

// Plays a scenario once with its report written into `lines`, in a run folder below `runDir`; allocations
// are no longer counted afterwards. $KELDAL2_PLUGIN (with LD_LIBRARY_PATH naming its folder) times another
// build's plug-in, so that two builds can run in turns.
KeldaHost::RunResult playMarked(KeldaHost::Scenario const& scenario, std::filesystem::path const& runDir,
                                MarkedLines& lines) {
  std::ostream out(&lines);
  std::ostringstream err;
  KeldaHost::Report report(KeldaHost::Report::Mode::normal, out, err);
  KeldaHost::HarnessOptions options;
  char const* plugin = getenv("KELDAL2_PLUGIN");
  options.pluginPath = plugin != nullptr && *plugin != '\0' ? plugin : KELDAL2_PLUGIN_PATH;
  options.runDir = (runDir / "run").string();
  KeldaHost::RunResult result;
  {
    KeldaHost::Harness harness(options, &report);
    result = harness.run(scenario);
  }
  allocCount.counting = false;
  return result;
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
  // Of the iterations without the chips' clock and, apart, of those with it.
  double roadNs = 0, firstNs = 0, againNs = 0;
  double clockedNs = 0, chipNs = 0, chipLearnNs = 0;
  double bridgeNs = 0, bridgeWallNs = 0;
  std::uint64_t runs = 0, clockedRuns = 0, firstAllocs = 0, againAllocs = 0, knownAllocs = 0,
                bridgeLearned = 0;
  std::string failure, bridgeWhy;
  // Its helper is forked at the first burst of the bridge, before the first iteration's agent is made.
  KeldaBench::BridgeRunner bridgeRunner;
  for (auto _ : state) {
    // The bridge's burst in turns with the road's: before it on even iterations, after it on odd ones.
    auto bridge = [&] {
      if (!bridgeWhy.empty()) return;
      KeldaBench::BridgeLearning const b = bridgeRunner.learn(kSources);
      if (!b.ran) {
        bridgeWhy = b.why;
        return;
      }
      bridgeLearned += b.learned;
      bridgeNs += b.cpuNs;
      bridgeWallNs += b.wallNs;
    };
    if (runs % 2 == 0) bridge();
    bool const clockOn = runs / 2 % 2 == 1;
    if (clockOn) ChipSim::ChipClock::nsReset();
    ChipSim::ChipClock::onIs(clockOn);
    MarkedLines lines;
    KeldaHost::RunResult const result = playMarked(scenario, runDir, lines);
    ChipSim::ChipClock::onIs(false);
    if (result.exitStatus() != 0 || lines.marks.size() != 7) {
      failure = result.failures.empty() ? "the run failed" : result.failures.front();
      break;
    }
    // "@offer" is written before the traffic step runs, "@offered" after it (the chip has learned), and
    // "@settled" once the five seconds of the loop have run; "@again" and "@againSettled" likewise around
    // the second burst.
    auto const& offer = *lines.mark("@offer");
    auto const& offered = *lines.mark("@offered");
    auto const& settled = *lines.mark("@settled");
    double const burstNs = settled.cpuNs - offer.cpuNs;
    state.SetIterationTime(burstNs * 1e-9);
    if (runs == 0) firstNs = burstNs;
    firstAllocs += lines.allocs;
    againAllocs += lines.againAllocs;
    knownAllocs += lines.knownAllocs;
    if (clockOn) {
      clockedNs += burstNs;
      chipNs += settled.chipNs - offer.chipNs;
      chipLearnNs += offered.chipNs - offer.chipNs;
      ++clockedRuns;
    } else {
      roadNs += burstNs;
      againNs += lines.mark("@againSettled")->cpuNs - lines.mark("@again")->cpuNs;
    }
    ++runs;
    if (runs % 2 == 0) bridge();
  }
  std::filesystem::remove_all(runDir);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double const plainRuns = double(runs - clockedRuns);
  if (plainRuns == 0 || clockedRuns == 0) {
    state.SkipWithError(
        "fewer than four iterations: the road did not run both with and without the chips' clock");
    return;
  }
  double const macs = double(kSources) * double(runs);
  double const perBurstNs = roadNs / plainRuns;
  double const chipShare = chipNs / clockedNs;
  double const perS = double(kSources) / (perBurstNs * 1e-9);
  double const agentPerS = perS / (1 - chipShare);
  state.counters["learned/s"] = perS;
  state.counters["ratio_goal"] = kGoalPerS / perS;
  state.counters["goal_goal"] = 1;
  state.counters["agent_learned/s"] = agentPerS;
  state.counters["ratio_agent_goal"] = kGoalPerS / agentPerS;
  state.counters["goal_agent_goal"] = 1;
  state.counters["chip_ms"] = perBurstNs * chipShare * 1e-6;
  state.counters["chip_learn_ms"] = perBurstNs * (chipLearnNs / clockedNs) * 1e-6;
  state.counters["clocked_ms"] = clockedNs / double(clockedRuns) * 1e-6;
  state.counters["first_allocs/MAC"] = double(firstAllocs) / macs;
  // The second burst less the same steps' own (the harness's step texts) in the window of known sources.
  double const roadAllocs = double(againAllocs) - std::min(double(knownAllocs), double(againAllocs));
  state.counters["allocs/MAC"] = roadAllocs / macs;
  state.counters["again_allocs"] = double(againAllocs) / double(runs);
  state.counters["known_allocs"] = double(knownAllocs) / double(runs);
  state.counters["again_ms"] = againNs / plainRuns * 1e-6;
  state.counters["first_ms"] = firstNs * 1e-6;
  if (plainRuns > 1) state.counters["later_ms"] = (roadNs - firstNs) / (plainRuns - 1) * 1e-6;
  std::string label;
  if (perS < kGoalPerS) label = "under the 1,000,000 learned MACs per second goal";
  if (agentPerS < kGoalPerS)
    label += std::string(label.empty() ? "" : "; ") + "the agent's share alone under it";
  if (bridgeWhy.empty() && bridgeNs > 0) {
    double const bridgePerS = double(bridgeLearned) / (bridgeNs * 1e-9);
    state.counters["bridge_learned/s"] = bridgePerS;
    state.counters["bridge_wall_learned/s"] = double(bridgeLearned) / (bridgeWallNs * 1e-9);
    state.counters["bridge_learned_share"] = double(bridgeLearned) / macs;
    state.counters["ratio_bridge"] = bridgePerS / agentPerS;
  } else {
    label += std::string(label.empty() ? "" : "; ") +
             "the Linux bridge did not run: " + (bridgeWhy.empty() ? std::string("no burst") : bridgeWhy);
  }
  if (!label.empty()) state.SetLabel(label);
}
BENCHMARK(BM_LearnRoadTwoModules)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The same road behind a VXLAN edge: two chips of one model, VLAN 10 bridged into VNI 10010 with the tagged
// member Ethernet0/2 as its edge, and the burst offered on that edge. The chip classifies the frames into
// VLAN 10's VFI at the edge's source virtual port (its VLAN_XLATE entry) and learns them keyed by VFI at
// that virtual port; the agent takes the VFI-keyed records and programs each MAC in that form on module 1.
// Beside it, in the same run and in turns with it (before the edge's burst on even iterations, after it on
// odd ones), the VLAN-keyed row's scenario, whose first burst is timed as that row times it without the
// chips' clock. Counters: "learned/s" (learned MACs per second of CPU time, from the offer to the end of the
// loop's run) and "ratio_goal" as there, "vlan_learned/s" (the VLAN-keyed burst's rate in the same run) and
// "ratio_vlan" (that rate over the edge's: above 1 the edge's road is the slower).
std::string vxlanEdgeScenarioText() {
  std::ostringstream os;
  os << R"({"name": "learn-road-vxlan-edge",
    "chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/2"]}],
    "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789},
    "steps": [
      {"advance": 2, "note": "the boot settles, VLAN 10's VFI and its edge's virtual port are on the chips"},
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

// Plays a scenario once, without the chips' clock, and gives the CPU time from its "@offer" line to its
// "@settled" one; a failed run gives its first failure instead.
double timedBurstNs(KeldaHost::Scenario const& scenario, std::filesystem::path const& runDir,
                    std::string* failure) {
  ChipSim::ChipClock::onIs(false);
  MarkedLines lines;
  KeldaHost::RunResult const result = playMarked(scenario, runDir, lines);
  if (result.exitStatus() != 0 || !lines.mark("@offer") || !lines.mark("@settled")) {
    *failure = scenario.name + ": " + (result.failures.empty() ? "the run failed" : result.failures.front());
    return 0;
  }
  return lines.mark("@settled")->cpuNs - lines.mark("@offer")->cpuNs;
}

void BM_LearnRoadVxlanEdge(benchmark::State& state) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string tmpl = (std::filesystem::temp_directory_path() / "keldal2-bench-learn.XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    state.SkipWithError("no run folder");
    return;
  }
  std::filesystem::path const runDir(tmpl);
  KeldaHost::Scenario const scenario =
      KeldaHost::parseScenarioText(vxlanEdgeScenarioText(), "learn-road-vxlan-edge.json");
  KeldaHost::Scenario const byVlan = KeldaHost::parseScenarioText(scenarioText(), "learn-road.json");
  double roadNs = 0, vlanNs = 0;
  std::uint64_t runs = 0;
  std::string failure;
  for (auto _ : state) {
    auto vlanBurst = [&] {
      if (failure.empty()) vlanNs += timedBurstNs(byVlan, runDir, &failure);
    };
    if (runs % 2 == 0) vlanBurst();
    if (!failure.empty()) break;
    double const burstNs = timedBurstNs(scenario, runDir, &failure);
    if (!failure.empty()) break;
    state.SetIterationTime(burstNs * 1e-9);
    roadNs += burstNs;
    ++runs;
    if (runs % 2 == 0) vlanBurst();
    if (!failure.empty()) break;
  }
  std::filesystem::remove_all(runDir);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  if (runs == 0) return;
  double const perS = double(kSources) / (roadNs / double(runs) * 1e-9);
  double const vlanPerS = double(kSources) / (vlanNs / double(runs) * 1e-9);
  state.counters["learned/s"] = perS;
  state.counters["ratio_goal"] = kGoalPerS / perS;
  state.counters["goal_goal"] = 1;
  state.counters["vlan_learned/s"] = vlanPerS;
  state.counters["ratio_vlan"] = vlanPerS / perS;
  if (perS < kGoalPerS) state.SetLabel("under the 1,000,000 learned MACs per second goal");
}
BENCHMARK(BM_LearnRoadVxlanEdge)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
