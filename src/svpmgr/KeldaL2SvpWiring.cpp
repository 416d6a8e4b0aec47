// The source virtual-port manager's entry in the unicast agent's factories: the manager is built from the
// inputs the agent's accessor was given, unchanged.
#include "svpmgr/KeldaL2SvpManager.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaL2 {

namespace {

[[maybe_unused]] bool const installed = [] {
  UnicastManagerFactories f = unicastManagerFactories();
  f.svp = [](UnicastAgent const&, SvpManagerArgs const& a) -> Qit::Ptr<SvpManagerIf> {
    return SvpManager::SvpManagerIs(a.svpTableSize, a.svpConfig, a.svpStatus, a.svpShimStatus, a.trustStatus,
                                    a.vtepCounterStatus, a.commonSmData);
  };
  unicastManagerFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
