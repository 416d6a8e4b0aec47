// The host harness: plays a scenario against the plug-in on simulated chips, the way the host driver agent
// runs it, and reports honestly what ran.
//
// Role: `run(scenario)` is one host run, in this order:
//   1. the run folder, when one is given: the DMA memory's files and the agent's trace file go there for
//      the run (a cold start removes the previous run's trace file); DMA memory: the run's namespace is
//      emptied (a cold start) or, with `warm`, kept as an earlier process left it (a second process after a
//      restart); the blocks found are listed;
//   2. the plug-in: loaded by file (Plugin), its ".qit.type" types checked against the registry, and the
//      top agent's sub-agent types among them (a plug-in that does not register them cannot run a
//      scenario);
//   3. the clock in manual time from the scenario's start, so that time advances only when the scenario
//      says and nothing sleeps;
//   4. the agent "KeldaL2::KeldaL2Agent" made by type name and driven through its life cycle on the
//      in-process state database, when the plug-in and the host services provide it;
//   5. the scenario's chips inserted as simulated chips (on a warm start, as the earlier process left them);
//   6. the steps, each reported as it runs (Report) and recorded (RunResult);
//   7. the end: the chips saved into DMA memory (for a later --warm process), then removed, the agent
//      stopped, and the summary.
// What the system lacks for a step is not faked: the step is "not run", with the reason, and the run fails.
// Files: Harness.cpp runs the life cycle; the records are families of kinds, a file pair per kind and an
// alternative of its family's variant, which its table is made from: the steps (steps/, with what they share
// in HarnessSteps.cpp, HarnessVxlan.h, HarnessSubIntf.h and HarnessCounters.h) and the expectations
// (expectations/), with the comparisons of software and chips the expectations use (HarnessComparisons.cpp).
//
// Owns the plug-in handle (kept loaded for the process), the simulated chips of the run and the clock
// scope; borrows the report. One run at a time; a harness may run several scenarios one after another.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "ChipBank.h"
#include "HostWorld.h"
#include "Plugin.h"
#include "Report.h"
#include "RunResult.h"
#include "Scenario.h"

namespace KeldaHost {

struct HarnessOptions {
  std::string pluginPath;
  // Keep the DMA namespace as an earlier process left it, and take the chips from their saved images.
  bool warm = false;
  // The DMA namespace of the run; empty: the process's current one.
  std::string dmaNamespace;
  // The run's folder, which holds its DMA memory and trace file; empty: the process's settings (shared
  // memory, the trace file's own folder).
  std::string runDir;
  // How long, in seconds of real time, the run waits for another process to give up the DMA namespace
  // before it is refused. Below 0: a warm run waits `warmNamespaceWait` (the new process of a fast upgrade
  // starts while the old one is still ending), any other run is refused at once.
  double namespaceWait = -1;
  static constexpr double warmNamespaceWait = 30;
};

// What a record's handler works with (HarnessRun.h); a step's or an expectation's own header names it.
struct HarnessCall;

class Harness {
 public:
  // `report` may be null: nothing is written (tests read the RunResult).
  Harness(HarnessOptions options, Report* report);
  ~Harness();
  Harness(Harness const&) = delete;
  Harness& operator=(Harness const&) = delete;

  RunResult run(Scenario const& scenario);
  // The same run kept open between calls, for a caller that plays steps in turns on one agent (a fuzzer
  // that starts the agent once for many inputs): `open` plays the scenario as `run` does but for its end
  // (7), `playSteps` plays the steps appended to the scenario since, from index `from` on, `close` ends the
  // run as `run` does and answers its result. The scenario outlives the open run; one run is open at most.
  void open(Scenario const& scenario);
  bool isOpen() const;
  void playSteps(std::size_t from);
  // The result of the open run so far.
  RunResult const& openResult() const;
  // The top agent of the open run (null while none runs), for a test that reads it by name.
  Qit::Ptr<KeldaCentral::FeatureAgentBase> openAgent() const;
  RunResult close();

  static constexpr char const* agentTypeName = "KeldaL2::KeldaL2Agent";

  // The run under way and what a record's handler works with (HarnessRun.h, the harness's own).
  struct Run;
  using Call = HarnessCall;
  friend struct HarnessCall;

 private:
  // One line of the run: reported, recorded, and for a failure or what did not run, listed with the place
  // of the step's value (or `place`, the expectation's own).
  void line(Run& r, std::string const& outcome, std::string const& text, std::size_t index = SIZE_MAX,
            Place const* place = nullptr);
  // Runs `f` (which runs the loop); a broken invariant or an exception that reaches the host stops the
  // agent: reported, and the agent is no longer driven. False when that happened.
  template <class F>
  bool guarded(Run& r, std::string const& what, F f, std::size_t index = SIZE_MAX);
  bool agentRunning(Run const& r) const;
  std::string agentState(Run const& r) const;
  void setUpSubAgents(Run& r);
  void startWorld(Run& r);
  void startAgent(Run& r);
  void stopAgent(Run& r);
  void reviewStages(Run& r);
  void readStaging(Run& r);
  void warmRestart(Run& r, std::size_t index);
  void insertChip(Run& r, ChipSpec const& spec, bool fromImage, std::size_t index = SIZE_MAX);
  void removeChip(Run& r, std::uint32_t module, std::size_t index = SIZE_MAX, bool atEnd = false);
  void announceChip(Run& r, ChipSpec const& spec, std::size_t index);
  void armFaults(Run& r, std::uint32_t module, FaultSpec const& faults, std::size_t index);
  void bootChips(Run& r);
  // The static MACs of the run's bridging configuration (the scenario's `staticMacs` from the start, then
  // the `staticMac` steps): handed to the MAC address state machine once the chips are up at every start
  // of an agent, cold or warm, as the forwarding library does; a warm start's reconciliation has kept those
  // the chips hold, and the others (configured while no agent ran) are programmed.
  void configureStaticMacs(Run& r);
  void advance(Run& r, double seconds, std::size_t index = SIZE_MAX);
  // Runs one step by the handler of its kind (HarnessSteps.cpp), then lets the boot stages move on.
  void runStep(Run& r, Step const& step, std::size_t index);
  void finish(Run& r);
  ChipRecord chipRecord(Run const& r, std::uint32_t module, bool restored) const;
  // The counters of a chip present ("l2Entries", the traffic counters, "l2Inserts" and "l2Deletes": the L2
  // insert and delete messages it took in this process; each agree table's entries, and the writes it took
  // since the running agent started).
  std::map<std::string, std::uint64_t> chipCounts(Run const& r, std::uint32_t module) const;

  // What an open run holds (Harness.cpp).
  struct Open;

  HarnessOptions options_;
  Report* report_;
  Plugin plugin_;
  ChipBank chips_;
  std::unique_ptr<Open> open_;
};

}  // namespace KeldaHost
