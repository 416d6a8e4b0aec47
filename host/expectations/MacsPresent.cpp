/*
 * Turns each element of a scenario array into its own expectation and checks that MAC first in
 * software, then chip by chip. `found` carries the outcome: it stays empty while everything
 * matches, and the first mismatch written to it becomes the reported failure. Software and chip
 * entries are both reduced to a pair of key form and virtual port, so one comparison serves both.
 */
#include "expectations/MacsPresent.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void MacPresentExpectation::read(Checker const& c, json const& v, std::string const& path,
                                 std::vector<Expectation>& out) {
  c.array(v, path, "MACs");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string ip = Checker::at(path, i);
    json const& m = v[i];
    c.object(m, ip, {"vlan", "mac", "interface", "virtualPort"});
    MacPresentExpectation e;
    e.mac.vlan = parseVlan(c, c.required(m, ip, "vlan"), Checker::sub(ip, "vlan"));
    e.mac.mac = parseMac(c, c.required(m, ip, "mac"), Checker::sub(ip, "mac"));
    if (auto f = m.find("interface"); f != m.end())
      e.mac.interface = c.nonEmptyText(*f, Checker::sub(ip, "interface"));
    // Leaving `virtualPort` out differs from giving 0: left out, the key form is not compared; 0
    // demands an entry keyed by VLAN.
    if (auto f = m.find("virtualPort"); f != m.end())
      e.virtualPort = c.uint(*f, Checker::sub(ip, "virtualPort"), 0, 65535);
    out.push_back({c.place(m, ip), std::move(e)});
  }
}

void check(ExpectationCheck const& check, MacPresentExpectation const& e) {
  // The key form asked for, as the entry text says it.
  auto formText = [](bool vfiKey, std::uint32_t vp) {
    return vfiKey ? "keyed by VFI at virtual port " + std::to_string(vp) : std::string("keyed by VLAN");
  };
  std::string const what = "VLAN " + std::to_string(e.mac.vlan) + " MAC " + macText(e.mac.mac) +
                           (e.mac.interface.empty() ? "" : " on " + e.mac.interface) +
                           (e.virtualPort ? ", " + formText(*e.virtualPort != 0, *e.virtualPort) : "") +
                           " in software and on every chip";
  KeldaL2::MacTableFace const* software = check.c.agentRunning() ? macTableOf(check.c.r.agent) : nullptr;
  if (!software) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(e.mac.mac), Bridging::VlanId::unchecked(e.mac.vlan));
  KeldaL2::MacEntry const entry = software->macEntry(k);
  std::string found;
  // The key comes first, because the interface and key form of an entry for another key would say
  // nothing about this MAC.
  if (!(entry.key() == k)) {
    found = "not in software";
  } else if (!e.mac.interface.empty() && entry.intfId().stringValue() != e.mac.interface) {
    found = "in software on " + entry.intfId().stringValue();
  } else if (e.virtualPort) {
    bool const vfiKey = entry.keyType() == 3;
    // An entry not keyed by VFI counts as port 0, matching how the scenario writes that form. If 7
    // is asked for and the entry is keyed by VLAN, the text reads "keyed by VLAN in software".
    std::uint32_t const vp = vfiKey ? entry.vpg() : 0;
    if (vfiKey != (*e.virtualPort != 0) || vp != *e.virtualPort)
      found = formText(vfiKey, vp) + " in software";
  }
  for (auto const& [module, held] : check.c.chips().chips()) {
    // A fault already found, in software or on an earlier chip, ends the search, so later chips
    // are not named.
    if (!found.empty()) break;
    auto const macs = chipMacs(held);
    auto const onChip = macs.find({e.mac.vlan, e.mac.mac});
    if (onChip == macs.end()) {
      // Absence from a chip fails the check even when no `virtualPort` was given.
      found = "not on chip " + std::to_string(module);
    } else if (e.virtualPort) {
      std::uint32_t const vp = onChip->second.vfiKey ? onChip->second.vpg : 0;
      if (onChip->second.vfiKey != (*e.virtualPort != 0) || vp != *e.virtualPort)
        found = formText(onChip->second.vfiKey, vp) + " on chip " + std::to_string(module);
    }
  }
  check(found.empty(), what, found);
}

}  // namespace KeldaHost
