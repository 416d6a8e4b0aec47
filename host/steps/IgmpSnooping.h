// An "igmpSnooping" step: the bridging library's IGMP snooping forwarding status gains a status for a VLAN
// (enabled) or loses it with its groups.
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct IgmpSnoopingStep {
  static constexpr char const* kKind = "igmpSnooping";
  static IgmpSnoopingStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint16_t vlan = 1;
  bool enabled = false;
};

void play(HarnessCall const& c, IgmpSnoopingStep const& step);

}  // namespace KeldaHost
