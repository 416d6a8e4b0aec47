// An "advance" step: seconds to let pass (0 to 1e6), the loop running through them.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct AdvanceStep {
  static constexpr char const* kKind = "advance";
  static AdvanceStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  double seconds = 0;
};

void play(HarnessCall const& c, AdvanceStep const& step);

}  // namespace KeldaHost
