// The steps of a scenario: one handler per step kind, in the table `kSteps`.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/ActivityManager.h"
#include "chipsim/EgrVlanXlateLookup.h"
#include "chipsim/EgressMask.h"
#include "chipsim/VlanXlateLookup.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaHost {

namespace {

using Call = Harness::Call;

std::string seconds(double s) {
  std::ostringstream o;
  o.precision(12);
  o << s << " s";
  return o.str();
}

void advance(Call const& c, Step const& step) {
  c.advance(step.seconds);
  c.line("ok", "advanced " + seconds(step.seconds));
}

void insertChip(Call const& c, Step const& step) { c.insertChip(step.chip); }

void removeChip(Call const& c, Step const& step) { c.removeChip(step.module); }

void warmRestart(Call const& c, Step const&) { c.warmRestart(); }

void expect(Call const& c, Step const& step) { checkExpectations(c, step); }

void command(Call const& c, Step const& step) {
  Harness::Run& r = c.r;
  std::string what = "command \"" + step.commandText + "\"";
  if (!c.agentRunning()) {
    c.line("not run", what + ": there is no running agent to answer it (" + c.noAgent() + ")");
    return;
  }
  std::string answer;
  bool delivered = false;
  if (!c.guarded(what + " was sent", [&] {
        answer = r.world->command(step.commandType, step.commandText);
        delivered = r.world->commandDelivered();
      })) {
    return;
  }
  std::vector<std::string> missing;
  for (auto const& want : step.answerHolds) {
    // Quoted as in the scenario file, so that a text of several lines reads on one.
    if (answer.find(want) == std::string::npos) missing.push_back(nlohmann::json(want).dump());
  }
  std::string text = what + " (" + step.commandType + ")";
  if (!delivered) {
    c.line("failed",
           text + ": expected an answer, found none: the agent took no request of this command type");
  } else if (answer.empty()) {
    c.line("failed", text + ": expected an answer, found none: the agent took the request and wrote nothing");
  } else if (!missing.empty()) {
    std::string list;
    for (auto const& m : missing) list += (list.empty() ? "" : ", ") + m;
    c.line("failed", text + ": expected an answer holding " + list + ", found " +
                         std::to_string(answer.size()) + " bytes without " +
                         (missing.size() > 1 ? "them" : "it"));
  } else {
    c.line("ok", text + ": answered, " + std::to_string(answer.size()) + " bytes");
  }
  r.result.steps.back().answer = answer;
  if (c.report() && !answer.empty()) c.report()->answer(answer);
}

// What a chip's traffic did since `before`, under the names of its counters.
std::string trafficText(ChipSim::L2Traffic::Counters const& before, ChipSim::L2Traffic::Counters const& n) {
  return std::to_string(n.learned - before.learned) + " learned, " + std::to_string(n.moved - before.moved) +
         " moved, " + std::to_string(n.tableFull - before.tableFull) + " table full (bucket full), " +
         std::to_string(n.notLearned - before.notLearned) + " not learned (port not learning), " +
         std::to_string(n.records - before.records) + " learn record(s)";
}

// The front-panel ports of a VLAN on the harness's switch: its configured members (`vlanMembers`) and the
// interfaces the VLAN rule makes members (vlanRuleMembers), a LAG by its member ports as the run has them.
std::set<std::string> vlanPorts(Harness::Run const& r, std::uint16_t vlan) {
  std::set<std::string> ports;
  auto add = [&](std::string const& intf) {
    auto const lag = r.lags.find(intf);
    if (lag == r.lags.end()) {
      ports.insert(intf);
    } else {
      ports.insert(lag->second.members.begin(), lag->second.members.end());
    }
  };
  for (VlanMembersSpec const& m : r.scenario.vlanMembers) {
    if (m.vlan != vlan) continue;
    for (std::string const& p : m.tagged) add(p);
    for (std::string const& p : m.untagged) add(p);
  }
  for (auto const& [v, intf] : vlanRuleMembers(r.scenario))
    if (v == vlan) add(intf);
  return ports;
}

// Where flooded frames leave the switch: the front-panel ports of the VLAN the ingress chip forwards them in
// (vlanPorts) whose link is up, but the one they came in by, less what each chip's egress mask holds for
// their source port (the MLAG ports, for a frame from the peer link; each port taken away counted as the
// chip counts it; the chip indexes the mask by its own ports per module), and in which VLAN: the forwarding
// one, or what a port's egress translation makes of it. Nothing without flooded frames.
std::string floodText(Call const& c, TrafficSpec const& t, std::int32_t trunk, std::uint64_t flooded) {
  if (flooded == 0) return "";
  ChipSim::Chip const* ingress = c.chips().chip(t.module);
  ChipSim::VlanXlateLookup::Ingress in;
  in.vlan = t.vlan;
  if (ingress) in = ChipSim::VlanXlateLookup(*ingress).ingress(t.port, trunk, t.vlan);
  std::uint16_t const vlan = in.vlan;
  std::set<std::string> const members = vlanPorts(c.r, vlan);
  std::uint64_t leave = 0;
  std::string held, translated;
  for (auto const& [module, chip] : c.chips().chips()) {
    Kest::PerUnitBitmap candidates;
    for (std::uint32_t port = 1; port <= chip.spec.ports; ++port) {
      std::string const intf = portInterface(module, port);
      if ((module != t.module || port != t.port) && members.count(intf) && !c.r.portsDown.count(intf))
        candidates.bitSet(port);
    }
    ChipSim::EgressMask mask(*chip.chip);
    Kest::PerUnitBitmap const out = mask.egress(t.module, t.port, candidates);
    ChipSim::EgrVlanXlateLookup const egress(*chip.chip, false);
    for (std::uint32_t port = 1; port <= chip.spec.ports; ++port) {
      if (!out.bit(port)) {
        if (candidates.bit(port)) held += " " + portInterface(module, port);
        continue;
      }
      ++leave;
      std::uint16_t const leaves = egress.egressVlan(port, vlan);
      if (leaves != vlan)
        translated += ", " + portInterface(module, port) + " in VLAN " + std::to_string(leaves);
    }
  }
  // A frame of a VFI floods within it: its VLAN's ports here, and the remote VTEPs of its flood group.
  std::string where = "VLAN " + std::to_string(vlan);
  if (in.vfi) {
    std::optional<std::uint32_t> const vni = vniOfVlan(c.r, vlan);
    where = "VFI " + std::to_string(vlan) + (vni ? " (VNI " + std::to_string(*vni) + ")" : "");
  }
  return "; flooded in " + where + " out of " + std::to_string(leave) + " port(s)" +
         (in.vfi ? " and to the remote VTEPs of its flood group" : "") + translated +
         (held.empty() ? std::string() : "; held back by the egress masks from" + held);
}

void traffic(Call const& c, Step const& step) {
  TrafficSpec const& t = step.traffic;
  std::string what = std::to_string(t.count) + " frame(s) on chip " + std::to_string(t.module) + " port " +
                     std::to_string(t.port) + " VLAN " + std::to_string(t.vlan) + " from " + macText(t.src) +
                     (t.sources > 1 ? " (" + std::to_string(t.sources) + " sources)" : "");
  ChipSim::L2Traffic* traffic = c.chips().traffic(t.module);
  if (!traffic) {
    c.line("failed", what + ": there is no chip " + std::to_string(t.module));
    return;
  }
  if (c.r.portsDown.count(portInterface(t.module, t.port))) {
    c.line("ok", what + ": the link is down, the frames are dropped");
    return;
  }
  // A member of a LAG: the chip learns its sources on the LAG's trunk.
  LagSpec const* const lag = lagOfPort(c.r, portInterface(t.module, t.port));
  if (lag) what += " (a member of " + lag->interface + ")";
  // Frames the chip's ingress classifies into a VFI, at a source virtual port (a VXLAN edge).
  if (ChipSim::Chip const* chip = c.chips().chip(t.module)) {
    ChipSim::VlanXlateLookup::Ingress const in = ChipSim::VlanXlateLookup(*chip).ingress(
        t.port, lag ? static_cast<std::int32_t>(lag->trunk) : -1, t.vlan);
    if (in.vfi)
      what += " (into VFI " + std::to_string(in.vlan) + " at virtual port " + std::to_string(in.svp) + ")";
  }
  auto const before = traffic->counters();
  ChipSim::L2Traffic::Frames f;
  f.port = t.port;
  f.trunk = lag ? static_cast<std::int32_t>(lag->trunk) : -1;
  f.vlan = t.vlan;
  f.srcMac = t.src;
  f.dstMac = t.dst;
  f.count = t.count;
  f.sources = t.sources;
  f.rate = t.rate;
  c.guarded(what + " were offered", [&] { traffic->offer(f); });
  if (t.rate > 0) {
    c.line("ok", what + ": offered at " + std::to_string(static_cast<std::uint64_t>(t.rate)) +
                     " per second (what it learned follows once it is forwarded)");
    c.r.offered.push_back({t.module, what, before});
    return;
  }
  auto const& n = traffic->counters();
  // Frames whose destination is a host at a virtual port (behind a remote VTEP, or a VXLAN edge).
  std::string toVp;
  if (n.toVirtualPort > before.toVirtualPort)
    toVp = "; " + std::to_string(n.toVirtualPort - before.toVirtualPort) +
           " forwarded to their destination's virtual port";
  c.line("ok",
         what + ": " + trafficText(before, n) + toVp + floodText(c, t, f.trunk, n.flooded - before.flooded));
}

// The operator's configuration and the link state, handed to the MAC address state machine as the
// forwarding library hands them: `hand` runs on the state machine, then the loop until it is idle.
template <class F>
void toMacStateMachine(Call const& c, std::string const& what, F hand) {
  if (!c.agentRunning()) {
    c.line("not run", what + ": there is no running agent (" + c.noAgent() + ")");
    return;
  }
  OzoHelper::OzoHelperMacAddrSm* helper = macHelperOf(c.r.agent);
  if (!helper) {
    c.line("not run", what + ": the unicast agent has no MAC address state machine to hand it to");
    return;
  }
  bool const ok = c.guarded(what, [&] {
    hand(*helper);
    Qit::activityManager()->runUntilIdle();
  });
  if (ok) c.line("ok", what);
}

Bridging::MacVlanPair macKey(MacSpec const& mac) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(mac.mac), Bridging::VlanId(mac.vlan));
}

