// A "vxlanLearning" step (true or false): the data path learns behind remote VTEPs, or does not.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct VxlanLearningStep {
  static constexpr char const* kKind = "vxlanLearning";
  static VxlanLearningStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  bool enabled = true;
};

void play(HarnessCall const& c, VxlanLearningStep const& step);

}  // namespace KeldaHost
