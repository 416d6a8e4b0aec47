#include "Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"

namespace KeldaHost {

namespace {

std::string familyOf(std::uint32_t chipType) {
  switch (chipType) {
    case 0:
    case 4: return "TitanChip";
    case 1:
    case 2: return "TorrentChip";
    case 3: return "ZurovIradUraz";
    default: return "?";
  }
}

std::string seconds(double s) {
  std::ostringstream o;
  o << s << " s";
  return o.str();
}

std::string chipText(ChipSpec const& c) {
  std::uint32_t type = KeldaCentral::getChipType(c.model);
  return "model " + std::to_string(c.model) + " (chip type " + std::to_string(type) + ", " + familyOf(type) +
         "), header version " + std::to_string(c.hver) + ", generation " + std::to_string(c.genId);
}

}  // namespace

// The state of the run under way.
struct Harness::Run {
  Scenario const& scenario;
  RunResult result;
  std::unique_ptr<Qit::ManualClockScope> clock;
  std::set<std::uint32_t> restored;  // modules whose chip came from an earlier process's image
  double now() const { return Qit::now() - scenario.start; }
};

Harness::Harness(HarnessOptions options, Report* report) : options_(std::move(options)), report_(report) {}

Harness::~Harness() = default;

void Harness::line(Run& r, std::string const& outcome, std::string const& text, std::size_t index) {
  StepRecord rec;
  rec.index = index;
  rec.kind = index < r.scenario.steps.size() ? stepKindName(r.scenario.steps[index].kind) : "host";
  rec.time = r.clock ? r.now() : 0;
  rec.outcome = outcome;
  rec.text = text;
  std::string where = index < r.scenario.steps.size() ? "step " + std::to_string(index + 1) + " (" + rec.kind + "): " : "";
  if (outcome == "failed") r.result.failures.push_back(where + text);
  if (outcome == "not run") r.result.notRun.push_back(where + text);
  if (report_) report_->step(rec.time, outcome, text);
  r.result.steps.push_back(std::move(rec));
}

ChipRecord Harness::chipRecord(std::uint32_t module, bool restored) const {
  ChipRecord c;
  ChipSim::Chip const* chip = chips_.chip(module);
  ChipSpec const* spec = chips_.spec(module);
  c.module = module;
  c.model = spec->model;
  c.chipType = KeldaCentral::getChipType(spec->model);
  c.family = familyOf(c.chipType);
  c.hver = spec->hver;
  c.genId = spec->genId;
  c.restored = restored;
  c.messages = chip->messages();
  c.errors = chip->errors();
  c.entries = ChipBank::entriesPerMemory(*chip);
  return c;
}

void Harness::insertChip(Run& r, ChipSpec const& spec, bool fromImage, std::size_t index) {
  if (chips_.chip(spec.module)) {
    line(r, "failed", "chip " + std::to_string(spec.module) + " is already in", index);
    return;
  }
  ChipSpec inserted = spec;
  std::string how = "inserted";
  if (fromImage) {
    std::string why;
    if (auto saved = chips_.restore(spec.module, &why)) {
      inserted = *saved;
      r.restored.insert(spec.module);
      auto entries = ChipBank::entriesPerMemory(*chips_.chip(spec.module));
      std::uint64_t n = 0;
      for (auto const& [mem, count] : entries) n += count;
      how = "found as an earlier process left it (" + std::to_string(n) + " entries), inserted";
      if (saved->model != spec.model) {
        line(r, "failed",
             "chip " + std::to_string(spec.module) + " was a model " + std::to_string(saved->model) +
                 " in the earlier process; the scenario says model " + std::to_string(spec.model),
             index);
      }
    } else {
      if (!why.empty()) line(r, "failed", why, index);
      chips_.insert(spec);
      how = "not found in DMA memory, inserted empty";
    }
  } else {
    chips_.insert(spec);
  }
  line(r, "ok", "chip " + std::to_string(spec.module) + " " + how + ": " + chipText(inserted), index);
  // The agent hears of the chip through the system status (once the host services carry it).
  Qit::activityManager()->runUntilIdle();
}

void Harness::removeChip(Run& r, std::uint32_t module, std::size_t index) {
  if (!chips_.chip(module)) {
    line(r, "failed", "chip " + std::to_string(module) + " is not in", index);
    return;
  }
  Qit::activityManager()->runUntilIdle();
  chips_.remove(module);
  r.restored.erase(module);
  line(r, "ok", "chip " + std::to_string(module) + " removed", index);
}

void Harness::advance(Run& r, double secs) {
  // Long advances go in slices, so that a person sees the run move.
  constexpr int kSlices = 20;
  if (secs > 60 && report_) {
    double end = Qit::now() + secs;
    for (int i = 1; i <= kSlices; ++i) {
      double to = i == kSlices ? end : Qit::now() + secs / kSlices;
      Qit::activityManager()->advanceTo(to);
      char text[96];
      std::snprintf(text, sizeof text, "advancing %g s: %d%% (t=%+.3f)", secs, i * 100 / kSlices, r.now());
      report_->progress(text);
    }
  } else {
    Qit::activityManager()->runFor(secs);
  }
}

void Harness::expect(Run& r, Step const& step, std::size_t index) {
  nlohmann::json const& v = step.value;
  std::vector<std::string> failed, notRun, held;
  if (v.contains("agent")) {
    std::string want = v["agent"].get<std::string>();
    std::string have = r.result.agent;
    (have == want ? held : failed).push_back("agent " + want + (have == want ? "" : " (it is " + have + ")"));
  }
  if (v.contains("chips")) {
    std::set<std::uint32_t> want;
    for (auto const& m : v["chips"]) want.insert(m.get<std::uint32_t>());
    std::set<std::uint32_t> have;
    for (auto const& [m, held] : chips_.chips()) have.insert(m);
    std::string text = "chips";
    for (auto m : want) text += " " + std::to_string(m);
    if (want == have) {
      held.push_back(text + " present");
    } else {
      std::string is;
      for (auto m : have) is += " " + std::to_string(m);
      failed.push_back(text + " present (present:" + (is.empty() ? " none" : is) + ")");
    }
  }
  if (v.contains("dmaBlocks")) {
    auto names = DmaMem::blockNames();
    for (auto const& b : v["dmaBlocks"]) {
      std::string name = b.get<std::string>();
      bool found = std::find(names.begin(), names.end(), name) != names.end();
      (found ? held : failed).push_back("DMA block " + name + (found ? "" : " (missing)"));
    }
  }
  if (v.contains("chipEntries")) {
    for (auto it = v["chipEntries"].begin(); it != v["chipEntries"].end(); ++it) {
      std::uint32_t module = static_cast<std::uint32_t>(std::stoul(it.key()));
      ChipSim::Chip const* chip = chips_.chip(module);
      for (auto m = it.value().begin(); m != it.value().end(); ++m) {
        std::string text = "chip " + it.key() + " " + m.key() + " holds " + std::to_string(m.value().get<std::uint64_t>());
        if (!chip) {
          failed.push_back(text + " (no such chip)");
          continue;
        }
        if (!chip->memory(m.key())) {
          failed.push_back(text + " (the chip has no memory " + m.key() + ")");
          continue;
        }
        auto entries = ChipBank::entriesPerMemory(*chip);
        std::uint64_t have = entries.count(m.key()) ? entries[m.key()] : 0;
        (have == m.value().get<std::uint64_t>() ? held : failed)
            .push_back(text + (have == m.value().get<std::uint64_t>() ? "" : " (it holds " + std::to_string(have) + ")"));
      }
    }
  }
  for (char const* key : {"stagesComplete", "staging"}) {
    if (v.contains(key)) notRun.push_back(std::string(key) + ": there is no agent to report it");
  }
  auto join = [](std::vector<std::string> const& parts) {
    std::string out;
    for (auto const& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
  };
  if (!failed.empty()) line(r, "failed", "expected " + join(failed), index);
  if (!notRun.empty()) line(r, "not run", "expected " + join(notRun), index);
  if (failed.empty() && notRun.empty()) line(r, "ok", "expected " + join(held), index);
}

void Harness::runStep(Run& r, Step const& step, std::size_t index) {
  if (step.at >= 0 && r.now() < step.at) advance(r, step.at - r.now());
  if (!step.note.empty() && report_) report_->step(r.now(), "ok", "# " + step.note);
  switch (step.kind) {
    case StepKind::advance:
      advance(r, step.seconds);
      line(r, "ok", "advanced " + seconds(step.seconds), index);
      break;
    case StepKind::insertChip: insertChip(r, step.chip, false, index); break;
    case StepKind::removeChip: removeChip(r, step.module, index); break;
    case StepKind::command:
      line(r, "not run", "command \"" + step.commandText + "\": there is no agent to answer it", index);
      break;
    case StepKind::warmRestart:
      line(r, "not run", "warm restart: there is no agent to restart", index);
      break;
    case StepKind::expect: expect(r, step, index); break;
  }
}

void Harness::finish(Run& r) {
  std::string why;
  if (!chips_.save(&why)) line(r, "failed", "the chips could not be saved for a later process: " + why);
  for (auto const& [module, held] : chips_.chips()) {
    (void)held;
    r.result.chips.push_back(chipRecord(module, r.restored.count(module) != 0));
  }
  std::vector<std::uint32_t> modules;
  for (auto const& [module, held] : chips_.chips()) modules.push_back(module);
  for (auto module : modules) removeChip(r, module);
  line(r, "ok", "stopped");
}

RunResult Harness::run(Scenario const& scenario) {
  Run r{scenario, {}, nullptr, {}};
  r.result.scenario = scenario.name;
  r.result.file = scenario.file;
  r.result.plugin = options_.pluginPath;
  r.result.warm = options_.warm;
  r.result.agent = "absent";
  if (report_) {
    report_->heading("keldal2-host: scenario " + scenario.name + " (" + scenario.file + ")" +
                     (scenario.about.empty() ? "" : ": " + scenario.about));
  }

  // 1. DMA memory.
  if (!options_.dmaNamespace.empty() && !DmaMem::namespaceIs(options_.dmaNamespace)) {
    line(r, "failed", "DMA namespace \"" + options_.dmaNamespace + "\" is not a valid name");
    if (report_) report_->summary(r.result);
    return r.result;
  }
  r.result.dmaNamespace = DmaMem::currentNamespace();
  if (!options_.warm) DmaMem::dropNamespace(r.result.dmaNamespace);
  r.result.dmaFound = DmaMem::blockNames();
  {
    std::string text = "DMA namespace " + r.result.dmaNamespace + ": ";
    if (options_.warm) {
      text += "warm start, " + std::to_string(r.result.dmaFound.size()) + " block(s) left by an earlier process";
      for (std::size_t i = 0; i < r.result.dmaFound.size() && i < 8; ++i) text += (i ? ", " : ": ") + r.result.dmaFound[i];
      if (r.result.dmaFound.size() > 8) text += ", ...";
    } else {
      text += "cold start, emptied";
    }
    line(r, "ok", text);
  }

  // 2. The plug-in.
  if (!plugin_.load(options_.pluginPath)) {
    line(r, "failed", "the plug-in could not be loaded: " + plugin_.error());
    if (report_) report_->summary(r.result);
    return r.result;
  }
  r.result.started = true;
  r.result.typesListed = plugin_.typeNames().size();
  r.result.typesUnregistered = plugin_.unregistered();
  line(r, "ok", "plug-in " + options_.pluginPath + " loaded: " + std::to_string(plugin_.typeNames().size()) +
                    " types listed in .qit.type, " +
                    std::to_string(plugin_.typeNames().size() - plugin_.unregistered().size()) + " registered");
  for (auto const& t : plugin_.unregistered()) line(r, "failed", "type " + t + " is listed but has no type record");

  // 3. The clock.
  r.clock = std::make_unique<Qit::ManualClockScope>(scenario.start);

  // 4. The agent.
  if (!plugin_.canMake(agentTypeName)) {
    line(r, "not run",
         std::string("agent: the plug-in lists no type ") + agentTypeName +
             "; its life cycle, chip hooks, boot stages and debug commands cannot run");
  } else {
    line(r, "not run",
         std::string("agent: the plug-in lists ") + agentTypeName +
             ", but this host has no feature agent life cycle to drive it yet");
  }

  // 5. The chips.
  for (auto const& chip : scenario.chips) insertChip(r, chip, options_.warm);

  // 6. The steps.
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    if (report_ && scenario.steps.size() > 20) {
      report_->progress("step " + std::to_string(i + 1) + " of " + std::to_string(scenario.steps.size()));
    }
    runStep(r, scenario.steps[i], i);
  }

  // 7. The end.
  finish(r);
  r.clock.reset();
  if (report_) report_->summary(r.result);
  return r.result;
}

}  // namespace KeldaHost