void staticMac(Call const& c, Step const& step) {
  std::string const what = "static MAC " + macText(step.mac.mac) + " VLAN " + std::to_string(step.mac.vlan) +
                           " on " + step.mac.interface;
  Bridging::MacVlanPair const key = macKey(step.mac);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    configureHost(*c.r.bridgingConfig, step.mac);
    helper.addHost(key, Nexo::IntfId(step.mac.interface), 0, false, Bridging::EntryType(4));
  });
}

void removeStaticMac(Call const& c, Step const& step) {
  std::string const what =
      "static MAC " + macText(step.mac.mac) + " VLAN " + std::to_string(step.mac.vlan) + " removed";
  Bridging::MacVlanPair const key = macKey(step.mac);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    if (auto fdb = c.r.bridgingConfig->fdbConfig(step.mac.vlan)) fdb->configuredHostDel(key.macAddr());
    helper.removeHost(key, Bridging::EntryType(4));
  });
}

void agingTime(Call const& c, Step const& step) {
  toMacStateMachine(
      c, "aging time " + std::to_string(step.agingTime) + " s",
      [&](OzoHelper::OzoHelperMacAddrSm& helper) { helper.configureAgingTime(step.agingTime); });
}

void flush(Call const& c, Step const& step) {
  FlushSpec const& f = step.flush;
  std::string const what = f.all ? std::string("flush of every MAC")
                                 : "flush of " + (f.vlan ? "VLAN " + std::to_string(*f.vlan) : "every VLAN") +
                                       (f.interface.empty() ? "" : " on " + f.interface);
  toMacStateMachine(c, what, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    std::int32_t const vlan = f.vlan ? *f.vlan : -1;
    Nexo::IntfId const intf(f.interface);
    if (f.all) {
      helper.flushAll();
    } else if (f.interface.empty()) {
      helper.flushVlan(*f.vlan);
    } else if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
      helper.flushVlanLag(vlan, intf);
    } else {
      helper.flushVlanPort(vlan, intf);
    }
  });
}

