// An "agingTime" step: the MAC aging time in seconds (0: no aging).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct AgingTimeStep {
  int seconds = 0;
};

AgingTimeStep readAgingTime(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, AgingTimeStep const& step);

}  // namespace KeldaHost
