// The "l2mcTablesAgree" expectation: every chip's L2MC table holds what the group manager's shadow of it
// holds, and no group is pending.
#pragma once

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct L2mcTablesAgreeExpectation {
  static constexpr char const* kKey = "l2mcTablesAgree";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
};

void check(ExpectationCheck const& check, L2mcTablesAgreeExpectation const& e);

}  // namespace KeldaHost
