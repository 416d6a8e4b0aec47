// An "mlag" step: the MLAG status the host's MLAG library publishes, its state number and its peer link.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct MlagStep : MlagSpec {
  static constexpr char const* kKind = "mlag";
  static MlagStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, MlagStep const& step);

}  // namespace KeldaHost
