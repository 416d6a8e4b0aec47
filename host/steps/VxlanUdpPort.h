// A "vxlanUdpPort" step: the VXLAN tunnel interface's UDP port (1 to 65535).
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct VxlanUdpPortStep {
  std::uint16_t port = 0;
};

VxlanUdpPortStep readVxlanUdpPort(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, VxlanUdpPortStep const& step);

}  // namespace KeldaHost
