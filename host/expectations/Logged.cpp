/*
 * Makes one expectation per message name and looks it up among the names logged in the run. The
 * name must match exactly, and how often or when the message was raised plays no part.
 */
#include "expectations/Logged.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void LoggedExpectation::read(Checker const& c, json const& v, std::string const& path,
                             std::vector<Expectation>& out) {
  c.array(v, path, "log message names");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string ip = Checker::at(path, i);
    out.push_back({c.place(v[i], ip), LoggedExpectation{c.nonEmptyText(v[i], ip)}});
  }
}

void check(ExpectationCheck const& check, LoggedExpectation const& e) {
  std::string const what = e.name + " logged";
  auto const it = check.c.r.logged.find(e.name);
  check(it != check.c.r.logged.end(), what, "no " + e.name + " in this run");
}

}  // namespace KeldaHost
