/*
 * Keeps the run's map from MLAG interfaces to their ports and mirrors those ports into the world's
 * common data. The map is edited first, because announceMlagInterfaces works from the whole map
 * and not from the step.
 */
#include "steps/MlagInterface.h"

#include <set>
#include <vector>

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

MlagInterfaceStep MlagInterfaceStep::read(Checker const& c, json const& v, std::string const& path) {
  return MlagInterfaceStep{parseMlagInterface(c, v, path)};
}

void play(HarnessCall const& c, MlagInterfaceStep const& m) {
  // An interface that was never made (or is gone already) has nothing to take away: the MLAG library
  // publishes nothing for it.
  if (m.ports.empty() && !c.r.mlagInterfaces.count(m.interface)) {
    c.line("ok", "MLAG interface " + m.interface + ": there is no such MLAG interface, nothing goes");
    return;
  }
  if (m.ports.empty()) {
    c.r.mlagInterfaces.erase(m.interface);
  } else {
    c.r.mlagInterfaces[m.interface] = m.ports;
  }
  std::string ports;
  for (auto const& p : m.ports) ports += (ports.empty() ? "" : " ") + p;
  std::string const what = "MLAG interface " + m.interface + (m.ports.empty() ? " gone" : ": " + ports);
  c.guarded(what + " announced", [&] {
    announceMlagInterfaces(c.r);
    Qit::activityManager()->runUntilIdle();
  });
  c.line("ok", what);
}

void announceMlagInterfaces(Harness::Run& r) {
  if (!r.world) return;
  KeldaCentral::FeatureAgentCommonSmData* const data = r.world->fcsd();
  // Begins as every port the common data holds now. The keys are copied so that no entry is
  // deleted while the iterator walks them.
  std::vector<Nexo::IntfId> gone;
  for (auto it = data->mlagIntfPortIteratorConst(); it; ++it) gone.push_back(it.key());
  std::set<std::string> ports;
  for (auto const& [intf, members] : r.mlagInterfaces) ports.insert(members.begin(), members.end());
  // If the data holds Et1 and Et2 and the map names Et2 and Et3, Et1 is deleted here and the last
  // loop sets Et2 and Et3.
  for (Nexo::IntfId const& intf : gone) {
    if (!ports.count(intf.stringValue())) data->mlagIntfPortDel(intf);
  }
  for (std::string const& port : ports) data->mlagIntfPortIs(Nexo::IntfId(port), true);
}

}  // namespace KeldaHost
