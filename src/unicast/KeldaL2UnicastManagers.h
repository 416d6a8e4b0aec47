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
#include "KeldaCentral/SvpShim.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VlanToTopoDir.h"
#include "KeldaCommon/QosTrust.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/KeldaPortToPgId.h"
#include "common/KeldaL2InputList.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vfi/KeldaL2VfiRecords.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"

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

// Each manager's inputs in the order its builder takes them, one list a manager (see
// common/KeldaL2InputList.h): its record below, the agent's `xIs` and `newX` and their by-name forms are all
// written from it.
#define KELDAL2_VFI_MANAGER_INPUTS(FIRST, NEXT)                                             \
  FIRST(::Qit::U32, vfiTableSize)                                                           \
  NEXT(::Qit::Ptr<::KeldaL2::VfiConfigDir>, vfiConfigDir)                                   \
  NEXT(::Qit::Ptr<::KeldaCentral::VfiL3Status const>, vfiL3Status)                          \
  NEXT(::Qit::Ptr<::KeldaL2::VfiStatusDir>, vfiStatusDir)                                   \
  NEXT(::Qit::Ptr<::KeldaCentral::McIndexDir>, mcIndexDir)                                  \
  NEXT(::Qit::Ptr<::KeldaVlanTopo::VlanToTopoDir const>, vlanToTopoDir)                     \
  NEXT(::Qit::Ptr<::Ozo::VXLAN::OzoVniInfo const>, vniInfo)                                 \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::VniFlexCounterStatus const>, vniIngressCounterStatus) \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::VniFlexCounterStatus const>, vniEgressCounterStatus)  \
  NEXT(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, commonSmData)

#define KELDAL2_SVP_MANAGER_INPUTS(FIRST, NEXT)                                        \
  FIRST(::Qit::U32, svpTableSize)                                                      \
  NEXT(::Qit::Ptr<::KeldaL2::SvpConfig const>, svpConfig)                              \
  NEXT(::Qit::Ptr<::KeldaL2::SvpStatus>, svpStatus)                                    \
  NEXT(::Qit::Ptr<::KeldaCentral::SvpShimStatus>, svpShimStatus)                       \
  NEXT(::Qit::Ptr<::KeldaCommon::Qos::TrustStatus const>, trustStatus)                 \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::VtepFlexCounterStatus const>, vtepCounterStatus) \
  NEXT(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, commonSmData)

#define KELDAL2_VLAN_XLATE_MANAGER_INPUTS(FIRST, NEXT)                                            \
  FIRST(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, fcsd)                         \
  NEXT(::Qit::U32, tblSize)                                                                       \
  NEXT(::Qit::Ptr<::KeldaL2::VlanXlateSvpConfigDir const>, vlanXlateSvpConfigDir)                 \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir>, portVlanXlateStatusDir)                     \
  NEXT(::Qit::Ptr<::KeldaL2::VlanXlateDipConfigDir const>, vlanXlateDipConfigDir)                 \
  NEXT(::Qit::Ptr<::KeldaL2::VlanXlateDipStatusDir>, vlanXlateDipStatusDir)                       \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateConfigDir const>, portVlanXlateConfigDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir const>, portVlanXlateInverseConfigDir) \
  NEXT(::Qit::Ptr<::KeldaL2::VlanSvpConfigDir const>, vlanSvpConfigDir)                           \
  NEXT(::Qit::Ptr<::KeldaL2::VlanSvpStatusDir>, vlanSvpStatusDir)                                 \
  NEXT(::Qit::Ptr<::Bridging::VlanStatusDir const>, vlanStatusDir)                                \
  NEXT(::Qit::Ptr<::KeldaL2::VlanXlateSvpVlanStatusDir>, vlanXlateSvpVlanStatusDir)               \
  NEXT(bool, multichip)

#define KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS(FIRST, NEXT)                                        \
  FIRST(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, fcsd)                         \
  NEXT(::Qit::U32, tblSize)                                                                       \
  NEXT(::Qit::U32, keyShift)                                                                      \
  NEXT(::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiConfigDir const>, egrVlanXlateVxlanVfiConfigDir) \
  NEXT(::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiStatusDir>, egrVlanXlateVxlanVfiStatusDir)       \
  NEXT(::Qit::Ptr<::KeldaL2::VlanXlateSvpConfigDir const>, vlanXlateSvpConfigDir)                 \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir const>, egrPortVlanXlateConfigDir)         \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>, egrPortVlanXlateStatusDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::EgrVxlanVlanXlateStatusDir>, egrVxlanVlanXlateStatusDir)             \
  NEXT(::Qit::Ptr<::Bridging::VlanStatusDir const>, vlanStatusDir)                                \
  NEXT(::Qit::Ptr<::KeldaL2::EgrVlanXlateDvpVlanStatusDir>, egrVlanXlateDvpVlanStatusDir)         \
  NEXT(::Qit::Ptr<::Kelda::KeldaPortToPgId>, egrPortToPgId)                                       \
  NEXT(::Qit::Ptr<::KeldaL2::VlanSvpConfigDir const>, vlanSvpConfigDir)                           \
  NEXT(::Qit::Ptr<::KeldaL2::VlanSvpStatusDir>, vlanSvpStatusDir)                                 \
  NEXT(bool, multichip)

#define KELDAL2_VTAP_MANAGER_INPUTS(FIRST, NEXT) \
  FIRST(::Qit::U32, ivtapTableSize)              \
  NEXT(::Qit::U32, evtapTableSize)

// What each manager is made with, every input in the order its builder takes it: the agent's accessor
// (`vfiManagerIs` and its kin) passes its arguments here unchanged, and keeps a held manager only while these
// equal the ones it was made with (the same object for a pointer, the same value for a number or flag).
struct VfiManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VFI_MANAGER_INPUTS)
  bool operator==(VfiManagerArgs const&) const = default;
};
struct SvpManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_SVP_MANAGER_INPUTS)
  bool operator==(SvpManagerArgs const&) const = default;
};
struct VlanXlateManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS)
  bool operator==(VlanXlateManagerArgs const&) const = default;
};
struct EgrVlanXlateManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS)
  bool operator==(EgrVlanXlateManagerArgs const&) const = default;
};
// The tag-action profile manager's two table sizes; its factory also hands it the agent's chip
// configuration (`miscConfig`) after its start-up.
struct VtapManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VTAP_MANAGER_INPUTS)
  bool operator==(VtapManagerArgs const&) const = default;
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
