// The switchport configuration of the edge interfaces on chips that forward through VFIs.
//
// The host's bridging library publishes, per switch interface, its native VLAN and switchport mode in the
// bridging configuration ("bridging/config", `switchIntfConfig`). On chips that forward through VFIs the
// agent reads it to give a host behind an interface the interface's native or tagged virtual port, and its
// switch-interface machine turns it into the interface's source trunk map entry (port-table write requests
// that the chip layer applies). The harness publishes it for each interface the chip layer gave virtual
// ports, and for each port-channel a VLAN has as a member, as the scenario's records imply:
//   - the native VLAN: the VLAN the interface is an untagged member of (`vlanMembers`), else none (0);
//   - the mode: access when the interface is an untagged member of a VLAN and carries no VLAN tagged (no
//     tagged membership, no switchport VLAN mapping at the start or in a step), else trunk.
// The chip layer writes each source trunk map request into the chip of its module (ChipSim::Chip's source
// trunk map), so a frame arriving untagged on such a port is classified at its virtual port.
// After every start the source trunk map requests are compared with what the configurations give: each
// configured front-panel port asks for its native virtual port (access) or its tagged one (trunk), 65535
// for none, made valid.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HarnessRun.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"

namespace KeldaHost {

namespace {

constexpr char const* kSourceTrunkMapPath =
    "hardware/kelda/globalStatus/keldalag/tableMgrDir/sourceTrunkMap/KeldaL2";
// The source trunk map's request kinds.
constexpr std::uint32_t kValidKind = 0;
constexpr std::uint32_t kIndexKind = 1;
constexpr std::uint16_t kNoVirtualPort = 0xffff;

std::string configText(Bridging::SwitchIntfConfig const& config) {
  bool const access = config.switchportMode == Bridging::SwitchportMode::access;
  std::uint16_t const native = config.nativeVlan.value();
  return std::string(access ? "access" : "trunk") +
         (native ? " (native VLAN " + std::to_string(native) + ")" : " (no native VLAN)");
}

}  // namespace

void publishSwitchIntfConfigs(Harness::Call const& c) {
  Scenario const& s = c.r.scenario;
  // The interfaces configured: those the chip layer gave virtual ports (chips forwarding through VFIs), and
  // every port-channel a VLAN has as a member (the agent makes a LAG edge of a bridged VLAN from its
  // configuration).
  std::vector<std::string> intfs;
  if (s.vfiForwarding)
    for (VirtualPortSpec const& vp : s.virtualPorts) intfs.push_back(vp.interface);
  for (VlanMembersSpec const& m : s.vlanMembers) {
    for (auto const* list : {&m.tagged, &m.untagged}) {
      for (std::string const& intf : *list) {
        bool const lag =
            std::any_of(s.lags.begin(), s.lags.end(), [&](LagSpec const& l) { return l.interface == intf; });
        if (lag && std::find(intfs.begin(), intfs.end(), intf) == intfs.end()) intfs.push_back(intf);
      }
    }
  }
  if (intfs.empty()) return;
  std::map<std::string, std::uint16_t> native;
  std::set<std::string> tagged;
  for (VlanMembersSpec const& m : s.vlanMembers) {
    for (std::string const& port : m.untagged) native.emplace(port, m.vlan);
    tagged.insert(m.tagged.begin(), m.tagged.end());
  }
  for (VlanMappingSpec const& m : s.vlanMappings) tagged.insert(m.interface);
  for (Step const& step : s.steps) {
    if (auto const* m = std::get_if<VlanMappingStep>(&step.body)) tagged.insert(m->interface);
  }
  std::string text;
  for (std::string const& name : intfs) {
    auto const untagged = native.find(name);
    bool const access = untagged != native.end() && !tagged.count(name);
    Nexo::IntfId const intf(name);
    Bridging::SwitchIntfConfig const config(
        intf, Bridging::VlanId::unchecked(untagged == native.end() ? 0 : untagged->second),
        access ? Bridging::SwitchportMode::access : Bridging::SwitchportMode::trunk);
    c.r.bridgingConfig->switchIntfConfigIs(intf, config);
    text += (text.empty() ? ": " : ", ") + name + " " + configText(config);
  }
  c.line("ok", "switchport configuration of " + std::to_string(intfs.size()) +
                   " edge interface(s) in the bridging configuration" + text);
}

namespace {

// The chip layer's side of the source trunk map: each request the agent posts is written into the port's
// entry of its module's chip, the index and the valid flag apart; a request taken back leaves the chip as
// it is (the chip keeps what was written).
class SourceTrunkMapWriter : public KeldaCentral::PortTabWriteRequestDir::NotifieeConst {
 public:
  SourceTrunkMapWriter(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& dir, ChipBank& chips)
      : chips_(chips) {
    notifierIs(dir);
  }
  void onRequest(KeldaCentral::PortTabWriteRequestKey const& key) override {
    auto const dir = notifier();
    if (!dir || !dir->requestIteratorConst().isMemberOf(key)) return;
    ChipSim::Chip* const chip = chips_.chip(key.modId());
    if (!chip) return;
    Qit::U32 const value = dir->request(key);
    if (key.kind() == kIndexKind)
      chip->sourceTrunkMapIndexIs(key.port(), value);
    else if (key.kind() == kValidKind)
      chip->sourceTrunkMapValidIs(key.port(), value != 0);
  }

