// KeldaL2::KeldaL2Agent: the layer-2 plug-in's top agent, the root of everything the plug-in builds.
//
// The host loads the plug-in, creates this agent by its type name "KeldaL2::KeldaL2Agent" (or through the
// exported keldaL2AgentFactory) and drives it through the feature agent base's life cycle:
//   doAgentInit           opens the ring-buffer trace file, puts the loop on epoll, declares the sixteen
//                         mounts of the agent;
//   doAgentMountsComplete requires the mounts to have succeeded;
//   doAgentActive         resolves the mounted records, mounts the shared-memory multicast MAC tables, builds
//   what every layer-2 feature shares (the
//                         boot-stage helper, the timer wheel, the staging records and machine, the interface
//                         VLAN-id data, the debug-command request machine and its dispatcher
//                         "keldaL2Cli", the capacity machine last), sets the process-wide L2
//                         multicast group limit, creates the "unicast" and "multicast" sub-agents by type
//                         name in the agent directory and starts them, and waits for the boot stages
//                         "L2MacAddrSmReconcile" and "L2McastSmReconcile";
//   chip hooks            passed on to the multicast sub-agent first, then to the unicast sub-agent;
//   doStage               releases the staging record of the stage that may run;
//   doUpdateWarm          sets `warm` on all three agents only when all three are running.
// Module and parity notifications go on only once the top agent and both sub-agents have finished their
// mounts, whichever finishes last.
//
// Owns the children it builds (deleted in declaration order when it goes); holds the mounted records and
// the sub-agents by counted pointer but owns neither (the sub-agents are entities of the agent directory).
// It keeps no per-chip state.
#pragma once

#include <memory>

#include "AgentBase/AgentCommand.h"
#include "AgentBase/StageRecords.h"
#include "AgentBase/StagesHelper.h"
#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoCapacity.h"
#include "Ozo/OzoIntfVlanIdData.h"
#include "Ozo/OzoParitySm.h"
#include "Ozo/StormControlDropSm.h"
#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"
#include "Records/FlowL2McastStatus.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/Mlag.h"
#include "agent/KeldaL2CapacitySm.h"
#include "agent/KeldaL2CliCallback.h"
#include "agent/KeldaL2StagingSm.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "common/KeldaL2SubAgents.h"
#include "features/KeldaL2FlowMcastHelper.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"

namespace KeldaL2 {

class AgentFaces;

class KeldaL2Agent : public KeldaCentral::FeatureAgentBase, public L2TopAgentIf {
 public:
  // In declaration order; the owned children are CHILD attributes, everything else a reference.
#define KELDA_L2_AGENT_ATTRS(A)                                                                            \
  A(SCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>)                          \
  A(SCALAR, mcastMacAddrStatus, McastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus>)             \
  A(SCALAR, vfiMcastMacAddrStatus, VfiMcastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>) \
  A(SCALAR, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                      \
  A(SCALAR, trunkMapTblMgr, TrunkMapTblMgr, ::Qit::Ptr<::KeldaCentral::PortTabWriteRequestDir>)            \
  A(CHILD, intfVlanIdData, IntfVlanIdData, ::Ozo::OzoIntfVlanIdData)                                       \
  A(CHILD, l2xStagingConfig, L2xStagingConfig, ::KeldaL2::L2xStagingConfig)                                \
  A(CHILD, l2mcStagingConfig, L2mcStagingConfig, ::KeldaL2::L2mcStagingConfig)                             \
  A(CHILD, l2StagingStatus, L2StagingStatus, ::KeldaL2::L2StagingStatus)                                   \
  A(SCALAR, flowL2McastStatus, FlowL2McastStatus, ::Qit::Ptr<::KeldaL2::FlowL2McastStatus>)                \
  A(CHILD, timerWheel, TimerWheel, ::Kest::TimerWheel)                                                     \
  A(SCALAR, keldaMacAddrSmHelper, KeldaMacAddrSmHelper, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)     \
  A(SCALAR, unicastAgent, UnicastAgent, ::Qit::Ptr<::KeldaL2::UnicastAgentBase>)                           \
  A(SCALAR, multicastAgent, MulticastAgent, ::Qit::Ptr<::KeldaL2::MulticastAgentBase>)                     \
  A(PROPERTY, unicastAgentMountsComplete, UnicastAgentMountsComplete, bool)                                \
  A(PROPERTY, multicastAgentMountsComplete, MulticastAgentMountsComplete, bool)                            \
  A(SCALAR, cliRequestDir, CliRequestDir, ::Qit::Ptr<::Qit::Dir>)                                          \
  A(SCALAR, cliRequestStatus, CliRequestStatus, ::Qit::Ptr<::Agent::AgentCommandRequestStatus>)            \
  A(CHILD, cliRequestDirSm, CliRequestDirSm, ::Agent::AgentCommandRequestDirSm)                            \
  A(SCALAR, stormControlConfig, StormControlConfig, ::Qit::Ptr<::Bridging::StormControl::Config const>)    \
  A(SCALAR, stormControlStatusDir, StormControlStatusDir, ::Qit::Ptr<::Qit::Dir>)                          \
  A(SCALAR, stormControlAllStatus, StormControlAllStatus, ::Qit::Ptr<::Bridging::StormControl::AllStatus>) \
  A(CHILD, stormControlDropSm, StormControlDropSm, ::Ozo::StormControlDropSm)                              \
  A(CHILD, cliCallback, CliCallback, ::KeldaL2::CliCallback)                                               \
  A(SCALAR, l2CapacityStatus, L2CapacityStatus, ::Qit::Ptr<::OzoCapacity::TableCapacity>)                  \
  A(SCALAR, l2CapacitySm, L2CapacitySm, ::Qit::Ptr<::KeldaL2::KeldaL2CapacitySm>)                          \
  A(CHILD, bootStagesHelper, BootStagesHelper, ::AgentBase::StagesHelper)                                  \
  A(SCALAR, parityEventStatusDir, ParityEventStatusDir, ::Qit::Ptr<::Qit::Dir>)                            \
  A(CHILD, ozoParitySm, OzoParitySm, ::Ozo::OzoParitySm)                                                   \
  A(CHILD, l2StagingSm, L2StagingSm, ::KeldaL2::L2StagingSm)                                               \
  A(SCALAR, fxL2McastConfigSliceDir, FxL2McastConfigSliceDir, ::Qit::Ptr<::Qit::Dir const>)                \
  A(RO, flowdexL2McastHelperSm, FlowdexL2McastHelperSm, ::Qit::Ptr<::KeldaL2::FlowdexL2McastHelperSm>)     \
  A(SCALAR, fatalError, FatalError, ::Qit::Ptr<::Stage::FatalError>)                                       \
  A(NAMED_OP, issueFatalErrorRebootRequest, IssueFatalErrorRebootRequest, ("reason"), ::Qit::String8)
  QIT_DECLARE(KeldaL2Agent, KeldaCentral::FeatureAgentBase, "KeldaL2::KeldaL2Agent", KELDA_L2_AGENT_ATTRS)
#undef KELDA_L2_AGENT_ATTRS
  QIT_TYPE_RECORD()

  // Every attribute null or false, module notifications off.
  explicit KeldaL2Agent(Qit::Name const& name);
  ~KeldaL2Agent() override;

  // ---- life cycle ----
  void doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) override;
  void doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                             Qit::Ptr<Hivedb::EntityManager> const& entityManager) override;
  void agentMountsCompleteIs(bool value) override;
  void doAgentActive() override;

