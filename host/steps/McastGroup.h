// The "mcastGroup" and "removeMcastGroup" steps: a multicast group snooped in its VLAN with exactly the
// members given (snooping turns on in the VLAN), and a group gone.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct McastGroupStep : McastGroupSpec {};
struct RemoveMcastGroupStep : McastGroupSpec {};

McastGroupStep readMcastGroup(Checker const& c, nlohmann::json const& v, std::string const& path);
RemoveMcastGroupStep readRemoveMcastGroup(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, McastGroupStep const& step);
void play(HarnessCall const& c, RemoveMcastGroupStep const& step);

}  // namespace KeldaHost
