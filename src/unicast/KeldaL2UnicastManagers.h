// The unicast agent's process-wide table managers besides the command ring: the VFI and source
// virtual-port managers, the ingress and egress VLAN translation managers and the tag-action profile
// manager.
//
// Role on the road: the unicast agent creates all of them once, for the first chip that calls for the
// command ring's tables, and publishes each in a process-wide pointer that the table code of other
// subsystems reads; chip insertion and removal tell the VLAN translation and tag-action managers of their
// modules, and the end of start-up tells the two VLAN translation managers that the hardware is ready.
//
// Each manager belongs to its own subsystem. The agent knows it only through the interface below, and
// makes it through the factory that subsystem installs (`unicastManagerFactoriesIs`); while a subsystem
// has installed none, its manager is not made and its pointer stays null.
//
// Invariants: every pointer is written only by the unicast agent's chip insertion and cleared only by its
// clean-up (`UnicastAgent::resetGlobals`); each holds the same object as the agent's attribute of the same
// name.
#pragma once

#include <functional>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"

namespace KeldaL2 {

class UnicastAgent;

// A manager that is told of chip modules.
class UnicastModuleManagerIf : public Qit::PtrInterface {
 public:
  virtual void handleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) = 0;
};

// The VFI manager and the source virtual-port manager (told of nothing here).
class VfiManagerIf : public Qit::PtrInterface {};
class SvpManagerIf : public Qit::PtrInterface {};

// The two VLAN translation managers: until `subIntfHwReady` is set their entries go to the DMA shadow
// tables only; from then on they are also written to the chips.
class VlanXlateManagerIf : public UnicastModuleManagerIf {
 public:
  virtual bool subIntfHwReady() const = 0;
  virtual void subIntfHwReadyIs(bool ready) = 0;
};
class EgrVlanXlateManagerIf : public VlanXlateManagerIf {};

// The tag-action profile manager.
class VtapManagerIf : public UnicastModuleManagerIf {};

// What each manager is made with besides the agent's own inputs, which a factory reads from the agent under
// the names the manager keeps them by.
struct VfiManagerArgs {
  Qit::U32 vfiTableSize;
};
struct SvpManagerArgs {
  Qit::U32 svpTableSize;
};
struct VlanXlateManagerArgs {
  Qit::U32 tblSize;
  bool multichip;
};
struct EgrVlanXlateManagerArgs {
  Qit::U32 tblSize;
  Qit::U32 keyShift;
  bool multichip;
};
struct VtapManagerArgs {
  Qit::U32 ivtapTableSize;
  Qit::U32 evtapTableSize;
};

struct UnicastManagerFactories {
  std::function<Qit::Ptr<VfiManagerIf>(UnicastAgent const&, VfiManagerArgs const&)> vfi;
  std::function<Qit::Ptr<SvpManagerIf>(UnicastAgent const&, SvpManagerArgs const&)> svp;
  std::function<Qit::Ptr<VlanXlateManagerIf>(UnicastAgent const&, VlanXlateManagerArgs const&)> vlanXlate;
  std::function<Qit::Ptr<EgrVlanXlateManagerIf>(UnicastAgent const&, EgrVlanXlateManagerArgs const&)>
      egrVlanXlate;
  std::function<Qit::Ptr<VtapManagerIf>(UnicastAgent const&, VtapManagerArgs const&)> vtap;
};
// The installed factories: each manager's room installs its own entry when the plug-in is loaded.
UnicastManagerFactories& unicastManagerFactories();
void unicastManagerFactoriesIs(UnicastManagerFactories const& factories);

// The process-wide pointers (the command ring's is `KeldaL2::cmdRingManager`).
extern Qit::Ptr<VfiManagerIf>& vfiManager;
extern Qit::Ptr<SvpManagerIf>& svpManager;
extern Qit::Ptr<VlanXlateManagerIf>& vlanXlateManager;
extern Qit::Ptr<EgrVlanXlateManagerIf>& egrVlanXlateManager;
extern Qit::Ptr<VtapManagerIf>& vtapManager;

}  // namespace KeldaL2
