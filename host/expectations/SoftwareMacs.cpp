/*
 * Compares the size of the software MAC table with the number in the scenario, without looking at
 * the chips or at which MACs are held. Without a table to count, the expectation is reported as
 * not run, even when 0 was expected.
 */
#include "expectations/SoftwareMacs.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void SoftwareMacsExpectation::read(Checker const& c, json const& v, std::string const& path,
                                   std::vector<Expectation>& out) {
  out.push_back({c.place(v, path), SoftwareMacsExpectation{c.uint(v, path, 0, 0xffffffffu)}});
}

void check(ExpectationCheck const& check, SoftwareMacsExpectation const& e) {
  std::string const what = std::to_string(e.count) + " MAC(s) in the software table";
  KeldaL2::MacTableFace const* software = check.c.agentRunning() ? macTableOf(check.c.r.agent) : nullptr;
  if (!software) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  std::uint64_t const have = software->macEntryCount();
  check(have == e.count, what, std::to_string(have));
}

}  // namespace KeldaHost
