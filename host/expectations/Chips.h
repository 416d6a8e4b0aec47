// The "chips" expectation: exactly these modules have a chip present.
#pragma once

#include <cstdint>
#include <vector>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct ChipsExpectation {
  std::vector<std::uint32_t> modules;  // in increasing order
};

void readChipsExpectation(Checker const& c, json const& v, std::string const& path,
                          std::vector<Expectation>& out);
void check(ExpectationCheck const& check, ChipsExpectation const& e);

}  // namespace KeldaHost
