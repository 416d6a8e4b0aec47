/*
 * Queues one expectation per stage name in a scenario array and looks each up among the stages the
 * agent has completed for "boot". The lookup goes through `ofRunningAgent`, since it asks the
 * world about a running agent.
 */
#include "expectations/StagesComplete.h"

#include <algorithm>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void StageCompleteExpectation::read(Checker const& c, json const& v, std::string const& path,
                                    std::vector<Expectation>& out) {
  c.array(v, path, "stage names");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string ip = Checker::at(path, i);
    out.push_back({c.place(v[i], ip), StageCompleteExpectation{c.nonEmptyText(v[i], ip)}});
  }
}

void check(ExpectationCheck const& check, StageCompleteExpectation const& e) {
  std::string const what = "boot stage " + e.stage + " complete";
  ofRunningAgent(check, what, [&] {
    auto done = check.c.r.world->stagesCompleted("boot", kAgentName);
    // Names must match exactly; a failure lists the stages that are complete, or "no stage".
    check(std::find(done.begin(), done.end(), e.stage) != done.end(), what,
          listText(done, ", ", "no stage") + " complete");
  });
}

}  // namespace KeldaHost
