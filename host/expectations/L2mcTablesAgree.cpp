/*
 * Hands the L2MC comparison of the run to agree(), which decides the outcome from the differences
 * and the reason alone. Groups reported as kept only extend the wording, so they never make the
 * expectation fail.
 */
#include "expectations/L2mcTablesAgree.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void L2mcTablesAgreeExpectation::read(Checker const& c, json const& v, std::string const& path,
                                      std::vector<Expectation>& out) {
  requireTrue(c, v, path);
  out.push_back({c.place(v, path), L2mcTablesAgreeExpectation{}});
}

void check(ExpectationCheck const& check, L2mcTablesAgreeExpectation const&) {
  std::string why;
  std::vector<std::string> kept;
  auto const diffs = l2mcDifferences(check.c, &why, &kept);
  std::string what = "every chip's L2MC table holds what software holds";
  if (!kept.empty()) {
    std::string named;
    // At most ten kept groups are named; with 13 the text ends in "and 3 more".
    for (std::size_t i = 0; i < kept.size() && i < 10; ++i) named += (i ? ", " : "") + kept[i];
    if (kept.size() > 10) named += ", and " + std::to_string(kept.size() - 10) + " more";
    what += " (a freed group kept on the chip, no MAC pointing at it: " + named + ")";
  }
  agree(check, what, diffs, why);
}

}  // namespace KeldaHost
