#include "unicast/KeldaL2UnicastManagers.h"

#include "unicast/KeldaL2UnicastMachines.h"

namespace KeldaL2 {

// Made once and never destroyed, so that no static destruction order can release a manager late.
Qit::Ptr<VfiManagerIf>& vfiManager = *new Qit::Ptr<VfiManagerIf>();
Qit::Ptr<SvpManagerIf>& svpManager = *new Qit::Ptr<SvpManagerIf>();
Qit::Ptr<VlanXlateManagerIf>& vlanXlateManager = *new Qit::Ptr<VlanXlateManagerIf>();
Qit::Ptr<EgrVlanXlateManagerIf>& egrVlanXlateManager = *new Qit::Ptr<EgrVlanXlateManagerIf>();
Qit::Ptr<VtapManagerIf>& vtapManager = *new Qit::Ptr<VtapManagerIf>();

UnicastManagerFactories& unicastManagerFactories() {
  // Empty until a subsystem installs its managers' factories (each at its library's load).
  static UnicastManagerFactories* factories = new UnicastManagerFactories();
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
