// The VLAN translation subsystem's entries in the unicast agent's factories: the ingress and egress VLAN
// translation managers, the tag-action profile manager (the agent's VTAP manager), the VLAN helper, the
// switch-interface machine (the agent builds it only when the chips forward through VFIs) and the switchport
// VLAN mapping machine. The agent holds the translation collections by their entities; each is taken here as
// the type the managers and the machines use (a collection of another type reads as none).
#include "Qit/ActivityManager.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2SwitchIntfSm.h"
#include "vlanxlatemgr/KeldaL2VlanHelper.h"
#include "vlanxlatemgr/KeldaL2VlanMappingSm.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"

namespace KeldaL2 {

namespace {

// The agent's view of the switch-interface machine: it only initializes it.
class SwitchIntfSmHolder : public UnicastFeatureSmIf {
 public:
  explicit SwitchIntfSmHolder(Qit::Ptr<SwitchIntfSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }

 private:
  Qit::Ptr<SwitchIntfSm> sm_;
};

// The agent's view of the switchport VLAN mapping machine.
class VlanMappingSmHolder : public UnicastFeatureSmIf {
 public:
  explicit VlanMappingSmHolder(Qit::Ptr<VlanMappingSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  Qit::PtrInterface* libraryMachine() const override { return sm_.ptr(); }

 private:
  Qit::Ptr<VlanMappingSm> sm_;
};

[[maybe_unused]] bool const managerInstalled = [] {
  UnicastManagerFactories f = unicastManagerFactories();
  f.vlanXlate = [](UnicastAgent const& agent, VlanXlateManagerArgs const& a) -> Qit::Ptr<VlanXlateManagerIf> {
    return VlanXlateManager::VlanXlateManagerIs({
        .fcsd = agent.fcsd(),
        .tblSize = a.tblSize,
        .vlanXlateSvpConfigDir = agent.vlanXlateSvpConfigDir(),
        .portVlanXlateStatusDir = agent.portVlanXlateStatusDir(),
        .vlanXlateDipConfigDir = agent.vlanXlateDipConfigDir(),
        .vlanXlateDipStatusDir = agent.vlanXlateDipStatusDir(),
        .portVlanXlateConfigDir = agent.portVlanXlateConfigDir(),
        .portVlanXlateInverseConfigDir = agent.portVlanXlateInverseConfigDir(),
        .vlanSvpConfigDir = agent.vlanSvpConfigDir(),
        .vlanSvpStatusDir = agent.vlanSvpStatusDir(),
        .vlanStatusDir = agent.vlanStatusDir(),
        .vlanXlateSvpVlanStatusDir = agent.vlanXlateSvpVlanStatusDir(),
        .multichip = a.multichip,
    });
  };
  f.vtap = &vtapManagerFactory;
  f.egrVlanXlate = [](UnicastAgent const& agent,
                      EgrVlanXlateManagerArgs const& a) -> Qit::Ptr<EgrVlanXlateManagerIf> {
    return EgrVlanXlateManager::EgrVlanXlateManagerIs({
        .fcsd = agent.fcsd(),
        .tblSize = a.tblSize,
        .keyShift = a.keyShift,
        .egrVlanXlateVfiConfigDir = agent.egrVlanXlateVxlanVfiConfigDir(),
        .egrVlanXlateVfiStatusDir = agent.egrVlanXlateVxlanVfiStatusDir(),
        .vlanXlateSvpConfigDir = agent.vlanXlateSvpConfigDir(),
        .egrPortVlanXlateConfigDir = agent.egrPortVlanXlateConfigDir(),
        .egrPortVlanXlateStatusDir = agent.egrPortVlanXlateStatusDir(),
        .egrVxlanVlanXlateStatusDir = agent.egrVxlanVlanXlateStatusDir(),
        .vlanStatusDir = agent.vlanStatusDir(),
        .egrVlanXlateDvpVlanStatusDir = agent.egrVlanXlateDvpVlanStatusDir(),
        .egrPortToPgId = agent.egrPortToPgId(),
        .vlanSvpConfigDir = agent.vlanSvpConfigDir(),
        .vlanSvpStatusDir = agent.vlanSvpStatusDir(),
        .multichip = a.multichip,
    });
  };
  unicastManagerFactoriesIs(f);
  return true;
}();

[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.switchIntf = [](UnicastAgent& agent, Qit::Ptr<Qit::Clock const> const& clock,
                    Qit::Ptr<SvpConfig> const& svpConfig) -> Qit::Ptr<UnicastFeatureSmIf> {
    Qit::Ptr<SwitchIntfSm> const sm =
        switchIntfSmFactory(agent.fcsd(), clock, agent.bridgingConfig(), agent.trunkMapTblMgr(),
                            agent.miscConfig(), Qit::Ptr<Qit::PtrInterface const>(svpConfig.ptr()));
    return new SwitchIntfSmHolder(sm);
  };
  f.vlanHelper = [](UnicastAgent&, Qit::Name const& name) -> Qit::Ptr<Ozo::VlanHelper> {
    return vlanHelperFactory(name);
  };
  f.vlanMapping = [](UnicastAgent& agent, VlanMappingSmArgs const& a) -> Qit::Ptr<UnicastFeatureSmIf> {
    Qit::Ptr<VlanMappingSm> const sm = VlanMappingSm::VlanMappingSmIs({
        .acsd = agent.fcsd(),
        .clock = a.clock,
        .bridgingConfig = agent.bridgingConfig(),
        .vlanXlateStatusDir = agent.vlanXlateStatusDir(),
        .agent = &agent,
        .portVlanXlateConfigDir = a.portVlanXlateConfigDir,
        .egrPortVlanXlateConfigDir = a.egrPortVlanXlateConfigDir,
        .portVlanXlateInverseConfigDir = a.portVlanXlateInverseConfigDir,
        .portVlanXlateStatusDir = a.portVlanXlateStatusDir,
        .egrPortVlanXlateStatusDir = a.egrPortVlanXlateStatusDir,
    });
    return new VlanMappingSmHolder(sm);
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
