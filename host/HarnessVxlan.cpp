// The VXLAN records: the operator's VLAN-to-VNI bridging, the tunnel interface's VTEP addresses and UDP port,
// the remote VTEPs with the hosts behind them, and data-path learning behind remote VTEPs.
//
// The harness plays what lies around the agent on a real switch:
//   - the layer-3 side's answer to a bridged VLAN: a flood index per VFI in the VXLAN layer-3 status entry
//     ("hardware/kelda/tunnel/vxlan/l3Status/vxlanL3StatusEntry") and its unknown-unicast and
//     unknown-multicast indexes in the VFI layer-3 status ("hardware/kelda/vfi/l3Status");
//   - the host VXLAN library's tunnel-interface status of "Vxlan1" ("interface/status/eth/vxlan"): the
//     local and anygate VTEP addresses and the UDP port;
//   - the SVP shim configuration ("hardware/kelda/svp/shimconfig"): one key per remote VTEP, for which the
//     agent gives the VTEP a source virtual port (read back from the shim status it writes);
//   - the forwarding library's VXLAN machines: the VNI configuration of the agent's VNI helper and the
//     tunnel interface's VLAN<->VNI map, the remote VTEPs in the tunnel's hardware status, the VTEP
//     helper's hardware-init and learning requests, and each host behind a remote VTEP handed to the MAC
//     address state machine on the tunnel interface with the VTEP's virtual port.
// The host records outlive a world (another agent's records outlive ours); the library's side is played
// again into every agent that starts, once its boot stages are complete, as the library replays its own
// configuration. The steps that change the configuration are in steps/ (VlanVni, VtepAddress, VxlanUdpPort,
// RemoteVtep, VxlanLearning).
#include "HarnessVxlan.h"

#include <map>
#include <set>
#include <string>

#include "KeldaCentral/SvpShim.h"
#include "KeldaCentral/SvpShimConfig.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VxlanL3Dirs.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoHelperVni.h"
#include "Ozo/OzoHelperVtep.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/ActivityManager.h"
#include "Records/VxlanHwStatus.h"
#include "Records/VxlanVti.h"

