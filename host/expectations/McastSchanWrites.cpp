/*
 * Compares the group manager's own count of L2MC writes with the number in the scenario. The count
 * is read when the check runs, so its place among the steps matters.
 */
#include "expectations/McastSchanWrites.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void McastSchanWritesExpectation::read(Checker const& c, json const& v, std::string const& path,
                                       std::vector<Expectation>& out) {
  out.push_back({c.place(v, path), McastSchanWritesExpectation{c.uint(v, path, 0, 0xffffffffu)}});
}

void check(ExpectationCheck const& check, McastSchanWritesExpectation const& e) {
  std::string const what = std::to_string(e.count) + " L2MC write(s) sent by the group manager";
  KeldaL2::McastGroupFace const* groups = check.c.agentRunning() ? mcastGroupsOf(check.c.r.agent) : nullptr;
  if (!groups) {
    check.notRun(what, "the agent has no multicast group manager");
    return;
  }
  std::uint64_t const have = groups->schanWrites();
  // The match is exact: with 3 expected, 4 writes fail just as 2 do, and the number found is
  // reported.
  check(have == e.count, what, std::to_string(have));
}

}  // namespace KeldaHost