void portDown(Call const& c, Step const& step) {
  // The frames on the port are dropped from now on, whether or not an agent hears of it.
  c.r.portsDown.insert(step.interface);
  toMacStateMachine(c, "link down on " + step.interface, [&](OzoHelper::OzoHelperMacAddrSm& helper) {
    helper.flushVlanPort(-1, Nexo::IntfId(step.interface));
  });
}

void portLearning(Call const& c, Step const& step) {
  toMacStateMachine(c, std::string("learning ") + (step.enabled ? "on" : "off") + " on " + step.interface,
                    [&](OzoHelper::OzoHelperMacAddrSm& helper) {
                      helper.enableLearning(Nexo::IntfId(step.interface), step.enabled);
                    });
}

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

void showMac(Call const& c, Step const&) {
  KeldaL2::UnicastAgent* unicast = c.agentRunning() ? unicastOf(c.r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    c.line("not run", "show mac: the agent has no software MAC table");
    return;
  }
  std::vector<KeldaL2::MacEntry> entries;
  for (auto it = unicast->macAddrTblShadow()->macEntryIteratorConst(); it; ++it)
    entries.push_back(it.value());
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
  if (Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const helper = unicast->macAddrSmHelper()) {
    if (helper->macQueueMgr()) {
      for (auto const& [module, n] : helper->macQueueMgr()->entriesNotTaken())
        o << "Module " << module << ": " << n.entries << " MAC(s) not programmed (" << n.tableFull
          << " table full)\n";
    }
  }
  c.line("ok", "show mac: " + std::to_string(entries.size()) + " MAC(s)");
  c.r.result.steps.back().answer = o.str();
  if (c.report()) c.report()->answer(o.str());
}

