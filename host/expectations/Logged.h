// The "logged" expectation: the run has raised a log message of this name, one expectation per name.
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct LoggedExpectation {
  std::string name;
};

void readLoggedExpectation(Checker const& c, json const& v, std::string const& path,
                           std::vector<Expectation>& out);
void check(ExpectationCheck const& check, LoggedExpectation const& e);

}  // namespace KeldaHost
