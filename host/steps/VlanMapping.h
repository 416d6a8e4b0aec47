// The "vlanMapping" and "removeVlanMapping" steps: a switchport VLAN mapping of the operator's played
// through the VLAN mapping machine (with the machine's answer the step may expect), and a mapping gone.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct VlanMappingStep : VlanMappingSpec {
  static constexpr char const* kKind = "vlanMapping";
  static VlanMappingStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveVlanMappingStep : VlanMappingSpec {
  static constexpr char const* kKind = "removeVlanMapping";
  static RemoveVlanMappingStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, VlanMappingStep const& step);
void play(HarnessCall const& c, RemoveVlanMappingStep const& step);

}  // namespace KeldaHost
