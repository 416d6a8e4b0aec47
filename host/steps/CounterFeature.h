// A "counterFeature" step: a counter feature of the flex counter configuration turned on or off; the
// harness's counter pool answers what the agent files for it.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct CounterFeatureStep : CounterFeatureSpec {
  static constexpr char const* kKind = "counterFeature";
  static CounterFeatureStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, CounterFeatureStep const& step);

}  // namespace KeldaHost
