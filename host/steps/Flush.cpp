/*
 * Turns a flush step into one call on the MAC address state machine, chosen by which of VLAN and
 * interface the step gives.
 */
#include "steps/Flush.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

FlushStep FlushStep::read(Checker const& c, json const& v, std::string const& path) {
  FlushStep f;
  if (v.is_string()) {
    if (v.get<std::string>() != "all")
      c.fail(v, path, "found " + typeName(v), "\"all\", or an object with \"vlan\" and/or \"interface\"");
    f.all = true;
    return f;
  }
  c.object(v, path, {"vlan", "interface"});
  if (v.empty()) c.fail(v, path, "found an empty object", "\"vlan\", \"interface\" or both");
  if (auto it = v.find("vlan"); it != v.end()) f.vlan = parseVlan(c, *it, Checker::sub(path, "vlan"));
  if (auto it = v.find("interface"); it != v.end())
    f.interface = c.nonEmptyText(*it, Checker::sub(path, "interface"));
  return f;
}

void play(HarnessCall const& c, FlushStep const& f) {
  std::string const what = f.all ? std::string("flush of every MAC")
                                 : "flush of " + (f.vlan ? "VLAN " + std::to_string(*f.vlan) : "every VLAN") +
                                       (f.interface.empty() ? "" : " on " + f.interface);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    // In the interface flushes -1 stands for every VLAN: a step with only the interface Et1
    // becomes flushVlanPort(-1, Et1).
    std::int32_t const vlan = f.vlan ? *f.vlan : -1;
    Nexo::IntfId const intf(f.interface);
    if (f.all) {
      helper.flushAll();
    } else if (f.interface.empty()) {
      // With neither "all" nor an interface there has to be a VLAN, because read turns down an
      // empty object. A step built any other way must keep that rule, as dereferencing an empty
      // optional is undefined.
      helper.flushVlan(*f.vlan);
    } else if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
      helper.flushVlanLag(vlan, intf);
    } else {
      helper.flushVlanPort(vlan, intf);
    }
  });
}

}  // namespace KeldaHost