namespace KeldaHost {

namespace {

constexpr char const* kShimStatusPath = "hardware/kelda/svp/shimstatus";
// The layer-3 side's multicast indexes of a bridged VLAN's VFI: one flood list per VNI, past the L2
// multicast groups' ids (the VFI entry's index fields hold 13 bits).
constexpr std::uint16_t kFloodIndexBase = 4096;

using Call = Harness::Call;

Nexo::IpAddr ipOf(std::uint32_t address) { return Nexo::IpAddr::fromHostOrder(address); }

Qit::Ptr<Vxlan::VtiStatus> vtiStatus(VxlanRun& x) {
  Nexo::IntfId const intf(kVti);
  Qit::Ptr<Vxlan::VtiStatus> status = x.vti->vtiStatus(intf);
  if (!status) {
    status = new Vxlan::VtiStatus(intf);
    x.vti->vtiStatusIs(intf, status);
  }
  return status;
}

// The forwarding library's VLAN<->VNI map of the tunnel interface, which the VFI manager reads (the VNI
// counters, the flex-counter dumps): the VLAN's entry in both directions, or none. A VNI changed on a
// mapped VLAN leaves no entry of the old VNI behind.
void libraryVniMapIs(KeldaL2::LibraryFace const& unicast, std::uint16_t vlan, std::uint32_t const* vni) {
  if (!unicast.remoteMacInfoDir() || !unicast.remoteMacInfoDir()->vniInfo()) return;
  Ozo::VXLAN::OzoVniInfo& info = *unicast.remoteMacInfoDir()->vniInfo().ptr();
  Nexo::IntfId const intf(kVti);
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> map = info.vlanVniMapShadow(intf);
  if (!map) {
    if (!vni) return;
    map = new Ozo::VXLAN::VlanVniMapShadow(Qit::Name(kVti));
    info.vlanVniMapShadowIs(intf, map);
  }
  Bridging::VlanId const v(vlan);
  if (Ozo::VXLAN::VniEntry const before = map->vlanVniMap(v); before.valid()) {
    Vxlan::Vni const old(before.vni());
    if (map->vniVlanMap(old) == Bridging::VlanIdOrNone(vlan)) map->vniVlanMapDel(old);
  }
  if (!vni) {
    map->vlanVniMapDel(v);
    return;
  }
  map->vlanVniMapIs(v, Ozo::VXLAN::VniEntry(*vni));
  map->vniVlanMapIs(Vxlan::Vni(*vni), Bridging::VlanIdOrNone(vlan));
}

// The source virtual port the agent gave the remote VTEP (its shim status), or none.
std::optional<std::uint16_t> vtepSvp(Call const& c, std::uint32_t address) {
  if (!c.r.world) return std::nullopt;
  auto const status = c.r.world->entityManager()->getEntity<KeldaCentral::SvpShimStatus>(kShimStatusPath);
  KeldaCentral::RemoteVtepKey const key = vtepKey(address);
  if (!status || !status->remoteVtepStatusIteratorConst().isMemberOf(key)) return std::nullopt;
  std::uint16_t const svp = status->remoteVtepStatus(key).virtualPort().vpIndex();
  if (svp == 0xffff) return std::nullopt;
  return svp;
}

std::string hostText(std::pair<std::uint16_t, std::uint64_t> const& h) {
  return "VLAN " + std::to_string(h.first) + " MAC " + macText(h.second);
}

// Whether software already holds the host on the tunnel interface at the VTEP's virtual port, on every
// module: a warm start keeps what its reconciliation found on the chips.
bool remoteHostHeld(Call const& c, Bridging::MacVlanPair const& key, std::uint16_t svp) {
  KeldaL2::MacTableFace const* const macs = macTableOf(c.r.agent);
  std::optional<std::uint64_t> const programmed = macs ? macs->programmedModules() : std::nullopt;
  if (!programmed) return false;
  std::uint64_t const modules = *programmed;
  KeldaL2::MacEntry const e = macs->macEntry(key);
  return e.key() == key && e.valid() && !e.markedForDeletion() && !e.pending() &&
         e.intfId() == Nexo::IntfId(kVti) && e.vpg() == svp && (e.bitmap() & modules) == modules;
}

}  // namespace

std::uint16_t floodIndex(std::uint16_t vlan) { return static_cast<std::uint16_t>(kFloodIndexBase + vlan); }

KeldaCentral::RemoteVtepKey vtepKey(std::uint32_t address) {
  return KeldaCentral::RemoteVtepKey::single(ipOf(address));
}

// The layer-3 side's answer for a bridged VLAN (its VFI has the VLAN's number), or its withdrawal.
void layer3Is(VxlanRun& x, std::uint16_t vlan, std::uint32_t const* vni) {
  Bridging::VlanId const v(vlan);
  if (!vni) {
    x.l3Entries->vxlanL3StatusEntryDel(vlan);
    x.vfiL3->vfiUmcL3StatusEntryDel(v);
    x.vfiL3->vfiUucL3StatusEntryDel(v);
    return;
  }
  KeldaCentral::McIndex const index(floodIndex(vlan));
  x.vfiL3->vfiUucL3StatusEntryIs(v, index);
  x.vfiL3->vfiUmcL3StatusEntryIs(v, index);
  x.l3Entries->vxlanL3StatusEntryIs(KeldaCentral::VxlanL3StatusEntry(vlan, index, *vni));
}

void vtiIs(VxlanRun& x) {
  Qit::Ptr<Vxlan::VtiStatus> const status = vtiStatus(x);
  status->udpPortIs(x.udpPort);
  status->srcIpAddrIs(ipOf(x.localVtep));
  status->anygateVtepAddrIs(ipOf(x.anygateVtep));
}

// The running agent's unicast side, when it bridges into VNIs; `why` says why not.
KeldaL2::LibraryFace const* vxlanAgent(Call const& c, std::string* why) {
  if (!c.agentRunning()) {
    *why = "there is no running agent (" + c.noAgent() + ")";
    return nullptr;
  }
  KeldaL2::LibraryFace const* const unicast = libraryOf(c.r.agent);
  if (!unicast || !unicast->vniHelper() || !unicast->vtepHelper()) {
    *why = "the unicast agent runs no VXLAN (" +
           (c.r.vxlanOff.empty() ? "VXLAN has not started" : c.r.vxlanOff) + ")";
    return nullptr;
  }
  return unicast;
}

// The forwarding library's VNI configuration of a VLAN, in the agent's VNI helper, and its VLAN<->VNI map.
void libraryVniIs(KeldaL2::LibraryFace const& unicast, std::uint16_t vlan, std::uint32_t const* vni) {
  Qit::Ptr<OzoHelper::OzoHelperVniConfig> const config = unicast.vniHelper()->config();
  libraryVniMapIs(unicast, vlan, vni);
  if (!vni) {
    config->configEntryDel(Bridging::VlanId(vlan));
    return;
  }
  config->configEntryIs(OzoHelper::OzoHelperVniConfigEntry(Bridging::VlanId(vlan), Vxlan::VniOrNone(*vni),
                                                           Nexo::IntfId(kVti), OzoHelper::vlanVniMapAdd));
}

// The remote VTEP in the forwarding library's hardware status of the tunnel interface (the VTEPs it has
// programmed, which the VTEP counter dumps list), or out of it.
void libraryVtepIs(KeldaL2::LibraryFace const& unicast, std::uint32_t address, bool present) {
  Qit::Ptr<Vxlan::VxlanHwStatusDir> const dir = unicast.vxlanHwStatusDir();
  if (!dir) return;
  Nexo::IntfId const intf(kVti);
  Qit::Ptr<Vxlan::VxlanHwStatus> status = dir->vxlanHwStatus(intf);
  if (!status) {
    if (!present) return;
    status = new Vxlan::VxlanHwStatus(intf);
    dir->vxlanHwStatusIs(intf, status);
  }
  if (present) {
    status->vtepIs(ipOf(address), true);
  } else {
    status->vtepDel(ipOf(address));
  }
}

// Hands the hosts behind a remote VTEP to the MAC address state machine on the tunnel interface with the
// VTEP's virtual port (the library's remote MAC machine), and takes those it no longer has away. `replay`:
// only those software does not already hold so.
void playRemoteHosts(Call const& c, std::uint32_t address,
                     std::set<std::pair<std::uint16_t, std::uint64_t>> const& gone, bool replay) {
  std::string const vtep = "remote VTEP " + ipv4Text(address);
  OzoHelper::OzoHelperMacAddrSm* const helper = macHelperOf(c.r.agent);
  if (!helper) {
    c.line("not run", vtep + ": the agent has no MAC address state machine");
    return;
  }
  for (auto const& h : gone) {
    c.guarded(hostText(h) + " behind " + vtep + " removed", [&] {
      helper->removeHost(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(h.second), Bridging::VlanId(h.first)),
                         Bridging::configuredRemoteMac);
    });
  }
  auto const hosts = c.r.vxlan->remoteVteps.find(address);
  if (hosts == c.r.vxlan->remoteVteps.end() || hosts->second.empty()) return;
  std::optional<std::uint16_t> const svp = vtepSvp(c, address);
  if (!svp) {
    c.line("failed", vtep + ": the agent gave it no source virtual port, so its hosts cannot be programmed");
    return;
  }
  std::size_t added = 0;
  std::size_t held = 0;
  for (auto const& h : hosts->second) {
    Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(h.second), Bridging::VlanId(h.first));
    if (replay && remoteHostHeld(c, key, *svp)) {
      ++held;
      continue;
    }
    std::uint32_t answer = 0;
    if (!c.guarded(hostText(h) + " behind " + vtep, [&] {
          answer = static_cast<std::uint32_t>(helper->addRemoteHost(key, Nexo::IntfId(kVti), 0, *svp, false,
                                                                    Bridging::configuredRemoteMac, false));
        }))
      return;
    if (answer != 0) {
      c.line("failed", hostText(h) + " behind " + vtep + ": the MAC address state machine answered " +
                           std::to_string(answer) + " (not programmed)");
      continue;
    }
    ++added;
  }
  c.line("ok", vtep + " has source virtual port " + std::to_string(*svp) + "; " + std::to_string(added) +
                   " host(s) behind it handed to the MAC address state machine" +
                   (held ? ", " + std::to_string(held) + " already held" : ""));
}

