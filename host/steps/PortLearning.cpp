#include "steps/PortLearning.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

PortLearningStep readPortLearning(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "enabled"});
  PortLearningStep step;
  step.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  json const& on = c.required(v, path, "enabled");
  if (!on.is_boolean()) c.fail(on, Checker::sub(path, "enabled"), "found " + typeName(on), "true or false");
  step.enabled = on.get<bool>();
  return step;
}

void play(HarnessCall const& c, PortLearningStep const& step) {
  toMacStateMachine(c, std::string("learning ") + (step.enabled ? "on" : "off") + " on " + step.interface,
                    [&](OzoHelper::OzoHelperMacAddrSm& helper) {
                      helper.enableLearning(Nexo::IntfId(step.interface), step.enabled);
                    });
}

}  // namespace KeldaHost
