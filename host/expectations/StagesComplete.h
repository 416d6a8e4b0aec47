// The "stagesComplete" expectation: the running agent has reported a boot stage complete, one expectation
// per stage.
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct StageCompleteExpectation {
  static constexpr char const* kKey = "stagesComplete";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::string stage;
};

void check(ExpectationCheck const& check, StageCompleteExpectation const& e);

}  // namespace KeldaHost
