#include "steps/ShowMac.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

ShowMacStep ShowMacStep::read(Checker const& c, json const& v, std::string const& path) {
  if (v != json(true)) c.fail(v, path, "found " + typeName(v), "true");
  return {};
}

namespace {

std::string entryTypeText(Bridging::EntryType type) {
  switch (static_cast<std::uint32_t>(type)) {
    case 0:
      return "DYNAMIC";
    case 4:
      return "STATIC";
    case 5:
      return "PEER";
    case 6:
      return "SECURE";
    case 7:
      return "PEERSTATIC";
    case 8:
      return "REMOTE";
    case 9:
      return "CONFREMOTE";
    default:
      return "TYPE" + std::to_string(static_cast<std::uint32_t>(type));
  }
}

}  // namespace

void play(HarnessCall const& c, ShowMacStep const&) {
  KeldaL2::MacTableFace const* software = c.agentRunning() ? macTableOf(c.r.agent) : nullptr;
  if (!software) {
    c.line("not run", "show mac: the agent has no software MAC table");
    return;
  }
  std::vector<KeldaL2::MacEntry> entries;
  software->forEachMacEntry([&](KeldaL2::MacEntry const& e) { entries.push_back(e); });
  std::sort(entries.begin(), entries.end(), [](KeldaL2::MacEntry const& a, KeldaL2::MacEntry const& b) {
    auto ka = std::make_pair(a.key().macAddr().toU64(), a.key().vlanId().value());
    auto kb = std::make_pair(b.key().macAddr().toU64(), b.key().vlanId().value());
    return ka < kb;
  });
  std::ostringstream o;
  o << "          Mac Address Table\n"
    << "------------------------------------------------------------------\n\n"
    << "Vlan    Mac Address       Type        Interface         Modules\n"
    << "----    -----------       ----        ---------         -------\n";
  for (auto const& e : entries) {
    std::string modules;
    for (std::uint32_t m = 0; m < 64; ++m) {
      if (e.bitmap() >> m & 1u) modules += (modules.empty() ? "" : ",") + std::to_string(m);
    }
    // An entry keyed by VFI at a virtual port (a host behind a VXLAN edge, or behind a remote VTEP on the
    // tunnel interface): its VLAN's VNI (or the VFI, which the VLAN's id numbers) and the virtual port.
    std::string vxlan;
    if (e.keyType() == 3 && e.vpg() != 0) {
      std::optional<std::uint32_t> const vni = vniOfVlan(c.r, e.key().vlanId().value());
      vxlan = "  " + (vni ? "VNI " + std::to_string(*vni) : "VFI " + std::to_string(e.vfi())) +
              " virtual port " + std::to_string(e.vpg());
    }
    char row[200];
    std::snprintf(row, sizeof row, "%4u    %-17s %-11s %-17s %s%s\n",
                  static_cast<unsigned>(e.key().vlanId().value()), e.key().macAddr().stringValue().c_str(),
                  entryTypeText(e.entryType()).c_str(), e.intfId().stringValue().c_str(),
                  modules.empty() ? "none" : modules.c_str(), vxlan.c_str());
    o << row;
  }
  o << "Total Mac Addresses for this criterion: " << entries.size() << "\n";
  // The entries a module could not take (waiting for a retry), per module.
  for (auto const& [module, n] : software->entriesNotTaken())
    o << "Module " << module << ": " << n.entries << " MAC(s) not programmed (" << n.tableFull
      << " table full)\n";
  c.line("ok", "show mac: " + std::to_string(entries.size()) + " MAC(s)");
  c.r.result.steps.back().answer = o.str();
  if (c.report()) c.report()->answer(o.str());
}

}  // namespace KeldaHost
