// The host's sub-interface and flow records: what the host's interface manager configures (a sub-interface
// and its internal VLAN) and what the flow feature publishes (egress VLAN rewrite rules, flows' port groups
// in configuration slices), written into the records the agent mounts, and what the agent's machines
// answer in the records they write back. The steps that change them are in steps/SubInterface, FlowRule and
// FlowPortGroup.
#include "HarnessSubIntf.h"

namespace KeldaHost {

namespace {

constexpr char const* kSubIntfConfigPath = "interface/config/subintf";
constexpr char const* kSubIntfStatusPath = "interface/status/subintf";
constexpr char const* kFlowRulesPath = "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateConfig";
constexpr char const* kFlowSlicesPath = "hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir";

}  // namespace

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

}  // namespace KeldaHost
