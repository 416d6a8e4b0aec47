// The VFI manager's entry in the unicast agent's factories. The agent holds the host records it mounts by
// their entities; each is taken here as the type the manager watches (a record of another type reads as
// none). The VNI flex-counter statuses are the agent's flex counter's (none without one).
#include "unicast/KeldaL2UnicastAgent.h"
#include "vfimgr/KeldaL2VfiManager.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

template <class T, class R>
Qit::Ptr<T> as(R const& record) {
  return Qit::Ptr<T>(dynamic_cast<T*>(record.ptr()));
}

[[maybe_unused]] bool const installed = [] {
  UnicastManagerFactories f = unicastManagerFactories();
  f.vfi = [](UnicastAgent const& agent, VfiManagerArgs const& a) -> Qit::Ptr<VfiManagerIf> {
    Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const vniInfo =
        agent.remoteMacInfoDir() ? Qit::Ptr<Ozo::VXLAN::OzoVniInfo const>(agent.remoteMacInfoDir()->vniInfo())
                                 : nullptr;
    KeldaL2FlexCounter const* const counters = agent.flexCounter().ptr();
    return VfiManager::VfiManagerIs({
        .vfiTableSize = a.vfiTableSize,
        .vfiConfigDir = agent.vfiConfigDir(),
        .vfiL3Status = as<KeldaCentral::VfiL3Status const>(agent.vfiL3Status()),
        .vfiStatusDir = agent.vfiStatusDir(),
        .l2McIndexDir = as<KeldaCentral::McIndexDir>(agent.l2McIndexDir()),
        .vlanToTopoDir = as<KeldaVlanTopo::VlanToTopoDir const>(agent.vlanToTopoDir()),
        .vniInfo = vniInfo,
        .vniIngressFlxCntStatus = counters ? counters->vniIngressFlxCntStatus() : nullptr,
        .vniEgressFlxCntStatus = counters ? counters->vniEgressFlxCntStatus() : nullptr,
        .fcsd = agent.fcsd(),
    });
  };
  unicastManagerFactoriesIs(f);
  // The VNI helper's verification ends with the process-wide manager's.
  vfiStateVerifierIs([] {
    if (auto const* mgr = dynamic_cast<VfiManager const*>(vfiManager.ptr())) mgr->verifyState();
  });
  return true;
}();

}  // namespace

}  // namespace KeldaL2
