// A "vxlanUdpPort" step: the VXLAN tunnel interface's UDP port (1 to 65535).
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct VxlanUdpPortStep {
  static constexpr char const* kKind = "vxlanUdpPort";
  static VxlanUdpPortStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint16_t port = 0;
};

void play(HarnessCall const& c, VxlanUdpPortStep const& step);

}  // namespace KeldaHost
