// The "staticMac" and "removeStaticMac" steps: the operator configures a static MAC {"vlan", "mac",
// "interface"}, or removes the one of a VLAN and MAC.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct StaticMacStep : MacSpec {
  static constexpr char const* kKind = "staticMac";
  static StaticMacStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveStaticMacStep : MacSpec {
  static constexpr char const* kKind = "removeStaticMac";
  static RemoveStaticMacStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, StaticMacStep const& step);
void play(HarnessCall const& c, RemoveStaticMacStep const& step);

}  // namespace KeldaHost
