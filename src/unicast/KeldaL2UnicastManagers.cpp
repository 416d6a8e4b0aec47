#include "unicast/KeldaL2UnicastManagers.h"

#include "unicast/KeldaL2UnicastMachines.h"
#include "vlanxlate/KeldaL2VlanTagActionProfileManager.h"

namespace KeldaL2 {

// Made once and never destroyed, so that no static destruction order can release a manager late.
Qit::Ptr<VfiManagerIf>& vfiManager = *new Qit::Ptr<VfiManagerIf>();
Qit::Ptr<SvpManagerIf>& svpManager = *new Qit::Ptr<SvpManagerIf>();
Qit::Ptr<VlanXlateManagerIf>& vlanXlateManager = *new Qit::Ptr<VlanXlateManagerIf>();
Qit::Ptr<EgrVlanXlateManagerIf>& egrVlanXlateManager = *new Qit::Ptr<EgrVlanXlateManagerIf>();
Qit::Ptr<VtapManagerIf>& vtapManager = *new Qit::Ptr<VtapManagerIf>();

UnicastManagerFactories& unicastManagerFactories() {
  // The managers built so far, unless replaced.
  static UnicastManagerFactories* factories = [] {
    auto* f = new UnicastManagerFactories();
    f->vtap = &vtapManagerFactory;
    return f;
  }();
  return *factories;
}

void unicastManagerFactoriesIs(UnicastManagerFactories const& factories) {
  unicastManagerFactories() = factories;
}

UnicastMachineFactories& unicastMachineFactories() {
  static UnicastMachineFactories* factories = new UnicastMachineFactories();
  return *factories;
}

void unicastMachineFactoriesIs(UnicastMachineFactories const& factories) {
  unicastMachineFactories() = factories;
}

}  // namespace KeldaL2
