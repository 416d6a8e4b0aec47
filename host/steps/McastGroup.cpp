/*
 * Sets or erases one group's member set in the run's snooping map and reports it through
 * snoopingChanged.
 */
#include "steps/McastGroup.h"

#include <set>

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

McastGroupStep McastGroupStep::read(Checker const& c, json const& v, std::string const& path) {
  return McastGroupStep{parseGroup(c, v, path, Members::list)};
}

RemoveMcastGroupStep RemoveMcastGroupStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveMcastGroupStep{parseGroup(c, v, path, Members::none)};
}

void play(HarnessCall const& c, McastGroupStep const& g) {
  // Both lookups create what is missing, so a group in an unsnooped VLAN also gives that VLAN its
  // entry.
  std::set<std::string>& m = c.r.snooping[g.vlan][g.mac];
  m = std::set<std::string>(g.interfaces.begin(), g.interfaces.end());
  snoopingChanged(c, g.vlan, groupText(g) + " snooped with " + memberList(m), g.mac);
}

void play(HarnessCall const& c, RemoveMcastGroupStep const& g) {
  // Checked first, since the lookup below would otherwise create an entry for an unsnooped VLAN.
  if (!snoopedMembers(c.r, g)) {
    c.line("failed", "no " + groupText(g) + " to remove");
    return;
  }
  c.r.snooping[g.vlan].erase(g.mac);
  snoopingChanged(c, g.vlan, groupText(g) + " gone", g.mac);
}

}  // namespace KeldaHost
