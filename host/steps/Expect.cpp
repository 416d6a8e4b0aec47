/*
 * Reads a list of expectations and has checkExpectations test them against the run when the step
 * is played.
 */
#include "steps/Expect.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

ExpectStep ExpectStep::read(Checker const& c, json const& v, std::string const& path) {
  return ExpectStep{readExpectations(c, v, path)};
}

void play(HarnessCall const& c, ExpectStep const& step) { checkExpectations(c, step.expectations); }

}  // namespace KeldaHost
