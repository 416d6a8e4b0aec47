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
    Qit::Ptr<VxlanHelperVniSm> const sm = VxlanHelperVniSm::VxlanHelperVniSmIs({
        .helperVniConfig = a.config,
        .helperVniStatus = a.status,
        .trunkMapTblMgr = agent.trunkMapTblMgr(),
        .fcsd = agent.fcsd(),
        .vxlanL3Config = agent.vxlanL3Config(),
        .vxlanL3Status = Qit::Ptr<VxlanL3Status const>(agent.vxlanL3Status()),
        .vxlanSliceConfig = agent.vxlanSliceConfig(),
        .vlanPhyIntfStatusDir =
            Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const>(agent.vlanPhyIntfStatusDir()),
        .vlanRoutingStatus = a.vlanRoutingStatus,
        .routingStatus = agent.routingStatus(),
        .vfiForwarding = a.vfiForwarding,
        .vfiConfigDir = as<VfiConfigDir>(agent.vfiConfigDir()),
        .svpConfig = as<SvpConfig>(agent.svpConfig()),
        .svpStatus = as<SvpStatus const>(agent.svpStatus()),
        .vlanXlateSvpConfigDir = agent.vlanXlateSvpConfigDir(),
        .egrVlanXlateVxlanVfiConfigDir = agent.egrVlanXlateVxlanVfiConfigDir(),
        .vlanSvpConfigDir = agent.vlanSvpConfigDir(),
        .vxlanL2State = agent.vxlanL2State(),
        .bridgingStatus = agent.bridgingStatus(),
        .macHelper = agent.macAddrSmHelper(),
        .mlagStatus = agent.mlagStatus(),
        .routerMacTable = agent.routerMacTable(),
        .portLearnStatus = agent.portLearnStatus(),
        .svpShimConfig = agent.svpShimConfig(),
        .svpShimStatus = agent.svpShimStatus(),
        .qosTrustStatus = agent.qosTrustStatusAllLocal(),
        .bridgingConfig = as<Bridging::Config const>(a.bridgingConfig),
        .scls = agent.scls(),
        .fabricStatus = agent.fabricStatus(),
        .nativeVlanList = Qit::Ptr<NativeVlanTrunkPortList const>(a.nativeVlanList),
        .helperVtep = as<OzoHelper::OzoHelperVtep const>(agent.helperVtep()),
    });
    // The recirculation feature status is watched from now on; attaching it takes the channel it names.
    sm->recircFeatureStatusIs(agent.recircFeatureStatus());
    return sm;
  };
  unicastMachineFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
