// The VFI manager's entry in the unicast agent's factories: the manager is built from the inputs the agent's
// accessor was given, unchanged.
#include "unicast/KeldaL2UnicastAgent.h"
#include "vfimgr/KeldaL2VfiManager.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

[[maybe_unused]] bool const installed = [] {
  UnicastManagerFactories f = unicastManagerFactories();
  f.vfi = [](UnicastAgent const&, VfiManagerArgs const& a) -> Qit::Ptr<VfiManagerIf> {
    return VfiManager::VfiManagerIs({
        .vfiTableSize = a.vfiTableSize,
        .vfiConfigDir = a.vfiConfigDir,
        .vfiL3Status = a.vfiL3Status,
        .vfiStatusDir = a.vfiStatusDir,
        .l2McIndexDir = a.mcIndexDir,
        .vlanToTopoDir = a.vlanToTopoDir,
        .vniInfo = a.vniInfo,
        .vniIngressFlxCntStatus = a.vniIngressCounterStatus,
        .vniEgressFlxCntStatus = a.vniEgressCounterStatus,
        .fcsd = a.commonSmData,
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
