#include "steps/StaticMac.h"

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

Bridging::MacVlanPair macKey(MacSpec const& mac) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(mac.mac), Bridging::VlanId(mac.vlan));
}

}  // namespace

StaticMacStep StaticMacStep::read(Checker const& c, json const& v, std::string const& path) {
  return StaticMacStep{parseMacSpec(c, v, path, true)};
}

RemoveStaticMacStep RemoveStaticMacStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveStaticMacStep{parseMacSpec(c, v, path, false)};
}

void play(HarnessCall const& c, StaticMacStep const& step) {
  std::string const what = staticText(step.vlan, step.mac, step.interface);
  Bridging::MacVlanPair const key = macKey(step);
  OzoTypes::TableAddStatus answer = OzoTypes::TableAddStatus::tableAddSuccess;
  // The static's VLAN carries its interface tagged from now on.
  ruleMemberIs(c, step.vlan, step.interface);
  toMacStateMachine(
      c, what,
      [&](OzoHelper::OzoHelperMacAddrSm& helper) {
        configureHost(*c.r.bridgingConfig, step);
        publishConfiguredHost(c.r, step);
        answer = handStatic(c.r, helper, key, step.interface);
      },
      [&] {
        // The agent cannot take it yet (an edge without its virtual port, for one): the forwarding
        // library hands it again after each step until it does.
        return answer == OzoTypes::TableAddStatus::tableAddNotReady
                   ? ": not ready: the agent answered 4 (handed again after each step until it is taken)"
                   : std::string();
      });
}

void play(HarnessCall const& c, RemoveStaticMacStep const& step) {
  std::string const what = "static MAC " + macText(step.mac) + " VLAN " + std::to_string(step.vlan);
  Bridging::MacVlanPair const key = macKey(step);
  auto const fdb = c.r.bridgingConfig ? c.r.bridgingConfig->fdbConfig(step.vlan) : nullptr;
  if (!fdb || !fdb->configuredHostIteratorConst().isMemberOf(key.macAddr())) {
    c.line("ok",
           "no " + what + " is configured: nothing removed, nothing handed to the MAC address state machine");
    return;
  }
  toMacStateMachine(c, what + " removed", [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    fdb->configuredHostDel(key.macAddr());
    withdrawConfiguredHost(c.r, step);
    c.r.staticsNotReady.erase({step.vlan, step.mac});
    helper.removeHost(key, Bridging::EntryType(4));
  });
}

}  // namespace KeldaHost
