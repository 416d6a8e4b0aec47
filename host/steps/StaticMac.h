// The "staticMac" and "removeStaticMac" steps: the operator configures a static MAC {"vlan", "mac",
// "interface"}, or removes the one of a VLAN and MAC.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct StaticMacStep : MacSpec {};
struct RemoveStaticMacStep : MacSpec {};

StaticMacStep readStaticMac(Checker const& c, nlohmann::json const& v, std::string const& path);
RemoveStaticMacStep readRemoveStaticMac(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, StaticMacStep const& step);
void play(HarnessCall const& c, RemoveStaticMacStep const& step);

}  // namespace KeldaHost
