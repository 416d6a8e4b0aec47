#include "steps/PortDown.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

PortDownStep PortDownStep::read(Checker const& c, json const& v, std::string const& path) {
  return PortDownStep{c.nonEmptyText(v, path)};
}

void play(HarnessCall const& c, PortDownStep const& step) {
  // The frames on the port are dropped from now on, whether or not an agent hears of it.
  c.r.portsDown.insert(step.interface);
  toMacStateMachine(c, "link down on " + step.interface, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    helper.flushVlanPort(-1, Nexo::IntfId(step.interface));
  });
}

}  // namespace KeldaHost
