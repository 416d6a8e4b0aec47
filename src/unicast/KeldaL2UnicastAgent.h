// KeldaL2::UnicastAgent: the "unicast" sub-agent, the MAC table side of the layer-2 library.
//
// Role on the MAC road: the top agent makes it by type name ("KeldaL2::UnicastAgent", entity "unicast"),
// hands it its back pointer, the trunk-map write requests and its shared inputs, and starts it. Its init hook
// declares the 63 state-database mounts of the unicast features; its mounts-complete hook binds them into
// attributes, mounts the shared-memory bridging status and MAC table shadow, builds the local records and the
// first feature machines in a fixed order (gated by the VXLAN, VLAN translation, sub-interface and
// recirculation flags of the chip attributes), derives the module-offset limits from the system's chip counts
// and reports its mounts complete to the top agent. Its chip hooks admit chips to the command ring's tables
// (the process-wide table managers made with the first), give them module offsets, record them in the
// command ring's info block and hand them to the MAC helper and the table managers; once all modules are
// reported and L2X staging is complete it starts the MAC state machines and downloads the VLAN translation
// and VXLAN tables; it repairs parity errors of the command ring's tables from their shadows.
//
// Owns: its local records and machines (port status collection and directory, the "shutdown" stages helper,
// the fast-upgrade shutdown machine, the 802.1X helper, the multicast MAC machine) and, with the process-wide
// pointers, the table managers (cleared by `resetGlobals` before the agent releases them). Borrows (counted):
// every mounted input and output, the shared-memory tables, the top agent's shared inputs. The back pointer
// to the top agent is plain: the top agent outlives it.
//
// Members are held by their own types. Two kinds are held more narrowly: the machines and managers of the
// rooms above this one through the faces the agent drives (`UnicastFeatureSmIf` and its kin, the manager
// interfaces), made through the factories those rooms install; and the host records that nothing in this
// system reads and the platform layer has no type for, which the agent only holds or hands on to the host's
// library machines (the Ethernet interface records, the flush requests, the VXLAN configuration and status,
// the VXLAN controller's records, the MLAG VXLAN status, the EVPN MAC table, the flood set, the VTEP group
// records of the forwarding library, the 802.1X and fast-server-failover records), as a `Qit::Entity`
// (`HostRecord`, bound only when the entity at its path is of the expected type name).
//
// Invariants: after construction every reference and owned object is null and every value is at its default;
// the six table sizes are constants; `fapType()` is always the chip model of `chipInfo()`; `portStatus` holds
// one record per logical chip port known when the mounts completed, the same records the "kelda ports"
// directory lists; a module holds an offset exactly while it is admitted, and `modOffsetBitmap` has the bit
// of every offset held; the start-up work of `handleModulesComplete`, `doInitL2xSms` and `doInitVxlanSms`
// each runs once.
#pragma once

#include <memory>

#include "AgentBase/StagesHelper.h"
#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/KeldaVTPortStatus.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"
#include "KeldaCentral/SvpShim.h"
#include "KeldaCentral/SvpShimConfig.h"
#include "KeldaCentral/VfiModeVfpPortStatus.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VlanToTopoDir.h"
#include "KeldaCentral/VxlanL3Dirs.h"
#include "KeldaCentral/VxlanSliceConfig.h"
#include "KeldaCommon/QosTrust.h"
#include "Ozo/OzoFeatureMachines.h"
#include "Ozo/OzoIntfVlanIdData.h"
#include "Ozo/OzoMacTable.h"
#include "Ozo/OzoNonAgingStatus.h"
#include "Ozo/OzoTunnel.h"
#include "Ozo/OzoVlanMachines.h"
#include "Ozo/OzoVxlanMachines.h"
#include "Ozo/OzoVxlanRecords.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/HandOn.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingStatus.h"
#include "Records/BridgingTopology.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/BridgingVlanXlate.h"
#include "Records/FabricIntfStatus.h"
#include "Records/FxL2VlanXlate.h"
#include "Records/IgmpSnooping.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Records/KeldaPortToPgId.h"
#include "Records/L2Rib.h"
#include "Records/Mlag.h"
#include "Records/RecircFeatureStatus.h"
#include "Records/SubIntf.h"
#include "Records/VxlanHwStatus.h"
#include "Records/VxlanVti.h"
#include "Topology/TopologyLibrary.h"
#include "Wup/DebugConfig.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "common/KeldaL2KeepOrMake.h"
#include "common/KeldaL2SubAgents.h"
#include "mac/machine/KeldaL2Dot1xHelper.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/machine/KeldaL2McastMacAddrSm.h"
#include "mac/machine/KeldaL2TopoHelper.h"
#include "mac/shadow/KeldaL2VfiModeFlushSm.h"
#include "schan/KeldaL2AsyncEventHandler.h"
#include "svp/KeldaL2SvpRecords.h"
#include "types/KeldaL2KeldaPortStatus.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2L2AgentLagHelper.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "unicast/KeldaL2WriterFdbStatusSm.h"
#include "unicast/KeldaL2WupShutdownSm.h"
#include "vfi/KeldaL2VfiRecords.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vxlan/KeldaL2FlexCounter.h"

namespace Qit {
class TraceHandle;
}

namespace KeldaL2 {

class KeldaL2Agent;
// The top agent's back pointer as one type name (the by-name device spells its type in casts).
using KeldaL2AgentPtr = KeldaL2Agent*;
class UnicastAgent;
// The agent as the plain pointer its flex-counter owner is made with, as one type name for the same reason.
using UnicastAgentPtr = UnicastAgent*;

// The unicast agent's trace facility, "KeldaL2UnicastAgent".
Qit::TraceHandle& unicastAgentTrace();

// The command ring manager's inputs: the chip's information, the module limit, the fabric offset and the
// chip's S-channel header version.
#define KELDAL2_CMD_RING_MANAGER_INPUTS(FIRST, NEXT) \
  FIRST(::KeldaCentral::ChipInfo, chipInfo)          \
  NEXT(::Qit::U16, moduleMax)                        \
  NEXT(::Qit::U16, fabricOffset)                     \
  NEXT(::Qit::U32, schanHdrVer)

// The shutdown stage helper's inputs: the stage class, the stage's status and progress records, the agent's
// stage configuration and the agent the stage is reported for (a plain pointer, as the helper keeps it).
#define KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS(FIRST, NEXT) \
  FIRST(::Qit::String8, name)                              \
  NEXT(::Qit::Ptr<::Stage::Status const>, status)          \
  NEXT(::Qit::Ptr<::Stage::ProgressDir const>, progress)   \
  NEXT(::Qit::Ptr<::Stage::AgentConfig>, config)           \
  NEXT(::AgentBase::CAgent*, agent)

// By name the agent comes as a counted pointer: only this agent, or none, is taken (see
// `byNameShutdownStagesHelperIs`).
#define KELDAL2_SHUTDOWN_STAGES_HELPER_BY_NAME                                                          \
  ("name", "status", "progress", "config", "agent"), ::Qit::String8, ::Qit::Ptr<::Stage::Status const>, \
      ::Qit::Ptr<::Stage::ProgressDir const>, ::Qit::Ptr<::Stage::AgentConfig>,                         \
      ::Qit::Ptr<::AgentBase::CAgent>

struct CmdRingManagerArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_CMD_RING_MANAGER_INPUTS)
  bool operator==(CmdRingManagerArgs const&) const = default;
};
struct ShutdownStagesHelperArgs {
  KELDAL2_INPUT_MEMBERS(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS)
  bool operator==(ShutdownStagesHelperArgs const&) const = default;
};

