#include "steps/Traffic.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "HarnessRun.h"
#include "ScenarioRead.h"
#include "chipsim/EgrVlanXlateLookup.h"
#include "chipsim/EgressMask.h"
#include "chipsim/VlanXlateLookup.h"

namespace KeldaHost {

TrafficStep TrafficStep::read(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"module", "port", "vlan", "src", "dst", "count", "sources", "rate"});
  TrafficStep t;
  t.module = c.uint(c.required(v, path, "module"), Checker::sub(path, "module"), 0, 63);
  t.port = c.uint(c.required(v, path, "port"), Checker::sub(path, "port"), 1, 127);
  t.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"), 0);
  t.src = parseMac(c, c.required(v, path, "src"), Checker::sub(path, "src"));
  if (auto it = v.find("dst"); it != v.end()) t.dst = parseMac(c, *it, Checker::sub(path, "dst"));
  if (auto it = v.find("count"); it != v.end())
    t.count = c.uint(*it, Checker::sub(path, "count"), 1, 100000000);
  if (auto it = v.find("sources"); it != v.end())
    t.sources = c.uint(*it, Checker::sub(path, "sources"), 1, 1000000);
  if (auto it = v.find("rate"); it != v.end()) t.rate = c.number(*it, Checker::sub(path, "rate"), 0, 1e9);
  return t;
}

// What a chip's traffic did since `before`, under the names of its counters.
std::string trafficText(ChipSim::L2Traffic::Counters const& before, ChipSim::L2Traffic::Counters const& n) {
  return std::to_string(n.learned - before.learned) + " learned, " + std::to_string(n.moved - before.moved) +
         " moved, " + std::to_string(n.tableFull - before.tableFull) + " table full (bucket full), " +
         std::to_string(n.notLearned - before.notLearned) + " not learned (port not learning), " +
         std::to_string(n.records - before.records) + " learn record(s)";
}

namespace {

// The interfaces of a VLAN on the harness's switch: its configured members (`vlanMembers`) and the
// interfaces the VLAN rule has made members so far (`ruleMembers`), a port or a LAG each.
std::set<std::string> vlanInterfaces(Harness::Run const& r, std::uint16_t vlan) {
  std::set<std::string> intfs;
  for (VlanMembersSpec const& m : r.vlanMembers) {
    if (m.vlan != vlan) continue;
    intfs.insert(m.tagged.begin(), m.tagged.end());
    intfs.insert(m.untagged.begin(), m.untagged.end());
  }
  for (auto const& [v, intf] : r.ruleMembers)
    if (v == vlan) intfs.insert(intf);
  return intfs;
}

std::pair<std::uint32_t, std::uint32_t> modulePort(std::string const& intf) {
  unsigned module = 0, port = 0;
  std::sscanf(intf.c_str(), "Ethernet%u/%u", &module, &port);
  return {module, port};
}

// Where flooded frames leave the switch, as a chip floods: once by each port of the VLAN the ingress chip
// forwards them in and once by each LAG of it (by one member: the first of its members, as the run has
// them, whose link is up and whose chip is present), never back by the port or into the LAG they came in
// by; less what each chip's egress mask holds for their source port (the MLAG ports, for a frame from the
// peer link; the chip indexes the mask by its own ports per module), each port taken away named. The step
// names the ports they leave by (a LAG's member with its LAG) and the VLAN they leave in: the forwarding
// one, or what a port's egress translation makes of it. Nothing without flooded frames.
std::string floodText(HarnessCall const& c, TrafficStep const& t, std::int32_t trunk, std::uint64_t flooded) {
  if (flooded == 0) return "";
  ChipSim::Chip const* ingress = c.chips().chip(t.module);
  ChipSim::VlanXlateLookup::Ingress in;
  in.vlan = t.vlan;
  if (ingress) in = ChipSim::VlanXlateLookup(*ingress).ingress(t.port, trunk, t.vlan);
  std::uint16_t const vlan = in.vlan;
  std::string const from = portInterface(t.module, t.port);
  LagSpec const* const fromLag = lagOfPort(c.r, from);
  auto const up = [&](std::string const& port) {
    auto const [module, number] = modulePort(port);
    ChipSpec const* const spec = c.chips().spec(module);
    return spec && number >= 1 && number <= spec->ports && !c.r.portsDown.count(port);
  };
  // The port each interface floods by, and the LAG it serves (empty for a port of its own).
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> by;
  for (std::string const& intf : vlanInterfaces(c.r, vlan)) {
    auto const lag = c.r.lags.find(intf);
    if (lag == c.r.lags.end()) {
      if (intf != from && up(intf)) by[modulePort(intf)] = "";
      continue;
    }
    if (fromLag && fromLag->interface == intf) continue;
    for (std::string const& member : lag->second.members) {
      if (!up(member)) continue;
      by[modulePort(member)] = intf;
      break;
    }
  }
  std::uint64_t leave = 0;
  std::string held, translated, ports;
  for (auto const& [module, chip] : c.chips().chips()) {
    Kest::PerUnitBitmap candidates;
    for (auto const& [at, lag] : by)
      if (at.first == module) candidates.bitSet(at.second);
    ChipSim::EgressMask mask(*chip.chip);
    Kest::PerUnitBitmap const out = mask.egress(t.module, t.port, candidates);
    ChipSim::EgrVlanXlateLookup const egress(*chip.chip, false);
    for (auto const& [at, lag] : by) {
      if (at.first != module) continue;
      std::string const intf = portInterface(module, at.second);
      if (!out.bit(at.second)) {
        held += " " + intf;
        continue;
      }
      ++leave;
      ports += (ports.empty() ? "" : ", ") + intf + (lag.empty() ? "" : " of " + lag);
      std::uint16_t const leaves = egress.egressVlan(at.second, vlan);
      if (leaves != vlan) translated += ", " + intf + " in VLAN " + std::to_string(leaves);
    }
  }
  // A frame of a VFI floods within it: its VLAN's ports here, and the remote VTEPs of its flood group.
  std::string where = "VLAN " + std::to_string(vlan);
  if (in.vfi) {
    std::optional<std::uint32_t> const vni = vniOfVlan(c.r, vlan);
    where = "VFI " + std::to_string(vlan) + (vni ? " (VNI " + std::to_string(*vni) + ")" : "");
  }
  return "; flooded in " + where + " out of " + std::to_string(leave) + " port(s)" +
         (ports.empty() ? std::string() : " (" + ports + ")") +
         (in.vfi ? " and to the remote VTEPs of its flood group" : "") + translated +
         (held.empty() ? std::string() : "; held back by the egress masks from" + held);
}

}  // namespace

