#include "steps/VlanMapping.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "HarnessRun.h"
#include "Ozo/OzoVlanMachines.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

// The forwarding library's VLAN mapping machine of the running agent, or null (`why` says why).
Ozo::VlanMappingSm* vlanMappingSmOf(HarnessCall const& c, std::string* why) {
  if (!c.agentRunning()) {
    *why = "there is no running agent (" + c.noAgent() + ")";
    return nullptr;
  }
  KeldaL2::LibraryFace const* const library = libraryOf(c.r.agent);
  Ozo::VlanMappingSm* const sm = library ? library->vlanMappingSm() : nullptr;
  if (!sm) *why = "the unicast agent has no VLAN mapping machine (its chips have no VLAN translation)";
  return sm;
}

}  // namespace

VlanMappingStep VlanMappingStep::read(Checker const& c, json const& v, std::string const& path) {
  return VlanMappingStep{parseVlanMapping(c, v, path, false)};
}

RemoveVlanMappingStep RemoveVlanMappingStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveVlanMappingStep{parseVlanMapping(c, v, path, true)};
}

void play(HarnessCall const& c, VlanMappingStep const& m) {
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

void play(HarnessCall const& c, RemoveVlanMappingStep const& m) {
  std::string const on = " on " + m.interface;
  // Only what the configuration holds is taken away: the forwarding library hands the machine no removal
  // of a mapping it never had.
  std::tuple<std::string, bool, std::uint16_t> const ingress{m.interface, false, m.vlan};
  std::tuple<std::string, bool, std::uint16_t> const egress{m.interface, true, m.ingress ? m.to : m.vlan};
  bool const hasIngress = m.ingress && c.r.vlanMappings.count(ingress);
  bool const hasEgress = m.egress && c.r.vlanMappings.count(egress);
  std::string missing;
  if (m.ingress && !hasIngress) missing += "no ingress mapping of VLAN " + std::to_string(m.vlan) + on;
  if (m.egress && !hasEgress)
    missing += std::string(missing.empty() ? "" : ", ") + "no egress mapping of VLAN " +
               std::to_string(std::get<2>(egress)) + on;
  if (!hasIngress && !hasEgress) {
    c.line("ok", "VLAN mapping of VLAN " + std::to_string(m.vlan) + on + ": " + missing +
                     " is configured, nothing removed");
    return;
  }
  std::string what;
  if (hasIngress) what = "ingress VLAN mapping of VLAN " + std::to_string(m.vlan) + on;
  if (hasEgress)
    what += std::string(what.empty() ? "" : ", ") + "egress VLAN mapping of VLAN " +
            std::to_string(std::get<2>(egress)) + on;
  what += " removed";
  std::string why;
  Ozo::VlanMappingSm* const sm = vlanMappingSmOf(c, &why);
  if (hasIngress) c.r.vlanMappings.erase(ingress);
  if (hasEgress) c.r.vlanMappings.erase(egress);
  if (!sm) {
    c.line("not run", what + ": " + why);
    return;
  }
  bool const inLag = lagOfPort(c.r, m.interface) != nullptr;
  if (!c.guarded(what, [&] {
        Bridging::VlanXlateKey key;
        key.vlanIdIs(Bridging::VlanId(m.vlan));
        if (hasIngress) sm->ingressMappingDel(Nexo::IntfId(m.interface), inLag, key);
        Bridging::VlanXlateKey back;
        back.vlanIdIs(Bridging::VlanId(std::get<2>(egress)));
        if (hasEgress) sm->egressMappingDel(Nexo::IntfId(m.interface), inLag, back);
      })) {
    return;
  }
  c.line("ok", missing.empty() ? what : what + " (" + missing + " is configured)");
}

std::optional<std::uint32_t> playVlanMapping(HarnessCall const& c, std::string const& interface, bool egress,
                                             std::uint16_t from, std::uint16_t to, bool tunnel) {
  LagSpec const* const lag = lagOfPort(c.r, interface);
  std::string const text = std::string(egress ? "egress" : "ingress") + " VLAN mapping " +
                           std::to_string(from) + " -> " + std::to_string(to) + " on " + interface +
                           (lag ? " (a member of " + lag->interface + ")" : "");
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
  // The forwarding library says whether the interface is a member port of a port-channel.
  bool const inLag = lag != nullptr;
  if (!c.guarded(text, [&] {
        Nexo::IntfId const intf(interface);
        answer = egress ? sm->egressMappingIs(intf, inLag, key, mapping, false)
                        : sm->ingressMappingIs(intf, inLag, key, mapping, false);
      })) {
    return std::nullopt;
  }
  auto const value = static_cast<std::uint32_t>(answer);
  c.r.result.vlanMappingAnswers.push_back({interface, from, to, egress ? "egress" : "ingress", value});
  // An ingress entry refused because its interface has no virtual port to carry: the status the
  // translation manager kept for the key records the virtual port it would have been given, 65535.
  std::string refused;
  if (!egress && value != 0) {
    KeldaL2::LibraryFace const* const library = libraryOf(c.r.agent);
    std::optional<KeldaL2::LibraryFace::PortVlanXlate> const status =
        library ? library->portVlanXlate(Nexo::IntfId(interface), from) : std::nullopt;
    if (status && !status->programmed && status->svp == 0xffff)
      refused = " (not placed: " + interface + " has no virtual port)";
  }
  c.line("ok", text + ": the machine answered " + std::to_string(value) + refused);
  return value;
}

void replayVlanMappings(HarnessCall const& c) {
  for (auto const& [key, value] : c.r.vlanMappings) {
    auto const& [interface, egress, from] = key;
    if (!playVlanMapping(c, interface, egress, from, value.first, value.second)) return;
  }
}

}  // namespace KeldaHost