class UnicastAgent : public UnicastAgentBase, public FlexCounterAgentIf {
 public:
  // In declaration order (the attribute catalogue): first the eleven hooks of the feature-agent base this
  // type overrides, each callable by name with its argument names. `l2Agent` and `chipInfo` are plain members
  // below, reached by name as properties; `topoLibIntfFilter` is a plain member that reflection does not
  // reach.
#define KELDA_L2_UNICAST_AGENT_ATTRS(A)                                                                     \
  A(OPERATION, doUpdateWarm, DoUpdateWarm)                                                                  \
  A(NAMED_OP, doStage, DoStage, ("stageClass", "stage"), ::Qit::String8, ::Qit::String8)                    \
  A(OPERATION, lagHelper, LagHelper)                                                                        \
  A(OPERATION, processModuleComplete, ProcessModuleComplete)                                                \
  A(NAMED_OP, preHandleModuleInsertion, PreHandleModuleInsertion, ("modInfo", "cop"),                       \
    ::KeldaCentral::ModuleInfo, ::SchanAccel::Coprocessor)                                                  \
  A(NAMED_OP, postHandleModuleInsertion, PostHandleModuleInsertion, ("modInfo", "cop"),                     \
    ::KeldaCentral::ModuleInfo, ::SchanAccel::Coprocessor)                                                  \
  A(NAMED_OP, postHandleModuleDeletion, PostHandleModuleDeletion, ("modInfo", "cop"),                       \
    ::KeldaCentral::ModuleInfo, ::SchanAccel::Coprocessor)                                                  \
  A(NAMED_OP, handleLagTransition, HandleLagTransition,                                                     \
    ("intf", "oldLag", "oldPortList", "lag", "portList"), ::Nexo::IntfId, ::KeldaCentral::KeldaLag,         \
    ::KeldaCentral::KeldaPortList, ::KeldaCentral::KeldaLag, ::KeldaCentral::KeldaPortList)                 \
  A(NAMED_OP, handleParityEvent, HandleParityEvent, ("key"), ::Ozo::ParityEvent::Key)                       \
  A(NAMED_OP, doAgentMountsComplete, DoAgentMountsComplete, ("mountStatus", "em"), ::Hivedb::MountStatus,   \
    ::Qit::Ptr<::Hivedb::EntityManager>)                                                                    \
  A(NAMED_OP, doAgentInit, DoAgentInit, ("mountGroup"), ::Qit::Ptr<::Hivedb::MountGroup>)                   \
  A(PROPERTY, l2Agent, L2Agent, ::KeldaL2::KeldaL2AgentPtr)                                                 \
  A(SCALAR, ethPhyIntfConfigDir, EthPhyIntfConfigDir, ::KeldaL2::HostRecordConst)                           \
  A(SCALAR, ethPhyIntfStatusDir, EthPhyIntfStatusDir, ::KeldaL2::HostRecord)                                \
  A(SCALAR, ethIntfStatusDir, EthIntfStatusDir, ::KeldaL2::HostRecordConst)                                 \
  A(VSCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>)                          \
  A(SCALAR, bridgingStatus, BridgingStatus, ::Qit::Ptr<::Bridging::Status>)                                 \
  A(SCALAR, quillBridgingStatus, QuillBridgingStatus, ::Qit::Ptr<::Quill::Bridging::Status>)                \
  A(SCALAR, vlanXlateStatusDir, VlanXlateStatusDir, ::Qit::Ptr<::Bridging::VlanXlateStatusDir>)             \
  A(VSCALAR, intfVlanIdData, IntfVlanIdData, ::Qit::Ptr<::Ozo::OzoIntfVlanIdData>)                          \
  A(SCALAR, vfiModeVfpPortStatus, VfiModeVfpPortStatus,                                                     \
    ::Qit::Ptr<::KeldaCentral::VfiModeVfpPortStatus const>)                                                 \
  A(SCALAR, routingStatus, RoutingStatus, ::Qit::Ptr<::KeldaL3::RoutingStatus const>)                       \
  A(SCALAR, vlanRoutingStatus, VlanRoutingStatus, ::Qit::Ptr<::KeldaL3::VlanRoutingStatus const>)           \
  A(SCALAR, brTopoConfig, BrTopoConfig, ::Qit::Ptr<::Bridging::Topology::Config const>)                     \
  A(SCALAR, brTopoStatus, BrTopoStatus, ::Qit::Ptr<::Bridging::Topology::Status>)                           \
  A(SCALAR, brTopoInstStatus, BrTopoInstStatus, ::Qit::Ptr<::Bridging::Topology::Inst::Status>)             \
  A(SCALAR, flushRequestDir, FlushRequestDir, ::KeldaL2::HostRecord)                                        \
  A(SCALAR, mlagHostTable, MlagHostTable, ::Qit::Ptr<::Mlag::HostTable const>)                              \
  A(VSCALAR, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                      \
  A(SCALAR, vlanStatusDir, VlanStatusDir, ::Qit::Ptr<::Bridging::VlanStatusDir>)                            \
  A(SCALAR, vlanPhyIntfStatusDir, VlanPhyIntfStatusDir,                                                     \
    ::Qit::Ptr<::VlanPhyIntfStatusLib::VlanPhyIntfStatusDir>)                                               \
  A(SCALAR, fsfStatus, FsfStatus, ::KeldaL2::HostRecordConst)                                               \
  A(SCALAR, portLearnStatus, PortLearnStatus, ::Qit::Ptr<::Kelda::KeldaPortLearnStatus>)                    \
  A(SCALAR, egrPortToPgId, EgrPortToPgId, ::Qit::Ptr<::Kelda::KeldaPortToPgId>)                             \
  A(SCALAR, qosTrustStatusAllLocal, QosTrustStatusAllLocal, ::Qit::Ptr<::KeldaCommon::Qos::TrustStatus>)    \
  A(SCALAR, qosTrustStatusDir, QosTrustStatusDir, ::Qit::Ptr<::Qit::Dir>)                                   \
  A(SCALAR, qosTrustStatusSm, QosTrustStatusSm, ::Qit::Ptr<::KeldaCommon::Qos::TrustStatusSm>)              \
  A(NAMED_OP, qosTrustStatusSmIs, QosTrustStatusSmIs, ("dir", "trustStatus"), ::Qit::Ptr<::Qit::Dir const>, \
    ::Ozo::MachineInput)                                                                                    \
  A(NAMED_OP, newQosTrustStatusSm, NewQosTrustStatusSm, ("dir", "trustStatus"),                             \
    ::Qit::Ptr<::Qit::Dir const>, ::Ozo::MachineInput)                                                      \
  A(OPERATION, qosTrustStatusSmDel, QosTrustStatusSmDel)                                                    \
  A(VSCALAR, mcastMacAddrStatus, McastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>)       \
  A(VSCALAR, vfiMcastMacAddrStatus, VfiMcastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus const>) \
  A(SCALAR, vxlanConfigDir, VxlanConfigDir, ::KeldaL2::HostRecordConst)                                     \
  A(SCALAR, vxlanStatusDir, VxlanStatusDir, ::KeldaL2::HostRecordConst)                                     \
  A(SCALAR, vtiStatusDir, VtiStatusDir, ::Qit::Ptr<::Vxlan::VtiStatusDir const>)                            \
  A(SCALAR, vxlanHwStatusDir, VxlanHwStatusDir, ::Qit::Ptr<::Vxlan::VxlanHwStatusDir>)                      \
  A(SCALAR, ozoVxlanHwHerVtepStatusDir, OzoVxlanHwHerVtepStatusDir,                                         \
    ::Qit::Ptr<::Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const>)                                             \
  A(SCALAR, tunnelConfigDir, TunnelConfigDir, ::Qit::Ptr<::Ozo::OzoTunnelConfigDir>)                        \
  A(SCALAR, tunnelStatusDir, TunnelStatusDir, ::Qit::Ptr<::Ozo::OzoTunnelStatusDir const>)                  \
  A(SCALAR, vxlanL3Config, VxlanL3Config, ::Qit::Ptr<::KeldaL2::VxlanL3Config>)                             \
  A(SCALAR, vxlanL3Status, VxlanL3Status, ::Qit::Ptr<::KeldaL2::VxlanL3Status>)                             \
  A(SCALAR, controllerStatusBaseDir, ControllerStatusBaseDir, ::Qit::Ptr<::Qit::Dir const>)                 \
  A(SCALAR, orraStateBaseDir, OrraStateBaseDir, ::Qit::Ptr<::Qit::Dir const>)                               \
  A(SCALAR, orraStateClientView, OrraStateClientView, ::KeldaL2::HostRecord)                                \
  A(SCALAR, vxlanCntrlConfig, VxlanCntrlConfig, ::KeldaL2::HostRecordConst)                                 \
  A(SCALAR, mlagVxlanStatus, MlagVxlanStatus, ::KeldaL2::HostRecordConst)                                   \
  A(SCALAR, evpnMacTable, EvpnMacTable, ::KeldaL2::HostRecordConst)                                         \
  A(SCALAR, wupDebugConfig, WupDebugConfig, ::Qit::Ptr<::Wup::DebugConfig const>)                           \
  A(SCALAR, l2RibInputDir, L2RibInputDir, ::Qit::Ptr<::Qit::Dir>)                                           \
  A(SCALAR, localDynamicSde, LocalDynamicSde, ::Qit::Ptr<::L2Rib::SourceDirEntry>)                          \
  A(SCALAR, localDynamicHostTable, LocalDynamicHostTable, ::Qit::Ptr<::L2Rib::HostInput>)                   \
  A(SCALAR, l2RibOutput, L2RibOutput, ::Qit::Ptr<::L2Rib::HostOutput const>)                                \
  A(SCALAR, l2RibFloodSet, L2RibFloodSet, ::KeldaL2::HostRecordConst)                                       \
  A(SCALAR, vxlanInfo, VxlanInfo, ::Qit::Ptr<::Ozo::VXLAN::OzoVxlanInfo>)                                   \
  A(SCALAR, remoteMacInfoDir, RemoteMacInfoDir, ::Qit::Ptr<::Ozo::VXLAN::RemoteMacInfoDir>)                 \
  A(SCALAR, vtepConfigDir, VtepConfigDir, ::Qit::Ptr<::Ozo::VXLAN::VtepConfigDir>)                          \
  A(SCALAR, vtepStatusDir, VtepStatusDir, ::Qit::Ptr<::Ozo::VXLAN::VtepStatusDir>)                          \
  A(SCALAR, vtepGroupConfigDir, VtepGroupConfigDir, ::Qit::Ptr<::Ozo::VXLAN::VtepGroupConfigDir>)           \
  A(SCALAR, vtepGroupStatusDir, VtepGroupStatusDir, ::Qit::Ptr<::Ozo::VXLAN::VtepGroupStatusDir>)           \
  A(SCALAR, vtepEvent, VtepEvent, ::Qit::Ptr<::Ozo::VXLAN::VtepEvent>)                                      \
  A(SCALAR, ozoVtepGroupConfigDir, OzoVtepGroupConfigDir, ::KeldaL2::HostRecord)                            \
  A(SCALAR, ozoVtepGroupStatusDir, OzoVtepGroupStatusDir, ::KeldaL2::HostRecordConst)                       \
  A(SCALAR, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                                \
  A(SCALAR, dot1xHostTable, Dot1xHostTable, ::KeldaL2::HostRecordConst)                                     \
  A(SCALAR, dot1xHelper, Dot1xHelper, ::Qit::Ptr<::KeldaL2::KeldaL2Dot1xHelper>)                            \
  A(SCALAR, dot1xStatus, Dot1xStatus, ::KeldaL2::HostRecordConst)                                           \
  A(SCALAR, writerShim, WriterShim, ::Qit::Ptr<::KeldaL2::WriterFdbStatusSm>)                               \
  A(NAMED_OP, writerShimIs, WriterShimIs, ("bridgingStatus", "quillBridgingStatus"),                        \
    ::Qit::Ptr<::Bridging::Status const>, ::Qit::Ptr<::Quill::Bridging::Status>)                            \
  A(NAMED_OP, newWriterShim, NewWriterShim, ("bridgingStatus", "quillBridgingStatus"),                      \
    ::Qit::Ptr<::Bridging::Status const>, ::Qit::Ptr<::Quill::Bridging::Status>)                            \
  A(OPERATION, writerShimDel, WriterShimDel)                                                                \
  A(SCALAR, macAddrSmHelper, MacAddrSmHelper, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)                \
  A(SCALAR, vlanHelper, VlanHelper, ::Qit::Ptr<::Ozo::VlanHelper>)                                          \
  A(VSCALAR, trunkMapTblMgr, TrunkMapTblMgr, ::Qit::Ptr<::KeldaCentral::PortTabWriteRequestDir>)            \
  A(SCALAR, shutdownStagesHelper, ShutdownStagesHelper, ::Qit::Ptr<::AgentBase::StagesHelper>)              \
  A(NAMED_OP, shutdownStagesHelperIs, ShutdownStagesHelperIs, KELDAL2_SHUTDOWN_STAGES_HELPER_BY_NAME)       \
  A(NAMED_OP, newShutdownStagesHelper, NewShutdownStagesHelper, KELDAL2_SHUTDOWN_STAGES_HELPER_BY_NAME)     \
  A(SCALAR, l2WupShutdownSm, L2WupShutdownSm, ::Qit::Ptr<::KeldaL2::L2WupShutdownSm>)                       \
  A(OPERATION, l2WupShutdownSmIs, L2WupShutdownSmIs)                                                        \
  A(OPERATION, newL2WupShutdownSm, NewL2WupShutdownSm)                                                      \
  A(OPERATION, l2WupShutdownSmDel, L2WupShutdownSmDel)                                                      \
  A(SCALAR, switchIntfSm, SwitchIntfSm, ::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>)                          \
  A(NAMED_OP, switchIntfSmIs, SwitchIntfSmIs, ("clock", "svpConfig"), ::Qit::Ptr<::Qit::Clock const>,       \
    ::Qit::Ptr<::KeldaL2::SvpConfig>)                                                                       \
  A(NAMED_OP, newSwitchIntfSm, NewSwitchIntfSm, ("clock", "svpConfig"), ::Qit::Ptr<::Qit::Clock const>,     \
    ::Qit::Ptr<::KeldaL2::SvpConfig>)                                                                       \
  A(OPERATION, switchIntfSmDel, SwitchIntfSmDel)                                                            \
  A(SCALAR, vlanMappingSm, VlanMappingSm, ::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>)                        \
  A(NAMED_OP, vlanMappingSmIs, VlanMappingSmIs, KELDAL2_NAMED_INPUTS(KELDAL2_VLAN_MAPPING_SM_INPUTS))       \
  A(NAMED_OP, newVlanMappingSm, NewVlanMappingSm, KELDAL2_NAMED_INPUTS(KELDAL2_VLAN_MAPPING_SM_INPUTS))     \
  A(OPERATION, vlanMappingSmDel, VlanMappingSmDel)                                                          \
  A(SCALAR, flowVlanXlateSm, FlowVlanXlateSm, ::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>)                    \
  A(NAMED_OP, flowVlanXlateSmIs, FlowVlanXlateSmIs,                                                         \
    ("config", "status", "egrPortVlanXlateConfigDir", "egrPortVlanXlateStatusDir"),                         \
    ::Qit::Ptr<::KeldaL2::FxL2VlanXlateConfig const>, ::Qit::Ptr<::KeldaL2::FxL2VlanXlateStatus>,           \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>, ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>)     \
  A(NAMED_OP, newFlowVlanXlateSm, NewFlowVlanXlateSm,                                                       \
    ("config", "status", "egrPortVlanXlateConfigDir", "egrPortVlanXlateStatusDir"),                         \
    ::Qit::Ptr<::KeldaL2::FxL2VlanXlateConfig const>, ::Qit::Ptr<::KeldaL2::FxL2VlanXlateStatus>,           \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>, ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>)     \
  A(OPERATION, flowVlanXlateSmDel, FlowVlanXlateSmDel)                                                      \
  A(SCALAR, topoLibState, TopoLibState, ::Qit::Ptr<::Topology::Library::LibState>)                          \
  A(SCALAR, topoLibSm, TopoLibSm, ::Qit::Ptr<::Topology::Library::LibSm>)                                   \
  A(SCALAR, topologyStatusLibSm, TopologyStatusLibSm, ::Qit::Ptr<::Topology::Library::TopologyStatusLibSm>) \
  A(OPERATION, topologyStatusLibSmIs, TopologyStatusLibSmIs)                                                \
  A(OPERATION, newTopologyStatusLibSm, NewTopologyStatusLibSm)                                              \
  A(OPERATION, topologyStatusLibSmDel, TopologyStatusLibSmDel)                                              \
  A(SCALAR, vlanStatusLibSm, VlanStatusLibSm, ::Qit::Ptr<::VlanStatusLib::LibSm>)                           \
  A(SCALAR, vlanPhyIntfStatusLibSm, VlanPhyIntfStatusLibSm, ::Qit::Ptr<::VlanPhyIntfStatusLib::LibHwLagSm>) \
  A(SCALAR, vlanPhyIntfSm, VlanPhyIntfSm, ::Qit::Ptr<::Ozo::VlanPhyIntfSm>)                                 \
  A(OPERATION, vlanPhyIntfSmIs, VlanPhyIntfSmIs)                                                            \
  A(OPERATION, newVlanPhyIntfSm, NewVlanPhyIntfSm)                                                          \
  A(OPERATION, vlanPhyIntfSmDel, VlanPhyIntfSmDel)                                                          \
  A(SCALAR, topoHelper, TopoHelper, ::Qit::Ptr<::KeldaL2::TopoHelper>)                                      \
  A(NAMED_OP, topoHelperIs, TopoHelperIs, ("macAddrSmHelper"),                                              \
    ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)                                                          \
  A(NAMED_OP, newTopoHelper, NewTopoHelper, ("macAddrSmHelper"),                                            \
    ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)                                                          \
  A(OPERATION, topoHelperDel, TopoHelperDel)                                                                \
  A(SCALAR, stpSm, StpSm, ::Qit::Ptr<::KeldaL2::StpSm>)                                                     \
  A(OPERATION, stpSmIs, StpSmIs)                                                                            \
  A(OPERATION, newStpSm, NewStpSm)                                                                          \
  A(OPERATION, stpSmDel, StpSmDel)                                                                          \
  A(SCALAR, macTable, MacTable, ::Qit::Ptr<::OzoTypes::MacTable>)                                           \
  A(COLL, portStatus, PortStatus, ::KeldaL2::KeldaModPortHashMap, ::KeldaCentral::KeldaModPort,             \
    ::Qit::Ptr<::KeldaL2::KeldaPortStatus>)                                                                 \
  A(CHILD, portStatusDir, PortStatusDir, ::KeldaL2::KeldaPortStatusDir)                                     \
  A(SCALAR, eventQueueSm, EventQueueSm, ::Qit::Ptr<::KeldaL2::KeldaL2EventQueueSm>)                         \
  A(OPERATION, eventQueueSmIs, EventQueueSmIs)                                                              \
  A(OPERATION, newEventQueueSm, NewEventQueueSm)                                                            \
  A(OPERATION, eventQueueSmDel, EventQueueSmDel)                                                            \
  A(SCALAR, eventQueue, EventQueue, ::Qit::Ptr<::Ozo::OzoEventQueue>)                                       \
  A(SCALAR, nonAgingMacStatus, NonAgingMacStatus, ::Qit::Ptr<::Ozo::NonAgingStatus>)                        \
  A(SCALAR, routerMacTable, RouterMacTable, ::Qit::Ptr<::OzoTypes::MacTable>)                               \
  A(SCALAR, swTunnelGroupIdManager, SwTunnelGroupIdManager, ::Qit::Ptr<::Ozo::SwTunnelGroupIdManager>)      \
  A(OPERATION, swTunnelGroupIdManagerIs, SwTunnelGroupIdManagerIs)                                          \
  A(OPERATION, newSwTunnelGroupIdManager, NewSwTunnelGroupIdManager)                                        \
  A(OPERATION, swTunnelGroupIdManagerDel, SwTunnelGroupIdManagerDel)                                        \
  A(SCALAR, macAddrSm, MacAddrSm, ::Qit::Ptr<::Ozo::MacAddrSm>)                                             \
  A(OPERATION, macAddrSmIs, MacAddrSmIs)                                                                    \
  A(OPERATION, newMacAddrSm, NewMacAddrSm)                                                                  \
  A(OPERATION, macAddrSmDel, MacAddrSmDel)                                                                  \
  A(SCALAR, mcastMacAddrSm, McastMacAddrSm, ::Qit::Ptr<::KeldaL2::McastMacAddrSm>)                          \
  A(OPERATION, mcastMacAddrSmIs, McastMacAddrSmIs)                                                          \
  A(OPERATION, newMcastMacAddrSm, NewMcastMacAddrSm)                                                        \
  A(OPERATION, mcastMacAddrSmDel, McastMacAddrSmDel)                                                        \
  A(SCALAR, l2LagHelper, L2LagHelper, ::Qit::Ptr<::KeldaL2::L2AgentLagHelper>)                              \
  A(OPERATION, l2LagHelperIs, L2LagHelperIs)                                                                \
  A(OPERATION, newL2LagHelper, NewL2LagHelper)                                                              \
  A(OPERATION, l2LagHelperDel, L2LagHelperDel)                                                              \
  A(SCALAR, l2VirtualPortDir, L2VirtualPortDir, ::Qit::Ptr<::KeldaCentral::VirtualPortListDir>)             \
  A(SCALAR, l2McIndexDir, L2McIndexDir, ::Qit::Ptr<::KeldaCentral::McIndexDir>)                             \
  A(SCALAR, vlanToTopoDir, VlanToTopoDir, ::Qit::Ptr<::KeldaVlanTopo::VlanToTopoDir const>)                 \
  A(SCALAR, vfiL3Status, VfiL3Status, ::Qit::Ptr<::KeldaCentral::VfiL3Status const>)                        \
  A(SCALAR, vfiConfigDir, VfiConfigDir, ::Qit::Ptr<::KeldaL2::VfiConfigDir>)                                \
  A(SCALAR, vfiStatusDir, VfiStatusDir, ::Qit::Ptr<::KeldaL2::VfiStatusDir>)                                \
  A(OPERATION, vfiTableSize, VfiTableSize)                                                                  \
  A(SCALAR, vfiManager, VfiManager, ::Qit::Ptr<::KeldaL2::VfiManagerIf>)                                    \
  A(NAMED_OP, vfiManagerIs, VfiManagerIs, KELDAL2_NAMED_INPUTS(KELDAL2_VFI_MANAGER_INPUTS))                 \
  A(NAMED_OP, newVfiManager, NewVfiManager, KELDAL2_NAMED_INPUTS(KELDAL2_VFI_MANAGER_INPUTS))               \
  A(OPERATION, vfiManagerDel, VfiManagerDel)                                                                \
  A(OPERATION, svpTableSize, SvpTableSize)                                                                  \
  A(SCALAR, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                                         \
  A(SCALAR, svpStatus, SvpStatus, ::Qit::Ptr<::KeldaL2::SvpStatus>)                                         \
  A(SCALAR, svpManager, SvpManager, ::Qit::Ptr<::KeldaL2::SvpManagerIf>)                                    \
  A(NAMED_OP, svpManagerIs, SvpManagerIs, KELDAL2_NAMED_INPUTS(KELDAL2_SVP_MANAGER_INPUTS))                 \
  A(NAMED_OP, newSvpManager, NewSvpManager, KELDAL2_NAMED_INPUTS(KELDAL2_SVP_MANAGER_INPUTS))               \
  A(OPERATION, svpManagerDel, SvpManagerDel)                                                                \
  A(SCALAR, svpShimConfig, SvpShimConfig, ::Qit::Ptr<::KeldaCentral::SvpShimConfig const>)                  \
  A(SCALAR, svpShimStatus, SvpShimStatus, ::Qit::Ptr<::KeldaCentral::SvpShimStatus>)                        \
  A(SCALAR, portVlanXlateConfigDir, PortVlanXlateConfigDir, ::Qit::Ptr<::KeldaL2::PortVlanXlateConfigDir>)  \
  A(SCALAR, portVlanXlateStatusDir, PortVlanXlateStatusDir, ::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir>)  \
  A(SCALAR, portVlanXlateInverseConfigDir, PortVlanXlateInverseConfigDir,                                   \
    ::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir>)                                                   \
  A(SCALAR, vlanXlateSvpConfigDir, VlanXlateSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanXlateSvpConfigDir>)     \
  A(SCALAR, vlanXlateDipConfigDir, VlanXlateDipConfigDir, ::Qit::Ptr<::KeldaL2::VlanXlateDipConfigDir>)     \
  A(SCALAR, vlanXlateDipStatusDir, VlanXlateDipStatusDir, ::Qit::Ptr<::KeldaL2::VlanXlateDipStatusDir>)     \
  A(SCALAR, vlanSvpConfigDir, VlanSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanSvpConfigDir>)                    \
  A(SCALAR, vlanSvpStatusDir, VlanSvpStatusDir, ::Qit::Ptr<::KeldaL2::VlanSvpStatusDir>)                    \
  A(OPERATION, vlanXlateTableSize, VlanXlateTableSize)                                                      \
  A(SCALAR, vlanXlateManager, VlanXlateManager, ::Qit::Ptr<::KeldaL2::VlanXlateManagerIf>)                  \
  A(NAMED_OP, vlanXlateManagerIs, VlanXlateManagerIs,                                                       \
    KELDAL2_NAMED_INPUTS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS))                                                \
  A(NAMED_OP, newVlanXlateManager, NewVlanXlateManager,                                                     \
    KELDAL2_NAMED_INPUTS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS))                                                \
  A(OPERATION, vlanXlateManagerDel, VlanXlateManagerDel)                                                    \
  A(SCALAR, egrVlanXlateVxlanVfiConfigDir, EgrVlanXlateVxlanVfiConfigDir,                                   \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiConfigDir>)                                                   \
  A(SCALAR, egrVlanXlateVxlanVfiStatusDir, EgrVlanXlateVxlanVfiStatusDir,                                   \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiStatusDir>)                                                   \
  A(SCALAR, egrPortVlanXlateConfigDir, EgrPortVlanXlateConfigDir,                                           \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>)                                                       \
  A(SCALAR, egrPortVlanXlateStatusDir, EgrPortVlanXlateStatusDir,                                           \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>)                                                       \
  A(SCALAR, egrVxlanVlanXlateStatusDir, EgrVxlanVlanXlateStatusDir,                                         \
    ::Qit::Ptr<::KeldaL2::EgrVxlanVlanXlateStatusDir>)                                                      \
  A(SCALAR, vlanXlateSvpVlanStatusDir, VlanXlateSvpVlanStatusDir,                                           \
    ::Qit::Ptr<::KeldaL2::VlanXlateSvpVlanStatusDir>)                                                       \
  A(SCALAR, egrVlanXlateDvpVlanStatusDir, EgrVlanXlateDvpVlanStatusDir,                                     \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateDvpVlanStatusDir>)                                                    \
  A(SCALAR, fxL2VlanXlateConfig, FxL2VlanXlateConfig, ::Qit::Ptr<::KeldaL2::FxL2VlanXlateConfig const>)     \
  A(SCALAR, fxL2VlanXlateStatus, FxL2VlanXlateStatus, ::Qit::Ptr<::KeldaL2::FxL2VlanXlateStatus>)           \
  A(OPERATION, egrVlanXlateTableSize, EgrVlanXlateTableSize)                                                \
  A(SCALAR, egrVlanXlateManager, EgrVlanXlateManager, ::Qit::Ptr<::KeldaL2::EgrVlanXlateManagerIf>)         \
  A(NAMED_OP, egrVlanXlateManagerIs, EgrVlanXlateManagerIs,                                                 \
    KELDAL2_NAMED_INPUTS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS))                                            \
  A(NAMED_OP, newEgrVlanXlateManager, NewEgrVlanXlateManager,                                               \
    KELDAL2_NAMED_INPUTS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS))                                            \
  A(OPERATION, egrVlanXlateManagerDel, EgrVlanXlateManagerDel)                                              \
  A(OPERATION, ivtapTableSize, IvtapTableSize)                                                              \
  A(OPERATION, evtapTableSize, EvtapTableSize)                                                              \
  A(SCALAR, vtapManager, VtapManager, ::Qit::Ptr<::KeldaL2::VtapManagerIf>)                                 \
  A(NAMED_OP, vtapManagerIs, VtapManagerIs, KELDAL2_NAMED_INPUTS(KELDAL2_VTAP_MANAGER_INPUTS))              \
  A(NAMED_OP, newVtapManager, NewVtapManager, KELDAL2_NAMED_INPUTS(KELDAL2_VTAP_MANAGER_INPUTS))            \
  A(OPERATION, vtapManagerDel, VtapManagerDel)                                                              \
  A(SCALAR, cmdRingManager, CmdRingManager, ::Qit::Ptr<::KeldaL2::L2CmdRingManager>)                        \
  A(NAMED_OP, cmdRingManagerIs, CmdRingManagerIs, KELDAL2_NAMED_INPUTS(KELDAL2_CMD_RING_MANAGER_INPUTS))    \
  A(NAMED_OP, newCmdRingManager, NewCmdRingManager, KELDAL2_NAMED_INPUTS(KELDAL2_CMD_RING_MANAGER_INPUTS))  \
  A(OPERATION, cmdRingManagerDel, CmdRingManagerDel)                                                        \
  A(SCALAR, vxlanSliceConfig, VxlanSliceConfig, ::Qit::Ptr<::KeldaCentral::VxlanSliceConfig>)               \
  A(SCALAR, vxlanSliceStatus, VxlanSliceStatus, ::Qit::Ptr<::KeldaCentral::VxlanSliceStatus const>)         \
  A(SCALAR, nativeVlanList, NativeVlanList, ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList>)                 \
  A(OPERATION, nativeVlanListIs, NativeVlanListIs)                                                          \
  A(OPERATION, newNativeVlanList, NewNativeVlanList)                                                        \
  A(OPERATION, nativeVlanListDel, NativeVlanListDel)                                                        \
  A(SCALAR, vxlanSwitchIntfSm, VxlanSwitchIntfSm, ::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>)                \
  A(NAMED_OP, vxlanSwitchIntfSmIs, VxlanSwitchIntfSmIs, ("nativeVlanList"),                                 \
    ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList>)                                                         \
  A(NAMED_OP, newVxlanSwitchIntfSm, NewVxlanSwitchIntfSm, ("nativeVlanList"),                               \
    ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList>)                                                         \
  A(OPERATION, vxlanSwitchIntfSmDel, VxlanSwitchIntfSmDel)                                                  \
  A(SCALAR, helperVtep, HelperVtep, ::Qit::Ptr<::KeldaL2::VxlanHelperVtep>)                                 \
  A(NAMED_OP, helperVtepIs, HelperVtepIs, KELDAL2_NAMED_INPUTS(KELDAL2_HELPER_VTEP_INPUTS))                 \
  A(NAMED_OP, newHelperVtep, NewHelperVtep, KELDAL2_NAMED_INPUTS(KELDAL2_HELPER_VTEP_INPUTS))               \
  A(OPERATION, helperVtepDel, HelperVtepDel)                                                                \
  A(SCALAR, helperVni, HelperVni, ::Qit::Ptr<::OzoHelper::OzoHelperVni>)                                    \
  A(OPERATION, helperVniDel, HelperVniDel)                                                                  \
  A(SCALAR, vxlanL2Sm, VxlanL2Sm, ::Qit::Ptr<::KeldaL2::VxlanL2SmIf>)                                       \
  A(NAMED_OP, vxlanL2SmIs, VxlanL2SmIs, ("vxlanVtiStatusSm", "vxlanHelperVniSm"),                           \
    ::Qit::Ptr<::KeldaL2::VxlanVtiStatusSmIf>, ::Qit::Ptr<::OzoHelper::OzoHelperVniSm>)                     \
  A(NAMED_OP, newVxlanL2Sm, NewVxlanL2Sm, ("vxlanVtiStatusSm", "vxlanHelperVniSm"),                         \
    ::Qit::Ptr<::KeldaL2::VxlanVtiStatusSmIf>, ::Qit::Ptr<::OzoHelper::OzoHelperVniSm>)                     \
  A(OPERATION, vxlanL2SmDel, VxlanL2SmDel)                                                                  \
  A(SCALAR, vfiModeFlushSm, VfiModeFlushSm, ::Qit::Ptr<::KeldaL2::VfiModeFlushSm>)                          \
  A(NAMED_OP, vfiModeFlushSmIs, VfiModeFlushSmIs, ("vfiModeVfpPortStatus", "macAddrSmHelper"),              \
    ::Qit::Ptr<::KeldaCentral::VfiModeVfpPortStatus const>, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)  \
  A(NAMED_OP, newVfiModeFlushSm, NewVfiModeFlushSm, ("vfiModeVfpPortStatus", "macAddrSmHelper"),            \
    ::Qit::Ptr<::KeldaCentral::VfiModeVfpPortStatus const>, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)  \
  A(OPERATION, vfiModeFlushSmDel, VfiModeFlushSmDel)                                                        \
  A(PROPERTY, vxlanVtiStatusSm, VxlanVtiStatusSm, ::Qit::Ptr<::KeldaL2::VxlanVtiStatusSmIf>)                \
  A(NAMED_OP, vxlanVtiStatusSmIs, VxlanVtiStatusSmIs,                                                       \
    KELDAL2_NAMED_INPUTS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS))                                               \
  A(NAMED_OP, newVxlanVtiStatusSm, NewVxlanVtiStatusSm,                                                     \
    KELDAL2_NAMED_INPUTS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS))                                               \
  A(OPERATION, vxlanVtiStatusSmDel, VxlanVtiStatusSmDel)                                                    \
  A(SCALAR, fabricStatus, FabricStatus, ::Qit::Ptr<::Interface::FabricIntfStatusDir const>)                 \
  A(PROPERTY, vxlanHelperVniSm, VxlanHelperVniSm, ::Qit::Ptr<::OzoHelper::OzoHelperVniSm>)                  \
  A(NAMED_OP, vxlanHelperVniSmIs, VxlanHelperVniSmIs,                                                       \
    ("config", "status", "vlanRoutingStatus", "vfiForwarding", "bridgingConfig", "nativeVlanList"),         \
    ::Qit::Ptr<::OzoHelper::OzoHelperVniConfig const>, ::Qit::Ptr<::OzoHelper::OzoHelperVniStatus>,         \
    ::Qit::Ptr<::KeldaL3::VlanRoutingStatus const>, ::Qit::U32, ::Qit::Ptr<::Bridging::Config const>,       \
    ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList const>)                                                   \
  A(NAMED_OP, newVxlanHelperVniSm, NewVxlanHelperVniSm,                                                     \
    ("config", "status", "vlanRoutingStatus", "vfiForwarding", "bridgingConfig", "nativeVlanList"),         \
    ::Qit::Ptr<::OzoHelper::OzoHelperVniConfig const>, ::Qit::Ptr<::OzoHelper::OzoHelperVniStatus>,         \
    ::Qit::Ptr<::KeldaL3::VlanRoutingStatus const>, ::Qit::U32, ::Qit::Ptr<::Bridging::Config const>,       \
    ::Qit::Ptr<::KeldaL2::NativeVlanTrunkPortList const>)                                                   \
  A(OPERATION, vxlanHelperVniSmDel, VxlanHelperVniSmDel)                                                    \
  A(SCALAR, ozoVxlanMacAddrSm, OzoVxlanMacAddrSm, ::Qit::Ptr<::Ozo::VXLAN::VxlanMacAddrSm>)                 \
  A(OPERATION, ozoVxlanMacAddrSmIs, OzoVxlanMacAddrSmIs)                                                    \
  A(OPERATION, newOzoVxlanMacAddrSm, NewOzoVxlanMacAddrSm)                                                  \
  A(OPERATION, ozoVxlanMacAddrSmDel, OzoVxlanMacAddrSmDel)                                                  \
  A(SCALAR, ozoVxlanControllerMacAddrSm, OzoVxlanControllerMacAddrSm,                                       \
    ::Qit::Ptr<::Ozo::VXLAN::VxlanControllerMacAddrSm>)                                                     \
  A(OPERATION, ozoVxlanControllerMacAddrSmIs, OzoVxlanControllerMacAddrSmIs)                                \
  A(OPERATION, newOzoVxlanControllerMacAddrSm, NewOzoVxlanControllerMacAddrSm)                              \
  A(OPERATION, ozoVxlanControllerMacAddrSmDel, OzoVxlanControllerMacAddrSmDel)                              \
  A(SCALAR, ozoVxlanBumStatusSm, OzoVxlanBumStatusSm, ::Qit::Ptr<::Ozo::VXLAN::VxlanBumStatusSm>)           \
  A(OPERATION, ozoVxlanBumStatusSmIs, OzoVxlanBumStatusSmIs)                                                \
  A(OPERATION, newOzoVxlanBumStatusSm, NewOzoVxlanBumStatusSm)                                              \
  A(OPERATION, ozoVxlanBumStatusSmDel, OzoVxlanBumStatusSmDel)                                              \
  A(SCALAR, ozoVxlanCentralSm, OzoVxlanCentralSm, ::Qit::Ptr<::Ozo::VXLAN::VxlanCentralSm>)                 \
  A(NAMED_OP, ozoVxlanCentralSmIs, OzoVxlanCentralSmIs, ("vxlanStatusDir"), ::KeldaL2::HostRecordConst)     \
  A(NAMED_OP, newOzoVxlanCentralSm, NewOzoVxlanCentralSm, ("vxlanStatusDir"), ::KeldaL2::HostRecordConst)   \
  A(OPERATION, ozoVxlanCentralSmDel, OzoVxlanCentralSmDel)                                                  \
  A(SCALAR, ozoVniSm, OzoVniSm, ::Qit::Ptr<::Ozo::VXLAN::VniSm>)                                            \
  A(OPERATION, ozoVniSmIs, OzoVniSmIs)                                                                      \
  A(OPERATION, newOzoVniSm, NewOzoVniSm)                                                                    \
  A(OPERATION, ozoVniSmDel, OzoVniSmDel)                                                                    \
  A(SCALAR, ozoVtepSm, OzoVtepSm, ::Qit::Ptr<::Ozo::VXLAN::VtepSm>)                                         \
  A(NAMED_OP, ozoVtepSmIs, OzoVtepSmIs, ("tunnelConfig", "tunnelStatus"),                                   \
    ::Qit::Ptr<::Ozo::OzoTunnelConfig>, ::Qit::Ptr<::Ozo::OzoTunnelStatus const>)                           \
  A(NAMED_OP, newOzoVtepSm, NewOzoVtepSm, ("tunnelConfig", "tunnelStatus"),                                 \
    ::Qit::Ptr<::Ozo::OzoTunnelConfig>, ::Qit::Ptr<::Ozo::OzoTunnelStatus const>)                           \
  A(OPERATION, ozoVtepSmDel, OzoVtepSmDel)                                                                  \
  A(SCALAR, ozoVtepGroupSm, OzoVtepGroupSm, ::Qit::Ptr<::Ozo::VXLAN::VtepGroupSm>)                          \
  A(NAMED_OP, ozoVtepGroupSmIs, OzoVtepGroupSmIs, ("tunnelConfig", "tunnelStatus"),                         \
    ::Qit::Ptr<::Ozo::OzoTunnelConfig>, ::Qit::Ptr<::Ozo::OzoTunnelStatus const>)                           \
  A(NAMED_OP, newOzoVtepGroupSm, NewOzoVtepGroupSm, ("tunnelConfig", "tunnelStatus"),                       \
    ::Qit::Ptr<::Ozo::OzoTunnelConfig>, ::Qit::Ptr<::Ozo::OzoTunnelStatus const>)                           \
  A(OPERATION, ozoVtepGroupSmDel, OzoVtepGroupSmDel)                                                        \
  A(SCALAR, recircFeatureStatus, RecircFeatureStatus, ::Qit::Ptr<::Lag::Recirc::RecircFeatureStatus const>) \
  A(SCALAR, vlanIntfStatusDir, VlanIntfStatusDir, ::Qit::Ptr<::Interface::VlanIntfStatusDir const>)         \
  A(SCALAR, ozoL3IntfSm, OzoL3IntfSm, ::Qit::Ptr<::OzoL3Intf::ConfigSm>)                                    \
  A(NAMED_OP, ozoL3IntfSmIs, OzoL3IntfSmIs,                                                                 \
    ("activity", "bridgingConfig", "vlanIntfStatusDir", "l3IndexDir", "table", "flag"),                     \
    ::Qit::Ptr<::Qit::ActivityConfig>, ::Qit::Ptr<::Bridging::Config const>,                                \
    ::Qit::Ptr<::Interface::VlanIntfStatusDir const>, ::Ozo::MachineInput, ::Qit::Ptr<::OzoL3Intf::Table>,  \
    bool)                                                                                                   \
  A(NAMED_OP, newOzoL3IntfSm, NewOzoL3IntfSm,                                                               \
    ("activity", "bridgingConfig", "vlanIntfStatusDir", "l3IndexDir", "table", "flag"),                     \
    ::Qit::Ptr<::Qit::ActivityConfig>, ::Qit::Ptr<::Bridging::Config const>,                                \
    ::Qit::Ptr<::Interface::VlanIntfStatusDir const>, ::Ozo::MachineInput, ::Qit::Ptr<::OzoL3Intf::Table>,  \
    bool)                                                                                                   \
  A(OPERATION, ozoL3IntfSmDel, OzoL3IntfSmDel)                                                              \
  A(SCALAR, ozoL3IntfTable, OzoL3IntfTable, ::Qit::Ptr<::OzoL3Intf::Table>)                                 \
  A(SCALAR, keldaVTPortStatus, KeldaVTPortStatus, ::Qit::Ptr<::KeldaCentral::KeldaVTPortStatus>)            \
  A(SCALAR, subIntfPortVTSm, SubIntfPortVTSm, ::Qit::Ptr<::KeldaL2::UnicastFeatureSmIf>)                    \
  A(NAMED_OP, subIntfPortVTSmIs, SubIntfPortVTSmIs, ("status"),                                             \
    ::Qit::Ptr<::KeldaCentral::KeldaVTPortStatus>)                                                          \
  A(NAMED_OP, newSubIntfPortVTSm, NewSubIntfPortVTSm, ("status"),                                           \
    ::Qit::Ptr<::KeldaCentral::KeldaVTPortStatus>)                                                          \
  A(OPERATION, subIntfPortVTSmDel, SubIntfPortVTSmDel)                                                      \
  A(SCALAR, subIntfSm, SubIntfSm, ::Qit::Ptr<::KeldaL2::SubIntfSmIf>)                                       \
  A(NAMED_OP, subIntfSmIs, SubIntfSmIs, KELDAL2_NAMED_INPUTS(KELDAL2_SUB_INTF_SM_INPUTS))                   \
  A(NAMED_OP, newSubIntfSm, NewSubIntfSm, KELDAL2_NAMED_INPUTS(KELDAL2_SUB_INTF_SM_INPUTS))                 \
  A(OPERATION, subIntfSmDel, SubIntfSmDel)                                                                  \
  A(SCALAR, subIntfOzoHelper, SubIntfOzoHelper, ::Qit::Ptr<::KeldaL2::SubIntfOzoHelperIf>)                  \
  A(NAMED_OP, subIntfOzoHelperIs, SubIntfOzoHelperIs,                                                       \
    KELDAL2_NAMED_INPUTS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS))                                               \
  A(NAMED_OP, newSubIntfOzoHelper, NewSubIntfOzoHelper,                                                     \
    KELDAL2_NAMED_INPUTS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS))                                               \
  A(OPERATION, subIntfOzoHelperDel, SubIntfOzoHelperDel)                                                    \
  A(SCALAR, subIntfStatusDir, SubIntfStatusDir, ::Qit::Ptr<::Interface::SubIntfStatusDir const>)            \
  A(SCALAR, subIntfConfigDir, SubIntfConfigDir, ::Qit::Ptr<::Interface::SubIntfConfigDir const>)            \
  A(SCALAR, localConnectorInfoTable, LocalConnectorInfoTable, ::Qit::Ptr<::Pseudowire::Status const>)       \
  A(SCALAR, pwHwStatus, PwHwStatus, ::Qit::Ptr<::OzoPw::PwHwStatus>)                                        \
  A(SCALAR, subIntfHwStatusDir, SubIntfHwStatusDir, ::Qit::Ptr<::Interface::Hardware::SubIntfStatusDir>)    \
  A(SCALAR, hwIntVlanToTagStatusDir, HwIntVlanToTagStatusDir,                                               \
    ::Qit::Ptr<::Ozo::SubIntfIntVlanToTagMapStatusDir>)                                                     \
  A(OPERATION, hwIntVlanToTagStatusDirDel, HwIntVlanToTagStatusDirDel)                                      \
  A(SCALAR, flexCounter, FlexCounter, ::Qit::Ptr<::KeldaL2::KeldaL2FlexCounter>)                            \
  A(NAMED_OP, flexCounterIs, FlexCounterIs, ("agent"), ::KeldaL2::UnicastAgentPtr)                          \
  A(NAMED_OP, newFlexCounter, NewFlexCounter, ("agent"), ::KeldaL2::UnicastAgentPtr)                        \
  A(OPERATION, flexCounterDel, FlexCounterDel)                                                              \
  A(OPERATION, resetGlobals, ResetGlobals)                                                                  \
  A(OPERATION, areGlobalsReset, AreGlobalsReset)                                                            \
  A(SCALAR, maxSwitchChips, MaxSwitchChips, ::Qit::U32, 0)                                                  \
  A(SCALAR, modOffsetBitmap, ModOffsetBitmap, ::Qit::U64, 0)                                                \
  A(SCALAR, fabricOffset, FabricOffset, ::Qit::U16, 0)                                                      \
  A(NAMED_OP, updateModOffset, UpdateModOffset, ("moduleId", "inserted", "fabric"), ::Qit::U16, bool, bool) \
  A(NOTIFIED_PROPERTY, l2xStagingComplete, L2xStagingComplete, bool)                                        \
  A(NOTIFIED_PROPERTY, modulesComplete, ModulesComplete, bool)                                              \
  A(OPERATION, handleModulesComplete, HandleModulesComplete)                                                \
  A(NOTIFIED_PROPERTY, readyToInitL2xSms, ReadyToInitL2xSms, bool)                                          \
  A(OPERATION, doInitL2xSms, DoInitL2xSms)                                                                  \
  A(NOTIFIED_PROPERTY, readyToInitVxlanSms, ReadyToInitVxlanSms, bool)                                      \
  A(OPERATION, doInitVxlanSms, DoInitVxlanSms)                                                              \
  A(OPERATION, doInitL2Rib, DoInitL2Rib)                                                                    \
  A(SCALAR, vfiForwarding, VfiForwarding, bool, false)                                                      \
  A(SCALAR, moduleMask, ModuleMask, ::Qit::U64, 0)                                                          \
  A(SCALAR, offsetMask, OffsetMask, ::Qit::U64, 0)                                                          \
  A(SCALAR, ignoreFabricChip, IgnoreFabricChip, bool, false)                                                \
  A(PROPERTY, chipInfo, ChipInfo, ::KeldaCentral::ChipInfo)                                                 \
  A(OPERATION, fapType, FapType)                                                                            \
  A(NAMED_OP, showL2Status, ShowL2Status, ("socket", "detail"), ::Qit::U32, bool)                           \
  A(OPERATION, doUnicastAgentCleanup, DoUnicastAgentCleanup)
