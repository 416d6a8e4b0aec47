/*
 * Compares the complete list of present chips with the listed modules, so an extra chip fails the
 * expectation just as a missing one does.
 */
#include "expectations/Chips.h"

#include <set>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void ChipsExpectation::read(Checker const& c, json const& v, std::string const& path,
                            std::vector<Expectation>& out) {
  c.array(v, path, "module ids");
  std::set<std::uint32_t> modules;
  // The set drops repeats and sorts, so [3, 1, 3] becomes 1, 3. The check compares the vectors
  // element by element and so relies on chips() being walked in increasing order too.
  for (std::size_t i = 0; i < v.size(); ++i) modules.insert(c.uint(v[i], Checker::at(path, i), 0, 63));
  out.push_back({c.place(v, path), ChipsExpectation{{modules.begin(), modules.end()}}});
}

void check(ExpectationCheck const& check, ChipsExpectation const& e) {
  std::vector<std::uint32_t> have;
  for (auto const& [m, chip] : check.c.chips().chips()) have.push_back(m);
  auto chipsText = [&](std::vector<std::uint32_t> const& m) {
    return m.empty() ? std::string("no chip") : (m.size() == 1 ? "chip " : "chips ") + listText(m, " ", "");
  };
  check(have == e.modules, chipsText(e.modules) + " present", chipsText(have));
}

}  // namespace KeldaHost
