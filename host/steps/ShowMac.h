// A "showMac" step (true): the software MAC table printed as "show mac" prints it.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct ShowMacStep {};

ShowMacStep readShowMac(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, ShowMacStep const& step);

}  // namespace KeldaHost
