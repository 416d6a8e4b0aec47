// The "macsKept" expectation: every MAC that all the chips held when this process found them (an earlier
// process's chips) is still in software and on every chip present.
#pragma once

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct MacsKeptExpectation {
  static constexpr char const* kKey = "macsKept";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
};

void check(ExpectationCheck const& check, MacsKeptExpectation const& e);

}  // namespace KeldaHost
