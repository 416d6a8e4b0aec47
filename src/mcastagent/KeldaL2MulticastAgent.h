// KeldaL2::MulticastAgent: the "multicast" sub-agent, the L2 multicast side of the layer-2 library.
//
// Role on the multicast road: the top agent makes it by type name ("KeldaL2::MulticastAgent", entity
// "multicast"), hands it its back pointer and the shared inputs and starts it after the unicast side. Its
// init hook declares six state-database mounts; its mounts-complete hook binds them and builds the multicast
// data stack in a fixed order: the private-VLAN library and its monitor, the interface VLAN-id machine, the
// layer-3 interface table and machine, the common multicast data with this chip family's four plug-ins and
// the group manager behind it, the pruning machine, the IGMP snooping hardware helper and reflector, the IGMP
// snooping VLAN status machine (chips forwarding through VFIs only), the forwarding library's multicast
// machine and the MLAG helper; then it reports its mounts complete to the top agent. Its chip hooks hand each
// module to the group manager and the MLAG helper (the first switch chip also builds the MLAG status
// machine); once all modules are reported and L2MC staging is complete it ends the multicast side's warm
// restart: recovered group ids marked, groups rebuilt from the chips' shadows, the multicast machine started,
// MAC entries reconciled, the MLAG helper told, staging marked complete.
//
// Owns every machine and child it builds (removed in declaration order when it goes); borrows (counted) the
// mounted records and the top agent's shared inputs; the back pointer to the top agent is plain (the top
// agent outlives it). It writes no chip table itself.
//
// Invariants: after construction every reference is null and both flags false; the flags only go from false
// to true in operation, so the completion sequence runs once; the MLAG status machine is built once, on the
// first switch chip.
#pragma once

#include <memory>

#include "KeldaCentral/KeldaL2Config.h"
#include "KeldaCommon/KeldaPruningSm.h"
#include "KeldaCommon/PrivateVlanLib.h"
#include "Ozo/OzoFeatureMachines.h"
#include "Ozo/OzoIgmpSnooping.h"
#include "Ozo/OzoIntfVlanIdData.h"
#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/IgmpSnooping.h"
#include "common/KeldaL2CliTargets.h"
#include "common/KeldaL2SubAgents.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcastagent/KeldaL2IgmpSnoopingSmHelper.h"
#include "mcastagent/KeldaL2IgmpSnoopingVlanStatusSm.h"
#include "mcastagent/KeldaL2MlagHelperIf.h"

namespace Qit {
class TraceHandle;
}

namespace KeldaL2 {

class KeldaL2Agent;

// The multicast agent's trace facility, "KeldaL2MulticastAgent".
Qit::TraceHandle& multicastAgentTrace();

// Watches the private-VLAN library machine's work state and marks the L2MC staging input when the library
// is idle.
class PrivateVlanLibSmStateMonitor : public KeldaCommon::PrivateVlanLibSmStateMonitor {
 public:
  PrivateVlanLibSmStateMonitor(Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState,
                               Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig);
  // Built and switched on.
  static Qit::Ptr<PrivateVlanLibSmStateMonitor> PrivateVlanLibSmStateMonitorIs(
      Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState,
      Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig);
  Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig() const { return l2mcStagingConfig_; }
  void doHandleIdleCodefState() override;

