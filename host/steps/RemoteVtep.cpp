#include "steps/RemoteVtep.h"

#include <set>

#include "HarnessVxlan.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

RemoteVtepStep RemoteVtepStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoteVtepStep{parseRemoteVtep(c, v, path)};
}

void play(HarnessCall const& c, RemoteVtepStep const& step) {
  VxlanRun& x = *c.r.vxlan;
  std::uint32_t const address = step.address;
  std::set<std::pair<std::uint16_t, std::uint64_t>> hosts;
  for (MacSpec const& m : step.macs) hosts.insert({m.vlan, m.mac});
  std::set<std::pair<std::uint16_t, std::uint64_t>> gone;
  if (auto const before = x.remoteVteps.find(address); before != x.remoteVteps.end())
    for (auto const& h : before->second)
      if (!hosts.count(h)) gone.insert(h);
  std::string const vtep = "remote VTEP " + ipv4Text(address);
  if (hosts.empty()) {
    x.remoteVteps.erase(address);
  } else {
    x.remoteVteps[address] = hosts;
  }
  bool const running = c.agentRunning();
  if (running && !gone.empty()) playRemoteHosts(c, address, gone);
  if (!c.guarded(vtep, [&] {
        if (hosts.empty()) {
          x.shimConfig->remoteVtepConfigDel(vtepKey(address));
        } else {
          x.shimConfig->remoteVtepConfigIs(vtepKey(address), true);
        }
        Qit::activityManager()->runUntilIdle();
      }))
    return;
  std::string why;
  KeldaL2::LibraryFace const* const unicast = vxlanAgent(c, &why);
  if (!unicast) {
    c.line("not run", vtep + ": " + why);
    return;
  }
  if (!c.guarded(vtep + " in the tunnel's hardware status", [&] {
        libraryVtepIs(*unicast, address, !hosts.empty());
        Qit::activityManager()->runUntilIdle();
      }))
    return;
  if (hosts.empty()) {
    c.line("ok", vtep + " gone, with its hosts");
    return;
  }
  playRemoteHosts(c, address, {});
  settle(c, vtep);
}

}  // namespace KeldaHost
