// A "warmRestart" step (true): the agent stopped and a new one started in this process on the same DMA
// memory and chips.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct WarmRestartStep {};

WarmRestartStep readWarmRestart(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, WarmRestartStep const& step);

}  // namespace KeldaHost
