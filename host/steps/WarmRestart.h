// A "warmRestart" step (true): the agent stopped and a new one started in this process on the same DMA
// memory and chips.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct WarmRestartStep {
  static constexpr char const* kKind = "warmRestart";
  static WarmRestartStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, WarmRestartStep const& step);

}  // namespace KeldaHost