// The IGMP snooping records: the scenario's snooping state changes, then the VLAN's status is published
// anew, or the one group that changed is published in the VLAN's record.

Qit::Ptr<Bridging::IgmpSnooping::EthGroupStatus> groupStatus(std::uint64_t mac,
                                                             std::set<std::string> const& members) {
  Qit::Ptr<Bridging::IgmpSnooping::EthGroupStatus> const group =
      new Bridging::IgmpSnooping::EthGroupStatus(Nexo::EthAddr::fromU64(mac));
  for (auto const& m : members) group->intfIs(Nexo::IntfId(m), true);
  return group;
}

void publishSnooping(Harness::Run& r, std::uint16_t vlan, std::optional<std::uint64_t> changedGroup) {
  Bridging::VlanId const vlanId(vlan);
  auto const it = r.snooping.find(vlan);
  if (it == r.snooping.end()) {
    r.igmpStatus->vlanStatusDel(vlanId);
    return;
  }
  // One group changed in a VLAN already published: a new record of the group in the VLAN's record (its
  // readers hear the group's key), so that a join costs the same whatever the VLAN's number of groups.
  if (Qit::Ptr<Bridging::IgmpSnooping::VlanStatus> const published = r.igmpStatus->vlanStatus(vlanId);
      published && changedGroup) {
    Nexo::EthAddr const addr = Nexo::EthAddr::fromU64(*changedGroup);
    auto const group = it->second.find(*changedGroup);
    if (group == it->second.end()) {
      published->ethGroupDel(addr);
    } else {
      published->ethGroupIs(addr, groupStatus(group->first, group->second));
    }
    return;
  }
  // Otherwise a new record of the VLAN: the readers follow the replaced pointer.
  Qit::Ptr<Bridging::IgmpSnooping::VlanStatus> const status = new Bridging::IgmpSnooping::VlanStatus(vlanId);
  for (auto const& [mac, members] : it->second)
    status->ethGroupIs(Nexo::EthAddr::fromU64(mac), groupStatus(mac, members));
  r.igmpStatus->vlanStatusIs(vlanId, status);
}

