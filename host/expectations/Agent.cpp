/*
 * Takes the state an "expect" step names and later compares it, as text, with the state the run
 * reports. The two spellings must match exactly for the expectation to hold.
 */
#include "expectations/Agent.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void AgentExpectation::read(Checker const& c, json const& v, std::string const& path,
                            std::vector<Expectation>& out) {
  std::string a = c.text(v, path);
  // The check compares plain strings, so another word let through here could only show up later as
  // a failed expectation instead of a refused scenario.
  if (a != "active" && a != "absent") c.fail(v, path, "found " + typeName(v), "\"active\" or \"absent\"");
  out.push_back({c.place(v, path), AgentExpectation{a}});
}

void check(ExpectationCheck const& check, AgentExpectation const& e) {
  std::string have = check.c.agentState();
  check(have == e.state, "agent " + e.state, "agent " + have);
}

}  // namespace KeldaHost
