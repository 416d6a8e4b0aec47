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
  f.vlanXlate = [](UnicastAgent const&, VlanXlateManagerArgs const& a) -> Qit::Ptr<VlanXlateManagerIf> {
    return VlanXlateManager::VlanXlateManagerIs({
        .fcsd = a.fcsd,
        .tblSize = a.tblSize,
        .vlanXlateSvpConfigDir = a.vlanXlateSvpConfigDir,
        .portVlanXlateStatusDir = a.portVlanXlateStatusDir,
        .vlanXlateDipConfigDir = a.vlanXlateDipConfigDir,
        .vlanXlateDipStatusDir = a.vlanXlateDipStatusDir,
        .portVlanXlateConfigDir = a.portVlanXlateConfigDir,
        .portVlanXlateInverseConfigDir = a.portVlanXlateInverseConfigDir,
        .vlanSvpConfigDir = a.vlanSvpConfigDir,
        .vlanSvpStatusDir = a.vlanSvpStatusDir,
        .vlanStatusDir = a.vlanStatusDir,
        .vlanXlateSvpVlanStatusDir = a.vlanXlateSvpVlanStatusDir,
        .multichip = a.multichip,
    });
  };
  f.vtap = &vtapManagerFactory;
  f.egrVlanXlate = [](UnicastAgent const&,
                      EgrVlanXlateManagerArgs const& a) -> Qit::Ptr<EgrVlanXlateManagerIf> {
    return EgrVlanXlateManager::EgrVlanXlateManagerIs({
        .fcsd = a.fcsd,
        .tblSize = a.tblSize,
        .keyShift = a.keyShift,
        .egrVlanXlateVfiConfigDir = a.egrVlanXlateVxlanVfiConfigDir,
        .egrVlanXlateVfiStatusDir = a.egrVlanXlateVxlanVfiStatusDir,
        .vlanXlateSvpConfigDir = a.vlanXlateSvpConfigDir,
        .egrPortVlanXlateConfigDir = a.egrPortVlanXlateConfigDir,
        .egrPortVlanXlateStatusDir = a.egrPortVlanXlateStatusDir,
        .egrVxlanVlanXlateStatusDir = a.egrVxlanVlanXlateStatusDir,
        .vlanStatusDir = a.vlanStatusDir,
        .egrVlanXlateDvpVlanStatusDir = a.egrVlanXlateDvpVlanStatusDir,
        .egrPortToPgId = a.egrPortToPgId,
        .vlanSvpConfigDir = a.vlanSvpConfigDir,
        .vlanSvpStatusDir = a.vlanSvpStatusDir,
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
