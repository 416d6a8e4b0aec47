// A "portLearning" step: the operator turns learning on a front-panel port on or off (the MAC address state
// machine writes its learn status).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct PortLearningStep {
  std::string interface;
  bool enabled = false;
};

PortLearningStep readPortLearning(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, PortLearningStep const& step);

}  // namespace KeldaHost
