// A "showMac" step (true): the software MAC table printed as "show mac" prints it.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct ShowMacStep {
  static constexpr char const* kKind = "showMac";
  static ShowMacStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, ShowMacStep const& step);

}  // namespace KeldaHost