// The generated setters of the seven VSCALAR inputs override the sub-agent face's; the device cannot mark
// them `override`.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  QIT_DECLARE(UnicastAgent, UnicastAgentBase, "KeldaL2::UnicastAgent", KELDA_L2_UNICAST_AGENT_ATTRS)
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#undef KELDA_L2_UNICAST_AGENT_ATTRS
  QIT_TYPE_RECORD()
  // The list constructor: one argument, "name", through `unicastAgentFactory`.
  static Qit::Ptr<UnicastAgent> qitConstruct(Qit::GenericIf::List const& args);

  // The six table sizes (entries): constants of the type, readable by name, never set.
  static constexpr Qit::U32 kVfiTableSize = 8192;
  static constexpr Qit::U32 kSvpTableSize = 16384;
  static constexpr Qit::U32 kVlanXlateTableSize = 16384;
  static constexpr Qit::U32 kEgrVlanXlateTableSize = 16384;
  static constexpr Qit::U32 kIvtapTableSize = 64;
  static constexpr Qit::U32 kEvtapTableSize = 64;
  Qit::U32 vfiTableSize() const { return kVfiTableSize; }
  Qit::U32 svpTableSize() const { return kSvpTableSize; }
  Qit::U32 vlanXlateTableSize() const { return kVlanXlateTableSize; }
  Qit::U32 egrVlanXlateTableSize() const { return kEgrVlanXlateTableSize; }
  Qit::U32 ivtapTableSize() const { return kIvtapTableSize; }
  Qit::U32 evtapTableSize() const { return kEvtapTableSize; }

  // Every reference and owned object null, every value at its default.
  explicit UnicastAgent(Qit::Name const& name);

  // ---- what the top agent hands in ----
  KeldaL2Agent* l2Agent() const { return l2Agent_; }
  void l2AgentIs(KeldaL2Agent* l2Agent) override { l2Agent_ = l2Agent; }
  // The generated setters of `bridgingConfig`, `intfVlanIdData`, `mlagStatus`, `mcastMacAddrStatus`,
  // `vfiMcastMacAddrStatus`, `trunkMapTblMgr` and `l2xStagingComplete` are the sub-agent face's.

  // By name a manager or machine is handed on as the object it is (named by its own type record), not as the
  // interface the agent holds it by; none is null.
