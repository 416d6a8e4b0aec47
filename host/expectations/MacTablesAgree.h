// The "macTablesAgree" expectation: software and every chip hold the same MACs, nothing pending or stale.
#pragma once

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct MacTablesAgreeExpectation {
  static constexpr char const* kKey = "macTablesAgree";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
};

void check(ExpectationCheck const& check, MacTablesAgreeExpectation const& e);

}  // namespace KeldaHost
