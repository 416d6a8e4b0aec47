// A "vxlanLearning" step (true or false): the data path learns behind remote VTEPs, or does not.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct VxlanLearningStep {
  bool enabled = true;
};

VxlanLearningStep readVxlanLearning(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, VxlanLearningStep const& step);

}  // namespace KeldaHost
