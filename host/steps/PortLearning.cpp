#include "steps/PortLearning.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

PortLearningStep PortLearningStep::read(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "enabled"});
  PortLearningStep step;
  step.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  json const& on = c.required(v, path, "enabled");
  if (!on.is_boolean()) c.fail(on, Checker::sub(path, "enabled"), "found " + typeName(on), "true or false");
  step.enabled = on.get<bool>();
  return step;
}

namespace {

void hand(HarnessCall const& c, std::string const& interface, bool enabled, std::string const& why) {
  toMacStateMachine(c,
                    std::string("learning ") + (enabled ? "enabled" : "disabled") + " on " + interface + why,
                    [&](OzoHelper::OzoHelperMacAddrSm& helper) {
                      helper.enableLearning(Nexo::IntfId(interface), enabled);
                    });
}

}  // namespace

void play(HarnessCall const& c, PortLearningStep const& step) {
  // The configuration keeps it whether or not an agent runs to take it now.
  if (step.enabled) {
    c.r.learningOff.erase(step.interface);
  } else {
    c.r.learningOff.insert(step.interface);
  }
  hand(c, step.interface, step.enabled, "");
}

void replayPortLearning(HarnessCall const& c) {
  for (std::string const& port : c.r.learningOff)
    hand(c, port, false, " (configured, handed to the new agent)");
}

}  // namespace KeldaHost
