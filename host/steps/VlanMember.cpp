/*
 * Reads a step that names a VLAN and an interface, then applies it in two stages. The run's own
 * member list and the bridging configuration change first, whether or not an agent runs. The
 * status directories follow only if an agent runs and its library offers both of them, and the
 * report line tells which of the two cases it was.
 */
#include "steps/VlanMember.h"

#include <algorithm>

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"
#include "Records/BridgingConfig.h"
#include "ScenarioRead.h"

namespace KeldaHost {

VlanMemberStep VlanMemberStep::read(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"vlan", "interface"});
  VlanMemberStep step;
  // The range check runs before the narrowing cast, so the 16-bit field never receives a truncated
  // number.
  step.vlan =
      static_cast<std::uint16_t>(c.uint(c.required(v, path, "vlan"), Checker::sub(path, "vlan"), 1, 4094));
  step.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  return step;
}

void play(HarnessCall const& c, VlanMemberStep const& step) {
  // The operator's configuration keeps the member whether or not an agent runs to take it now.
  auto vlan = std::find_if(c.r.vlanMembers.begin(), c.r.vlanMembers.end(),
                           [&](VlanMembersSpec const& m) { return m.vlan == step.vlan; });
  // The first member of a VLAN creates the VLAN's entry. push_back may move the vector's storage,
  // so the iterator is taken afresh from the end.
  if (vlan == c.r.vlanMembers.end()) {
    c.r.vlanMembers.push_back(VlanMembersSpec{});
    vlan = std::prev(c.r.vlanMembers.end());
    vlan->vlan = step.vlan;
  }
  vlan->tagged.push_back(step.interface);
  Bridging::VlanId const id(step.vlan);
  Qit::Ptr<Bridging::VlanConfig> config = c.r.bridgingConfig->vlanConfig(id);
  if (!config) {
    config = new Bridging::VlanConfig(id);
    c.r.bridgingConfig->vlanConfigIs(id, config);
  }
  config->intfIs(Nexo::IntfId(step.interface), true);
  std::string const what = step.interface + " is a tagged member of VLAN " + std::to_string(step.vlan);
  // The library stays null without a running agent, and the test below relies on checking that
  // before it asks for the directories.
  KeldaL2::LibraryFace const* const library = c.agentRunning() ? libraryOf(c.r.agent) : nullptr;
  if (!library || !library->vlanStatusDir() || !library->vlanPhyIntfStatusDir()) {
    c.line("ok", what + " (configured; there is no running agent to take it)");
    return;
  }
  if (!c.guarded(what, [&] {
        publishVlanMembers(c.r, *library->vlanStatusDir(), *library->vlanPhyIntfStatusDir());
        // The loop runs inside the guarded call, so the reactions to the publication belong to
        // this step and come before its "ok" line.
        Qit::activityManager()->runUntilIdle();
      }))
    return;
  c.line("ok", what + " (in the VLAN's configuration, the VLAN status and the physical-interface status)");
}

}  // namespace KeldaHost