void settle(Call const& c, std::string const& what) {
  c.guarded(what, [] { Qit::activityManager()->runUntilIdle(); });
}

void vtepAddressIs(Call const& c, bool local, std::uint32_t address) {
  VxlanRun& x = *c.r.vxlan;
  (local ? x.localVtep : x.anygateVtep) = address;
  std::string what = std::string(local ? "local" : "anygate") + " VTEP " +
                     (address ? ipv4Text(address) : std::string("none"));
  if (address && x.localVtep == x.anygateVtep)
    what +=
        " (the local and anygate VTEPs are one address: its destination-IP entry stays while either holds "
        "it)";
  if (!c.guarded(what, [&] { vtiIs(x); })) return;
  settle(c, what);
  c.line("ok", what);
}

std::optional<std::uint32_t> vniOfVlan(Harness::Run const& r, std::uint16_t vlan) {
  if (!r.vxlan) return std::nullopt;
  auto const it = r.vxlan->vnis.find(vlan);
  if (it == r.vxlan->vnis.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<VxlanRun> vxlanRunOf(Scenario const& s) {
  auto x = std::make_shared<VxlanRun>();
  for (VlanVniSpec const& m : s.vxlan.vlanVnis) {
    x->vnis[m.vlan] = m.vni;
    layer3Is(*x, m.vlan, &m.vni);
  }
  x->localVtep = s.vxlan.localVtep;
  x->anygateVtep = s.vxlan.anygateVtep;
  x->udpPort = s.vxlan.udpPort;
  if (x->localVtep || x->anygateVtep || x->udpPort) vtiIs(*x);
  for (RemoteVtepSpec const& v : s.vxlan.remoteVteps) {
    auto& hosts = x->remoteVteps[v.address];
    for (MacSpec const& m : v.macs) hosts.insert({m.vlan, m.mac});
    x->shimConfig->remoteVtepConfigIs(vtepKey(v.address), true);
  }
  x->learning = s.vxlan.learning;
  return x;
}

void publishVxlanRecords(Harness::Run& r) {
  if (!r.vxlan || !r.world) return;
  auto const& em = r.world->entityManager();
  em->entityIs("hardware/kelda/tunnel/vxlan/l3Status/vxlanL3StatusEntry", r.vxlan->l3Entries);
  em->entityIs("hardware/kelda/vfi/l3Status", r.vxlan->vfiL3);
  em->entityIs("interface/status/eth/vxlan", r.vxlan->vti);
  em->entityIs("hardware/kelda/svp/shimconfig", r.vxlan->shimConfig);
}

void replayVxlan(Call const& c) {
  VxlanRun& x = *c.r.vxlan;
  std::string why;
  KeldaL2::LibraryFace const* const unicast = vxlanAgent(c, &why);
  if (!unicast) {
    if (!x.vnis.empty() || !x.remoteVteps.empty()) c.line("not run", "the VXLAN configuration: " + why);
    return;
  }
  bool const ran = c.guarded("the VXLAN configuration replayed", [&] {
    // The library's VTEP machine asks for the hardware set-up first, and for learning off if it is.
    OzoHelper::OzoHelperVtep& vtep = *unicast->vtepHelper();
    vtep.hwInitConfigIs(vtep.hwInitConfig() + 1);
    if (!x.learning) vtep.dataPathLearningDisableConfigIs(vtep.dataPathLearningDisableConfig() + 1);
    for (auto const& [vlan, vni] : x.vnis) libraryVniIs(*unicast, vlan, &vni);
    for (auto const& [address, hosts] : x.remoteVteps) libraryVtepIs(*unicast, address, true);
    Qit::activityManager()->runUntilIdle();
  });
  if (!ran) return;
  c.line("ok", "VXLAN configuration handed to the agent: " + std::to_string(x.vnis.size()) + " VNI(s), " +
                   std::to_string(x.remoteVteps.size()) + " remote VTEP(s), learning " +
                   (x.learning ? "on" : "off"));
  for (auto const& [address, hosts] : x.remoteVteps) playRemoteHosts(c, address, {}, true);
  settle(c, "the remote VTEPs' hosts handed to the agent");
}

}  // namespace KeldaHost
