// The flow-programmed L2 rules' entry in the unicast agent's machine factories: the flow VLAN translation
// machine, over the agent's flow records and egress translation collections (a record of another type reads
// as none).
#include "features/KeldaL2FlowVlanXlate.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"

namespace KeldaL2 {

namespace {

template <class T, class R>
Qit::Ptr<T> as(R const& record) {
  return Qit::Ptr<T>(dynamic_cast<T*>(record.ptr()));
}

// The agent's view of the flow VLAN translation machine: it only initializes it.
class FlowVlanXlateHolder : public UnicastFeatureSmIf {
 public:
  explicit FlowVlanXlateHolder(Qit::Ptr<FlowVlanXlate> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  Qit::Ptr<FlowVlanXlate> const& machine() const { return sm_; }

 private:
  Qit::Ptr<FlowVlanXlate> sm_;
};

[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.flowVlanXlate = [](UnicastAgent& agent, FlowVlanXlateArgs const& a) -> Qit::Ptr<UnicastFeatureSmIf> {
    Qit::Ptr<FlowVlanXlate> const sm = FlowVlanXlate::FlowVlanXlateIs(
        as<FxL2VlanXlateConfig const>(a.fxL2VlanXlateConfig), as<FxL2VlanXlateStatus>(a.fxL2VlanXlateStatus),
        as<EgrPortVlanXlateConfigDir>(a.egrPortVlanXlateConfigDir),
        as<EgrPortVlanXlateStatusDir const>(a.egrPortVlanXlateStatusDir));
    sm->initializedIs(false);
    sm->agentIs(&agent);
    return new FlowVlanXlateHolder(sm);
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
