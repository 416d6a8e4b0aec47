/*
 * States a fact without parameters, so the value must be true and the record stays empty. The
 * comparison itself is done by macDifferences, and agree() turns its differences, or its reason
 * for not comparing, into the result.
 */
#include "expectations/MacTablesAgree.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void MacTablesAgreeExpectation::read(Checker const& c, json const& v, std::string const& path,
                                     std::vector<Expectation>& out) {
  requireTrue(c, v, path);
  out.push_back({c.place(v, path), MacTablesAgreeExpectation{}});
}

void check(ExpectationCheck const& check, MacTablesAgreeExpectation const&) {
  std::string why;
  auto const diffs = macDifferences(check.c, &why);
  agree(check, "software and every chip hold the same MACs", diffs, why);
}

}  // namespace KeldaHost
