#include "steps/VxlanUdpPort.h"

#include "ScenarioRead.h"

namespace KeldaHost {

VxlanUdpPortStep VxlanUdpPortStep::read(Checker const& c, json const& v, std::string const& path) {
  return VxlanUdpPortStep{static_cast<std::uint16_t>(c.uint(v, path, 1, 65535))};
}

}  // namespace KeldaHost
