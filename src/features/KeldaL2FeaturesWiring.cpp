// The feature adapters' entries in the unicast agent's machine factories: the flow VLAN translation machine
// and the sub-interface holder, helper and machine, over the agent's records and translation collections.
#include "features/KeldaL2FlowVlanXlate.h"
#include "features/KeldaL2SubIntfSm.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"

namespace KeldaL2 {

namespace {

// The agent's view of the flow VLAN translation machine: it only initializes it.
class FlowVlanXlateHolder : public UnicastFeatureSmIf {
 public:
  // The pointer is counted, so the machine lives at least as long as the holder that the agent
  // keeps.
  explicit FlowVlanXlateHolder(Qit::Ptr<FlowVlanXlate> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  Qit::Ptr<FlowVlanXlate> const& machine() const { return sm_; }

 private:
  Qit::Ptr<FlowVlanXlate> sm_;
};

// The agent's views of the sub-interface objects: it initializes the holder and the machine, turns the
// helper's hardware status updates on and hands the machine each inserted module.
class SubIntfPortVTHolder : public UnicastFeatureSmIf {
 public:
  explicit SubIntfPortVTHolder(Qit::Ptr<SubIntfPortVTSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  Qit::Ptr<SubIntfPortVTSm> const& machine() const { return sm_; }

 private:
  Qit::Ptr<SubIntfPortVTSm> sm_;
};

class SubIntfOzoHelperHolder : public SubIntfOzoHelperIf {
 public:
  explicit SubIntfOzoHelperHolder(Qit::Ptr<SubIntfOzoHelper> helper) : helper_(std::move(helper)) {}
  void updateHwStatusIs(bool update) override { helper_->updateHwStatusIs(update); }
  // Lets the `subIntf` factory below reach the concrete helper, which the interface the agent
  // holds does not expose.
  Qit::Ptr<SubIntfOzoHelper> const& helper() const { return helper_; }

 private:
  Qit::Ptr<SubIntfOzoHelper> helper_;
};

class SubIntfSmHolder : public SubIntfSmIf {
 public:
  explicit SubIntfSmHolder(Qit::Ptr<KeldaL2SubIntfSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  // The module reaches the machine unchanged; the holder keeps no record of modules, so what a
  // repeated module means is up to the machine.
  void handleModule(KeldaCentral::ModuleInfo const& modInfo) override { sm_->handleModule(modInfo); }
  Qit::Ptr<KeldaL2SubIntfSm> const& machine() const { return sm_; }

 private:
  Qit::Ptr<KeldaL2SubIntfSm> sm_;
};

// Gets back the concrete holder behind an interface pointer that an earlier factory returned. The
// cast yields null both for an empty pointer and for an object of another class, so a caller has
// to test the result. What comes back is a plain pointer that holds no count: it is good only
// while the object behind `p` lives.
template <class Holder, class If>
Holder* holderOf(Qit::Ptr<If> const& p) {
  return dynamic_cast<Holder*>(p.ptr());
}

// The lambda runs during the initialization of static objects, so the entries are in place without
// a call from elsewhere; the bool exists to carry that initializer. It reads the current
// factories, replaces four entries and writes the whole set back, so an entry it does not name
// keeps the value it had.
[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.flowVlanXlate = [](UnicastAgent& agent, FlowVlanXlateArgs const& a) -> Qit::Ptr<UnicastFeatureSmIf> {
    Qit::Ptr<FlowVlanXlate> const sm =
        FlowVlanXlate::FlowVlanXlateIs(a.fxL2VlanXlateConfig, a.fxL2VlanXlateStatus,
                                       a.egrPortVlanXlateConfigDir, a.egrPortVlanXlateStatusDir);
    // The machine goes out uninitialized but with its agent already set; the agent starts it later
    // through the holder.
    sm->initializedIs(false);
    sm->agentIs(&agent);
    return new FlowVlanXlateHolder(sm);
  };
  f.subIntfPortVT =
      [](UnicastAgent&,
         Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) -> Qit::Ptr<UnicastFeatureSmIf> {
    return new SubIntfPortVTHolder(SubIntfPortVTSm::SubIntfPortVTSmIs(status));
  };
  f.subIntfOzoHelper = [](UnicastAgent& agent,
                          SubIntfOzoHelperArgs const& a) -> Qit::Ptr<SubIntfOzoHelperIf> {
    // The helper wants the concrete port machine, while the agent carries it as a plain feature
    // interface. The `subIntfPortVT` entry therefore has to run first and its result be passed in
    // here; with an empty or foreign pointer the helper is built with an empty machine pointer.
    SubIntfPortVTHolder const* const holder = holderOf<SubIntfPortVTHolder>(a.subIntfPortVTSm);
    Qit::Ptr<SubIntfOzoHelper> const helper = new SubIntfOzoHelper(
        a.name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(agent.fcsd().ptr()), &agent,
        a.portVlanXlateConfigDir, a.egrPortVlanXlateConfigDir, a.portVlanXlateInverseConfigDir,
        a.portVlanXlateStatusDir, a.egrPortVlanXlateStatusDir,
        holder ? holder->machine() : Qit::Ptr<SubIntfPortVTSm>());
    return new SubIntfOzoHelperHolder(helper);
  };
  f.subIntf = [](UnicastAgent& agent, SubIntfSmArgs const& a) -> Qit::Ptr<SubIntfSmIf> {
    // The same unwrapping one step later: this needs the result of `subIntfOzoHelper`, and without
    // it the machine is made with an empty helper.
    SubIntfOzoHelperHolder const* const helper = holderOf<SubIntfOzoHelperHolder>(a.subIntfOzoHelper);
    Qit::Ptr<KeldaL2SubIntfSm> const sm = KeldaL2SubIntfSm::KeldaL2SubIntfSmIs(
        Qit::Ptr<Ozo::OzoCommonSmData>(dynamic_cast<Ozo::OzoCommonSmData*>(a.commonData.ptr())),
        a.subIntfStatusDir, a.subIntfConfigDir, a.localConnectorInfoTable, a.pwHwStatus, a.subIntfHwStatusDir,
        a.hwIntVlanToTagStatusDir, agent.ozoL3IntfTable(),
        helper ? Qit::Ptr<OzoHelper::OzoHelperSubIntf>(helper->helper().ptr())
               : Qit::Ptr<OzoHelper::OzoHelperSubIntf>(),
        a.clock,
        Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(
            dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(a.fcsd.ptr())));
    return new SubIntfSmHolder(sm);
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
