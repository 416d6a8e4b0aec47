/*
 * Sends a command to the running agent and judges the answer. A step is either a bare string or an
 * object that may add a type and texts the answer must hold. `play` reports "not run" without an
 * agent; otherwise it tells an undelivered command, an empty answer and an answer lacking a wanted
 * text apart.
 */
#include "steps/Command.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

CommandStep CommandStep::read(Checker const& c, json const& v, std::string const& path) {
  CommandStep step;
  // The short form sets the text alone; the type keeps its default and no particular content is
  // expected.
  if (v.is_string()) {
    step.text = c.nonEmptyText(v, path);
    return step;
  }
  c.object(v, path, {"text", "type", "expect"});
  step.text = c.nonEmptyText(c.required(v, path, "text"), Checker::sub(path, "text"));
  if (auto it = v.find("type"); it != v.end()) step.type = c.nonEmptyText(*it, Checker::sub(path, "type"));
  if (auto it = v.find("expect"); it != v.end())
    step.answerHolds = c.texts(*it, Checker::sub(path, "expect"));
  return step;
}

void play(HarnessCall const& c, CommandStep const& step) {
  Harness::Run& r = c.r;
  std::string what = "command \"" + step.text + "\"";
  if (!c.agentRunning()) {
    c.line("not run", what + ": there is no running agent to answer it (" + c.noAgent() + ")");
    return;
  }
  std::string answer;
  bool delivered = false;
  // `commandDelivered` is asked right after the command it refers to, inside the same guarded
  // call. If that call does not succeed, no answer is judged or stored.
  if (!c.guarded(what + " was sent", [&] {
        answer = r.world->command(step.type, step.text);
        delivered = r.world->commandDelivered();
      })) {
    return;
  }
  std::vector<std::string> missing;
  for (auto const& want : step.answerHolds) {
    // Quoted as in the scenario file, so that a text of several lines reads on one.
    if (answer.find(want) == std::string::npos) missing.push_back(json(want).dump());
  }
  std::string text = what + " (" + step.type + ")";
  // Delivery is tested first because an undelivered command also leaves no answer, and the two
  // need different messages.
  if (!delivered) {
    c.line("failed",
           text + ": expected an answer, found none: the agent took no request of this command type");
  } else if (answer.empty()) {
    // Silence fails the step even when the scenario expects no particular text.
    c.line("failed", text + ": expected an answer, found none: the agent took the request and wrote nothing");
  } else if (!missing.empty()) {
    std::string list;
    for (auto const& m : missing) list += (list.empty() ? "" : ", ") + m;
    c.line("failed", text + ": expected an answer holding " + list + ", found " +
                         std::to_string(answer.size()) + " bytes without " +
                         (missing.size() > 1 ? "them" : "it"));
  } else {
    c.line("ok", text + ": answered, " + std::to_string(answer.size()) + " bytes");
  }
  // The answer is stored after all the branches, so a failed step keeps it too. `back()` needs the
  // list of steps to hold this step's entry by now.
  r.result.steps.back().answer = answer;
  if (c.report() && !answer.empty()) c.report()->answer(answer);
}

}  // namespace KeldaHost
