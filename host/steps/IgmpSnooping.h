// An "igmpSnooping" step: the bridging library's IGMP snooping forwarding status gains a status for a VLAN
// (enabled) or loses it with its groups.
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct IgmpSnoopingStep {
  std::uint16_t vlan = 1;
  bool enabled = false;
};

IgmpSnoopingStep readIgmpSnooping(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, IgmpSnoopingStep const& step);

}  // namespace KeldaHost