// The VLAN's snooping status changed (`text` says how; `changedGroup`: only that group's MAC changed):
// published, and programmed by a running agent.
void snoopingChanged(Call const& c, std::uint16_t vlan, std::string const& text,
                     std::optional<std::uint64_t> changedGroup = std::nullopt) {
  if (!c.agentRunning()) {
    publishSnooping(c.r, vlan, changedGroup);
    c.line("ok", text + " (published; there is no running agent to program it)");
    return;
  }
  if (c.guarded("the IGMP snooping status changed", [&] {
        publishSnooping(c.r, vlan, changedGroup);
        Qit::activityManager()->runUntilIdle();
      })) {
    c.line("ok", text);
  }
}

std::string groupText(McastGroupSpec const& g) {
  return "multicast group VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac);
}

std::string memberList(std::set<std::string> const& m) {
  std::string out;
  for (auto const& i : m) out += (out.empty() ? "" : " ") + i;
  return out.empty() ? std::string("no member") : out;
}

// The members of a snooped group, or null when the scenario has not snooped it.
std::set<std::string>* snoopedMembers(Harness::Run& r, McastGroupSpec const& g) {
  auto const vlan = r.snooping.find(g.vlan);
  if (vlan == r.snooping.end()) return nullptr;
  auto const it = vlan->second.find(g.mac);
  return it == vlan->second.end() ? nullptr : &it->second;
}

void igmpSnooping(Call const& c, Step const& step) {
  std::uint16_t const vlan = step.group.vlan;
  std::string text;
  if (step.enabled) {
    c.r.snooping[vlan];
    text = "IGMP snooping on in VLAN " + std::to_string(vlan);
  } else {
    auto const it = c.r.snooping.find(vlan);
    std::size_t const dropped = it == c.r.snooping.end() ? 0 : it->second.size();
    c.r.snooping.erase(vlan);
    text = "IGMP snooping off in VLAN " + std::to_string(vlan) +
           (dropped ? ", its " + std::to_string(dropped) + " group(s) gone" : "");
  }
  snoopingChanged(c, vlan, text);
}

void mcastGroup(Call const& c, Step const& step) {
  McastGroupSpec const& g = step.group;
  std::set<std::string>& m = c.r.snooping[g.vlan][g.mac];
  m = std::set<std::string>(g.interfaces.begin(), g.interfaces.end());
  snoopingChanged(c, g.vlan, groupText(g) + " snooped with " + memberList(m), g.mac);
}

void mcastMember(Call const& c, McastGroupSpec const& g, bool add) {
  std::string const group = groupText(g);
  std::string const& intf = g.interfaces.front();
  std::set<std::string>* const known = snoopedMembers(c.r, g);
  if (!known) {
    c.line("failed", "no " + group + " to " + (add ? "add " + intf + " to" : "remove " + intf + " from"));
    return;
  }
  if (add ? !known->insert(intf).second : known->erase(intf) == 0) {
    c.line("failed", group + (add ? " already has " : " has no member ") + intf);
    return;
  }
  snoopingChanged(c, g.vlan,
                  group + ": " + intf + (add ? " joined" : " left") + ", members " + memberList(*known),
                  g.mac);
}

void addMcastMember(Call const& c, Step const& step) { mcastMember(c, step.group, true); }

void removeMcastMember(Call const& c, Step const& step) { mcastMember(c, step.group, false); }

void removeMcastGroup(Call const& c, Step const& step) {
  McastGroupSpec const& g = step.group;
  if (!snoopedMembers(c.r, g)) {
    c.line("failed", "no " + groupText(g) + " to remove");
    return;
  }
  c.r.snooping[g.vlan].erase(g.mac);
  snoopingChanged(c, g.vlan, groupText(g) + " gone", g.mac);
}

void faults(Call const& c, Step const& step) { c.armFaults(step.faults.module, step.faults); }

