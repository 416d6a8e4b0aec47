// The VLAN translation subsystem's entries in the unicast agent's factories: the switch-interface machine
// (the agent builds it only when the chips forward through VFIs).
#include "Qit/ActivityManager.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "vlanxlate/KeldaL2SwitchIntfSm.h"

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

[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.switchIntf = [](UnicastAgent& agent, Qit::Ptr<Qit::Clock const> const& clock,
                    HostRecord const& svpConfig) -> Qit::Ptr<UnicastFeatureSmIf> {
    Qit::Ptr<SwitchIntfSm> const sm =
        switchIntfSmFactory(agent.fcsd(), clock, agent.bridgingConfig(), agent.trunkMapTblMgr(),
                            agent.miscConfig(), Qit::Ptr<Qit::PtrInterface const>(svpConfig.ptr()));
    return new SwitchIntfSmHolder(sm);
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
