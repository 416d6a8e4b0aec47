// A "portDown" step: a front-panel port's link goes down (its MACs are flushed; frames on it are dropped).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct PortDownStep {
  static constexpr char const* kKind = "portDown";
  static PortDownStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::string interface;
};

void play(HarnessCall const& c, PortDownStep const& step);

}  // namespace KeldaHost
