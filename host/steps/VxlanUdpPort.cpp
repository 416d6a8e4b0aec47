/*
 * Stores the port in the run's VXLAN state, applies that state to the tunnel interface and settles
 * before reporting.
 */
#include "steps/VxlanUdpPort.h"

#include "HarnessVxlan.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

VxlanUdpPortStep VxlanUdpPortStep::read(Checker const& c, json const& v, std::string const& path) {
  return VxlanUdpPortStep{static_cast<std::uint16_t>(c.uint(v, path, 1, 65535))};
}

void play(HarnessCall const& c, VxlanUdpPortStep const& step) {
  VxlanRun& x = *c.r.vxlan;
  // Must come before vtiIs, which is given only the run's state and not the step.
  x.udpPort = step.port;
  std::string const what = "VXLAN UDP port " + std::to_string(step.port);
  if (!c.guarded(what, [&] { vtiIs(x); })) return;
  settle(c, what);
  c.line("ok", what);
}

}  // namespace KeldaHost
