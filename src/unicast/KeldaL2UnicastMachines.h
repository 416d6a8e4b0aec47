// The unicast agent's feature machines of other subsystems: the switch-interface and VLAN mapping machines,
// the flow VLAN translation, the sub-interface machines and helper, and the VXLAN helpers and machines.
//
// Role on the road: when all chips have reported, the unicast agent builds the first five from its inputs
// (`handleModulesComplete`); chip insertion then initializes the switch-interface and VLAN mapping machines
// and hands each switch module to the sub-interface machine. The VXLAN start-up (`doInitVxlanSms`) builds
// the VTEP and VNI helpers, the native-VLAN record and the VXLAN switch-interface, VNI bridging, VTI status
// and L2 control machines, and hands three of them the VXLAN L2 state.
//
// Each machine belongs to its own subsystem. The agent knows it only through the interfaces below, and
// makes it through the factory that subsystem installs (`unicastMachineFactoriesIs`); while a subsystem
// has installed none, its machine is not made and the agent's attribute stays null.
//
// Invariants: the agent makes each machine at most once; it holds the machine for its life.
#pragma once

#include <functional>
#include <utility>

#include "KeldaCentral/KeldaVTPortStatus.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/OzoFeatureMachines.h"
#include "Ozo/OzoHelperVni.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/Clock.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Records/FxL2VlanXlate.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/SubIntf.h"
#include "common/KeldaL2InputList.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vxlan/KeldaL2NativeVlanTrunkPortList.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlan/KeldaL2VxlanL2State.h"
#include "vxlan/KeldaL2VxlanL3Bundles.h"

namespace KeldaL2 {

class UnicastAgent;

// A host record that nothing in this system reads (it is only handed on to the forwarding library's
// machines), held through its entity.
using HostRecord = ::Qit::Ptr<::Qit::Entity>;
using HostRecordConst = ::Qit::Ptr<::Qit::Entity const>;

// A machine that follows its inputs once initialized.
class UnicastFeatureSmIf : public Qit::PtrInterface {
 public:
  virtual void initializedIs(bool initialized) = 0;
  // The machine itself, where the forwarding library drives it directly (the VLAN mapping machine takes
  // the library's mapping requests); null otherwise.
  virtual Qit::PtrInterface* libraryMachine() const { return nullptr; }
};

// The sub-interface machine, which also takes each switch module as it is inserted.
class SubIntfSmIf : public UnicastFeatureSmIf {
 public:
  virtual void handleModule(KeldaCentral::ModuleInfo const& modInfo) = 0;
};

// The sub-interface helper of the forwarding library's sub-interface machine.
class SubIntfOzoHelperIf : public Qit::PtrInterface {
 public:
  virtual void updateHwStatusIs(bool update) = 0;
};

// The VTI status machine and the VXLAN L2 control machine follow the VXLAN L2 state.
class VxlanL2StateTakerIf {
 public:
  virtual void vxlanL2StateIs(Qit::Ptr<VxlanL2State> const& state) = 0;

 protected:
  ~VxlanL2StateTakerIf() = default;
};
// The VXLAN L2 control machine points at the VTI status machine and the VNI bridging helper by plain
// pointers. One the agent makes also holds both counted, so that neither goes before it wherever it is
// kept: by the agent, or by a caller that made it by name or took it out of the agent.
class VxlanL2SmIf : public Qit::PtrInterface, public VxlanL2StateTakerIf {
 public:
  void pointeesHeldIs(Qit::Ptr<Qit::PtrInterface const> vtiStatusSm,
                      Qit::Ptr<Qit::PtrInterface const> vxlanHelperVniSm) {
    heldVtiStatusSm_ = std::move(vtiStatusSm);
    heldVxlanHelperVniSm_ = std::move(vxlanHelperVniSm);
  }

 private:
  Qit::Ptr<Qit::PtrInterface const> heldVtiStatusSm_;
  Qit::Ptr<Qit::PtrInterface const> heldVxlanHelperVniSm_;
};
class VxlanVtiStatusSmIf : public UnicastFeatureSmIf, public VxlanL2StateTakerIf {};

// The inputs of the VLAN mapping machine and of the sub-interface machine, in the order their accessors take
// them, one list a machine (see common/KeldaL2InputList.h). The sub-interface machine's record holds the
// common data through the pointer interfaces the factory reads.
#define KELDAL2_VLAN_MAPPING_SM_INPUTS(FIRST, NEXT)                                         \
  FIRST(::Qit::Ptr<::Qit::Clock const>, clock)                                              \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateConfigDir>, portVlanXlateConfigDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>, egrPortVlanXlateConfigDir)         \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir>, portVlanXlateInverseConfigDir) \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir>, portVlanXlateStatusDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>, egrPortVlanXlateStatusDir)

