/*
 * Accepts nothing but the literal true and leaves the restart to the call.
 */
#include "steps/WarmRestart.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

WarmRestartStep WarmRestartStep::read(Checker const& c, json const& v, std::string const& path) {
  // Compares the whole JSON value, so false and the string "true" are both refused.
  if (v != json(true)) c.fail(v, path, "found " + typeName(v), "true");
  return {};
}

void play(HarnessCall const& c, WarmRestartStep const&) { c.warmRestart(); }

}  // namespace KeldaHost