 private:
  ChipBank& chips_;
};

}  // namespace

void publishSourceTrunkMap(Harness::Call const& c) {
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const dir =
      new KeldaCentral::PortTabWriteRequestDir(Qit::Name("KeldaL2"));
  c.r.world->entityManager()->entityIs(kSourceTrunkMapPath, dir);
  c.r.sourceTrunkMapWriter = new SourceTrunkMapWriter(dir, c.chips());
}

void checkSourceTrunkMap(Harness::Call const& c) {
  Harness::Run const& r = c.r;
  if (!r.scenario.vfiForwarding || !r.world || r.bridgingConfig->switchIntfConfigSize() == 0) return;
  auto const dir =
      r.world->entityManager()->getEntity<KeldaCentral::PortTabWriteRequestDir>(kSourceTrunkMapPath);
  if (!dir) return;
  std::map<std::string, VirtualPortSpec> vps;
  for (VirtualPortSpec const& vp : r.scenario.virtualPorts) vps[vp.interface] = vp;
  using Key = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>;  // module, port, kind
  std::map<Key, std::uint32_t> held;
  for (auto it = dir->requestIteratorConst(); it; ++it) {
    KeldaCentral::PortTabWriteRequestKey const& k = it.key();
    held[Key{k.modId(), k.port(), k.kind()}] = it.value();
  }
  std::vector<std::string> faults;
  std::string asked;
  for (auto const& [module, chip] : c.chips().chips()) {
    for (std::uint32_t port = 1; port <= chip.spec.ports; ++port) {
      std::string const name = portInterface(module, port);
      Nexo::IntfId const intf(name);
      if (!r.bridgingConfig->switchIntfConfigIteratorConst().isMemberOf(intf)) continue;
      Bridging::SwitchIntfConfig const config = r.bridgingConfig->switchIntfConfig(intf);
      VirtualPortSpec const& vp = vps[name];
      bool const access = config.switchportMode == Bridging::SwitchportMode::access;
      std::uint16_t const want = access ? vp.native : vp.tagged;
      std::string const kind = access ? "native" : "tagged";
      auto const m = static_cast<std::uint16_t>(module);
      auto const p = static_cast<std::uint16_t>(port);
      auto const index = held.find(Key{m, p, kIndexKind});
      auto const valid = held.find(Key{m, p, kValidKind});
      std::uint32_t const gotIndex = index == held.end() ? 0 : index->second;
      std::uint32_t const gotValid = valid == held.end() ? 0 : valid->second;
      // An interface without a virtual port of its kind is given none: nothing is made valid.
      if (want == kNoVirtualPort) {
        if (gotValid != 0)
          faults.push_back(name + " has no " + kind + " virtual port, yet asks for " +
                           std::to_string(gotIndex) + " made valid");
        asked += (asked.empty() ? "" : ", ") + name + " none (no " + kind + " virtual port)";
      } else {
        if (gotIndex != want || gotValid != 1)
          faults.push_back(
              name + " (module " + std::to_string(module) + " port " + std::to_string(port) + ") asks for " +
              (index == held.end() ? std::string("no virtual port")
                                   : "virtual port " + std::to_string(gotIndex) +
                                         (gotValid == 1 ? " made valid" : " not made valid")) +
              ", its " + configText(config) + " gives its " + kind + " one, " + std::to_string(want));
        asked +=
            (asked.empty() ? "" : ", ") + name + " virtual port " + std::to_string(want) + " (" + kind + ")";
      }
      if (index != held.end()) held.erase(index);
      if (valid != held.end()) held.erase(valid);
    }
  }
  for (auto const& [key, value] : held) {
    auto const& [module, port, kind] = key;
    faults.push_back("module " + std::to_string(module) + " port " + std::to_string(port) + " kind " +
                     std::to_string(kind) + " asks for " + std::to_string(value) +
                     ", which no switch interface's configuration gives");
  }
  if (faults.empty()) {
    c.line("ok", "source trunk map: the switch-interface machine asked for " +
                     (asked.empty() ? std::string("nothing on a front-panel port") : asked) +
                     ", as the switchport configurations give");
    return;
  }
  std::string text;
  for (std::string const& f : faults) text += (text.empty() ? "" : "; ") + f;
  c.line("failed", "source trunk map: " + std::to_string(faults.size()) +
                       " request(s) differ from the switchport configurations: " + text);
}

}  // namespace KeldaHost
