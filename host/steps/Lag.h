// A "lag" step: the chip layer makes a port-channel (as a scenario's "lags" hold one), or gives it these
// members.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct LagStep : LagSpec {
  static constexpr char const* kKind = "lag";
  static LagStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, LagStep const& step);

}  // namespace KeldaHost
