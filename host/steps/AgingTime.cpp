/*
 * Hands the aging time to the MAC state machine helper through `toMacStateMachine`, which also
 * gets the text describing the step.
 */
#include "steps/AgingTime.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

AgingTimeStep AgingTimeStep::read(Checker const& c, json const& v, std::string const& path) {
  // The upper limit of 1000000 keeps the cast to `int` from overflowing.
  return AgingTimeStep{static_cast<int>(c.uint(v, path, 0, 1000000))};
}

void play(HarnessCall const& c, AgingTimeStep const& step) {
  toMacStateMachine(c, "aging time " + std::to_string(step.seconds) + " s",
                    [&](OzoHelper::OzoHelperMacAddrSm& helper) { helper.configureAgingTime(step.seconds); });
}

}  // namespace KeldaHost
