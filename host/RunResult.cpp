/*
 * Renders a finished run as JSON for scripts and as a table for people, changing nothing in the
 * record. Both forms take their step totals from stepCounts() and their verdict from passed() and
 * exitStatus(), so the two agree. stepCounts() reduces the many lines a step may have to one
 * outcome per scenario step, which is why its totals can differ from the lengths of the failure
 * and not-run lists.
 */
#include "RunResult.h"

#include <cstdio>
#include <sstream>

namespace KeldaHost {

namespace {

std::string joined(std::vector<std::string> const& v, char const* sep) {
  std::string out;
  for (auto const& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

// Fills up to the width but never cuts: a longer cell pushes the rest of its row to the right.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string stagedText(std::map<std::uint32_t, std::string> const& staged) {
  if (staged.empty()) return "no chip reported";
  std::string out;
  for (auto const& [m, stage] : staged)
    out += (out.empty() ? "" : ", ") + ("chip " + std::to_string(m) + " " + stage);
  return out;
}

}  // namespace

nlohmann::json RunResult::toJson() const {
  using nlohmann::json;
  json j;
  j["scenario"] = scenario;
  j["file"] = file;
  j["plugin"] = plugin;
  j["started"] = started;
  j["typesListed"] = typesListed;
  j["typesUnregistered"] = typesUnregistered;
  // Optional values stay in the output as null when absent, so a script finds the key either way;
  // agentStopped and a step's where and answer are left out instead.
  j["runDir"] = runDir.empty() ? json(nullptr) : json(runDir);
  j["dmaNamespace"] = dmaNamespace;
  j["warm"] = warm;
  j["dmaFound"] = dmaFound;
  // Made an array up front: with no sub-agents the output holds [] and not null. The other lists
  // built by a loop do the same.
  j["subAgents"] = json::array();
  for (auto const& a : subAgents) {
    j["subAgents"].push_back(json{{"type", a.type}, {"madeBy", a.madeBy}});
  }
  j["agent"] = agent;
  if (!agentStopped.empty()) j["agentStopped"] = agentStopped;
  j["stagesComplete"] = stagesComplete;
  json staging;
  // The pairs hold pointers, so the staging maps are not copied.
  for (auto const& [table, staged] : {std::pair{"l2x", &l2xStaged}, std::pair{"l2mc", &l2mcStaged}}) {
    json t = json::object();
    // JSON object keys are text, so module 3 becomes "3".
    for (auto const& [m, stage] : *staged) t[std::to_string(m)] = stage;
    staging[table] = t;
  }
  staging["l2xReference"] = l2xReference ? json(*l2xReference) : json(nullptr);
  j["staging"] = staging;
  j["steps"] = json::array();
  for (auto const& s : steps) {
    // Steps count from 1 for readers: index 0 is written as 1. The harness's own lines carry
    // SIZE_MAX, which adding 1 would wrap to 0, so they get null.
    json js{{"step", s.index == SIZE_MAX ? json(nullptr) : json(s.index + 1)},
            {"kind", s.kind},
            {"time", s.time},
            {"outcome", s.outcome},
            {"text", s.text}};
    if (!s.where.empty() && s.outcome != "ok") js["where"] = s.where;
    if (!s.answer.empty()) js["answer"] = s.answer;
    j["steps"].push_back(js);
  }
  j["chips"] = json::array();
  for (auto const& c : chips) {
    j["chips"].push_back({{"module", c.module},
                          {"model", c.model},
                          {"chipType", c.chipType},
                          {"family", c.family},
                          {"hver", c.hver},
                          {"genId", c.genId},
                          {"restored", c.restored},
                          {"messages", c.messages},
                          {"errors", c.errors},
                          {"entries", c.entries},
                          {"counts", c.counts}});
  }
  j["softwareMacs"] = softwareMacs ? json(*softwareMacs) : json(nullptr);
  j["vlanMappingAnswers"] = json::array();
  for (auto const& a : vlanMappingAnswers) {
    j["vlanMappingAnswers"].push_back({{"interface", a.interface},
                                       {"vlan", a.vlan},
                                       {"to", a.to},
                                       {"direction", a.direction},
                                       {"answer", a.answer}});
  }
  StepCounts const counts = stepCounts();
  j["stepCounts"] = {
      {"steps", scenarioSteps}, {"held", counts.held}, {"failed", counts.failed}, {"notRun", counts.notRun}};
  j["failures"] = failures;
  j["notRun"] = notRun;
  j["passed"] = passed();
  j["exitStatus"] = exitStatus();
  return j;
}

RunResult::StepCounts RunResult::stepCounts() const {
  // A step without a single line keeps "unreached" and is counted as not run below, as when the
  // run ended before it.
  std::vector<std::string> worst(scenarioSteps, "unreached");  // per step: ok, not run, failed
  for (auto const& s : steps) {
    // Also drops the harness's own lines, whose SIZE_MAX index would reach outside the vector.
    if (s.index >= scenarioSteps) continue;
    std::string& w = worst[s.index];
    // The first line sets the outcome, and later ones can only worsen it: "ok", "not run", "ok"
    // ends as "not run", and a "failed" line wins wherever it comes.
    if (s.outcome == "failed" || w == "unreached" || (s.outcome == "not run" && w == "ok")) w = s.outcome;
  }
  StepCounts c;
  for (auto const& w : worst) {
    if (w == "ok") ++c.held;
    if (w == "failed") ++c.failed;
    if (w == "not run" || w == "unreached") ++c.notRun;
  }
  return c;
}

std::string RunResult::summaryTable() const {
  std::ostringstream o;
  o << "summary of " << scenario << "\n";
  // Without a start there are no chips or agent to show, but the step counts and the result still
  // follow: five steps with no lines read as 5 not run, exit status 2.
  if (!started) {
    o << "  the run did not start\n";
  } else {
    o << "  chips:\n";
    // These widths must match those of the chip rows below, or the headings no longer stand over
    // their columns.
    o << "    " << padded("module", 8) << padded("model", 7) << padded("type", 6) << padded("family", 15)
      << padded("gen", 5) << padded("hver", 6) << padded("messages", 10) << padded("errors", 8)
      << "entries\n";
    if (chips.empty()) o << "    (none)\n";
    for (auto const& c : chips) {
      std::string entries;
      for (auto const& [mem, n] : c.entries)
        entries += (entries.empty() ? "" : " ") + mem + "=" + std::to_string(n);
      if (entries.empty()) entries = "none";
      // The star is added before padding, so "3*" still fills 8 characters and the columns stay
      // aligned.
      o << "    " << padded(std::to_string(c.module) + (c.restored ? "*" : ""), 8)
        << padded(std::to_string(c.model), 7) << padded(std::to_string(c.chipType), 6) << padded(c.family, 15)
        << padded(std::to_string(c.genId), 5) << padded(std::to_string(c.hver), 6)
        << padded(std::to_string(c.messages), 10) << padded(std::to_string(c.errors), 8) << entries << "\n";
      if (!c.counts.empty()) {
        std::string counts;
        for (auto const& [name, n] : c.counts)
          counts += (counts.empty() ? "" : " ") + name + "=" + std::to_string(n);
        // The blank cell is as wide as the module column, so this second row starts under the
        // model.
        o << "    " << padded("", 8) << "L2 table and traffic: " << counts << "\n";
      }
    }
    bool anyRestored = false;
    for (auto const& c : chips) anyRestored = anyRestored || c.restored;
    // The star is explained only when a row above carries one.
    if (anyRestored) o << "    (* found in the DMA memory of an earlier process)\n";
    if (!subAgents.empty()) {
      o << "  sub-agents:";
      for (std::size_t i = 0; i < subAgents.size(); ++i) {
        o << (i ? ", " : " ") << subAgents[i].type << " " << subAgents[i].madeBy;
      }
      o << "\n";
    }
    o << "  agent: " << agent << (agentStopped.empty() ? "" : " while " + agentStopped) << "\n";
    o << "  boot stages complete: " << (stagesComplete.empty() ? "none" : joined(stagesComplete, ", "))
      << "\n";
    o << "  L2X staging: " << stagedText(l2xStaged) << "; reference "
      << (l2xReference ? "chip " + std::to_string(*l2xReference) : std::string("none")) << "\n";
    o << "  L2MC staging: " << stagedText(l2mcStaged) << "\n";
    o << "  DMA namespace " << dmaNamespace << (warm ? " (warm start)" : " (cold start)") << ": "
      << dmaFound.size() << " block(s) found at start\n";
  }
  // Counts steps, while the FAILED and NOT RUN rows below print the recorded texts, which may be
  // more than one for a step.
  StepCounts const counts = stepCounts();
  o << "  steps: " << scenarioSteps << " in the scenario: " << counts.held << " held, " << counts.failed
    << " failed, " << counts.notRun << " not run\n";
  for (auto const& f : failures) o << "  FAILED: " << f << "\n";
  for (auto const& n : notRun) o << "  NOT RUN: " << n << "\n";
  o << "  result: " << (passed() ? "passed" : "FAILED") << " (exit status " << exitStatus() << ")\n";
  return o.str();
}

}  // namespace KeldaHost