// The chip layer makes a port-channel, or gives it other members: the common data holds it from then on
// (and in every later world of the run).
void lag(Call const& c, Step const& step) {
  LagSpec const& l = step.lag;
  bool const had = c.r.lags.count(l.interface) != 0;
  c.r.lags[l.interface] = l;
  std::string members;
  for (std::string const& m : l.members) members += (members.empty() ? "" : " ") + m;
  std::string const what = "LAG " + l.interface + " (trunk " + std::to_string(l.trunk) + ") " +
                           (had ? "now has the members " : "made of ") + members;
  if (!c.r.world) {
    c.line("ok", what + " (recorded; there is no world to hold it)");
    return;
  }
  if (c.guarded(what, [&] { announceLag(c.r, l); })) c.line("ok", what);
}

struct StepHandler {
  StepKind kind;
  void (*run)(Call const& c, Step const& step);
};

// The forwarding library's VLAN mapping machine of the running agent, or null (`why` says why).
Ozo::VlanMappingSm* vlanMappingSmOf(Call const& c, std::string* why) {
  if (!c.agentRunning()) {
    *why = "there is no running agent (" + c.noAgent() + ")";
    return nullptr;
  }
  KeldaL2::UnicastAgent* const unicast = unicastOf(c.r.agent);
  auto* sm = unicast && unicast->vlanMappingSm()
                 ? dynamic_cast<Ozo::VlanMappingSm*>(unicast->vlanMappingSm()->libraryMachine())
                 : nullptr;
  if (!sm) *why = "the unicast agent has no VLAN mapping machine (its chips have no VLAN translation)";
  return sm;
}

void vlanMapping(Call const& c, Step const& step) {
  VlanMappingSpec const& m = step.mapping;
  struct Direction {
    bool egress;
    std::uint16_t from, to;
  };
  std::vector<Direction> directions;
  if (m.ingress) directions.push_back({false, m.vlan, m.to});
  if (m.egress) directions.push_back({true, m.ingress ? m.to : m.vlan, m.ingress ? m.vlan : m.to});
  for (Direction const& d : directions) {
    c.r.vlanMappings[{m.interface, d.egress, d.from}] = {d.to, m.tunnel};
    std::optional<std::uint32_t> const answer =
        playVlanMapping(c, m.interface, d.egress, d.from, d.to, m.tunnel);
    if (!answer) return;
    if (m.answer && *m.answer != *answer)
      c.line("failed",
             "the machine answered " + std::to_string(*answer) + ", expected " + std::to_string(*m.answer));
  }
}

void removeVlanMapping(Call const& c, Step const& step) {
  VlanMappingSpec const& m = step.mapping;
  std::string why;
  Ozo::VlanMappingSm* const sm = vlanMappingSmOf(c, &why);
  std::string const what =
      "VLAN mapping of VLAN " + std::to_string(m.vlan) + " on " + m.interface + " removed";
  if (!sm) {
    c.line("not run", what + ": " + why);
    return;
  }
  Bridging::VlanXlateKey key;
  key.vlanIdIs(Bridging::VlanId(m.vlan));
  if (m.ingress) c.r.vlanMappings.erase({m.interface, false, m.vlan});
  if (m.egress) c.r.vlanMappings.erase({m.interface, true, m.ingress ? m.to : m.vlan});
  if (!c.guarded(what, [&] {
        if (m.ingress) sm->ingressMappingDel(Nexo::IntfId(m.interface), false, key);
        Bridging::VlanXlateKey back;
        back.vlanIdIs(Bridging::VlanId(m.ingress ? m.to : m.vlan));
        if (m.egress) sm->egressMappingDel(Nexo::IntfId(m.interface), false, back);
      })) {
    return;
  }
  c.line("ok", what);
}

}  // namespace

