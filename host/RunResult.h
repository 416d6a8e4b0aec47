// What one host run did: the steps with their outcomes, the chips, the agent's stages and staging records,
// the DMA memory found, and every failure. The harness fills it; people read its summary table, scripts its
// JSON form, end-to-end tests its fields.
//
// Outcomes of a step: "ok"; "failed" (an expectation or a command's answer did not hold, or the step went
// wrong); "not run" (the system lacks what the step needs: the harness says what, and the run fails, since
// a scenario that did not run is no success).
// Exit status: 0 when every step ran and held and software and hardware agree; 1 otherwise; 2 when the run
// could not start (no plug-in) — a refused scenario never gets this far and is 2 as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace KeldaHost {

// One line of a run. A scenario step may have several (an insertion and the hooks it caused, an expectation
// that held and one that did not).
struct StepRecord {
  std::size_t index = SIZE_MAX;  // into Scenario::steps; SIZE_MAX for the harness's own lines (start, stop)
  std::string kind;
  double time = 0;      // seconds after the start
  std::string outcome;  // "ok", "failed", "not run"
  std::string text;     // what happened, one line
  std::string where;    // of a scenario step's line: "<file>:<line>:<column>: <path>" of what it checks
  std::string answer;   // a debug command's answer
};

struct ChipRecord {
  std::uint32_t module = 0;
  std::uint32_t model = 0;
  std::uint32_t chipType = 0;
  std::string family;
  std::uint32_t hver = 0;
  std::uint32_t genId = 0;
  bool restored = false;  // found in DMA memory left by an earlier process
  std::uint64_t messages = 0;
  std::uint64_t errors = 0;
  std::map<std::string, std::uint64_t> entries;  // per memory, entries held (ChipBank::entriesPerMemory)
  // The L2 table's entries ("l2Entries"), what the chip's traffic did in this process ("frames",
  // "learned", "moved", "tableFull", "notLearned", "records") and the L2 insert and delete messages it took
  // in this process ("l2Inserts", "l2Deletes").
  std::map<std::string, std::uint64_t> counts;
};

// Where a sub-agent type the top agent creates by name came from.
struct SubAgentRecord {
  std::string type;    // "KeldaL2::UnicastAgent"
  std::string madeBy;  // "plug-in", "host process" (registered, not by the plug-in), "none"
};

// One answer of the VLAN mapping machine to a vlanMapping step: 0 programmed, 2 not programmed, 3 no egress
// port group left, 4 the machine not ready.
struct VlanMappingAnswer {
  std::string interface;
  std::uint16_t vlan = 0;
  std::uint16_t to = 0;
  std::string direction;  // "ingress" or "egress"
  std::uint32_t answer = 0;
};

struct RunResult {
  std::string scenario;
  std::string file;
  std::string plugin;
  bool started = false;  // the plug-in loaded, so the run went ahead
  std::string refused;   // why the scenario was refused once the plug-in was known (nothing ran then)
  std::size_t typesListed = 0;
  std::vector<std::string> typesUnregistered;
  std::string runDir;  // the run folder, when the run had one
  std::string dmaNamespace;
  bool warm = false;
  std::vector<std::string> dmaFound;      // blocks the namespace held when the run began
  std::vector<SubAgentRecord> subAgents;  // unicast first
  std::string agent;                      // the agent's state at the end: "absent", "active", "stopped", ...
  std::string agentStopped;               // why the agent stopped, when it did
  std::vector<std::string> stagesComplete;
  // Staging records at the end: module to stage name, per table; the L2X reference, if one is chosen.
  std::map<std::uint32_t, std::string> l2xStaged;
  std::map<std::uint32_t, std::string> l2mcStaged;
  std::optional<std::uint32_t> l2xReference;
  std::size_t scenarioSteps = 0;  // the steps of the scenario (the lines of `steps` are more)
  std::vector<StepRecord> steps;
  std::vector<ChipRecord> chips;                      // as they stood before they were removed at the end
  std::optional<std::uint64_t> softwareMacs;          // entries of the agent's software MAC table at the end
  std::vector<VlanMappingAnswer> vlanMappingAnswers;  // in the order the steps asked
  std::vector<std::string> failures;
  std::vector<std::string> notRun;

  bool passed() const { return started && failures.empty() && notRun.empty(); }
  int exitStatus() const { return !started ? 2 : passed() ? 0 : 1; }
  nlohmann::json toJson() const;
  // The table for people: chips, stages, staging, steps, result.
  std::string summaryTable() const;
  // Of the scenario's steps: how many held (every line ok), failed (a line failed) and did not run.
  struct StepCounts {
    std::size_t held = 0, failed = 0, notRun = 0;
  };
  StepCounts stepCounts() const;
};

}  // namespace KeldaHost
