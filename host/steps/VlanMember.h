// A "vlanMember" step: the operator makes a front-panel port a tagged member of a VLAN (a switchport
// membership added to the VLAN's configuration), and the host's bridging libraries derive it into the
// unicast agent's VLAN status and physical-interface status, as they derive the `vlanMembers` start key.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct VlanMemberStep {
  static constexpr char const* kKind = "vlanMember";
  static VlanMemberStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint16_t vlan = 0;
  std::string interface;
};

void play(HarnessCall const& c, VlanMemberStep const& step);

}  // namespace KeldaHost
