// The "softwareMacs" expectation: the software MAC table holds this many entries.
#pragma once

#include <cstdint>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct SoftwareMacsExpectation {
  static constexpr char const* kKey = "softwareMacs";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::uint64_t count = 0;
};

void check(ExpectationCheck const& check, SoftwareMacsExpectation const& e);

}  // namespace KeldaHost
