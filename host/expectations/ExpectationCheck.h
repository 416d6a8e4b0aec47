// An expectation as it is checked, and what several kinds' checks share: listing items, a comparison of
// software and chips, and a fact only a running agent reports.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "HarnessRun.h"

namespace KeldaHost {

// What holds is gathered for the step's one line; what fails, or cannot be checked, gets a line of its own
// at the expectation's place.
struct ExpectationCheck {
  Harness::Call const& c;
  Place const& place;
  std::vector<std::string>& held;

  void operator()(bool ok, std::string const& what, std::string const& found) const {
    if (ok) {
      held.push_back(what);
    } else {
      c.line("failed", "expected " + what + ", found " + found, &place);
    }
  }
  void notRun(std::string const& what, std::string const& why) const {
    c.line("not run", what + ": not checked, " + why, &place);
  }
};

// The items as text with `sep` between them; `none` when there is none.
template <class Items>
std::string listText(Items const& items, char const* sep, std::string const& none) {
  std::string out;
  for (auto const& item : items) {
    std::ostringstream o;
    o << item;
    out += (out.empty() ? "" : sep) + o.str();
  }
  return out.empty() ? none : out;
}

// The differences of a comparison of software and chips, the first ten of them named; a `why` that is not
// empty says why nothing could be compared.
void agree(ExpectationCheck const& check, std::string const& what, std::vector<std::string> const& diffs,
           std::string const& why);

// What the running agent reports of itself: `what` is checked by `ask` only while an agent runs.
template <class F>
void ofRunningAgent(ExpectationCheck const& check, std::string const& what, F ask) {
  if (!check.c.agentRunning()) {
    check.notRun(what, "there is no running agent to report it (" + check.c.noAgent() + ")");
    return;
  }
  ask();
}

}  // namespace KeldaHost