 private:
  Qit::Ptr<L2mcStagingConfig> const l2mcStagingConfig_;
};

class MulticastAgent : public MulticastAgentBase {
 public:
  // In declaration order; `l2Agent` is a plain member below.
#define KELDA_L2_MULTICAST_AGENT_ATTRS(A)                                                                   \
  A(SCALAR, l2Config, L2Config, ::Qit::Ptr<::KeldaCentral::KeldaL2Config>)                                  \
  A(VSCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>)                          \
  A(SCALAR, igmpSnoopingHwConfig, IgmpSnoopingHwConfig, ::Qit::Ptr<::Bridging::IgmpSnooping::HwConfig>)     \
  A(SCALAR, igmpSnoopingStatusIn, IgmpSnoopingStatusIn, ::Qit::Ptr<::Bridging::IgmpSnooping::Status const>) \
  A(SCALAR, ip6Status, Ip6Status, ::Qit::Ptr<::Ip6::Status const>)                                          \
  A(VSCALAR, mcastMacAddrStatus, McastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus>)             \
  A(VSCALAR, vfiMcastMacAddrStatus, VfiMcastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>) \
  A(VSCALAR, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                      \
  A(VSCALAR, timerWheel, TimerWheel, ::Qit::Ptr<::Kest::TimerWheel const>)                                  \
  A(VSCALAR, l2mcStagingConfig, L2mcStagingConfig, ::Qit::Ptr<::KeldaL2::L2mcStagingConfig>)                \
  A(VSCALAR, l2StagingStatus, L2StagingStatus, ::Qit::Ptr<::KeldaL2::L2StagingStatus const>)                \
  A(SCALAR, fabricStatusDir, FabricStatusDir, ::Qit::Ptr<::Qit::Dir const>)                                 \
  A(SCALAR, vlanIntfStatusDir, VlanIntfStatusDir, ::Qit::Ptr<::Interface::VlanIntfStatusDir const>)         \
  A(CHILD, ozoL3IntfTable, OzoL3IntfTable, ::OzoL3Intf::Table)                                              \
  A(SCALAR, ozoL3IntfSm, OzoL3IntfSm, ::Qit::Ptr<::OzoL3Intf::ConfigSm>)                                    \
  A(VSCALAR, intfVlanIdData, IntfVlanIdData, ::Qit::Ptr<::Ozo::OzoIntfVlanIdData>)                          \
  A(CHILD, scmd, Scmd, ::KeldaL2::KeldaL2CommonMulticastData)                                               \
  A(SCALAR, igmpSnoopingStatus, IgmpSnoopingStatus,                                                         \
    ::Qit::Ptr<::Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status>)                                         \
  A(CHILD, privateVlanLibState, PrivateVlanLibState, ::PrivateVlanLib::LibState)                            \
  A(SCALAR, privateVlanLibSm, PrivateVlanLibSm, ::Qit::Ptr<::PrivateVlanLib::LibSm>)                        \
  A(SCALAR, privateVlanLibSmStateMonitor, PrivateVlanLibSmStateMonitor,                                     \
    ::Qit::Ptr<::KeldaL2::PrivateVlanLibSmStateMonitor>)                                                    \
  A(SCALAR, igmpSnoopingReflectorSm, IgmpSnoopingReflectorSm,                                               \
    ::Qit::Ptr<::Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm>)                                          \
  A(CHILD, ozoHelperIgmpSnooping, OzoHelperIgmpSnooping, ::KeldaL2::IgmpSnoopingSmHelper)                   \
  A(SCALAR, multicastSm, MulticastSm, ::Qit::Ptr<::Ozo::MulticastSm>)                                       \
  A(SCALAR, igmpSnoopingVlanStatusSm, IgmpSnoopingVlanStatusSm,                                             \
    ::Qit::Ptr<::KeldaL2::IgmpSnoopingVlanStatusSm>)                                                        \
  A(SCALAR, mlagHelper, MlagHelper, ::Qit::Ptr<::KeldaL2::MlagHelperIf>)                                    \
  A(SCALAR, pruningSm, PruningSm, ::Qit::Ptr<::KeldaCommon::KeldaPruningSm>)                                \
  A(SCALAR, mlagStatusSm, MlagStatusSm, ::Qit::Ptr<::Ozo::MlagStatusSm>)                                    \
  A(PROPERTY, l2mcStagingComplete, L2mcStagingComplete, bool)                                               \
  A(PROPERTY, modulesComplete, ModulesComplete, bool)                                                       \
  A(OPERATION, handleModulesComplete, HandleModulesComplete)                                                \
  A(NAMED_OP, showL2Status, ShowL2Status, ("fd", "detail"), ::Qit::U32, bool)
// The generated setters of the VSCALAR inputs override the sub-agent face's; the device cannot mark them
// `override`.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  QIT_DECLARE(MulticastAgent, MulticastAgentBase, "KeldaL2::MulticastAgent", KELDA_L2_MULTICAST_AGENT_ATTRS)
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#undef KELDA_L2_MULTICAST_AGENT_ATTRS
  QIT_TYPE_RECORD()

  // Every reference null, both flags false.
  explicit MulticastAgent(Qit::Name const& name);

  // ---- what the top agent hands in ----
  KeldaL2Agent* l2Agent() const { return l2Agent_; }
  void l2AgentIs(KeldaL2Agent* l2Agent) override { l2Agent_ = l2Agent; }

  // ---- life cycle ----
  // Declares the six mounts in their order.
  void doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) override;
  // Binds the mounts, builds the data stack in its order and reports the mounts complete.
  void doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                             Qit::Ptr<Hivedb::EntityManager> const& entityManager) override;
  void doUpdateWarm() override {}

