// The "logged" expectation: the run has raised a log message of this name, one expectation per name.
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct LoggedExpectation {
  static constexpr char const* kKey = "logged";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::string name;
};

void check(ExpectationCheck const& check, LoggedExpectation const& e);

}  // namespace KeldaHost
