// The VTEP helper, the VXLAN switch-interface machine, the VTI status machine and the VXLAN L2 control
// machine made for the unicast agent's VXLAN start-up: the agent calls these factories in its order, with
// its records; a record of another type than a machine takes counts as none.
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"
#include "vxlanctl/KeldaL2VxlanSwitchIntfSm.h"
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

namespace KeldaL2 {

namespace {

template <class T, class P>
Qit::Ptr<T> as(P const& p) {
  return Qit::Ptr<T>(dynamic_cast<T*>(p.ptr()));
}

// The agent's view of the VTI status machine: it gives the L2 state, then initializes the base.
class VtiStatusSmHolder : public VxlanVtiStatusSmIf {
 public:
  explicit VtiStatusSmHolder(Qit::Ptr<VxlanVtiStatusSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  void vxlanL2StateIs(Qit::Ptr<VxlanL2State> const& state) override { sm_->vxlanL2StateIs(state); }
  VxlanVtiStatusSm* sm() const { return sm_.ptr(); }

 private:
  Qit::Ptr<VxlanVtiStatusSm> sm_;
};

// The agent's view of the VXLAN switch-interface machine: it only initializes it.
class SwitchIntfSmHolder : public UnicastFeatureSmIf {
 public:
  explicit SwitchIntfSmHolder(Qit::Ptr<VxlanSwitchIntfSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }

 private:
  Qit::Ptr<VxlanSwitchIntfSm> sm_;
};

[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.helperVtep = [](UnicastAgent&, HelperVtepArgs const& a) -> Qit::Ptr<VxlanHelperVtep> {
    return new VxlanHelperVtep(a.name, a.svpConfig, a.svpStatus, a.fcsd);
  };
  f.vxlanSwitchIntf = [](UnicastAgent& agent,
                         Qit::Ptr<NativeVlanTrunkPortList> const& list) -> Qit::Ptr<UnicastFeatureSmIf> {
    if (!list) return nullptr;
    Qit::Ptr<VxlanSwitchIntfSm> const sm =
        VxlanSwitchIntfSm::VxlanSwitchIntfSmIs(agent.fcsd(), nullptr, list);
    sm->bridgingConfigIs(agent.bridgingConfig());
    return new SwitchIntfSmHolder(sm);
  };
  f.vxlanVtiStatus = [](UnicastAgent& agent, Qit::Name const& name, Qit::Ptr<SvpConfig> const& svpConfig,
                        Qit::Ptr<SvpStatus> const& svpStatus) -> Qit::Ptr<VxlanVtiStatusSmIf> {
    // The hooks write the slice configuration and the destination-IP requests without a test.
    if (!as<KeldaCentral::VxlanSliceConfig>(agent.vxlanSliceConfig()) || !agent.vlanXlateDipConfigDir())
      return nullptr;
    return new VtiStatusSmHolder(VxlanVtiStatusSm::VxlanVtiStatusSmIs(
        name, as<Vxlan::VtiStatusDir const>(agent.vtiStatusDir()),
        as<VlanXlateDipConfigDir>(agent.vlanXlateDipConfigDir()),
        as<KeldaCentral::VxlanSliceConfig>(agent.vxlanSliceConfig()), svpConfig, svpStatus));
  };
  f.vxlanL2 = [](UnicastAgent& agent, VxlanVtiStatusSmIf* vti,
                 OzoHelper::OzoHelperVniSm* vni) -> Qit::Ptr<VxlanL2SmIf> {
    auto const* holder = dynamic_cast<VtiStatusSmHolder*>(vti);
    // The handlers use the helper and the slice configuration without a test.
    if (!agent.helperVtep() || !as<KeldaCentral::VxlanSliceConfig>(agent.vxlanSliceConfig())) return nullptr;
    Qit::Ptr<VxlanL2Sm> const sm = VxlanL2Sm::VxlanL2SmIs(
        agent.helperVtep(), as<KeldaCentral::VxlanSliceConfig>(agent.vxlanSliceConfig()),
        as<KeldaCentral::VxlanSliceStatus const>(agent.vxlanSliceStatus()), agent.mlagStatus(),
        holder ? holder->sm() : nullptr, dynamic_cast<VxlanHelperVniSm*>(vni));
    sm->fcsdIs(agent.fcsd());
    sm->svpConfigIs(agent.svpConfig());
    return sm;
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
