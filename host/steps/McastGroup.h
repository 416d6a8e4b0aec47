// The "mcastGroup" and "removeMcastGroup" steps: a multicast group snooped in its VLAN with exactly the
// members given (snooping turns on in the VLAN), and a group gone.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct McastGroupStep : McastGroupSpec {
  static constexpr char const* kKind = "mcastGroup";
  static McastGroupStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveMcastGroupStep : McastGroupSpec {
  static constexpr char const* kKind = "removeMcastGroup";
  static RemoveMcastGroupStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, McastGroupStep const& step);
void play(HarnessCall const& c, RemoveMcastGroupStep const& step);

}  // namespace KeldaHost
