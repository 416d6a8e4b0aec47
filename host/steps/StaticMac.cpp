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
  std::string const what =
      "static MAC " + macText(step.mac) + " VLAN " + std::to_string(step.vlan) + " on " + step.interface;
  Bridging::MacVlanPair const key = macKey(step);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    configureHost(*c.r.bridgingConfig, step);
    publishConfiguredHost(c.r, step);
    helper.addHost(key, Nexo::IntfId(step.interface), 0, false, Bridging::EntryType(4));
  });
}

void play(HarnessCall const& c, RemoveStaticMacStep const& step) {
  std::string const what =
      "static MAC " + macText(step.mac) + " VLAN " + std::to_string(step.vlan) + " removed";
  Bridging::MacVlanPair const key = macKey(step);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    if (auto fdb = c.r.bridgingConfig->fdbConfig(step.vlan)) fdb->configuredHostDel(key.macAddr());
    withdrawConfiguredHost(c.r, step);
    helper.removeHost(key, Bridging::EntryType(4));
  });
}

}  // namespace KeldaHost
