/*
 * Plays the steps that bridge a VLAN into a VNI or out of it. Both update the run's VLAN-to-VNI
 * map, the layer 3 side and the agent's library, passing a pointer to the VNI to set it and null
 * to clear it. The map changes even when no agent can be reached; the step is then reported as
 * "not run" with the reason.
 */
#include "steps/VlanVni.h"

#include <string>

#include "HarnessVxlan.h"
#include "ScenarioRead.h"

namespace KeldaHost {

VlanVniStep VlanVniStep::read(Checker const& c, json const& v, std::string const& path) {
  return VlanVniStep{parseVlanVni(c, v, path, false)};
}

VlanVniRemoveStep VlanVniRemoveStep::read(Checker const& c, json const& v, std::string const& path) {
  return VlanVniRemoveStep{parseVlanVni(c, v, path, true)};
}

void play(HarnessCall const& c, VlanVniStep const& step) {
  VxlanRun& x = *c.r.vxlan;
  std::uint16_t const vlan = step.vlan;
  std::uint32_t const vni = step.vni;
  std::string what = "VLAN " + std::to_string(vlan) + " bridged into VNI " + std::to_string(vni);
  // The old VNI has to be read before the assignment below overwrites it. VLAN 10 moved from VNI
  // 5000 to 6000 notes "was VNI 5000"; setting 5000 again adds no note.
  if (auto const before = x.vnis.find(vlan); before != x.vnis.end() && before->second != vni)
    what += " (was VNI " + std::to_string(before->second) + ": the VFI now carries only the new VNI)";
  x.vnis[vlan] = vni;
  layer3Is(x, vlan, &vni);
  std::string why;
  KeldaL2::LibraryFace const* const unicast = vxlanAgent(c, &why);
  if (!unicast) {
    c.line("not run", what + ": " + why);
    return;
  }
  if (!c.guarded(what, [&] { libraryVniIs(*unicast, vlan, &vni); })) return;
  settle(c, what);
  c.line("ok", what + ", flood index " + std::to_string(floodIndex(vlan)));
}

void play(HarnessCall const& c, VlanVniRemoveStep const& step) {
  VxlanRun& x = *c.r.vxlan;
  std::uint16_t const vlan = step.vlan;
  std::string const what = "VLAN " + std::to_string(vlan) + " bridged into no VNI";
  x.vnis.erase(vlan);
  std::string why;
  KeldaL2::LibraryFace const* const unicast = vxlanAgent(c, &why);
  // Removal clears the library first and layer 3 second, the reverse of setting. Without an agent
  // only the library call is skipped.
  if (unicast && !c.guarded(what, [&] { libraryVniIs(*unicast, vlan, nullptr); })) return;
  layer3Is(x, vlan, nullptr);
  settle(c, what);
  c.line(unicast ? "ok" : "not run", unicast ? what : what + ": " + why);
}

}  // namespace KeldaHost