  // ---- the sub-agents' mounts ----
  bool unicastAgentMountsComplete() const { return unicastAgentMountsComplete_; }
  // Called with true by the unicast sub-agent as the last step of its mounts-complete hook.
  void unicastAgentMountsCompleteIs(bool value) override;
  bool multicastAgentMountsComplete() const { return multicastAgentMountsComplete_; }
  // Called with true by the multicast sub-agent as the last step of its mounts-complete hook.
  void multicastAgentMountsCompleteIs(bool value) override;
  Qit::Ptr<L2xStagingConfig> topL2xStagingConfig() const override { return l2xStagingConfig(); }
  // Switches module and parity notifications on once all three agents have mounted.
  void maybeEnableNotifications();

  // ---- chips, stages, warm state ----
  void preHandleModuleInsertion(KeldaCentral::ModuleInfo const& modInfo,
                                SchanAccel::Coprocessor const& cop) override;
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& modInfo,
                                 SchanAccel::Coprocessor const& cop) override;
  void preHandleModuleDeletion(KeldaCentral::ModuleInfo const& modInfo,
                               SchanAccel::Coprocessor const& cop) override;
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& modInfo,
                                SchanAccel::Coprocessor const& cop) override;
  void processModuleComplete() override;
  void doUpdateWarm() override;
  void doStage(Qit::String8 stageClass, Qit::String8 stage) override;
  // The capacity machine on `clock`, given the capacity record, the common data and this agent; asked
  // again with the same clock it is kept, with another it is replaced.
  void l2CapacitySmIs(Qit::Ptr<Qit::Clock const> const& clock);
  // The MAC address state machine named `name`, on the timer wheel, the common data, the UFT mode of the
  // miscellaneous configuration (0 without one), the L2X staging record, the staging status, the
  // miscellaneous and the bridging configuration; one that exists is kept.
  void keldaMacAddrSmHelperIs(Qit::Name const& name);
  // The flow port-group machine over the feature data, the slice directory, the flow status and the given
  // common multicast data: made once, when there is none (a null `scmd` makes none).
  void flowdexL2McastHelperSmIs(KeldaL2CommonMulticastData* scmd) override;
  void flowdexL2McastHelperSmIs(Qit::Ptr<KeldaL2CommonMulticastData> const& scmd) {
    flowdexL2McastHelperSmIs(scmd.ptr());
  }
  Qit::Ptr<FlowdexL2McastHelperSm> flowdexL2McastHelperSmDel();
  // Asks the host for a reboot (reached by name through the framework's generic interface).
  void issueFatalErrorRebootRequest(Qit::String8 reason);
  // What a host driving the agent from outside reaches it through (agent/KeldaL2AgentFaces.h): made on
  // first use, kept while the agent lives.
  AgentFaces& faces();

 private:
  void startUnicast();
  void startMulticast();
  template <class T>
  Qit::Ptr<T> fetch(Qit::String8 const& path) const;

  bool unicastAgentMountsComplete_ = false;
  bool multicastAgentMountsComplete_ = false;
  std::unique_ptr<AgentFaces> faces_;
};

// The exported factory: the same agent as the type's framework constructor.
Qit::Ptr<KeldaL2Agent> keldaL2AgentFactory(Qit::Name name);

}  // namespace KeldaL2
