// A "faults" step: faults armed on the chip of a module (as a chip's "faults" key arms them when it is
// inserted).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct FaultsStep : FaultSpec {
  static constexpr char const* kKind = "faults";
  static FaultsStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, FaultsStep const& step);

}  // namespace KeldaHost
