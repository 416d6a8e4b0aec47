// The "mcastSchanWrites" expectation: the L2MC writes the group manager has sent since the agent started.
#pragma once

#include <cstdint>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct McastSchanWritesExpectation {
  static constexpr char const* kKey = "mcastSchanWrites";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::uint64_t count = 0;
};

void check(ExpectationCheck const& check, McastSchanWritesExpectation const& e);

}  // namespace KeldaHost