#define KELDA_L2_UNICAST_HAND_ON(X, x)                                             \
  template <class... A>                                                            \
  auto byName##X(A const&... args)->decltype(Qit::Reflect::objectIf(x(args...))) { \
    return Qit::Reflect::objectIf(x(args...));                                     \
  }
  // The forwarding-database status writer over the bridging status and its shared-memory copy:
  // create-or-keep (the held writer when built over the very same two objects, else a new one, the old
  // released) and its remover (notification switched off).
  Qit::Ptr<WriterFdbStatusSm> writerShimIs(Qit::Ptr<Bridging::Status const> const& status,
                                           Qit::Ptr<Quill::Bridging::Status> const& quillStatus);
  Qit::Ptr<WriterFdbStatusSm> newWriterShim(Qit::Ptr<Bridging::Status const> const& status,
                                            Qit::Ptr<Quill::Bridging::Status> const& quillStatus);
  Qit::Ptr<WriterFdbStatusSm> writerShimDel();
  KELDA_L2_UNICAST_HAND_ON(WriterShimIs, writerShimIs)
  KELDA_L2_UNICAST_HAND_ON(NewWriterShim, newWriterShim)
  KELDA_L2_UNICAST_HAND_ON(WriterShimDel, writerShimDel)

  // The VLAN status directory the host's VLAN status library writes: the held one when it has that name,
  // else a new child of the agent under that name (the old one detached). Its remover detaches it.
  Qit::Ptr<Bridging::VlanStatusDir> vlanStatusDirIs(Qit::Name const& name);
  Qit::Ptr<Bridging::VlanStatusDir> newVlanStatusDir(Qit::Name const& name);
  Qit::Ptr<Bridging::VlanStatusDir> vlanStatusDirDel();

  // The physical interfaces' VLAN status directory, the same way (named child).
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir> vlanPhyIntfStatusDirIs(Qit::Name const& name);
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir> newVlanPhyIntfStatusDir(Qit::Name const& name);
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir> vlanPhyIntfStatusDirDel();
  // The topology library's shared state, the named child "topoLibState": the held one, else a new one.
  Qit::Ptr<Topology::Library::LibState> topoLibStateIs();
  Qit::Ptr<Topology::Library::LibState> newTopoLibState();
  Qit::Ptr<Topology::Library::LibState> topoLibStateDel();
  // The host's topology and VLAN status library machines over the agent's records (each built through its
  // library's factory, notifications on when stored; the removers switch them off):
  // - the topology library machine "topoLibSm": a held one takes `validIntfPtr` and is kept when built with
  //   the same mode and flags, else a new one replaces it;
  // - the topology status machine: the held one, else a new one;
  // - the VLAN status machine "vlanStatusLibSm": kept when built with the same flag, else replaced;
  // - the VLAN physical-interface status machine "vlanPhyIntfStatusSm": a held one is always kept and takes
  //   the activity configuration.
  Qit::Ptr<Topology::Library::LibSm> topoLibSmIs(Topology::Library::LibSmMode mode, bool ignoreInternalVlan,
                                                 bool deferProcessing, Qit::U64 const& validIntfPtr);
  Qit::Ptr<Topology::Library::LibSm> newTopoLibSm(Topology::Library::LibSmMode mode, bool ignoreInternalVlan,
                                                  bool deferProcessing, Qit::U64 const& validIntfPtr);
  Qit::Ptr<Topology::Library::LibSm> topoLibSmDel();
  Qit::Ptr<Topology::Library::TopologyStatusLibSm> topologyStatusLibSmIs();
  Qit::Ptr<Topology::Library::TopologyStatusLibSm> newTopologyStatusLibSm();
  Qit::Ptr<Topology::Library::TopologyStatusLibSm> topologyStatusLibSmDel();
  KELDA_L2_UNICAST_HAND_ON(TopologyStatusLibSmIs, topologyStatusLibSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewTopologyStatusLibSm, newTopologyStatusLibSm)
  KELDA_L2_UNICAST_HAND_ON(TopologyStatusLibSmDel, topologyStatusLibSmDel)
  Qit::Ptr<VlanStatusLib::LibSm> vlanStatusLibSmIs(bool excludeBlockedPorts);
  Qit::Ptr<VlanStatusLib::LibSm> newVlanStatusLibSm(bool excludeBlockedPorts);
  Qit::Ptr<VlanStatusLib::LibSm> vlanStatusLibSmDel();
  Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> vlanPhyIntfStatusLibSmIs(
      Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity);
  Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> newVlanPhyIntfStatusLibSm(
      Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity);
  Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> vlanPhyIntfStatusLibSmDel();

  // The forwarding library's VXLAN records, the same way (named children): the VXLAN information, the
  // remote MAC information directory, the tunnel endpoints' and endpoint groups' configuration and status,
  // and the tunnel-learn events (made only by name through the framework).
  Qit::Ptr<Ozo::VXLAN::OzoVxlanInfo> vxlanInfoIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::OzoVxlanInfo> newVxlanInfo(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::OzoVxlanInfo> vxlanInfoDel();
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> remoteMacInfoDirIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> newRemoteMacInfoDir(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> remoteMacInfoDirDel();
  Qit::Ptr<Ozo::VXLAN::VtepConfigDir> vtepConfigDirIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepConfigDir> newVtepConfigDir(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepConfigDir> vtepConfigDirDel();
  Qit::Ptr<Ozo::VXLAN::VtepStatusDir> vtepStatusDirIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepStatusDir> newVtepStatusDir(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepStatusDir> vtepStatusDirDel();
  Qit::Ptr<Ozo::VXLAN::VtepGroupConfigDir> vtepGroupConfigDirIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepGroupConfigDir> newVtepGroupConfigDir(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepGroupConfigDir> vtepGroupConfigDirDel();
  Qit::Ptr<Ozo::VXLAN::VtepGroupStatusDir> vtepGroupStatusDirIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepGroupStatusDir> newVtepGroupStatusDir(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepGroupStatusDir> vtepGroupStatusDirDel();
  Qit::Ptr<Ozo::VXLAN::VtepEvent> vtepEventIs(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepEvent> newVtepEvent(Qit::Name const& name);
  Qit::Ptr<Ozo::VXLAN::VtepEvent> vtepEventDel();

  // The topology helper of the MAC address helper: the held one when it was built for the very same MAC
  // helper, else a new child of the agent (named by its attribute, given the common data), the old one
  // detached and released. Its remover detaches it.
  Qit::Ptr<TopoHelper> topoHelperIs(Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper);
  Qit::Ptr<TopoHelper> newTopoHelper(Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper);
  Qit::Ptr<TopoHelper> topoHelperDel();
  // The spanning-tree machine over the common data, the topology records and `topoHelper`: the held one,
  // else a new one, initialized. Its remover switches its notifications off.
  Qit::Ptr<StpSm> stpSmIs();
  Qit::Ptr<StpSm> newStpSm();
  Qit::Ptr<StpSm> stpSmDel();
  // The VFI-mode flush machine over the VFI-mode port status and the MAC address helper, given the common
  // data: the held one, else a new one.
  Qit::Ptr<VfiModeFlushSm> vfiModeFlushSmIs(
      Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
      Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper);
  Qit::Ptr<VfiModeFlushSm> newVfiModeFlushSm(
      Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
      Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper);
  Qit::Ptr<VfiModeFlushSm> vfiModeFlushSmDel();
  KELDA_L2_UNICAST_HAND_ON(TopoHelperIs, topoHelperIs)
  KELDA_L2_UNICAST_HAND_ON(NewTopoHelper, newTopoHelper)
  KELDA_L2_UNICAST_HAND_ON(TopoHelperDel, topoHelperDel)
  // The sub-interface helper and the internal-VLAN-to-tag status: taken out, detached from the agent and
  // returned (null when none).
  Qit::Ptr<SubIntfOzoHelperIf> subIntfOzoHelperDel();
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> hwIntVlanToTagStatusDirDel();
  // The sub-interface helper, a named child with inputs: kept while made under this name from these very
  // six inputs (the common data and the agent its factory adds are not compared), else the held one
  // detached and a new one made through the installed factory and stored.
  Qit::Ptr<SubIntfOzoHelperIf> subIntfOzoHelperIs(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS));
  Qit::Ptr<SubIntfOzoHelperIf> newSubIntfOzoHelper(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS));
  KELDA_L2_UNICAST_HAND_ON(SubIntfOzoHelperIs, subIntfOzoHelperIs)
  KELDA_L2_UNICAST_HAND_ON(NewSubIntfOzoHelper, newSubIntfOzoHelper)
  KELDA_L2_UNICAST_HAND_ON(SubIntfOzoHelperDel, subIntfOzoHelperDel)
  KELDA_L2_UNICAST_HAND_ON(HwIntVlanToTagStatusDirDel, hwIntVlanToTagStatusDirDel)
  KELDA_L2_UNICAST_HAND_ON(StpSmIs, stpSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewStpSm, newStpSm)
  KELDA_L2_UNICAST_HAND_ON(StpSmDel, stpSmDel)
  KELDA_L2_UNICAST_HAND_ON(VfiModeFlushSmIs, vfiModeFlushSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVfiModeFlushSm, newVfiModeFlushSm)
  KELDA_L2_UNICAST_HAND_ON(VfiModeFlushSmDel, vfiModeFlushSmDel)

  // ---- chip bookkeeping ----
  KeldaCentral::ChipInfo const& chipInfo() const override { return chipInfo_; }
  L2CmdRingManager* cmdRingShow() const override { return cmdRingManager().ptr(); }
  FlexCounterShowIf* flexCounterShow() const override { return flexCounter().ptr(); }
  VlanXlateShowIf* vlanXlateShow() const override {
    return dynamic_cast<VlanXlateShowIf*>(vlanXlateManager().ptr());
  }
  EgrVlanXlateShowIf* egrVlanXlateShow() const override {
    return dynamic_cast<EgrVlanXlateShowIf*>(egrVlanXlateManager().ptr());
  }
  VxlanVniShowIf* vxlanVniShow() const override {
    return dynamic_cast<VxlanVniShowIf*>(vxlanHelperVniSm().ptr());
  }
  SvpShowIf* svpShow() const override { return dynamic_cast<SvpShowIf*>(svpManager().ptr()); }
  VxlanL2ShowIf* vxlanL2Show() const override { return dynamic_cast<VxlanL2ShowIf*>(vxlanL2Sm().ptr()); }
  void chipInfoIs(KeldaCentral::ChipInfo const& info) { chipInfo_ = info; }
  // The chip model of `chipInfo`; no storage of its own.
  KeldaCentral::KeldaModel fapType() const { return chipInfo_.chipModel; }

  // The topology library's local-interface filter: made by the mounts-complete hook, owned by the agent for
  // its life (the topology library machine holds its address); not reachable by name.
  Topology::Library::LocalIntfFilter* topoLibIntfFilter() const { return topoLibIntfFilter_.get(); }
  void topoLibIntfFilterIs(std::unique_ptr<Topology::Library::LocalIntfFilter> filter) {
    topoLibIntfFilter_ = std::move(filter);
  }

  // The port status of one logical port, made from its interface when missing.
  Qit::Ptr<KeldaPortStatus> portStatusIs(Nexo::IntfId const& intfName, KeldaCentral::KeldaModPort portId);

  // The six process-wide table managers are clear: no earlier unicast agent of this process left its
  // managers behind. `resetGlobals` clears them, each pointer before its reference is dropped.
  bool areGlobalsReset() const;
  void resetGlobals();

  // ---- chips ----
  // Admits a chip to the command ring's tables (the managers made with the first one), gives it a module
  // offset and records it in the command ring's info block.
  void preHandleModuleInsertion(KeldaCentral::ModuleInfo const& info,
                                SchanAccel::Coprocessor const& cop) override;
  // Connects the module to the MAC helper, the event queue, its DMA device, the command ring and the
  // table managers, and catches up with the start sequence.
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& info,
                                 SchanAccel::Coprocessor const& cop) override;
  // Withdraws the module from everything that took it.
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& info,
                                SchanAccel::Coprocessor const& cop) override;
  // Gives (`state` true) or takes back a module offset: switch modules below `fabricOffset`, fabric modules
  // from there up to `maxSwitchChips`.
  void updateModOffset(Qit::U16 module, bool state, bool fabric);
  // All modules reported.
  void processModuleComplete() override;

  // ---- the start sequence ----
  // The two gates of the end of start-up; either changing runs `handleModulesComplete`, whose work runs
  // once both are set.
  bool l2xStagingComplete() const { return l2xStagingComplete_; }
  void l2xStagingCompleteIs(bool complete) override;
  bool modulesComplete() const { return modulesComplete_; }
  void modulesCompleteIs(bool complete);
  void handleModulesComplete();
  // The MAC state machines and the VXLAN machines: a change of the flag runs the start-up step.
  bool readyToInitL2xSms() const { return readyToInitL2xSms_; }
  void readyToInitL2xSmsIs(bool ready);
  void doInitL2xSms();
  bool readyToInitVxlanSms() const { return readyToInitVxlanSms_; }
  void readyToInitVxlanSmsIs(bool ready);
  void doInitVxlanSms();
  // Registers the agent as the layer-2 RIB's "localDynamic" source.
  void doInitL2Rib();

  // The helpers built only from the agent's attributes (create-or-keep without arguments): `xIs()` returns
  // the held one (one change counted) or stores the one `newX()` builds and switches it on; `xDel()` takes it
  // out switched off. The fast-upgrade shutdown machine over the stages helper, the debug configuration and
  // the common data; the forwarding library's VLAN physical-interface machine over the common data, the VLAN
  // helper, the bridging configuration and the physical interfaces' VLAN status; its tunnel group id manager
  // over the common data; its MAC address machine over the 22 MAC inputs, given the 802.1X helper and
  // initialized; the multicast MAC machine over the MAC helper and the two multicast MAC tables.
  Qit::Ptr<L2WupShutdownSm> l2WupShutdownSmIs();
  Qit::Ptr<L2WupShutdownSm> newL2WupShutdownSm();
  Qit::Ptr<L2WupShutdownSm> l2WupShutdownSmDel();
  Qit::Ptr<Ozo::VlanPhyIntfSm> vlanPhyIntfSmIs();
  Qit::Ptr<Ozo::VlanPhyIntfSm> newVlanPhyIntfSm();
  Qit::Ptr<Ozo::VlanPhyIntfSm> vlanPhyIntfSmDel();
  Qit::Ptr<Ozo::SwTunnelGroupIdManager> swTunnelGroupIdManagerIs();
  Qit::Ptr<Ozo::SwTunnelGroupIdManager> newSwTunnelGroupIdManager();
  Qit::Ptr<Ozo::SwTunnelGroupIdManager> swTunnelGroupIdManagerDel();
  Qit::Ptr<Ozo::MacAddrSm> macAddrSmIs();
  Qit::Ptr<Ozo::MacAddrSm> newMacAddrSm();
  Qit::Ptr<Ozo::MacAddrSm> macAddrSmDel();
  Qit::Ptr<McastMacAddrSm> mcastMacAddrSmIs();
  Qit::Ptr<McastMacAddrSm> newMcastMacAddrSm();
  Qit::Ptr<McastMacAddrSm> mcastMacAddrSmDel();
  // The chip event queue machine over the common data, the event queue and the port status directory, given
  // the MAC helper's FIFO intake and the MAC table and initialized; the caller gives it the VXLAN L2 state
  // and sets it running. The FIFO has one descriptor: the builder refuses while a machine is held, or while
  // any other machine still watches the descriptor (the name-in-use error "eventQueueSm"), and the remover
  // also takes the removed machine off the descriptor.
  Qit::Ptr<KeldaL2EventQueueSm> eventQueueSmIs();
  Qit::Ptr<KeldaL2EventQueueSm> newEventQueueSm();
  Qit::Ptr<KeldaL2EventQueueSm> eventQueueSmDel();
  // The port-channel helper over the port-channel status, the common data and the agent, the agent's child:
  // the held one (nothing counted), else a new one stored. Never switched; its remover detaches it.
  Qit::Ptr<L2AgentLagHelper> l2LagHelperIs();
  Qit::Ptr<L2AgentLagHelper> newL2LagHelper();
  Qit::Ptr<L2AgentLagHelper> l2LagHelperDel();
  KELDA_L2_UNICAST_HAND_ON(L2WupShutdownSmIs, l2WupShutdownSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewL2WupShutdownSm, newL2WupShutdownSm)
  KELDA_L2_UNICAST_HAND_ON(L2WupShutdownSmDel, l2WupShutdownSmDel)
  KELDA_L2_UNICAST_HAND_ON(VlanPhyIntfSmIs, vlanPhyIntfSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVlanPhyIntfSm, newVlanPhyIntfSm)
  KELDA_L2_UNICAST_HAND_ON(VlanPhyIntfSmDel, vlanPhyIntfSmDel)
  KELDA_L2_UNICAST_HAND_ON(SwTunnelGroupIdManagerIs, swTunnelGroupIdManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewSwTunnelGroupIdManager, newSwTunnelGroupIdManager)
  KELDA_L2_UNICAST_HAND_ON(SwTunnelGroupIdManagerDel, swTunnelGroupIdManagerDel)
  KELDA_L2_UNICAST_HAND_ON(MacAddrSmIs, macAddrSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewMacAddrSm, newMacAddrSm)
  KELDA_L2_UNICAST_HAND_ON(MacAddrSmDel, macAddrSmDel)
  KELDA_L2_UNICAST_HAND_ON(McastMacAddrSmIs, mcastMacAddrSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewMcastMacAddrSm, newMcastMacAddrSm)
  KELDA_L2_UNICAST_HAND_ON(McastMacAddrSmDel, mcastMacAddrSmDel)
  KELDA_L2_UNICAST_HAND_ON(EventQueueSmIs, eventQueueSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewEventQueueSm, newEventQueueSm)
  KELDA_L2_UNICAST_HAND_ON(EventQueueSmDel, eventQueueSmDel)
  KELDA_L2_UNICAST_HAND_ON(L2LagHelperIs, l2LagHelperIs)
  KELDA_L2_UNICAST_HAND_ON(NewL2LagHelper, newL2LagHelper)
  KELDA_L2_UNICAST_HAND_ON(L2LagHelperDel, l2LagHelperDel)

  // ---- the VXLAN start-up's helpers ----
  // The native-VLAN list, create-or-get through the installed factory (the held list, one change counted);
  // its builder stores nothing; its remover takes it out.
  Qit::Ptr<NativeVlanTrunkPortList> nativeVlanListIs();
  Qit::Ptr<NativeVlanTrunkPortList> newNativeVlanList();
  Qit::Ptr<NativeVlanTrunkPortList> nativeVlanListDel();
  // The VXLAN switch-interface machine over a native-VLAN list: kept while given the list it was made with,
  // else a new one (the old released, not switched off) switched on; the builder makes it through the
  // installed factory (which gives it the bridging configuration) and initializes it.
  Qit::Ptr<UnicastFeatureSmIf> vxlanSwitchIntfSmIs(Qit::Ptr<NativeVlanTrunkPortList> const& nativeVlanList);
  Qit::Ptr<UnicastFeatureSmIf> newVxlanSwitchIntfSm(Qit::Ptr<NativeVlanTrunkPortList> const& nativeVlanList);
  Qit::Ptr<UnicastFeatureSmIf> vxlanSwitchIntfSmDel();
  // The VTI status machine and the VNI bridging helper the agent holds. The VXLAN L2 control machine keeps
  // plain pointers to both: while the held L2 machine was made over one of them (or was stored by its
  // plain setter, so that what it points at is not known), that one is neither replaced nor removed (by
  // its setter, by name, by its remover or by a builder that makes another) but refused with the
  // name-in-use error; the L2 machine is to be taken out first, as the agent's destruction does.
  Qit::Ptr<VxlanVtiStatusSmIf> const& vxlanVtiStatusSm() const { return vxlanVtiStatusSm_; }
  void vxlanVtiStatusSmIs(Qit::Ptr<VxlanVtiStatusSmIf> const& sm);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> const& vxlanHelperVniSm() const { return vxlanHelperVniSm_; }
  void vxlanHelperVniSmIs(Qit::Ptr<OzoHelper::OzoHelperVniSm> const& sm);
  // The removers of the VTEP and VNI helpers (taken out and detached from the agent) and of the VTI status
  // machine (taken out switched off); each returns what it held.
  Qit::Ptr<VxlanHelperVtep> helperVtepDel();
  Qit::Ptr<OzoHelper::OzoHelperVni> helperVniDel();
  Qit::Ptr<VxlanVtiStatusSmIf> vxlanVtiStatusSmDel();
  // The VTEP helper, a named child with inputs: kept while made under this name from these very three
  // objects, else the held one detached and a new one made through the installed factory, made the agent's
  // child and stored.
  Qit::Ptr<VxlanHelperVtep> helperVtepIs(KELDAL2_INPUT_PARAMS(KELDAL2_HELPER_VTEP_INPUTS));
  Qit::Ptr<VxlanHelperVtep> newHelperVtep(KELDAL2_INPUT_PARAMS(KELDAL2_HELPER_VTEP_INPUTS));
  // The VTI status machine: kept while made under this name from these very SVP records (the agent's own
  // inputs its factory reads are not compared), else a new one made through the installed factory, stored
  // (the old one released, not switched off) and switched on.
  Qit::Ptr<VxlanVtiStatusSmIf> vxlanVtiStatusSmIs(KELDAL2_INPUT_PARAMS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS));
  Qit::Ptr<VxlanVtiStatusSmIf> newVxlanVtiStatusSm(KELDAL2_INPUT_PARAMS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS));
  KELDA_L2_UNICAST_HAND_ON(HelperVtepIs, helperVtepIs)
  KELDA_L2_UNICAST_HAND_ON(NewHelperVtep, newHelperVtep)
  KELDA_L2_UNICAST_HAND_ON(VxlanVtiStatusSmIs, vxlanVtiStatusSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVxlanVtiStatusSm, newVxlanVtiStatusSm)
  // The VNI bridging helper over its six arguments (kept while given the very same ones and the same
  // number), made through the installed factory, which reads the agent's other inputs and gives it the
  // recirculation feature status.
  Qit::Ptr<OzoHelper::OzoHelperVniSm> vxlanHelperVniSmIs(
      Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& config,
      Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& status,
      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus, Qit::U32 vfiForwarding,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<NativeVlanTrunkPortList const> const& nativeVlanList);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> newVxlanHelperVniSm(
      Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& config,
      Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& status,
      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus, Qit::U32 vfiForwarding,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<NativeVlanTrunkPortList const> const& nativeVlanList);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> vxlanHelperVniSmDel();
  KELDA_L2_UNICAST_HAND_ON(NativeVlanListIs, nativeVlanListIs)
  KELDA_L2_UNICAST_HAND_ON(NewNativeVlanList, newNativeVlanList)
  KELDA_L2_UNICAST_HAND_ON(NativeVlanListDel, nativeVlanListDel)
  KELDA_L2_UNICAST_HAND_ON(VxlanSwitchIntfSmIs, vxlanSwitchIntfSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVxlanSwitchIntfSm, newVxlanSwitchIntfSm)
  KELDA_L2_UNICAST_HAND_ON(VxlanSwitchIntfSmDel, vxlanSwitchIntfSmDel)
  KELDA_L2_UNICAST_HAND_ON(HelperVtepDel, helperVtepDel)
  KELDA_L2_UNICAST_HAND_ON(HelperVniDel, helperVniDel)
  KELDA_L2_UNICAST_HAND_ON(VxlanVtiStatusSmDel, vxlanVtiStatusSmDel)
  KELDA_L2_UNICAST_HAND_ON(VxlanHelperVniSmIs, vxlanHelperVniSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVxlanHelperVniSm, newVxlanHelperVniSm)
  KELDA_L2_UNICAST_HAND_ON(VxlanHelperVniSmDel, vxlanHelperVniSmDel)
  // The VXLAN L2 control machine over plain pointers to the VTI status machine and the VNI bridging helper
  // (compared by address; the machine made holds both counted, so that one kept by a caller, made by name
  // or taken out, never outlives them; either may be none): kept
  // while given the very same two, else a new one (the old released, not switched off) switched on. The
  // builder makes it through the installed factory, which gives it the common data and the source
  // virtual-port configuration, and gives it the VXLAN L2 state. By name only the two the agent holds (or
  // none) are taken, since a machine given another would keep its address past the caller's reference.
  Qit::Ptr<VxlanL2SmIf> vxlanL2SmIs(VxlanVtiStatusSmIf* vxlanVtiStatusSm,
                                    OzoHelper::OzoHelperVniSm* vxlanHelperVniSm);
  Qit::Ptr<VxlanL2SmIf> newVxlanL2Sm(VxlanVtiStatusSmIf* vxlanVtiStatusSm,
                                     OzoHelper::OzoHelperVniSm* vxlanHelperVniSm);
  Qit::Ptr<VxlanL2SmIf> vxlanL2SmDel();
  auto byNameVxlanL2SmIs(Qit::Ptr<VxlanVtiStatusSmIf> const& vti,
                         Qit::Ptr<OzoHelper::OzoHelperVniSm> const& vni)
      -> decltype(Qit::Reflect::objectIf(Qit::Ptr<VxlanL2SmIf>())) {
    vxlanL2SmArgsHeld({vti.ptr(), vni.ptr()});
    return Qit::Reflect::objectIf(vxlanL2SmIs(vti.ptr(), vni.ptr()));
  }
  auto byNameNewVxlanL2Sm(Qit::Ptr<VxlanVtiStatusSmIf> const& vti,
                          Qit::Ptr<OzoHelper::OzoHelperVniSm> const& vni)
      -> decltype(Qit::Reflect::objectIf(Qit::Ptr<VxlanL2SmIf>())) {
    vxlanL2SmArgsHeld({vti.ptr(), vni.ptr()});
    return Qit::Reflect::objectIf(newVxlanL2Sm(vti.ptr(), vni.ptr()));
  }
  KELDA_L2_UNICAST_HAND_ON(VxlanL2SmDel, vxlanL2SmDel)

  // ---- the forwarding library's VXLAN machines ----
  // Each is built by its type's factory from the agent's attributes (and the accessor's arguments) in the
  // factory's order, and switched on when stored; `xDel` takes it out switched off. Without arguments,
  // `xIs()` returns the held machine (one change counted) or stores the one `newX()` builds: the remote MAC
  // machine, the controller MAC machine (initialized by its builder), the flood status machine and the VNI
  // machine.
  Qit::Ptr<Ozo::VXLAN::VxlanMacAddrSm> ozoVxlanMacAddrSmIs();
  Qit::Ptr<Ozo::VXLAN::VxlanMacAddrSm> newOzoVxlanMacAddrSm();
  Qit::Ptr<Ozo::VXLAN::VxlanMacAddrSm> ozoVxlanMacAddrSmDel();
  Qit::Ptr<Ozo::VXLAN::VxlanControllerMacAddrSm> ozoVxlanControllerMacAddrSmIs();
  Qit::Ptr<Ozo::VXLAN::VxlanControllerMacAddrSm> newOzoVxlanControllerMacAddrSm();
  Qit::Ptr<Ozo::VXLAN::VxlanControllerMacAddrSm> ozoVxlanControllerMacAddrSmDel();
  Qit::Ptr<Ozo::VXLAN::VxlanBumStatusSm> ozoVxlanBumStatusSmIs();
  Qit::Ptr<Ozo::VXLAN::VxlanBumStatusSm> newOzoVxlanBumStatusSm();
  Qit::Ptr<Ozo::VXLAN::VxlanBumStatusSm> ozoVxlanBumStatusSmDel();
  Qit::Ptr<Ozo::VXLAN::VniSm> ozoVniSmIs();
  Qit::Ptr<Ozo::VXLAN::VniSm> newOzoVniSm();
  Qit::Ptr<Ozo::VXLAN::VniSm> ozoVniSmDel();
  // The central machine over a VXLAN status directory (the host's record, held through its entity), and the
  // VTEP and VTEP group machines over a tunnel configuration and status (either may be empty; an empty one
  // differs from a present one): kept while given the very same objects, else a new one replaces the held
  // one (released, not switched off).
  Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> ozoVxlanCentralSmIs(HostRecordConst const& vxlanStatusDir);
  Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> newOzoVxlanCentralSm(HostRecordConst const& vxlanStatusDir);
  Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> ozoVxlanCentralSmDel();
  Qit::Ptr<Ozo::VXLAN::VtepSm> ozoVtepSmIs(Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
                                           Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus);
  Qit::Ptr<Ozo::VXLAN::VtepSm> newOzoVtepSm(Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
                                            Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus);
  Qit::Ptr<Ozo::VXLAN::VtepSm> ozoVtepSmDel();
  Qit::Ptr<Ozo::VXLAN::VtepGroupSm> ozoVtepGroupSmIs(
      Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
      Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus);
  Qit::Ptr<Ozo::VXLAN::VtepGroupSm> newOzoVtepGroupSm(
      Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
      Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus);
  Qit::Ptr<Ozo::VXLAN::VtepGroupSm> ozoVtepGroupSmDel();
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanMacAddrSmIs, ozoVxlanMacAddrSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVxlanMacAddrSm, newOzoVxlanMacAddrSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanMacAddrSmDel, ozoVxlanMacAddrSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanControllerMacAddrSmIs, ozoVxlanControllerMacAddrSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVxlanControllerMacAddrSm, newOzoVxlanControllerMacAddrSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanControllerMacAddrSmDel, ozoVxlanControllerMacAddrSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanBumStatusSmIs, ozoVxlanBumStatusSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVxlanBumStatusSm, newOzoVxlanBumStatusSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanBumStatusSmDel, ozoVxlanBumStatusSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVniSmIs, ozoVniSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVniSm, newOzoVniSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVniSmDel, ozoVniSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanCentralSmIs, ozoVxlanCentralSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVxlanCentralSm, newOzoVxlanCentralSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVxlanCentralSmDel, ozoVxlanCentralSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVtepSmIs, ozoVtepSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVtepSm, newOzoVtepSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVtepSmDel, ozoVtepSmDel)
  KELDA_L2_UNICAST_HAND_ON(OzoVtepGroupSmIs, ozoVtepGroupSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoVtepGroupSm, newOzoVtepGroupSm)
  KELDA_L2_UNICAST_HAND_ON(OzoVtepGroupSmDel, ozoVtepGroupSmDel)

  // ---- the table managers (create-or-keep) ----
  // Each manager is made by `newX` through the factory its subsystem installs, from the arguments unchanged
  // (null while no factory is installed). `xIs` keeps the held manager, counting one change, while every
  // argument equals the input it was made with (the same object for a pointer, the same value for a size,
  // shift or flag); otherwise it makes a new one while the old one still exists, releases the old one (not
  // switched off), stores the new one and switches its notifications on (the tag-action profile manager's
  // are not switched); a manager that cannot be made is the range error "null ValidPtr". `xDel` takes the
  // manager out and returns it (null when none), the reactor managers switched off.
  Qit::Ptr<VfiManagerIf> vfiManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_VFI_MANAGER_INPUTS));
  Qit::Ptr<VfiManagerIf> newVfiManager(KELDAL2_INPUT_PARAMS(KELDAL2_VFI_MANAGER_INPUTS));
  Qit::Ptr<VfiManagerIf> vfiManagerDel();
  Qit::Ptr<SvpManagerIf> svpManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_SVP_MANAGER_INPUTS));
  Qit::Ptr<SvpManagerIf> newSvpManager(KELDAL2_INPUT_PARAMS(KELDAL2_SVP_MANAGER_INPUTS));
  Qit::Ptr<SvpManagerIf> svpManagerDel();
  Qit::Ptr<VlanXlateManagerIf> vlanXlateManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS));
  Qit::Ptr<VlanXlateManagerIf> newVlanXlateManager(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS));
  Qit::Ptr<VlanXlateManagerIf> vlanXlateManagerDel();
  Qit::Ptr<EgrVlanXlateManagerIf> egrVlanXlateManagerIs(
      KELDAL2_INPUT_PARAMS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS));
  Qit::Ptr<EgrVlanXlateManagerIf> newEgrVlanXlateManager(
      KELDAL2_INPUT_PARAMS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS));
  Qit::Ptr<EgrVlanXlateManagerIf> egrVlanXlateManagerDel();
  Qit::Ptr<VtapManagerIf> vtapManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_VTAP_MANAGER_INPUTS));
  Qit::Ptr<VtapManagerIf> newVtapManager(KELDAL2_INPUT_PARAMS(KELDAL2_VTAP_MANAGER_INPUTS));
  Qit::Ptr<VtapManagerIf> vtapManagerDel();
  // The command ring's manager over one chip's information and the module limits, a plain helper: kept
  // while made from an equal chip information and the same three numbers, else a new one from the builder
  // stored (the old one released). Its remover only takes it out.
  Qit::Ptr<L2CmdRingManager> cmdRingManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_CMD_RING_MANAGER_INPUTS));
  Qit::Ptr<L2CmdRingManager> newCmdRingManager(KELDAL2_INPUT_PARAMS(KELDAL2_CMD_RING_MANAGER_INPUTS));
  Qit::Ptr<L2CmdRingManager> cmdRingManagerDel();
  KELDA_L2_UNICAST_HAND_ON(CmdRingManagerIs, cmdRingManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewCmdRingManager, newCmdRingManager)
  // The fast-upgrade shutdown stage helper, a plain helper: kept while made under this name from these very
  // records and agent, else a new one constructed from the five and stored (the old one released). Nothing
  // is switched on.
  Qit::Ptr<AgentBase::StagesHelper> shutdownStagesHelperIs(
      KELDAL2_INPUT_PARAMS(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS));
  Qit::Ptr<AgentBase::StagesHelper> newShutdownStagesHelper(
      KELDAL2_INPUT_PARAMS(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS));
  // By name the helper would keep the agent it is given as a plain pointer past the caller's reference, so
  // only this agent (or none) is taken: another is "agent: not this agent".
  auto byNameShutdownStagesHelperIs(Qit::String8 const& name, Qit::Ptr<Stage::Status const> const& status,
                                    Qit::Ptr<Stage::ProgressDir const> const& progress,
                                    Qit::Ptr<Stage::AgentConfig> const& config,
                                    Qit::Ptr<AgentBase::CAgent> const& agent)
      -> decltype(Qit::Reflect::objectIf(Qit::Ptr<AgentBase::StagesHelper>())) {
    return Qit::Reflect::objectIf(
        shutdownStagesHelperIs(name, status, progress, config, thisAgentOrNone(agent)));
  }
  auto byNameNewShutdownStagesHelper(Qit::String8 const& name, Qit::Ptr<Stage::Status const> const& status,
                                     Qit::Ptr<Stage::ProgressDir const> const& progress,
                                     Qit::Ptr<Stage::AgentConfig> const& config,
                                     Qit::Ptr<AgentBase::CAgent> const& agent)
      -> decltype(Qit::Reflect::objectIf(Qit::Ptr<AgentBase::StagesHelper>())) {
    return Qit::Reflect::objectIf(
        newShutdownStagesHelper(name, status, progress, config, thisAgentOrNone(agent)));
  }
  // ---- the feature machines of the VLAN translation subsystem (create-or-keep) ----
  // As the table managers above: `newX` hands the arguments to the installed factory (the factory takes the
  // agent's own inputs from the agent); `xIs` keeps the held machine while every argument is the object it
  // was made with, else stores a new one switched on (the old one released, not switched off); `xDel` takes
  // it out switched off.
  Qit::Ptr<UnicastFeatureSmIf> switchIntfSmIs(Qit::Ptr<Qit::Clock const> const& clock,
                                              Qit::Ptr<SvpConfig> const& svpConfig);
  Qit::Ptr<UnicastFeatureSmIf> newSwitchIntfSm(Qit::Ptr<Qit::Clock const> const& clock,
                                               Qit::Ptr<SvpConfig> const& svpConfig);
  Qit::Ptr<UnicastFeatureSmIf> switchIntfSmDel();
  Qit::Ptr<UnicastFeatureSmIf> vlanMappingSmIs(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_MAPPING_SM_INPUTS));
  Qit::Ptr<UnicastFeatureSmIf> newVlanMappingSm(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_MAPPING_SM_INPUTS));
  Qit::Ptr<UnicastFeatureSmIf> vlanMappingSmDel();
  Qit::Ptr<UnicastFeatureSmIf> flowVlanXlateSmIs(
      Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
      Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
      Qit::Ptr<EgrPortVlanXlateStatusDir> const& egrPortVlanXlateStatusDir);
  Qit::Ptr<UnicastFeatureSmIf> newFlowVlanXlateSm(
      Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
      Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
      Qit::Ptr<EgrPortVlanXlateStatusDir> const& egrPortVlanXlateStatusDir);
  Qit::Ptr<UnicastFeatureSmIf> flowVlanXlateSmDel();
  KELDA_L2_UNICAST_HAND_ON(VfiManagerIs, vfiManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewVfiManager, newVfiManager)
  KELDA_L2_UNICAST_HAND_ON(VfiManagerDel, vfiManagerDel)
  KELDA_L2_UNICAST_HAND_ON(SvpManagerIs, svpManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewSvpManager, newSvpManager)
  KELDA_L2_UNICAST_HAND_ON(SvpManagerDel, svpManagerDel)
  KELDA_L2_UNICAST_HAND_ON(VlanXlateManagerIs, vlanXlateManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewVlanXlateManager, newVlanXlateManager)
  KELDA_L2_UNICAST_HAND_ON(VlanXlateManagerDel, vlanXlateManagerDel)
  KELDA_L2_UNICAST_HAND_ON(EgrVlanXlateManagerIs, egrVlanXlateManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewEgrVlanXlateManager, newEgrVlanXlateManager)
  KELDA_L2_UNICAST_HAND_ON(EgrVlanXlateManagerDel, egrVlanXlateManagerDel)
  KELDA_L2_UNICAST_HAND_ON(VtapManagerIs, vtapManagerIs)
  KELDA_L2_UNICAST_HAND_ON(NewVtapManager, newVtapManager)
  KELDA_L2_UNICAST_HAND_ON(VtapManagerDel, vtapManagerDel)
  KELDA_L2_UNICAST_HAND_ON(SwitchIntfSmIs, switchIntfSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewSwitchIntfSm, newSwitchIntfSm)
  KELDA_L2_UNICAST_HAND_ON(SwitchIntfSmDel, switchIntfSmDel)
  KELDA_L2_UNICAST_HAND_ON(VlanMappingSmIs, vlanMappingSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewVlanMappingSm, newVlanMappingSm)
  KELDA_L2_UNICAST_HAND_ON(VlanMappingSmDel, vlanMappingSmDel)
  KELDA_L2_UNICAST_HAND_ON(FlowVlanXlateSmIs, flowVlanXlateSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewFlowVlanXlateSm, newFlowVlanXlateSm)
  KELDA_L2_UNICAST_HAND_ON(FlowVlanXlateSmDel, flowVlanXlateSmDel)

  // ---- feature machines (create-or-keep) ----
  // The layer-3 interface machine: a held one first takes `activity`, then is kept (one change counted) when
  // its other five inputs are the very same objects and the same flag; else `newOzoL3IntfSm` builds one
  // from the six arguments unchanged and it replaces the held one (released, not switched off), switched on.
  // Its remover switches it off.
  Qit::Ptr<OzoL3Intf::ConfigSm> ozoL3IntfSmIs(
      Qit::Ptr<Qit::ActivityConfig> const& activity, Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<Interface::VlanIntfStatusDir const> const& vlanIntfStatusDir,
      Ozo::MachineInput const& l3IndexDir, Qit::Ptr<OzoL3Intf::Table> const& table, bool flag);
  Qit::Ptr<OzoL3Intf::ConfigSm> newOzoL3IntfSm(
      Qit::Ptr<Qit::ActivityConfig> const& activity, Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<Interface::VlanIntfStatusDir const> const& vlanIntfStatusDir,
      Ozo::MachineInput const& l3IndexDir, Qit::Ptr<OzoL3Intf::Table> const& table, bool flag);
  Qit::Ptr<OzoL3Intf::ConfigSm> ozoL3IntfSmDel();
  // The two sub-interface machines, made through the factory their subsystem installs from the arguments
  // unchanged (null while none is installed): kept (one change counted) while every argument is the object
  // the held one was made with, else a new one replaces it (released, not switched off), switched on; their
  // removers switch them off. The VT port machine over the VT port status; the sub-interface machine over the
  // common data, the sub-interface, pseudowire and layer-3 interface records, the sub-interface helper, the
  // clock and the feature agent's common data.
  Qit::Ptr<UnicastFeatureSmIf> subIntfPortVTSmIs(Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status);
  Qit::Ptr<UnicastFeatureSmIf> newSubIntfPortVTSm(Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status);
  Qit::Ptr<UnicastFeatureSmIf> subIntfPortVTSmDel();
  Qit::Ptr<SubIntfSmIf> subIntfSmIs(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_SM_INPUTS));
  Qit::Ptr<SubIntfSmIf> newSubIntfSm(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_SM_INPUTS));
  Qit::Ptr<SubIntfSmIf> subIntfSmDel();
  // The flex-counter owner, a plain helper (never switched on or off here): kept (one change counted) while
  // it works for the agent given, else a new one made for that agent replaces it. Its remover takes it out.
  Qit::Ptr<KeldaL2FlexCounter> flexCounterIs(UnicastAgent* agent);
  Qit::Ptr<KeldaL2FlexCounter> newFlexCounter(UnicastAgent* agent);
  Qit::Ptr<KeldaL2FlexCounter> flexCounterDel();
  KELDA_L2_UNICAST_HAND_ON(OzoL3IntfSmIs, ozoL3IntfSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewOzoL3IntfSm, newOzoL3IntfSm)
  KELDA_L2_UNICAST_HAND_ON(OzoL3IntfSmDel, ozoL3IntfSmDel)
  KELDA_L2_UNICAST_HAND_ON(SubIntfPortVTSmIs, subIntfPortVTSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewSubIntfPortVTSm, newSubIntfPortVTSm)
  KELDA_L2_UNICAST_HAND_ON(SubIntfPortVTSmDel, subIntfPortVTSmDel)
  KELDA_L2_UNICAST_HAND_ON(SubIntfSmIs, subIntfSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewSubIntfSm, newSubIntfSm)
  KELDA_L2_UNICAST_HAND_ON(SubIntfSmDel, subIntfSmDel)
  KELDA_L2_UNICAST_HAND_ON(FlexCounterIs, flexCounterIs)
  KELDA_L2_UNICAST_HAND_ON(NewFlexCounter, newFlexCounter)
  KELDA_L2_UNICAST_HAND_ON(FlexCounterDel, flexCounterDel)
  // The QoS trust status machine: kept when built over the very same two inputs, else replaced. Its remover
  // switches it off.
  Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> qosTrustStatusSmIs(Qit::Ptr<Qit::Dir const> const& statusDir,
                                                               Ozo::MachineInput const& trustStatus);
  Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> newQosTrustStatusSm(Qit::Ptr<Qit::Dir const> const& statusDir,
                                                                Ozo::MachineInput const& trustStatus);
  Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> qosTrustStatusSmDel();
  KELDA_L2_UNICAST_HAND_ON(QosTrustStatusSmIs, qosTrustStatusSmIs)
  KELDA_L2_UNICAST_HAND_ON(NewQosTrustStatusSm, newQosTrustStatusSm)
  KELDA_L2_UNICAST_HAND_ON(QosTrustStatusSmDel, qosTrustStatusSmDel)