std::optional<std::uint32_t> playVlanMapping(Call const& c, std::string const& interface, bool egress,
                                             std::uint16_t from, std::uint16_t to, bool tunnel) {
  std::string const text = std::string(egress ? "egress" : "ingress") + " VLAN mapping " +
                           std::to_string(from) + " -> " + std::to_string(to) + " on " + interface;
  std::string why;
  Ozo::VlanMappingSm* const sm = vlanMappingSmOf(c, &why);
  if (!sm) {
    c.line("not run", text + ": " + why);
    return std::nullopt;
  }
  Bridging::VlanXlateKey key;
  key.vlanIdIs(Bridging::VlanId(from));
  Bridging::VlanXlateMapping mapping;
  mapping.vlanIdIs(to);
  mapping.tunnelIs(tunnel);
  OzoTypes::TableAddStatus answer = OzoTypes::TableAddStatus(4);
  if (!c.guarded(text, [&] {
        Nexo::IntfId const intf(interface);
        answer = egress ? sm->egressMappingIs(intf, false, key, mapping, false)
                        : sm->ingressMappingIs(intf, false, key, mapping, false);
      })) {
    return std::nullopt;
  }
  auto const value = static_cast<std::uint32_t>(answer);
  c.r.result.vlanMappingAnswers.push_back({interface, from, to, egress ? "egress" : "ingress", value});
  // An ingress entry refused because its interface has no virtual port to carry: the status the
  // translation manager kept for the key records the virtual port it would have been given, 65535.
  std::string refused;
  if (!egress && value != 0) {
    KeldaL2::UnicastAgent* const unicast = unicastOf(c.r.agent);
    if (unicast && unicast->portVlanXlateStatusDir()) {
      KeldaL2::PortVlanXlateStatus const status = unicast->portVlanXlateStatusDir()->portVlanXlateStatus(
          KeldaCentral::PortVlanKey(Nexo::IntfId(interface), Bridging::VlanId(from)));
      if (!status.hwProgramStatus() && status.svp() == 0xffff)
        refused = " (not placed: " + interface + " has no virtual port)";
    }
  }
  c.line("ok", text + ": the machine answered " + std::to_string(value) + refused);
  return value;
}

void announceMlagInterfaces(Harness::Run& r) {
  if (!r.world) return;
  KeldaCentral::FeatureAgentCommonSmData* const data = r.world->fcsd();
  std::vector<Nexo::IntfId> gone;
  for (auto it = data->mlagIntfPortIteratorConst(); it; ++it) gone.push_back(it.key());
  std::set<std::string> ports;
  for (auto const& [intf, members] : r.mlagInterfaces) ports.insert(members.begin(), members.end());
  for (Nexo::IntfId const& intf : gone) {
    if (!ports.count(intf.stringValue())) data->mlagIntfPortDel(intf);
  }
  for (std::string const& port : ports) data->mlagIntfPortIs(Nexo::IntfId(port), true);
}

void replayVlanMappings(Call const& c) {
  for (auto const& [key, value] : c.r.vlanMappings) {
    auto const& [interface, egress, from] = key;
    if (!playVlanMapping(c, interface, egress, from, value.first, value.second)) return;
  }
}

