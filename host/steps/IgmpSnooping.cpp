/*
 * Turns snooping on or off by adding or erasing the VLAN's entry in the run's snooping map, then
 * passes the change to snoopingChanged. An entry without groups still means that snooping is on.
 */
#include "steps/IgmpSnooping.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

IgmpSnoopingStep IgmpSnoopingStep::read(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"vlan", "enabled"});
  IgmpSnoopingStep step;
  step.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  json const& on = c.required(v, path, "enabled");
  if (!on.is_boolean()) c.fail(on, Checker::sub(path, "enabled"), "found " + typeName(on), "true or false");
  step.enabled = on.get<bool>();
  return step;
}

void play(HarnessCall const& c, IgmpSnoopingStep const& step) {
  std::uint16_t const vlan = step.vlan;
  std::string text;
  if (step.enabled) {
    // The lookup itself creates an empty entry if there is none; an existing entry keeps its
    // groups.
    c.r.snooping[vlan];
    text = "IGMP snooping on in VLAN " + std::to_string(vlan);
  } else {
    auto const it = c.r.snooping.find(vlan);
    // Counted before the erase, which invalidates the iterator.
    std::size_t const dropped = it == c.r.snooping.end() ? 0 : it->second.size();
    c.r.snooping.erase(vlan);
    text = "IGMP snooping off in VLAN " + std::to_string(vlan) +
           (dropped ? ", its " + std::to_string(dropped) + " group(s) gone" : "");
  }
  snoopingChanged(c, vlan, text);
}

}  // namespace KeldaHost
