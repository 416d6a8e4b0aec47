// What the steps of a scenario share: a step is played by its kind's `play` (steps/*.cpp), then the
// rate-limited traffic that is done and the boot stages move on; and the helpers several kinds use (the MAC
// address state machine's hand-over, the IGMP snooping status, the LAGs in the common data).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <variant>

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/ActivityManager.h"

namespace KeldaHost {

using Call = Harness::Call;

void toMacStateMachine(Call const& c, std::string const& what,
                       std::function<void(OzoHelper::OzoHelperMacAddrSm&)> const& hand,
                       std::function<std::string()> const& said) {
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
  if (ok) c.line("ok", what + (said ? said() : std::string()));
}

namespace {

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

}  // namespace

void snoopingChanged(Call const& c, std::uint16_t vlan, std::string const& text,
                     std::optional<std::uint64_t> changedGroup) {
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

std::set<std::string>* snoopedMembers(Harness::Run& r, McastGroupSpec const& g) {
  auto const vlan = r.snooping.find(g.vlan);
  if (vlan == r.snooping.end()) return nullptr;
  auto const it = vlan->second.find(g.mac);
  return it == vlan->second.end() ? nullptr : &it->second;
}

// The forwarding library hands a static the agent was not ready for again until the agent takes it (an
// edge's virtual port made since, for one): after every step, each such static once, saying when it is
// taken.
void retryStatics(Call const& c) {
  if (c.r.staticsNotReady.empty() || !c.agentRunning()) return;
  OzoHelper::OzoHelperMacAddrSm* const helper = macHelperOf(c.r.agent);
  if (!helper) return;
  auto const due = c.r.staticsNotReady;
  for (auto const& entry : due) {
    auto const& id = entry.first;
    auto const& intf = entry.second;
    Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(id.second), Bridging::VlanId(id.first));
    OzoTypes::TableAddStatus answer = OzoTypes::TableAddStatus::tableAddNotReady;
    std::string const what = staticText(id.first, id.second, intf);
    if (!c.guarded(what + " was handed again", [&] {
          answer = handStatic(c.r, *helper, key, intf);
          Qit::activityManager()->runUntilIdle();
        }))
      return;
    if (answer != OzoTypes::TableAddStatus::tableAddNotReady)
      c.line("ok",
             what + ": handed again, the agent answered " + std::to_string(static_cast<unsigned>(answer)));
  }
}

void Harness::runStep(Run& r, Step const& step, std::size_t index) {
  if (step.at >= 0 && r.now() < step.at) advance(r, step.at - r.now(), index);
  if (!step.note.empty() && report_) report_->step(r.now(), "ok", "# " + step.note);
  Call const c{*this, r, index};
  std::visit([&](auto const& kind) { play(c, kind); }, step.body);
  retryStatics(c);
  // Traffic whose frames are all forwarded says what it did, its own counts.
  for (auto it = r.offered.begin(); it != r.offered.end();) {
    ChipSim::L2Traffic* const traffic = chips_.traffic(it->module);
    ChipSim::L2Traffic::Tally const* const tally = traffic ? traffic->tally(it->offer) : nullptr;
    if (tally && !tally->done) {
      ++it;
      continue;
    }
    if (tally) {
      c.line("ok", it->what + ": forwarded, " + trafficText({}, tally->counts));
      traffic->forgetTally(it->offer);
    }
    it = r.offered.erase(it);
  }
  reviewStages(r);
}

LagSpec const* lagOfPort(Harness::Run const& r, std::string const& intf) {
  for (auto const& [name, lag] : r.lags)
    if (std::find(lag.members.begin(), lag.members.end(), intf) != lag.members.end()) return &lag;
  return nullptr;
}

std::string staticText(std::uint16_t vlan, std::uint64_t mac, std::string const& intf) {
  return "static MAC " + macText(mac) + " VLAN " + std::to_string(vlan) + " on " + intf;
}

OzoTypes::TableAddStatus handStatic(Harness::Run& r, OzoHelper::OzoHelperMacAddrSm& helper,
                                    Bridging::MacVlanPair const& key, std::string const& intf) {
  OzoTypes::TableAddStatus const answer =
      helper.addHost(key, Nexo::IntfId(intf), 0, false, Bridging::EntryType(4));
  std::pair<std::uint16_t, std::uint64_t> const id(key.vlanId().value(), key.macAddr().toU64());
  if (answer == OzoTypes::TableAddStatus::tableAddNotReady)
    r.staticsNotReady[id] = intf;
  else
    r.staticsNotReady.erase(id);
  return answer;
}

std::uint16_t nativeVlanOf(Harness::Run const& r, std::string const& port) {
  LagSpec const* const lag = lagOfPort(r, port);
  std::string const& intf = lag ? lag->interface : port;
  for (VlanMembersSpec const& m : r.vlanMembers)
    if (std::find(m.untagged.begin(), m.untagged.end(), intf) != m.untagged.end()) return m.vlan;
  return 0;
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