void play(HarnessCall const& c, TrafficStep const& t) {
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
  // The chip layer keeps each port's default VLAN in the chip's port table (its native VLAN, through its
  // LAG for a member): an untagged frame is classified into it.
  ChipSpec const* const spec = c.chips().spec(t.module);
  if (ChipSim::Chip* chip = c.chips().chip(t.module); chip && spec) {
    for (std::uint32_t port = 1; port <= spec->ports; ++port)
      chip->portVlanIs(port, nativeVlanOf(c.r, portInterface(t.module, port)));
  }
  if (t.vlan == 0)
    what += " (untagged, in native VLAN " +
            std::to_string(nativeVlanOf(c.r, portInterface(t.module, t.port))) + ")";
  // The frames' VLAN carries the port (its LAG, for a member) tagged from now on.
  ruleMemberIs(c, t.vlan, portInterface(t.module, t.port));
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
  ChipSim::L2Traffic::Frames f;
  f.port = t.port;
  f.trunk = lag ? static_cast<std::int32_t>(lag->trunk) : -1;
  f.vlan = t.vlan;
  f.srcMac = t.src;
  f.dstMac = t.dst;
  f.count = t.count;
  f.sources = t.sources;
  f.rate = t.rate;
  f.tallied = true;
  // Frames offered while a flow still runs on the chip wait behind it: the chip forwards an offer's
  // frames once those before it are all forwarded.
  std::uint64_t const ahead = traffic->queued();
  std::uint64_t id = 0;
  if (!c.guarded(what + " were offered", [&] { id = traffic->offer(f); })) return;
  ChipSim::L2Traffic::Tally const* const tally = traffic->tally(id);
  if (!tally) return;
  std::string const behind = ahead == 0 ? std::string()
                                        : " behind " + std::to_string(ahead) +
                                              " frame(s) of a flow still running on chip " +
                                              std::to_string(t.module);
  if (!tally->done) {
    std::string const rate = std::to_string(static_cast<std::uint64_t>(t.rate));
    c.line("ok", what + (t.rate > 0 ? ": offered at " + rate + " per second" : ": offered") +
                     (behind.empty() ? "" : ", waiting" + behind) +
                     " (what it learned follows once it is forwarded)");
    c.r.offered.push_back({t.module, what, id});
    return;
  }
  ChipSim::L2Traffic::Counters const n = tally->counts;
  traffic->forgetTally(id);
  // Frames whose destination is a host at a virtual port (behind a remote VTEP, or a VXLAN edge).
  std::string toVp;
  if (n.toVirtualPort > 0)
    toVp = "; " + std::to_string(n.toVirtualPort) + " forwarded to their destination's virtual port";
  c.line("ok", what + ": " + trafficText({}, n) + toVp + floodText(c, t, f.trunk, n.flooded));
}

}  // namespace KeldaHost