#define KELDAL2_SUB_INTF_SM_INPUTS(FIRST, NEXT)                                     \
  FIRST(::Qit::Ptr<::Ozo::OzoCommonSmData>, commonData)                             \
  NEXT(::Qit::Ptr<::Interface::SubIntfStatusDir const>, subIntfStatusDir)           \
  NEXT(::Qit::Ptr<::Interface::SubIntfConfigDir const>, subIntfConfigDir)           \
  NEXT(::Qit::Ptr<::Pseudowire::Status const>, localConnectorInfoTable)             \
  NEXT(::Qit::Ptr<::OzoPw::PwHwStatus>, pwHwStatus)                                 \
  NEXT(::Qit::Ptr<::Interface::Hardware::SubIntfStatusDir>, subIntfHwStatusDir)     \
  NEXT(::Qit::Ptr<::Ozo::SubIntfIntVlanToTagMapStatusDir>, hwIntVlanToTagStatusDir) \
  NEXT(::Qit::Ptr<::OzoL3Intf::Table const>, ozoL3IntfTable)                        \
  NEXT(::Qit::Ptr<::KeldaL2::SubIntfOzoHelperIf>, subIntfOzoHelper)                 \
  NEXT(::Qit::Ptr<::Qit::Clock const>, clock)                                       \
  NEXT(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, fcsd)

// The sub-interface helper's inputs from its accessor's caller: its name, the five VLAN translation
// records and the VT-port machine (as the agent holds it); its factory adds the common data and the agent.
#define KELDAL2_SUB_INTF_OZO_HELPER_INPUTS(FIRST, NEXT)                                     \
  FIRST(::Qit::Name, name)                                                                  \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateConfigDir>, portVlanXlateConfigDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>, egrPortVlanXlateConfigDir)         \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir>, portVlanXlateInverseConfigDir) \
  NEXT(::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir>, portVlanXlateStatusDir)               \
  NEXT(::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>, egrPortVlanXlateStatusDir)         \
  NEXT(::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>, subIntfPortVTSm)

// The VTEP helper's inputs, all from its accessor's caller.
#define KELDAL2_HELPER_VTEP_INPUTS(FIRST, NEXT)     \
  FIRST(::Qit::Name, name)                          \
  NEXT(::Qit::Ptr<::KeldaL2::SvpConfig>, svpConfig) \
  NEXT(::Qit::Ptr<::KeldaL2::SvpStatus>, svpStatus) \
  NEXT(::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>, fcsd)

// The VTI status machine's inputs from its accessor's caller; its factory adds the agent's VTI status,
// destination-IP configuration and slice configuration.
#define KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS(FIRST, NEXT) \
  FIRST(::Qit::String8, name)                           \
  NEXT(::Qit::Ptr<::KeldaL2::SvpConfig>, svpConfig)     \
  NEXT(::Qit::Ptr<::KeldaL2::SvpStatus>, svpStatus)

// What each machine is made with, in the order its builder takes it; the factory reads the agent's common
// data, bridging configuration and other attributes from the agent itself.
struct VlanMappingSmArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VLAN_MAPPING_SM_INPUTS)
  bool operator==(VlanMappingSmArgs const&) const = default;
};
struct FlowVlanXlateArgs {
  Qit::Ptr<FxL2VlanXlateConfig const> fxL2VlanXlateConfig;
  Qit::Ptr<FxL2VlanXlateStatus> fxL2VlanXlateStatus;
  Qit::Ptr<EgrPortVlanXlateConfigDir> egrPortVlanXlateConfigDir;
  Qit::Ptr<EgrPortVlanXlateStatusDir> egrPortVlanXlateStatusDir;
  bool operator==(FlowVlanXlateArgs const&) const = default;
};
// The switch-interface machine's two inputs besides the agent's own.
struct SwitchIntfSmArgs {
  Qit::Ptr<Qit::Clock const> clock;
  Qit::Ptr<SvpConfig> svpConfig;
  bool operator==(SwitchIntfSmArgs const&) const = default;
};
struct SubIntfOzoHelperArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS)
  bool operator==(SubIntfOzoHelperArgs const&) const = default;
};
struct SubIntfSmArgs {
  Qit::Ptr<Qit::PtrInterface> commonData;
  Qit::Ptr<Interface::SubIntfStatusDir const> subIntfStatusDir;
  Qit::Ptr<Interface::SubIntfConfigDir const> subIntfConfigDir;
  Qit::Ptr<Pseudowire::Status const> localConnectorInfoTable;
  Qit::Ptr<OzoPw::PwHwStatus> pwHwStatus;
  Qit::Ptr<Interface::Hardware::SubIntfStatusDir> subIntfHwStatusDir;
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> hwIntVlanToTagStatusDir;
  Qit::Ptr<OzoL3Intf::Table const> ozoL3IntfTable;
  Qit::Ptr<SubIntfOzoHelperIf> subIntfOzoHelper;
  Qit::Ptr<Qit::Clock const> clock;
  Qit::Ptr<Qit::PtrInterface const> fcsd;
  bool operator==(SubIntfSmArgs const&) const = default;
};