  // ---- the builders of the owned machines (the one in place when built for the same inputs) ----
  Qit::Ptr<OzoL3Intf::ConfigSm> ozoL3IntfSmIs(Qit::Ptr<Qit::ActivityConfig> const& activity,
                                              Ozo::MachineInput const& bridging,
                                              Ozo::MachineInput const& vlanIntfStatus,
                                              Ozo::MachineInput const& l3IndexDir,
                                              Qit::Ptr<OzoL3Intf::Table> const& table, bool flag);
  Qit::Ptr<PrivateVlanLib::LibSm> privateVlanLibSmIs();
  Qit::Ptr<KeldaL2::PrivateVlanLibSmStateMonitor> privateVlanLibSmStateMonitorIs(
      Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState);
  Qit::Ptr<Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm> igmpSnoopingReflectorSmIs();
  Qit::Ptr<Ozo::MulticastSm> multicastSmIs(Qit::Ptr<OzoL3Intf::Table> const& table);
  Qit::Ptr<IgmpSnoopingVlanStatusSm> igmpSnoopingVlanStatusSmIs();
  Qit::Ptr<IgmpSnoopingVlanStatusSm> igmpSnoopingVlanStatusSmDel();
  // The MLAG helper from the installed factory, given the common chip data; none without a factory.
  Qit::Ptr<MlagHelperIf> mlagHelperIs();
  Qit::Ptr<KeldaCommon::KeldaPruningSm> pruningSmIs();
  Qit::Ptr<Ozo::MlagStatusSm> mlagStatusSmIs(Qit::Ptr<MlagHelperIf> const& mlagHelper);

  // ---- chips and the end of the warm restart ----
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& modInfo,
                                 SchanAccel::Coprocessor const& cop) override;
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& modInfo,
                                SchanAccel::Coprocessor const& cop) override;
  // All pre-start modules reported: the L2MC staging input is told, then `modulesComplete` set.
  void processModuleComplete() override;
  bool modulesComplete() const { return modulesComplete_; }
  // A change of either flag runs `handleModulesComplete`, whose work runs once both are set.
  void modulesCompleteIs(bool complete);
  bool l2mcStagingComplete() const { return l2mcStagingComplete_; }
  void l2mcStagingCompleteIs(bool complete) override;
  void handleModulesComplete();

  // ---- reports ----
  // The group manager of the common multicast data; null before the data stack is built.
  KeldaL2McastHelper* mcastHelper() const { return scmd() ? scmd()->mcastHelper() : nullptr; }
  // The agent's block of "l2 status", written to the open descriptor `fd` (never closed here); nothing
  // without a group manager.
  void showL2Status(Qit::U32 fd, bool detail) const override;
  McastGroupShowIf* mcastGroupShow() const override;
  KeldaL2CommonMulticastData* commonMulticastData() const override { return scmd().ptr(); }
  // The MLAG helper's status dump; null without a helper.
  EgrMaskShowIf* egrMaskShow() const override { return mlagHelper() ? mlagHelper()->egrMaskShow() : nullptr; }
  // Parity events of the egress mask table go to the MLAG helper.
  void handleParityEvent(Ozo::ParityEvent::Key const& key) override;

 protected:
  ~MulticastAgent() override;

 private:
  class GroupShow;

  KeldaL2Agent* l2Agent_ = nullptr;
  bool modulesComplete_ = false;
  bool l2mcStagingComplete_ = false;
  std::unique_ptr<GroupShow> groupShow_;
};

Qit::Ptr<MulticastAgent> multicastAgentFactory(Qit::Name const& name);

}  // namespace KeldaL2