#undef KELDA_L2_UNICAST_HAND_ON
  // The L2 translation staging record: the MAC helper's, or the top agent's before there is a helper (the
  // top agent hands the helper this same record).
  Qit::Ptr<L2xStagingConfig> l2xStagingConfig() const;

  // ---- port-channels, parity, report ----
  void handleLagTransition(Nexo::IntfId intf, KeldaCentral::KeldaLag oldLag,
                           KeldaCentral::KeldaPortList const& oldPorts, KeldaCentral::KeldaLag newLag,
                           KeldaCentral::KeldaPortList const& newPorts) override;
  // A parity or ECC error in an entry of one of the command ring's tables: the whole table is downloaded
  // again from its shadow to the module (the VLAN translation tables after their parity guard and ECC
  // entry clear), then the correction logged when the event asks for it.
  void handleParityEvent(Ozo::ParityEvent::Key const& key) override;
  // The agent's block of the "l2 status" report, written to the open descriptor `fd` (never closed here).
  void showL2Status(Qit::U32 fd, bool detail) const override;
  // The first step of the destructor: the process-wide managers are cleared.
  void doUnicastAgentCleanup();

  // ---- life cycle ----
  // Declares the 63 mounts in their fixed order, then makes the flex counter owner, which declares its own.
  void doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) override;
  // Binds the mounts and builds the records and first machines, then reports the mounts complete.
  void doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                             Qit::Ptr<Hivedb::EntityManager> const& entityManager) override;
  void doUpdateWarm() override {}
  // The port-channel hardware helper of the base: `l2LagHelper`, null until the mounts completed.
  Qit::Ptr<KeldaCentral::OzoHelperLagHwSm> lagHelper() const override {
    return Qit::Ptr<KeldaCentral::OzoHelperLagHwSm>(l2LagHelper().ptr());
  }
  void doStage(Qit::String8 stageClass, Qit::String8 stage) override;

  // The shared-memory tables this agent mounted when its mounts completed (kept for the MAC helper).
  Qit::Ptr<MacAddrTblShadow> const& macAddrTblShadow() const { return macAddrTblShadow_; }
  Qit::Ptr<ModMcIdToPortBitmapDir> const& modMcIdToPortBitmapDir() const { return modMcIdToPortBitmapDir_; }

  // What the flex counter owner reads of the agent (FlexCounterAgentIf).
  Qit::Ptr<Hivedb::EntityManager> flexCounterEntityManager() const override { return entityManager(); }
  Qit::Ptr<Vxlan::VxlanHwStatusDir const> flexCounterVxlanHwStatusDir() const override {
    return vxlanHwStatusDir();
  }
  Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const> flexCounterHerVtepStatusDir() const override {
    return ozoVxlanHwHerVtepStatusDir();
  }
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> flexCounterRemoteMacInfoDir() const override {
    return remoteMacInfoDir();
  }
  Qit::PtrInterface const* flexCounterVfiManager() const override { return vfiManager().ptr(); }
  Qit::PtrInterface const* flexCounterSvpManager() const override { return svpManager().ptr(); }

  // The path of the VFI-mode port status mount (set by the init hook, read by the mounts-complete hook).
  static Qit::String8 const& vfiModeStatusPath();

 protected:
  ~UnicastAgent() override;

 private:
  void bindInterfaceInputs(Hivedb::EntityManager const& em);
  void bindSharedMemoryTables(Qit::Ptr<Hivedb::EntityManager> const& em);
  void bindBridgingInputs(Hivedb::EntityManager const& em);
  void makePortStatus();
  void bindVxlanAndEventInputs(Hivedb::EntityManager const& em, bool vxlan);
  // The local event queue and the chip event queue machine over it, initialized and running.
  void makeEventQueue();
  // Gives the MAC helper its inputs; the helper must be there.
  void handOverMacHelperInputs(bool vxlan);
  // The shim inputs with VXLAN; the forwarding library's VXLAN records on every chip.
  void bindVxlanLocalRecords(Hivedb::EntityManager const& em, bool vxlan);
  void bindQosAndVlanXlate(Hivedb::EntityManager const& em, bool vlanXlate);
  void bindFeatureInputs(Hivedb::EntityManager const& em, bool subIntf);
  void bindChipLimits(Hivedb::EntityManager const& em);
  // The end of start-up: the switch-interface, VLAN mapping, flow VLAN translation, layer-3 interface,
  // sub-interface and QoS trust machines, as the aggregated chip attributes ask for them.
  void makeFeatureMachines(KeldaCentral::ChipAttributes const& aggr);
  void makeSubIntfMachines(Qit::Ptr<Qit::Clock const> const& clock);
  // The VXLAN start-up's helpers and machines of this system, then the forwarding library's VXLAN machines
  // (the VTEP group machine only on chips that do not forward through VFIs).
  void makeVxlanHelpers();
  void makeVxlanMachines(bool vfiForwarding);

  // The command ring's persistent info block of the manager (its module mask, generation ids and module
  // offsets): one module recorded or cleared.
  void shadowInfoModuleIs(std::uint16_t module, bool present, std::uint32_t genId);
  void createManagers(KeldaCentral::ModuleInfo const& info);
  void bulkDownloadVxlanTables(std::uint32_t module);
  // The first half of a VLAN translation repair; false when the event is refused (nothing written).
  bool repairVlanXlateParity(Ozo::ParityEvent::Key const& key, std::uint32_t chipType,
                             KeldaCentral::ChipInfo const& chipInfo, bool egress);

  bool l2xStagingComplete_ = false;
  bool modulesComplete_ = false;
  bool readyToInitL2xSms_ = false;
  bool readyToInitVxlanSms_ = false;
  KeldaL2Agent* l2Agent_ = nullptr;
  Qit::Ptr<VxlanVtiStatusSmIf> vxlanVtiStatusSm_;
  Qit::Ptr<OzoHelper::OzoHelperVniSm> vxlanHelperVniSm_;
  // Whether the held VXLAN L2 control machine may point at `p` (see vxlanVtiStatusSmIs); `name` names the
  // attribute in the error.
  void refuseWhileVxlanL2SmPointsAt(void const* p, char const* name) const;
  std::unique_ptr<Topology::Library::LocalIntfFilter> topoLibIntfFilter_;

  // What a held manager was made with: `made` is the object `xIs` stored, `args` its inputs. A manager the
  // attribute holds that `xIs` did not make (stored by its plain setter) is never kept by the comparison.
  template <class Args>
  struct MadeFrom {
    Qit::PtrInterface const* made = nullptr;
    Args args{};
    bool keeps(Qit::PtrInterface const* held, Args const& a) const {
      return held && held == made && args == a;
    }
  };
  MadeFrom<VfiManagerArgs> vfiManagerMadeFrom_;
  MadeFrom<SvpManagerArgs> svpManagerMadeFrom_;
  MadeFrom<VlanXlateManagerArgs> vlanXlateManagerMadeFrom_;
  MadeFrom<EgrVlanXlateManagerArgs> egrVlanXlateManagerMadeFrom_;
  MadeFrom<VtapManagerArgs> vtapManagerMadeFrom_;
  MadeFrom<SwitchIntfSmArgs> switchIntfSmMadeFrom_;
  MadeFrom<VlanMappingSmArgs> vlanMappingSmMadeFrom_;
  MadeFrom<FlowVlanXlateArgs> flowVlanXlateSmMadeFrom_;
  MadeFrom<VxlanSwitchIntfSmArgs> vxlanSwitchIntfSmMadeFrom_;
  MadeFrom<VxlanHelperVniSmArgs> vxlanHelperVniSmMadeFrom_;
  MadeFrom<VxlanL2SmArgs> vxlanL2SmMadeFrom_;
  // The arguments of the forwarding library's central, VTEP and VTEP group machines.
  struct OzoVxlanCentralSmArgs {
    HostRecordConst vxlanStatusDir;
    bool operator==(OzoVxlanCentralSmArgs const&) const = default;
  };
  struct OzoTunnelSmArgs {
    Qit::Ptr<Ozo::OzoTunnelConfig> tunnelConfig;
    Qit::Ptr<Ozo::OzoTunnelStatus const> tunnelStatus;
    bool operator==(OzoTunnelSmArgs const&) const = default;
  };
  MadeFrom<OzoVxlanCentralSmArgs> ozoVxlanCentralSmMadeFrom_;
  MadeFrom<OzoTunnelSmArgs> ozoVtepSmMadeFrom_;
  MadeFrom<OzoTunnelSmArgs> ozoVtepGroupSmMadeFrom_;
  // Refuses (range error naming the parameter) a machine the agent does not hold.
  void vxlanL2SmArgsHeld(VxlanL2SmArgs const& args) const;
  Qit::Ptr<VxlanL2SmIf> makeVxlanL2Sm(VxlanL2SmArgs const& args);
  Qit::Ptr<VxlanL2SmIf> keepOrMakeVxlanL2Sm(VxlanL2SmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> makeOzoVxlanCentralSm(OzoVxlanCentralSmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> keepOrMakeOzoVxlanCentralSm(OzoVxlanCentralSmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VtepSm> makeOzoVtepSm(OzoTunnelSmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VtepSm> keepOrMakeOzoVtepSm(OzoTunnelSmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VtepGroupSm> makeOzoVtepGroupSm(OzoTunnelSmArgs const& args);
  Qit::Ptr<Ozo::VXLAN::VtepGroupSm> keepOrMakeOzoVtepGroupSm(OzoTunnelSmArgs const& args);
  // The VT port machine's one input.
  struct SubIntfPortVTSmArgs {
    Qit::Ptr<KeldaCentral::KeldaVTPortStatus> status;
    bool operator==(SubIntfPortVTSmArgs const&) const = default;
  };
  MadeFrom<SubIntfPortVTSmArgs> subIntfPortVTSmMadeFrom_;
  MadeFrom<SubIntfOzoHelperArgs> subIntfOzoHelperMadeFrom_;
  MadeFrom<HelperVtepArgs> helperVtepMadeFrom_;
  MadeFrom<VxlanVtiStatusSmArgs> vxlanVtiStatusSmMadeFrom_;
  MadeFrom<CmdRingManagerArgs> cmdRingManagerMadeFrom_;
  MadeFrom<ShutdownStagesHelperArgs> shutdownStagesHelperMadeFrom_;
  // The keep test of an accessor that remembers what it made in `m`: a keep counts one change.
  template <class Args>
  auto keeper(MadeFrom<Args> const& m) {
    return [this, &m](Qit::PtrInterface const* held, Args const& a) {
      if (!m.keeps(held, a)) return false;
      keptCounted();
      return true;
    };
  }
  // The create-or-keep rule for an accessor that remembers in `m` what it made: `store` stores a new one,
  // which `m` then remembers with its inputs.
  template <class M, class Args, class Make, class Store>
  Qit::Ptr<M> keepOrMakeRemembered(Qit::Ptr<M> const& held, MadeFrom<Args>& m, Args const& args, Make make,
                                   Store store, bool reactor) {
    return KeepOrMake::keepOrMake(
        held, args, keeper(m), make,
        [&](Qit::Ptr<M> const& made) {
          store(made);
          m = {made.ptr(), args};
        },
        reactor);
  }
  AgentBase::CAgent* thisAgentOrNone(Qit::Ptr<AgentBase::CAgent> const& agent) const;
  MadeFrom<SubIntfSmArgs> subIntfSmMadeFrom_;
  Qit::Ptr<UnicastFeatureSmIf> makeSubIntfPortVTSm(SubIntfPortVTSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> keepOrMakeSubIntfPortVTSm(SubIntfPortVTSmArgs const& args);
  Qit::Ptr<SubIntfSmIf> makeSubIntfSm(SubIntfSmArgs const& args);
  Qit::Ptr<SubIntfSmIf> keepOrMakeSubIntfSm(SubIntfSmArgs const& args);
  // The topology status machine's inputs, all the agent's own attributes at the time it is made.
  struct TopologyStatusLibSmArgs {
    Qit::Ptr<Bridging::Topology::Inst::Status> brTopoInstStatus;
    Qit::Ptr<Topology::Library::LibState> topoLibState;
    Qit::Ptr<Bridging::Topology::Config const> brTopoConfig;
    HostRecordConst ethIntfStatusDir;
    bool operator==(TopologyStatusLibSmArgs const&) const = default;
  };
  MadeFrom<TopologyStatusLibSmArgs> topologyStatusLibSmMadeFrom_;
  TopologyStatusLibSmArgs topologyStatusLibSmInputs() const {
    return {brTopoInstStatus(), topoLibState(), brTopoConfig(), ethIntfStatusDir()};
  }
  Qit::Ptr<Topology::Library::TopologyStatusLibSm> makeTopologyStatusLibSm(
      TopologyStatusLibSmArgs const& args);
  Qit::Ptr<Topology::Library::TopologyStatusLibSm> keepOrMakeTopologyStatusLibSm(
      TopologyStatusLibSmArgs const& args);
  // The rule of `xIs`, `newX` and `xDel` of the five table managers over their inputs as one record.
  Qit::Ptr<VfiManagerIf> makeVfiManager(VfiManagerArgs const& args);
  Qit::Ptr<VfiManagerIf> keepOrMakeVfiManager(VfiManagerArgs const& args);
  Qit::Ptr<SvpManagerIf> makeSvpManager(SvpManagerArgs const& args);
  Qit::Ptr<SvpManagerIf> keepOrMakeSvpManager(SvpManagerArgs const& args);
  Qit::Ptr<VlanXlateManagerIf> makeVlanXlateManager(VlanXlateManagerArgs const& args);
  Qit::Ptr<VlanXlateManagerIf> keepOrMakeVlanXlateManager(VlanXlateManagerArgs const& args);
  Qit::Ptr<EgrVlanXlateManagerIf> makeEgrVlanXlateManager(EgrVlanXlateManagerArgs const& args);
  Qit::Ptr<EgrVlanXlateManagerIf> keepOrMakeEgrVlanXlateManager(EgrVlanXlateManagerArgs const& args);
  Qit::Ptr<VtapManagerIf> makeVtapManager(VtapManagerArgs const& args);
  Qit::Ptr<VtapManagerIf> keepOrMakeVtapManager(VtapManagerArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> makeSwitchIntfSm(SwitchIntfSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> keepOrMakeSwitchIntfSm(SwitchIntfSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> makeVlanMappingSm(VlanMappingSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> keepOrMakeVlanMappingSm(VlanMappingSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> makeFlowVlanXlateSm(FlowVlanXlateArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> keepOrMakeFlowVlanXlateSm(FlowVlanXlateArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> makeVxlanSwitchIntfSm(VxlanSwitchIntfSmArgs const& args);
  Qit::Ptr<UnicastFeatureSmIf> keepOrMakeVxlanSwitchIntfSm(VxlanSwitchIntfSmArgs const& args);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> makeVxlanHelperVniSm(VxlanHelperVniSmArgs const& args);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> keepOrMakeVxlanHelperVniSm(VxlanHelperVniSmArgs const& args);
  // A kept helper counts one change on the agent, as a stored one does.
  void keptCounted() { qitChanged(); }
  KeldaCentral::ChipInfo chipInfo_;
  Qit::Ptr<MacAddrTblShadow> macAddrTblShadow_;
  Qit::Ptr<ModMcIdToPortBitmapDir> modMcIdToPortBitmapDir_;
};

// The exported factory: a fresh agent of that name (the same as making "KeldaL2::UnicastAgent" by name).
Qit::Ptr<UnicastAgent> unicastAgentFactory(Qit::Name const& name);

}  // namespace KeldaL2
