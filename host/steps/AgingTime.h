// An "agingTime" step: the MAC aging time in seconds (0: no aging).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct AgingTimeStep {
  static constexpr char const* kKind = "agingTime";
  static AgingTimeStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  int seconds = 0;
};

void play(HarnessCall const& c, AgingTimeStep const& step);

}  // namespace KeldaHost
