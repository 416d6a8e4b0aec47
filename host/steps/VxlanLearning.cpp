/*
 * Records whether learning is on, then passes the change to the agent's VTEP helper and runs the
 * loop until idle before reporting. Without an agent the setting is still kept in the run, and the
 * step is reported as "not run".
 */
#include "steps/VxlanLearning.h"

#include "HarnessVxlan.h"
#include "Ozo/OzoHelperVtep.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

VxlanLearningStep VxlanLearningStep::read(Checker const& c, json const& v, std::string const& path) {
  // The type is tested first because get<bool>() on another type raises the JSON library's own
  // error, which lacks the step's path.
  if (!v.is_boolean()) c.fail(v, path, "found " + typeName(v), "true or false");
  return VxlanLearningStep{v.get<bool>()};
}

void play(HarnessCall const& c, VxlanLearningStep const& step) {
  VxlanRun& x = *c.r.vxlan;
  x.learning = step.enabled;
  std::string const what =
      std::string("data-path learning behind remote VTEPs ") + (x.learning ? "on" : "off");
  std::string why;
  KeldaL2::LibraryFace const* const unicast = vxlanAgent(c, &why);
  if (!unicast) {
    c.line("not run", what + ": " + why);
    return;
  }
  if (!c.guarded(what, [&] {
        OzoHelper::OzoHelperVtep& vtep = *unicast->vtepHelper();
        if (x.learning) {
          // On and off each have their own value, raised by one per request: 3 becomes 4. Asking
          // for the same state twice is therefore still a change.
          vtep.dataPathLearningEnableConfigIs(vtep.dataPathLearningEnableConfig() + 1);
        } else {
          vtep.dataPathLearningDisableConfigIs(vtep.dataPathLearningDisableConfig() + 1);
        }
        Qit::activityManager()->runUntilIdle();
      }))
    return;
  c.line("ok", what);
}

}  // namespace KeldaHost
