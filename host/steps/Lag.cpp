#include "steps/Lag.h"

#include <algorithm>

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"
#include "steps/PortLearning.h"

namespace KeldaHost {

LagStep LagStep::read(Checker const& c, json const& v, std::string const& path) {
  return LagStep{parseLag(c, v, path)};
}

// The chip layer makes a port-channel, or gives it other members: the common data holds it from then on
// (and in every later world of the run).
void play(HarnessCall const& c, LagStep const& l) {
  bool const had = c.r.lags.count(l.interface) != 0;
  std::vector<std::string> const before = had ? c.r.lags[l.interface].members : std::vector<std::string>{};
  c.r.lags[l.interface] = l;
  ruleMembersOfLag(c, l);
  std::string members;
  for (std::string const& m : l.members) members += (members.empty() ? "" : " ") + m;
  std::string const what = "LAG " + l.interface + " (trunk " + std::to_string(l.trunk) + ") " +
                           (had ? "now has the members " : "made of ") + members;
  if (!c.r.world) {
    c.line("ok", what + " (recorded; there is no world to hold it)");
    return;
  }
  bool const configured =
      std::any_of(c.r.vlanMembers.begin(), c.r.vlanMembers.end(), [&](VlanMembersSpec const& m) {
        auto const named = [&](std::vector<std::string> const& v) {
          return std::find(v.begin(), v.end(), l.interface) != v.end();
        };
        return named(m.tagged) || named(m.untagged);
      });
  if (!c.guarded(what, [&] {
        announceLag(c.r, l);
        // A VLAN the LAG is a member of has its member ports through it: the VLAN status library follows.
        KeldaL2::LibraryFace const* const library = c.agentRunning() ? libraryOf(c.r.agent) : nullptr;
        if (configured && library && library->vlanStatusDir() && library->vlanPhyIntfStatusDir()) {
          publishVlanMembers(c.r, *library->vlanStatusDir(), *library->vlanPhyIntfStatusDir());
          Qit::activityManager()->runUntilIdle();
        }
      }))
    return;
  c.line("ok", what);
  if (c.agentRunning()) reviewLagLearning(c, l, before);
}

}  // namespace KeldaHost
