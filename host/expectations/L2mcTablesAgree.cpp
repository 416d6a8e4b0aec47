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
  auto const diffs = l2mcDifferences(check.c, &why);
  agree(check, "every chip's L2MC table holds what software holds", diffs, why);
}

}  // namespace KeldaHost
