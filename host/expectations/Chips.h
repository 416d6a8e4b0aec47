// The "chips" expectation: exactly these modules have a chip present.
#pragma once

#include <cstdint>
#include <vector>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct ChipsExpectation {
  static constexpr char const* kKey = "chips";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::vector<std::uint32_t> modules;  // in increasing order
};

void check(ExpectationCheck const& check, ChipsExpectation const& e);

}  // namespace KeldaHost