namespace {

void mlag(Call const& c, Step const& step) {
  MlagSpec const& m = step.mlag;
  std::string const what = "MLAG status: state " + std::to_string(m.state) + ", peer link " +
                           (m.peerLink.empty() ? std::string("none") : m.peerLink);
  c.guarded(what + " published", [&] {
    c.r.mlagStatus->mlagStateIs(m.state);
    c.r.mlagStatus->peerLinkIntfIs(Nexo::IntfId(m.peerLink));
    Qit::activityManager()->runUntilIdle();
  });
  c.line("ok", what);
}

void mlagInterface(Call const& c, Step const& step) {
  MlagInterfaceSpec const& m = step.mlagInterface;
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

constexpr StepHandler kSteps[] = {
    {StepKind::advance, advance},
    {StepKind::insertChip, insertChip},
    {StepKind::removeChip, removeChip},
    {StepKind::command, command},
    {StepKind::warmRestart, warmRestart},
    {StepKind::expect, expect},
    {StepKind::traffic, traffic},
    {StepKind::staticMac, staticMac},
    {StepKind::removeStaticMac, removeStaticMac},
    {StepKind::agingTime, agingTime},
    {StepKind::flush, flush},
    {StepKind::portDown, portDown},
    {StepKind::portLearning, portLearning},
    {StepKind::showMac, showMac},
    {StepKind::igmpSnooping, igmpSnooping},
    {StepKind::mcastGroup, mcastGroup},
    {StepKind::addMcastMember, addMcastMember},
    {StepKind::removeMcastMember, removeMcastMember},
    {StepKind::removeMcastGroup, removeMcastGroup},
    {StepKind::faults, faults},
    {StepKind::lag, lag},
    {StepKind::vlanMapping, vlanMapping},
    {StepKind::removeVlanMapping, removeVlanMapping},
    {StepKind::mlag, mlag},
    {StepKind::mlagInterface, mlagInterface},
    {StepKind::vlanVni, vlanVniStep},
    {StepKind::vlanVniRemove, vlanVniRemoveStep},
    {StepKind::localVtep, vtepAddressStep},
    {StepKind::anygateVtep, vtepAddressStep},
    {StepKind::vxlanUdpPort, vxlanUdpPortStep},
    {StepKind::remoteVtep, remoteVtepStep},
    {StepKind::vxlanLearning, vxlanLearningStep},
    {StepKind::subInterface, subInterface},
    {StepKind::removeSubInterface, removeSubInterface},
    {StepKind::flowRule, flowRule},
    {StepKind::removeFlowRule, removeFlowRule},
    {StepKind::flowPortGroup, flowPortGroup},
    {StepKind::removeFlowPortGroup, removeFlowPortGroup},
    {StepKind::counterFeature, counterFeature},
};

}  // namespace

void Harness::runStep(Run& r, Step const& step, std::size_t index) {
  if (step.at >= 0 && r.now() < step.at) advance(r, step.at - r.now(), index);
  if (!step.note.empty() && report_) report_->step(r.now(), "ok", "# " + step.note);
  Call const c{*this, r, index};
  auto const handler = std::find_if(std::begin(kSteps), std::end(kSteps),
                                    [&](StepHandler const& h) { return h.kind == step.kind; });
  if (handler == std::end(kSteps)) {
    c.line("failed", std::string("the harness has no handler for a ") + stepKindName(step.kind) + " step");
  } else {
    handler->run(c, step);
  }
  // Rate-limited traffic whose chip has forwarded all it was offered says what it did (a later offer on
  // the same chip counts in until then).
  for (auto it = r.offered.begin(); it != r.offered.end();) {
    ChipSim::L2Traffic* const traffic = chips_.traffic(it->module);
    if (traffic && !traffic->idle()) {
      ++it;
      continue;
    }
    if (traffic) c.line("ok", it->what + ": forwarded, " + trafficText(it->before, traffic->counters()));
    it = r.offered.erase(it);
  }
  reviewStages(r);
}

LagSpec const* lagOfPort(Harness::Run const& r, std::string const& intf) {
  for (auto const& [name, lag] : r.lags)
    if (std::find(lag.members.begin(), lag.members.end(), intf) != lag.members.end()) return &lag;
  return nullptr;
}

void announceLag(Harness::Run& r, LagSpec const& lag) {
  std::vector<HostWorld::LagMember> members;
  for (std::string const& m : lag.members) {
    unsigned module = 0, port = 0;
    // The scenario's reader let only front-panel ports of its chips be members.
    if (std::sscanf(m.c_str(), "Ethernet%u/%u", &module, &port) == 2)
      members.push_back({Nexo::IntfId(m), module, port});
  }
  r.world->lagIs(Nexo::IntfId(lag.interface), static_cast<std::int32_t>(lag.trunk), members);
}

void publishStartSnooping(Harness::Run& r) {
  std::set<std::uint16_t> vlans;
  for (McastGroupSpec const& g : r.scenario.mcastGroups) {
    r.snooping[g.vlan][g.mac].insert(g.interfaces.begin(), g.interfaces.end());
    vlans.insert(g.vlan);
  }
  for (std::uint16_t vlan : vlans) publishSnooping(r, vlan, std::nullopt);
}

}  // namespace KeldaHost
