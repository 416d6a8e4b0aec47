/*
 * Lets the given number of seconds pass through the harness, then reports the step.
 */
#include "steps/Advance.h"

#include <sstream>

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

AdvanceStep AdvanceStep::read(Checker const& c, json const& v, std::string const& path) {
  return AdvanceStep{c.number(v, path, 0, 1e6)};
}

void play(HarnessCall const& c, AdvanceStep const& step) {
  std::ostringstream o;
  // At the default precision of 6, the largest step would print as "1e+06"; 12 digits print
  // 1000000.
  o.precision(12);
  o << step.seconds << " s";
  c.advance(step.seconds);
  c.line("ok", "advanced " + o.str());
}

}  // namespace KeldaHost
