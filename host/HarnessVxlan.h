// What the VXLAN steps (steps/VlanVni, VtepAddress, VxlanUdpPort, RemoteVtep, VxlanLearning) and the run's
// start and restarts share (HarnessVxlan.cpp): the run's VXLAN state with the host records it is published
// in, and the forwarding library's side of it played into the running agent.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "HarnessRun.h"
#include "KeldaCentral/SvpShim.h"
#include "KeldaCentral/SvpShimConfig.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VxlanL3Dirs.h"
#include "Records/VxlanVti.h"

namespace KeldaHost {

// The tunnel interface.
inline constexpr char const* kVti = "Vxlan1";

struct VxlanRun {
  // The operator's configuration as the forwarding library holds it.
  std::map<std::uint16_t, std::uint32_t> vnis;  // VLAN -> VNI
  std::uint32_t localVtep = 0;
  std::uint32_t anygateVtep = 0;
  std::uint16_t udpPort = 0;
  std::map<std::uint32_t, std::set<std::pair<std::uint16_t, std::uint64_t>>> remoteVteps;  // address -> hosts
  bool learning = true;
  // The host records the agent mounts.
  Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir> l3Entries =
      new KeldaCentral::VxlanL3StatusEntryDir(Qit::Name("vxlanL3StatusEntry"));
  Qit::Ptr<KeldaCentral::VfiL3Status> vfiL3 = new KeldaCentral::VfiL3Status(Qit::Name("l3Status"));
  Qit::Ptr<Vxlan::VtiStatusDir> vti = new Vxlan::VtiStatusDir(Qit::Name("vxlan"));
  Qit::Ptr<KeldaCentral::SvpShimConfig> shimConfig = new KeldaCentral::SvpShimConfig(Qit::Name("shimconfig"));
};

// The flood index the layer-3 side gives a bridged VLAN's VFI.
std::uint16_t floodIndex(std::uint16_t vlan);
KeldaCentral::RemoteVtepKey vtepKey(std::uint32_t address);
// The layer-3 side's answer for a bridged VLAN (its VFI has the VLAN's number), or its withdrawal.
void layer3Is(VxlanRun& x, std::uint16_t vlan, std::uint32_t const* vni);
// The tunnel interface's status: its UDP port and its local and anygate VTEP addresses as the run has them.
void vtiIs(VxlanRun& x);
// The running agent's unicast side, when it bridges into VNIs; `why` says why not.
KeldaL2::LibraryFace const* vxlanAgent(HarnessCall const& c, std::string* why);
// The forwarding library's VNI configuration of a VLAN, in the agent's VNI helper, and its VLAN<->VNI map.
void libraryVniIs(KeldaL2::LibraryFace const& unicast, std::uint16_t vlan, std::uint32_t const* vni);
// The remote VTEP in the forwarding library's hardware status of the tunnel interface (the VTEPs it has
// programmed, which the VTEP counter dumps list), or out of it.
void libraryVtepIs(KeldaL2::LibraryFace const& unicast, std::uint32_t address, bool present);
// Hands the hosts behind a remote VTEP to the MAC address state machine on the tunnel interface with the
// VTEP's virtual port (the library's remote MAC machine), and takes those it no longer has away (`gone`).
// `replay`: only those software does not already hold so.
void playRemoteHosts(HarnessCall const& c, std::uint32_t address,
                     std::set<std::pair<std::uint16_t, std::uint64_t>> const& gone, bool replay = false);
// Runs the loop until it is idle, under the agent's guard.
void settle(HarnessCall const& c, std::string const& what);
// The tunnel interface's local (`local`) or anygate VTEP address.
void vtepAddressIs(HarnessCall const& c, bool local, std::uint32_t address);

}  // namespace KeldaHost
