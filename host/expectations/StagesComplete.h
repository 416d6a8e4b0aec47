// The "stagesComplete" expectation: the running agent has reported a boot stage complete, one expectation
// per stage.
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct StageCompleteExpectation {
  std::string stage;
};

void readStagesCompleteExpectation(Checker const& c, json const& v, std::string const& path,
                                   std::vector<Expectation>& out);
void check(ExpectationCheck const& check, StageCompleteExpectation const& e);

}  // namespace KeldaHost
