// An "mlagInterface" step: an MLAG interface's front-panel ports on this switch (none: the interface goes).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct MlagInterfaceStep : MlagInterfaceSpec {
  static constexpr char const* kKind = "mlagInterface";
  static MlagInterfaceStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, MlagInterfaceStep const& step);

}  // namespace KeldaHost
