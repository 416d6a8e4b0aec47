// The host's sub-interface and flow records: what the host's interface manager configures (a sub-interface
// and its internal VLAN) and what the flow feature publishes (egress VLAN rewrite rules, flows' port groups
// in configuration slices), written into the records the agent mounts, and what the agent's machines
// answer in the records they write back.
#include <cmath>
#include <nlohmann/json.hpp>

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"

namespace KeldaHost {

namespace {

using Call = Harness::Call;

constexpr char const* kSubIntfConfigPath = "interface/config/subintf";
constexpr char const* kSubIntfStatusPath = "interface/status/subintf";
constexpr char const* kSubIntfHwStatusPath = "interface/hardware/status/subintf";
constexpr char const* kFlowRulesPath = "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateConfig";
constexpr char const* kFlowRuleStatusPath = "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateStatus";
constexpr char const* kFlowSlicesPath = "hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir";
constexpr char const* kFlowPortGroupStatusPath = "hardware/kelda/centralStatus/feature/l2/flowL2McastStatus";

void configureSubInterface(Harness::Run& r, SubInterfaceSpec const& s) {
  Nexo::IntfId const name(s.name());
  r.subIntfConfig->subIntfConfigIs(Interface::SubIntfConfig(name, Nexo::IntfId(s.parent), s.tag));
  r.subIntfStatus->subIntfStatusIs(Interface::SubIntfStatus(name, s.internalVlan));
}

void publishFlowRule(Harness::Run& r, FlowRuleSpec const& f) {
  r.flowRules->fxL2VlanXlateCfgIs(KeldaL2::FxL2VlanXlateCfg(Qit::String8(f.name), Nexo::IntfId(f.interface),
                                                            Bridging::VlanId(f.vlan),
                                                            Bridging::VlanId(f.newVlan)));
}

// The flow's entry in its slice (the slice made when it is new): its port group, whether it asks for a
// class id, and last its cookie.
void publishFlowPortGroup(Harness::Run& r, FlowPortGroupSpec const& f) {
  Qit::Name const sliceName(f.slice);
  Qit::Ptr<KeldaL2::FlowL2McastConfig> slice(
      dynamic_cast<KeldaL2::FlowL2McastConfig*>(r.flowSlices->entity(sliceName).ptr()));
  if (!slice) {
    slice = new KeldaL2::FlowL2McastConfig(sliceName);
    r.flowSlices->entityIs(sliceName, Qit::Ptr<Qit::Entity>(slice.ptr()));
  }
  Qit::Ptr<KeldaL2::FlowPortGroup> const group = new KeldaL2::FlowPortGroup;
  for (std::string const& port : f.ports) group->memberIntfIs(Nexo::IntfId(port), true);
  Qit::Ptr<KeldaL2::FlowPortGroupConfig> entry = slice->flowPortGroupConfig(Qit::String8(f.flow));
  bool const fresh = !entry;
  if (fresh) entry = new KeldaL2::FlowPortGroupConfig(Qit::String8(f.flow));
  entry->flowPortGroupIs(group);
  entry->hgClassIdRequiredIs(f.classId);
  // As the flow feature does, a new flow's entry is published first and then given its cookie: the
  // machine programs a flow when its cookie turns non-zero.
  if (fresh) slice->flowPortGroupConfigIs(Qit::String8(f.flow), entry);
  entry->cookieIs(f.cookie);
}

std::string portsText(std::vector<std::string> const& ports) {
  std::string out;
  for (auto const& p : ports) out += (out.empty() ? "" : " ") + p;
  return out.empty() ? std::string("no port") : out;
}

// A cookie as the flow feature wrote it: a whole number without a fraction.
std::string cookieText(double cookie) {
  if (cookie == std::floor(cookie) && cookie < 1e15)
    return std::to_string(static_cast<std::uint64_t>(cookie));
  return nlohmann::json(cookie).dump();
}

// Writes the host's record (`write`) under the running agent's guard, or at once when none runs; false
// when the agent stopped while taking it in.
template <class F>
bool written(Call const& c, std::string const& what, F write) {
  if (!c.agentRunning()) {
    write();
    return true;
  }
  return c.guarded(what, write);
}

KeldaL2::LibraryFace const* runningUnicast(Call const& c) {
  return c.agentRunning() ? libraryOf(c.r.agent) : nullptr;
}

template <class T>
Qit::Ptr<T> worldRecord(Call const& c, char const* path) {
  return c.r.world ? c.r.world->entityManager()->getEntity<T>(path) : Qit::Ptr<T>();
}

std::string subIntfText(SubInterfaceSpec const& s) {
  return "sub-interface " + s.name() + " (tag " + std::to_string(s.tag) + " on " + s.parent + ")";
}

}  // namespace

void makeHostFeatureRecords(Harness::Run& r) {
  r.subIntfConfig = new Interface::SubIntfConfigDir(Qit::Name("subintf"));
  r.subIntfStatus = new Interface::SubIntfStatusDir(Qit::Name("subintf"));
  r.flowRules = new KeldaL2::FxL2VlanXlateConfig(Qit::Name("fxL2VlanXlateConfig"));
  r.flowSlices = new Qit::Dir(Qit::Name("fxL2McastConfigSliceDir"));
  for (SubInterfaceSpec const& s : r.scenario.subInterfaces) configureSubInterface(r, s);
  for (FlowRuleSpec const& f : r.scenario.flowRules) publishFlowRule(r, f);
  for (FlowPortGroupSpec const& f : r.scenario.flowPortGroups) publishFlowPortGroup(r, f);
}

void publishHostFeatureRecords(Harness::Run& r) {
  Hivedb::EntityManager& em = *r.world->entityManager();
  em.entityIs(kSubIntfConfigPath, r.subIntfConfig);
  em.entityIs(kSubIntfStatusPath, r.subIntfStatus);
  em.entityIs(kFlowRulesPath, r.flowRules);
  em.entityIs(kFlowSlicesPath, r.flowSlices);
}

void play(Call const& c, SubInterfaceStep const& s) {
  std::string const what = subIntfText(s) + " with internal VLAN " + std::to_string(s.internalVlan);
  KeldaL2::LibraryFace const* const unicast = runningUnicast(c);
  bool const machine = unicast && unicast->subIntfMachine();
  if (!written(c, what + " was configured", [&] { configureSubInterface(c.r, s); })) return;
  if (!machine) {
    c.line("not run", what + ": configured, but " +
                          (unicast ? std::string("the unicast agent has no sub-interface machine (its chips "
                                                 "have no VLAN translation, or its chips are not all in)")
                                   : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const hw = worldRecord<Interface::Hardware::SubIntfStatusDir>(c, kSubIntfHwStatusPath);
  bool const programmed = hw && hw->subIntfStatus(Nexo::IntfId(s.name())).programmed();
  std::string const text =
      what + ": " + (programmed ? "programmed" : "not programmed (the machine keeps it to replay)");
  if (s.programmed && *s.programmed != programmed) {
    c.line("failed", text + ", expected " + (*s.programmed ? "programmed" : "not programmed"));
    return;
  }
  c.line("ok", text);
}

void play(Call const& c, RemoveSubInterfaceStep const& s) {
  Nexo::IntfId const name(s.name());
  if (c.r.subIntfConfig->subIntfConfig(name).intfId() != name) {
    c.line("failed", "no " + subIntfText(s) + " to remove");
    return;
  }
  std::string const what = subIntfText(s) + " removed";
  if (!written(c, what, [&] {
        c.r.subIntfConfig->subIntfConfigDel(name);
        c.r.subIntfStatus->subIntfStatusDel(name);
      })) {
    return;
  }
  c.line("ok", what);
}

void play(Call const& c, FlowRuleStep const& f) {
  std::string const what = "flow rule " + f.name + ": VLAN " + std::to_string(f.vlan) + " leaving " +
                           f.interface + " as VLAN " + std::to_string(f.newVlan);
  KeldaL2::LibraryFace const* const unicast = runningUnicast(c);
  bool const machine = unicast && unicast->flowVlanXlateMachine();
  if (!written(c, what + " was published", [&] { publishFlowRule(c.r, f); })) return;
  if (!machine) {
    c.line("not run",
           what + ": published, but " +
               (unicast ? std::string("the unicast agent has no flow VLAN translation machine (its "
                                      "chips have no VLAN translation, or are not all in)")
                        : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const status = worldRecord<KeldaL2::FxL2VlanXlateStatus>(c, kFlowRuleStatusPath);
  std::uint32_t const code =
      status && status->fxL2VlanXlateStHas(Qit::String8(f.name))
          ? static_cast<std::uint32_t>(status->fxL2VlanXlateSt(Qit::String8(f.name)).status())
          : 0;
  std::string const text = what + ": status " + std::to_string(code) +
                           (code == 1   ? " (programmed)"
                            : code == 9 ? " (hardware error)"
                                        : " (none published)");
  if (f.status && *f.status != code) {
    c.line("failed", text + ", expected " + std::to_string(*f.status));
    return;
  }
  c.line("ok", text);
}

void play(Call const& c, RemoveFlowRuleStep const& f) {
  if (!c.r.flowRules->fxL2VlanXlateCfgHas(Qit::String8(f.name))) {
    c.line("failed", "no flow rule " + f.name + " to remove");
    return;
  }
  std::string const what = "flow rule " + f.name + " removed";
  if (written(c, what, [&] { c.r.flowRules->fxL2VlanXlateCfgDel(Qit::String8(f.name)); })) c.line("ok", what);
}

void play(Call const& c, FlowPortGroupStep const& f) {
  std::string const what = "flow " + f.slice + "/" + f.flow + " (cookie " + cookieText(f.cookie) + ") with " +
                           portsText(f.ports) + (f.classId ? ", a class id asked for" : "");
  KeldaL2::AgentFaces const* const top = c.agentRunning() ? facesOf(c.r.agent) : nullptr;
  bool const machine = top && top->flowPortGroupMachine();
  if (!written(c, what + " was published", [&] {
        publishFlowPortGroup(c.r, f);
        if (machine) Qit::activityManager()->runUntilIdle();
      })) {
    return;
  }
  if (!machine) {
    c.line("not run", what + ": published, but " +
                          (top ? std::string("the agent has no flow port-group machine (its multicast "
                                             "sub-agent's mounts are not complete)")
                               : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const status = worldRecord<KeldaL2::FlowL2McastStatus>(c, kFlowPortGroupStatusPath);
  OpenFlowTable::FlowRequestorKey const key{Qit::String8(f.slice), Qit::String8(f.flow)};
  Qit::Ptr<KeldaL2::FlowPortGroupStatus> const published =
      status ? status->flowPortGroupStatus(key) : nullptr;
  if (!published) {
    c.line("ok", what + ": no status published" + (f.cookie == 0 ? " (cookie 0: not to be programmed)" : ""));
    return;
  }
  c.line("ok", what + ": L2MC group " + std::to_string(published->hwId().l2McIndex()) + ", class id " +
                   std::to_string(published->hwId().hgClassId()) + ", cookie " +
                   cookieText(published->cookie()));
}

void play(Call const& c, RemoveFlowPortGroupStep const& f) {
  Qit::Ptr<KeldaL2::FlowL2McastConfig> const slice(
      dynamic_cast<KeldaL2::FlowL2McastConfig*>(c.r.flowSlices->entity(Qit::Name(f.slice)).ptr()));
  std::string const flow = "flow " + f.slice + "/" + f.flow;
  if (!slice || !slice->flowPortGroupConfig(Qit::String8(f.flow))) {
    c.line("failed", "no " + flow + " to remove");
    return;
  }
  std::string const what = flow + " removed from its slice";
  if (written(c, what, [&] {
        slice->flowPortGroupConfigDel(Qit::String8(f.flow));
        if (c.agentRunning()) Qit::activityManager()->runUntilIdle();
      })) {
    c.line("ok", what);
  }
}

}  // namespace KeldaHost