struct VxlanHelperVniSmArgs {
  Qit::Ptr<OzoHelper::OzoHelperVniConfig const> config;
  Qit::Ptr<OzoHelper::OzoHelperVniStatus> status;
  Qit::Ptr<KeldaL3::VlanRoutingStatus const> vlanRoutingStatus;
  Qit::U32 vfiForwarding;
  Qit::Ptr<Qit::PtrInterface const> bridgingConfig;
  Qit::Ptr<NativeVlanTrunkPortList const> nativeVlanList;
  bool operator==(VxlanHelperVniSmArgs const&) const = default;
};

// The VXLAN switch-interface machine's one input besides the agent's own.
struct VxlanSwitchIntfSmArgs {
  Qit::Ptr<NativeVlanTrunkPortList> nativeVlanList;
  bool operator==(VxlanSwitchIntfSmArgs const&) const = default;
};

// The VXLAN L2 control machine's two inputs besides the agent's own: plain pointers to the VTI status machine
// and the VNI bridging helper, which the agent keeps alive through its own attributes.
struct VxlanL2SmArgs {
  VxlanVtiStatusSmIf* vxlanVtiStatusSm = nullptr;
  OzoHelper::OzoHelperVniSm* vxlanHelperVniSm = nullptr;
  bool operator==(VxlanL2SmArgs const&) const = default;
};

struct HelperVtepArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_HELPER_VTEP_INPUTS)
  bool operator==(HelperVtepArgs const&) const = default;
};
struct VxlanVtiStatusSmArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS)
  bool operator==(VxlanVtiStatusSmArgs const&) const = default;
};

struct UnicastMachineFactories {
  // The chip family's VLAN helper, made at mounts complete under the name given.
  std::function<Qit::Ptr<Ozo::VlanHelper>(UnicastAgent&, Qit::Name const&)> vlanHelper;
  std::function<Qit::Ptr<UnicastFeatureSmIf>(UnicastAgent&, Qit::Ptr<Qit::Clock const> const&,
                                             Qit::Ptr<SvpConfig> const& svpConfig)>
      switchIntf;
  std::function<Qit::Ptr<UnicastFeatureSmIf>(UnicastAgent&, VlanMappingSmArgs const&)> vlanMapping;
  std::function<Qit::Ptr<UnicastFeatureSmIf>(UnicastAgent&, FlowVlanXlateArgs const&)> flowVlanXlate;
  std::function<Qit::Ptr<UnicastFeatureSmIf>(UnicastAgent&, Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const&)>
      subIntfPortVT;
  std::function<Qit::Ptr<SubIntfOzoHelperIf>(UnicastAgent&, SubIntfOzoHelperArgs const&)> subIntfOzoHelper;
  std::function<Qit::Ptr<SubIntfSmIf>(UnicastAgent&, SubIntfSmArgs const&)> subIntf;
  // The VXLAN start-up's, in its order.
  // The VTEP helper (the forwarding library's VTEP helper of this chip family).
  std::function<Qit::Ptr<VxlanHelperVtep>(UnicastAgent&, HelperVtepArgs const&)> helperVtep;
  // The VNI helper (the forwarding library's VNI helper object of this chip family).
  std::function<Qit::Ptr<OzoHelper::OzoHelperVni>(UnicastAgent&, Qit::Name const&)> helperVni;
  std::function<Qit::Ptr<NativeVlanTrunkPortList>(UnicastAgent&)> nativeVlanList;
  std::function<Qit::Ptr<UnicastFeatureSmIf>(UnicastAgent&,
                                             Qit::Ptr<NativeVlanTrunkPortList> const& nativeVlanList)>
      vxlanSwitchIntf;
  // The VNI bridging helper, known here by its forwarding-library base.
  std::function<Qit::Ptr<OzoHelper::OzoHelperVniSm>(UnicastAgent&, VxlanHelperVniSmArgs const&)>
      vxlanHelperVni;
  std::function<Qit::Ptr<VxlanVtiStatusSmIf>(UnicastAgent&, Qit::Name const&,
                                             Qit::Ptr<SvpConfig> const& svpConfig,
                                             Qit::Ptr<SvpStatus> const& svpStatus)>
      vxlanVtiStatus;
  std::function<Qit::Ptr<VxlanL2SmIf>(UnicastAgent&, VxlanVtiStatusSmIf*, OzoHelper::OzoHelperVniSm*)>
      vxlanL2;
};
// The installed factories: each machine's room installs its own entry when the plug-in is loaded.
UnicastMachineFactories& unicastMachineFactories();
void unicastMachineFactoriesIs(UnicastMachineFactories const& factories);

}  // namespace KeldaL2
