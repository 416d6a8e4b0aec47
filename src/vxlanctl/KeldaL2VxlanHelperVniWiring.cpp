// The VNI helper and the VNI bridging helper made for the unicast agent's VXLAN start-up: the agent calls
// these factories in its order, with its records; a record of another type than the helper takes counts
// as none.
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "vxlan/KeldaL2VxlanHelperVni.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

template <class T, class P>
Qit::Ptr<T> as(P const& p) {
  return Qit::Ptr<T>(dynamic_cast<T*>(p.ptr()));
}

[[maybe_unused]] bool const installed = [] {
  UnicastMachineFactories f = unicastMachineFactories();
  f.helperVni = [](UnicastAgent&, Qit::Name const& name) -> Qit::Ptr<OzoHelper::OzoHelperVni> {
    return new VxlanHelperVni(name);
  };
  f.nativeVlanList = [](UnicastAgent&) { return nativeVlanTrunkPortListFactory(); };
  f.vxlanHelperVni = [](UnicastAgent& agent,
                        VxlanHelperVniSmArgs const& a) -> Qit::Ptr<OzoHelper::OzoHelperVniSm> {
    Qit::Ptr<VxlanHelperVniSm> const sm = VxlanHelperVniSm::VxlanHelperVniSmIs(
        a.config, a.status, agent.trunkMapTblMgr(), agent.fcsd(), agent.vxlanL3Config(),
        Qit::Ptr<VxlanL3Status const>(agent.vxlanL3Status()), agent.vxlanSliceConfig(),
        Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const>(agent.vlanPhyIntfStatusDir()),
        a.vlanRoutingStatus, agent.routingStatus(), a.vfiForwarding, as<VfiConfigDir>(agent.vfiConfigDir()),
        as<SvpConfig>(agent.svpConfig()), as<SvpStatus const>(agent.svpStatus()),
        agent.vlanXlateSvpConfigDir(), agent.egrVlanXlateVxlanVfiConfigDir(), agent.vlanSvpConfigDir(),
        agent.vxlanL2State(), agent.bridgingStatus(), agent.macAddrSmHelper(), agent.mlagStatus(),
        agent.routerMacTable(), agent.portLearnStatus(), agent.svpShimConfig(), agent.svpShimStatus(),
        agent.qosTrustStatusAllLocal(), as<Bridging::Config const>(a.bridgingConfig), agent.scls(),
        agent.fabricStatus(), Qit::Ptr<NativeVlanTrunkPortList const>(a.nativeVlanList),
        as<OzoHelper::OzoHelperVtep const>(agent.helperVtep()));
    // The recirculation feature status is watched from now on; setting it runs no handler.
    sm->recircFeatureStatusIs(agent.recircFeatureStatus());
    return sm;
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
