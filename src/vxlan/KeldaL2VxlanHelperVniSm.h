// KeldaL2::VxlanHelperVniSm: the VNI bridging helper, this chip family's half of the forwarding library's
// VXLAN VNI machine (`OzoHelper::OzoHelperVniSm`).
//
// Role on the VXLAN road: the forwarding library decides which VLAN is mapped to which VNI and calls
// `handleVlanVniMap(vlan)`; the helper turns that decision, with the state of VLANs, routing, port learning,
// QoS trust, port-channels, recirculation and remote tunnel endpoints, into the records the chip-programming
// subsystems and the layer-3 side consume: the VLAN mapping records, the slice's VNI and native-VLAN maps,
// the egress VFI -> VNI translations, the source virtual port (SVP) requests, the VLAN SVP announcements,
// the router MAC entries, the VNI status entries and the VXLAN L2 state the MAC side reads. On chips that
// do not forward through VFIs it creates and removes the per-VLAN member machines. It touches no hardware.
//
// Made by the unicast agent through `VxlanHelperVniSmIs` (31 inputs and outputs); the constructor attaches
// one reactor per watched input (a null input leaves its reactor absent), mirrors the VLAN configurations
// and port-channel statuses into per-VLAN and per-LAG reactors, and ends with `handleInitialized`, which
// empties the outputs it rebuilds and replays the handlers. Everything runs on the host's event loop; the
// reactors call the handlers synchronously from the watched records' notifications.
//
// Owns: its reactors and the member machines (`vniSm`). Borrows (counted): every input and output. The
// reactors hold a plain pointer back to the helper, cleared when the helper goes.
//
// Invariants: `vlanConfig` holds one reactor per VLAN configuration of `bridgingConfig` and `status` one per
// port-channel status of `scls`; with `vfiForwarding` set `vniSm` stays empty; the VFI of a VXLAN VLAN is
// its VLAN id; `initialized`, once set by the start-up, is never cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/FeatureAgentLagHelper.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"
#include "KeldaCentral/SvpShim.h"
#include "KeldaCentral/SvpShimConfig.h"
#include "KeldaCentral/VxlanL3Dirs.h"
#include "KeldaCentral/VxlanSliceConfig.h"
#include "KeldaCommon/QosTrust.h"
#include "Ozo/OzoHelperVni.h"
#include "Ozo/OzoHelperVtep.h"
#include "Ozo/OzoMacTable.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingStatus.h"
#include "Records/FabricIntfStatus.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Records/Mlag.h"
#include "Records/RecircFeatureStatus.h"
#include "Topology/TopologyLibrary.h"
#include "common/KeldaL2CliTargets.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vfi/KeldaL2VfiRecords.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vxlan/KeldaL2NativeVlanTrunkPortList.h"
#include "vxlan/KeldaL2VxlanL2State.h"
#include "vxlan/KeldaL2VxlanL3Bundles.h"

namespace KeldaL2 {

class VxlanHelperVniSm;

// The per-VLAN member machine (`VxlanVniSm`), as the helper knows it: it turns the VLAN's member ports into
// edge SVPs and ingress translations; the helper creates it, hands it removals and native-VLAN changes,
// verifies what it built, and drops it.
class VxlanVniSmIf : public Qit::PtrInterface {
 public:
  // The VLAN's physical-interface status the machine follows (null when it follows none).
  virtual Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> memberStatus() const = 0;
  // Re-evaluates one member interface (its native VLAN changed).
  virtual void handleIntf(Nexo::IntfId const& intf) = 0;
  // Tears down the edge SVP of one port-channel member that left the VLAN.
  virtual void deleteLagFromVlan(Nexo::IntfId const& intf) = 0;
  // Tears down the edge SVPs of every port-channel member (the VLAN's configuration is gone).
  virtual void deleteAllLagsInVlan() = 0;
};

// What a member machine is made with, in its builder's order.
struct VxlanVniSmInputs {
  Bridging::VlanId vlanId;
  VxlanHelperVniSm* helper = nullptr;
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> vlanPhyIntfStatus;
  Qit::Ptr<KeldaL3::VlanRoutingStatus const> vlanRoutingStatus;
  Qit::Ptr<VxlanL3Config> vxlanL3Config;
  Qit::Ptr<SvpConfig> svpConfig;
  Qit::Ptr<SvpStatus const> svpStatus;
  Qit::Ptr<VlanXlateSvpConfigDir> vlanXlateSvpConfigDir;
  Qit::Ptr<VlanSvpConfigDir> vlanSvpConfigDir;
  Qit::Ptr<VxlanL2State> vxlanL2State;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd;
  Qit::Ptr<Bridging::Status> bridgingStatus;
  Qit::Ptr<KeldaL2MacAddrSmHelper> macHelper;
  Qit::Ptr<Mlag::Status const> mlagStatus;
  Qit::Ptr<Bridging::VlanConfig const> vlanConfig;
};

// The member machines' builder: `VxlanVniSm::VxlanVniSmIs` unless another is installed (a test's double);
// installing an empty one puts the machine's own builder back.
using VxlanVniSmFactory = std::function<Qit::Ptr<VxlanVniSmIf>(VxlanVniSmInputs const&)>;
VxlanVniSmFactory const& vxlanVniSmFactory();
void vxlanVniSmFactoryIs(VxlanVniSmFactory factory);

// What the VNI helper is made with, in its factory's order: its inputs and outputs, each a counted pointer
// (the eleventh, `vfiForwarding`, a number). A watched input left null leaves its reactor absent.
struct VxlanHelperVniSmInputs {
  Qit::Ptr<OzoHelper::OzoHelperVniConfig const> helperVniConfig;
  Qit::Ptr<OzoHelper::OzoHelperVniStatus> helperVniStatus;
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> trunkMapTblMgr;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<VxlanL3Config> vxlanL3Config;
  Qit::Ptr<VxlanL3Status const> vxlanL3Status;
  Qit::Ptr<KeldaCentral::VxlanSliceConfig> vxlanSliceConfig;
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const> vlanPhyIntfStatusDir;
  Qit::Ptr<KeldaL3::VlanRoutingStatus const> vlanRoutingStatus;
  Qit::Ptr<KeldaL3::RoutingStatus const> routingStatus;
  Qit::U32 vfiForwarding = 0;
  Qit::Ptr<VfiConfigDir> vfiConfigDir;
  Qit::Ptr<SvpConfig> svpConfig;
  Qit::Ptr<SvpStatus const> svpStatus;
  Qit::Ptr<VlanXlateSvpConfigDir> vlanXlateSvpConfigDir;
  Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir> egrVlanXlateVxlanVfiConfigDir;
  Qit::Ptr<VlanSvpConfigDir> vlanSvpConfigDir;
  Qit::Ptr<VxlanL2State> vxlanL2State;
  Qit::Ptr<Bridging::Status> bridgingStatus;
  Qit::Ptr<KeldaL2MacAddrSmHelper> macHelper;
  Qit::Ptr<Mlag::Status const> mlagStatus;
  Qit::Ptr<OzoTypes::MacTable> routerMacTable;
  Qit::Ptr<Kelda::KeldaPortLearnStatus const> portLearnStatus;
  Qit::Ptr<KeldaCentral::SvpShimConfig const> svpShimConfig;
  Qit::Ptr<KeldaCentral::SvpShimStatus> svpShimStatus;
  Qit::Ptr<KeldaCommon::Qos::TrustStatus const> qosTrustStatus;
  Qit::Ptr<Bridging::Config const> bridgingConfig;
  Qit::Ptr<KeldaCentral::SCLagStatusDir const> scls;
  Qit::Ptr<Interface::FabricIntfStatusDir const> fabricStatus;
  Qit::Ptr<NativeVlanTrunkPortList const> nativeVlanList;
  Qit::Ptr<OzoHelper::OzoHelperVtep const> helperVtep;
};

class VxlanHelperVniSm : public OzoHelper::OzoHelperVniSm, public VxlanVniShowIf {
 public:
  class QitFcsd;
  class QitReactVxlanL3StatusEntryDir;
  class QitReactVlanSvpDir;
  class QitVlanPhyIntfStatusDir;
  class QitVlanRoutingStatus;
  class QitRoutingStatus;
  class QitSvpStatus;
  class QitRecircFeatureStatus;
  class QitPortLearnStatus;
  class QitSvpShimConfig;
  class QitQosTrustStatus;
  class QitBridgingConfig;
  class QitScls;
  class QitVlanConfig;
  class QitStatus;
  class QitNativeVlanList;
  class QitHelperVtep;

#define KELDAL2_VXLAN_HELPER_VNI_SM_ATTRS(A)                                                                 \
  A(RO, trunkMapTblMgr, TrunkMapTblMgr, ::Qit::Ptr<::KeldaCentral::PortTabWriteRequestDir>)                  \
  A(REACTOR, fcsd, Fcsd, ::KeldaCentral::FeatureAgentCommonSmData, QitFcsd)                                  \
  A(RO, vxlanL3Config, VxlanL3Config, ::Qit::Ptr<::KeldaL2::VxlanL3Config>)                                  \
  A(RO, vxlanL3Status, VxlanL3Status, ::Qit::Ptr<::KeldaL2::VxlanL3Status const>)                            \
  A(REACTOR, reactVxlanL3StatusEntryDir, ReactVxlanL3StatusEntryDir,                                         \
    ::KeldaCentral::VxlanL3StatusEntryDir const, QitReactVxlanL3StatusEntryDir)                              \
  A(REACTOR, reactVlanSvpDir, ReactVlanSvpDir, ::KeldaCentral::VlanSvpDir const, QitReactVlanSvpDir)         \
  A(RO, vxlanSliceConfig, VxlanSliceConfig, ::Qit::Ptr<::KeldaCentral::VxlanSliceConfig>)                    \
  A(REACTOR, vlanPhyIntfStatusDir, VlanPhyIntfStatusDir, ::VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const, \
    QitVlanPhyIntfStatusDir)                                                                                 \
  A(REACTOR, vlanRoutingStatus, VlanRoutingStatus, ::KeldaL3::VlanRoutingStatus const, QitVlanRoutingStatus) \
  A(REACTOR, routingStatus, RoutingStatus, ::KeldaL3::RoutingStatus const, QitRoutingStatus)                 \
  A(RO, vfiForwarding, VfiForwarding, ::Qit::U32, 0)                                                         \
  A(RO, vfiConfigDir, VfiConfigDir, ::Qit::Ptr<::KeldaL2::VfiConfigDir>)                                     \
  A(RO, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                                              \
  A(REACTOR, svpStatus, SvpStatus, ::KeldaL2::SvpStatus const, QitSvpStatus)                                 \
  A(RO, vlanXlateSvpConfigDir, VlanXlateSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanXlateSvpConfigDir>)          \
  A(RO, egrVlanXlateVxlanVfiConfigDir, EgrVlanXlateVxlanVfiConfigDir,                                        \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiConfigDir>)                                                    \
  A(RO, vlanSvpConfigDir, VlanSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanSvpConfigDir>)                         \
  A(RO, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                                     \
  A(RO, bridgingStatus, BridgingStatus, ::Qit::Ptr<::Bridging::Status>)                                      \
  A(RO, macHelper, MacHelper, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)                                 \
  A(RO, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                            \
  A(RO, routerMacTable, RouterMacTable, ::Qit::Ptr<::OzoTypes::MacTable>)                                    \
  A(REACTOR, recircFeatureStatus, RecircFeatureStatus, ::Lag::Recirc::RecircFeatureStatus const,             \
    QitRecircFeatureStatus)                                                                                  \
  A(REACTOR, portLearnStatus, PortLearnStatus, ::Kelda::KeldaPortLearnStatus const, QitPortLearnStatus)      \
  A(REACTOR, svpShimConfig, SvpShimConfig, ::KeldaCentral::SvpShimConfig const, QitSvpShimConfig)            \
  A(RO, svpShimStatus, SvpShimStatus, ::Qit::Ptr<::KeldaCentral::SvpShimStatus>)                             \
  A(REACTOR, qosTrustStatus, QosTrustStatus, ::KeldaCommon::Qos::TrustStatus const, QitQosTrustStatus)       \
  A(REACTOR, bridgingConfig, BridgingConfig, ::Bridging::Config const, QitBridgingConfig)                    \
  A(REACTOR, scls, Scls, ::KeldaCentral::SCLagStatusDir const, QitScls)                                      \
  A(INDEXED, vlanConfig, VlanConfig, ::Bridging::VlanId, ::Qit::Ptr<::Bridging::VlanConfig const>)           \
  A(INDEXED, status, Status, ::Nexo::IntfId, ::Qit::Ptr<::KeldaCentral::LagStatus const>)                    \
  A(RO, fabricStatus, FabricStatus, ::Qit::Ptr<::Interface::FabricIntfStatusDir const>)                      \
  A(REACTOR, nativeVlanList, NativeVlanList, ::KeldaL2::NativeVlanTrunkPortList const, QitNativeVlanList)    \
  A(REACTOR, helperVtep, HelperVtep, ::OzoHelper::OzoHelperVtep const, QitHelperVtep)                        \
  A(COLL, vniSm, VniSm, ::Qit::RbTreeMap, ::Bridging::VlanId, ::Qit::Ptr<::KeldaL2::VxlanVniSmIf>)           \
  A(SCALAR, routerMac, RouterMac, ::Nexo::EthAddr, )                                                         \
  A(SCALAR, virtualRouterMac, VirtualRouterMac, ::Nexo::EthAddr, )                                           \
  A(SCALAR, peerRouterMac, PeerRouterMac, ::Nexo::EthAddr, )                                                 \
  A(SCALAR, reNotCfgLogged, ReNotCfgLogged, bool, false)                                                     \
  A(SCALAR, recircIntf, RecircIntf, ::Nexo::IntfId, )                                                        \
  A(SCALAR, initialized, Initialized, bool, false)                                                           \
  A(OPERATION, handleInitialized, HandleInitialized)                                                         \
  A(NAMED_OP, handleVlanVniMap, HandleVlanVniMap, ("vlanId"), ::Bridging::VlanId)                            \
  A(NAMED_OP, handleVxlanL3Status, HandleVxlanL3Status, ("vfi"), ::Qit::U16)                                 \
  A(NAMED_OP, handleVlanEvent, HandleVlanEvent, ("vlanId"), ::Bridging::VlanId)                              \
  A(NAMED_OP, vlanAndVniMapValid, VlanAndVniMapValid, ("vlanId"), ::Bridging::VlanId)                        \
  A(NAMED_OP, deleteLagFromVlan, DeleteLagFromVlan, ("vlanId", "intf"), ::Bridging::VlanId, ::Nexo::IntfId)  \
  A(NAMED_OP, deleteAllLagsInVlan, DeleteAllLagsInVlan, ("vlanId"), ::Bridging::VlanId)                      \
  A(NAMED_OP, showVxlanVlans, ShowVxlanVlans, ("socket", "detail"), ::Qit::U32, bool)                        \
  A(NAMED_OP, showVxlanRoutingInfo, ShowVxlanRoutingInfo, ("socket"), ::Qit::U32)                            \
  A(NAMED_OP, handleVlanPhyIntfStatus, HandleVlanPhyIntfStatus, ("vlanId"), ::Bridging::VlanId)              \
  A(NAMED_OP, handleNativeTrunkPort, HandleNativeTrunkPort, ("pvKey"), ::KeldaCentral::PortVlanKey)          \
  A(NAMED_OP, handleVlanRoutingStatus, HandleVlanRoutingStatus, ("vlanId"), ::Qit::U32)                      \
  A(OPERATION, handleRouterMac, HandleRouterMac)                                                             \
  A(OPERATION, handleVirtualRouterMac, HandleVirtualRouterMac)                                               \
  A(OPERATION, handlePeerRouterMac, HandlePeerRouterMac)                                                     \
  A(NAMED_OP, handleVlanSvp, HandleVlanSvp, ("vlanId"), ::Bridging::VlanId)                                  \
  A(NAMED_OP, handlePortLearnStatus, HandlePortLearnStatus, ("intf"), ::Nexo::IntfId)                        \
  A(NAMED_OP, handlePortTrustStatus, HandlePortTrustStatus, ("intf"), ::Nexo::IntfId)                        \
  A(OPERATION, handleQosProfile, HandleQosProfile)                                                           \
  A(NAMED_OP, handleRecircFeature, HandleRecircFeature, ("feature"), ::Lag::Recirc::RecircFeature)           \
  A(NAMED_OP, handlePortToLag, HandlePortToLag, ("port"), ::Nexo::IntfId)                                    \
  A(NAMED_OP, handleLagToPort, HandleLagToPort, ("lag"), ::Nexo::IntfId)                                     \
  A(NAMED_OP, handleKeldaIntfToVpNative, HandleKeldaIntfToVpNative, ("intf"), ::Nexo::IntfId)                \
  A(NAMED_OP, handleKeldaIntfToVpTagged, HandleKeldaIntfToVpTagged, ("intf"), ::Nexo::IntfId)                \
  A(NAMED_OP, handleRemoteVtepSvpRequest, HandleRemoteVtepSvpRequest, ("vtepKey"),                           \
    ::KeldaCentral::RemoteVtepKey)                                                                           \
  A(NAMED_OP, handleRemoteVtepSvpStatus, HandleRemoteVtepSvpStatus, ("remoteVtepKey"),                       \
    ::KeldaCentral::RemoteVtepKey)                                                                           \
  A(OPERATION, verifyL2VxlanState, VerifyL2VxlanState)
  QIT_DECLARE(VxlanHelperVniSm, OzoHelper::OzoHelperVniSm, "KeldaL2::VxlanHelperVniSm",
              KELDAL2_VXLAN_HELPER_VNI_SM_ATTRS)
#undef KELDAL2_VXLAN_HELPER_VNI_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the helper (ending with its start-up) and switches its notifications on.
  static Qit::Ptr<VxlanHelperVniSm> VxlanHelperVniSmIs(VxlanHelperVniSmInputs const& in);
  // The same from the thirty-one inputs one by one, in the record's order.
  static Qit::Ptr<VxlanHelperVniSm> VxlanHelperVniSmIs(
      Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& helperVniConfig,
      Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& helperVniStatus,
      Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<VxlanL3Config> const& vxlanL3Config, Qit::Ptr<VxlanL3Status const> const& vxlanL3Status,
      Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
      Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const> const& vlanPhyIntfStatusDir,
      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
      Qit::Ptr<KeldaL3::RoutingStatus const> const& routingStatus, Qit::U32 vfiForwarding,
      Qit::Ptr<VfiConfigDir> const& vfiConfigDir, Qit::Ptr<SvpConfig> const& svpConfig,
      Qit::Ptr<SvpStatus const> const& svpStatus,
      Qit::Ptr<VlanXlateSvpConfigDir> const& vlanXlateSvpConfigDir,
      Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir> const& egrVlanXlateVxlanVfiConfigDir,
      Qit::Ptr<VlanSvpConfigDir> const& vlanSvpConfigDir, Qit::Ptr<VxlanL2State> const& vxlanL2State,
      Qit::Ptr<Bridging::Status> const& bridgingStatus, Qit::Ptr<KeldaL2MacAddrSmHelper> const& macHelper,
      Qit::Ptr<Mlag::Status const> const& mlagStatus, Qit::Ptr<OzoTypes::MacTable> const& routerMacTable,
      Qit::Ptr<Kelda::KeldaPortLearnStatus const> const& portLearnStatus,
      Qit::Ptr<KeldaCentral::SvpShimConfig const> const& svpShimConfig,
      Qit::Ptr<KeldaCentral::SvpShimStatus> const& svpShimStatus,
      Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& qosTrustStatus,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<KeldaCentral::SCLagStatusDir const> const& scls,
      Qit::Ptr<Interface::FabricIntfStatusDir const> const& fabricStatus,
      Qit::Ptr<NativeVlanTrunkPortList const> const& nativeVlanList,
      Qit::Ptr<OzoHelper::OzoHelperVtep const> const& helperVtep);
  ~VxlanHelperVniSm() override;

  // ---- lifecycle ----
  // Empties the rebuilt outputs, marks the helper initialized and replays the handlers.
  void handleInitialized();
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // ---- mirrored collections ----
  // The configuration the per-VLAN reactor of `vlan` watches (null when none), and the reactor.
  Qit::Ptr<Bridging::VlanConfig const> vlanConfig(Bridging::VlanId vlan) const;
  Qit::Ptr<QitVlanConfig> vlanConfigReactor(Bridging::VlanId vlan) const;
  std::size_t vlanConfigSize() const { return vlanConfig_.size(); }
  // Makes the per-VLAN reactor of the configuration's VLAN, or re-points it; a null configuration is the
  // framework's range error. By name the key must be the configuration's VLAN.
  Qit::Ptr<QitVlanConfig> vlanConfigIs(Qit::Ptr<Bridging::VlanConfig const> const& config);
  void vlanConfigIs(Bridging::VlanId vlan, Qit::Ptr<Bridging::VlanConfig const> const& config);
  // Retires and removes the reactor of `vlan`; the configuration it watched (null when none).
  Qit::Ptr<Bridging::VlanConfig const> vlanConfigDel(Bridging::VlanId vlan);
  void vlanConfigDelAll();
  // The same for the per-LAG reactors, keyed by the port-channel's interface.
  Qit::Ptr<KeldaCentral::LagStatus const> status(Nexo::IntfId const& lag) const;
  Qit::Ptr<QitStatus> statusReactor(Nexo::IntfId const& lag) const;
  std::map<Nexo::IntfId, Qit::Ptr<QitStatus>> const& statusReactors() const { return status_; }
  std::size_t statusSize() const { return status_.size(); }
  Qit::Ptr<QitStatus> statusIs(Qit::Ptr<KeldaCentral::LagStatus const> const& lagStatus);
  void statusIs(Nexo::IntfId const& lag, Qit::Ptr<KeldaCentral::LagStatus const> const& lagStatus);
  Qit::Ptr<KeldaCentral::LagStatus const> statusDel(Nexo::IntfId const& lag);
  void statusDelAll();
  // Brings the per-VLAN (per-LAG) reactors in step with `bridgingConfig` (`scls`), for one key or all.
  void vlanConfigInStep(Bridging::VlanId vlan);
  void vlanConfigInStep();
  void statusInStep(Nexo::IntfId const& lag);
  void statusInStep();

  // ---- VLAN to VNI map and member machines ----
  void handleVlanVniMap(Bridging::VlanId vlan) override;
  void handleVxlanL3Status(Qit::U16 vfi);
  bool vlanAndVniMapValid(Bridging::VlanId vlan) const;
  void handleVlanEvent(Bridging::VlanId vlan);
  void handleVlanPhyIntfStatus(Bridging::VlanId vlan);
  void handleVlanPhyIntfStatus();
  // The member machine of `vlan` (null when none); `vniSmIs` makes it when there is none.
  Qit::Ptr<VxlanVniSmIf> vniSmIs(Bridging::VlanId vlan);

  // ---- VLAN membership ----
  void deleteLagFromVlan(Bridging::VlanId vlan, Nexo::IntfId const& intf);
  void deleteAllLagsInVlan(Bridging::VlanId vlan);

  // ---- handlers that the later parts of the road fill ----
  void processVlanSvpPipeline(Bridging::VlanId vlan, bool enable);
  void handleNativeTrunkPort(KeldaCentral::PortVlanKey const& pvKey);
  void handleNativeTrunkPort();
  void handleVlanRoutingStatus(Qit::U32 vlanId);
  void handleVlanRoutingStatus();
  void handleRouterMac();
  void handleVirtualRouterMac();
  void handlePeerRouterMac();
  void handleVlanSvp(Bridging::VlanId vlan);
  void handleVlanSvp();
  void handlePortLearnStatus(Nexo::IntfId const& intf);
  void handlePortLearnStatus();
  void handlePortTrustStatus(Nexo::IntfId const& intf);
  void handlePortTrustStatus();
  void handleQosProfile();
  void handleRemoteVtepSvpRequest(KeldaCentral::RemoteVtepKey const& key);
  void handleRemoteVtepSvpRequest();
  void handleRemoteVtepSvpStatus(KeldaCentral::RemoteVtepKey const& key);
  void handleRemoteVtepSvpStatus();
  void handleRecircFeature(Lag::Recirc::RecircFeature feature);
  void handleRecircFeature();
  void handlePortToLag(Nexo::IntfId const& port);
  void handleLagToPort(Nexo::IntfId const& lag);
  void handleKeldaIntfToVpNative(Nexo::IntfId const& intf);
  void handleKeldaIntfToVpNative();
  void handleKeldaIntfToVpTagged(Nexo::IntfId const& intf);
  void handleKeldaIntfToVpTagged();

  // Whether the VLAN has a VNI configuration entry (its entry differs from the default one).
  bool vniConfigured(Bridging::VlanId vlan) const;

  // ---- debug views ----
  // "VXLAN_VLAN": every mapped VLAN, its VNI and VFI; with `detail` its flood index, VLAN SVP and interfaces.
  void showVxlanVlans(Qit::U32 socket, bool detail) override;
  // "VXLAN_ROUTING_INFO": the recirculation channel, the router MACs, the anygate VTEP and every answered
  // VLAN's SVP with the state of its router MAC entries.
  void showVxlanRoutingInfo(Qit::U32 socket) override;

  // ---- verification ----
  // Checks the helper's state against the records it must agree with; "Verifying Vni Helper Sm state",
  // then one report line per broken invariant.
  void verifyL2VxlanState() const;

  // ---- native VLANs ----
  // Makes (add) or withdraws `vpIndex` as the untagged virtual port of the key's port in its VLAN: in the
  // slice's native-VLAN map for a listed trunk port, else in the port's source trunk map entry.
  void configUntaggedMembership(KeldaCentral::PortVlanKey const& pvKey, Qit::U32 vpIndex, bool add);
  // The virtual port the port-table requests give the interface's source trunk map entry (0 when not valid).
  Qit::U32 readTrunkTableMap(Nexo::IntfId const& intf) const;

  // ---- VXLAN routing ----
  // The VLAN's SVP is announced to the layer-3 side / the layer-3 side has answered it.
  bool vlanSvpAnnounced(Bridging::VlanId vlan) const;
  bool vlanSvpAnswered(Bridging::VlanId vlan) const;
  // Adds (replacing) or removes the router MAC entry {mac, vlan} on the recirculation interface.
  void updateRouterMacEntry(Nexo::EthAddr const& mac, Bridging::VlanId vlan, bool add);
  void addRouterMacEntries(Bridging::VlanId vlan);
  void removeRouterMacEntries(Bridging::VlanId vlan);

  // ---- edge SVP requests ----
  // The learning action of an interface's requests (a port-channel's: its first member's): hardware
  // learning for learn status 0 or none, drop for 2, none otherwise.
  Qit::U8 getCmlFlags(Nexo::IntfId const& intf) const;
  // The QoS trust an interface's requests carry (a port-channel's: its first member's); all zero for none.
  KeldaCommon::Qos::PortTrustStatus getPortTrustStatus(Nexo::IntfId const& intf) const;

 protected:
  VxlanHelperVniSm(Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& helperVniConfig,
                   Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& helperVniStatus);

 private:
  // Reports one broken invariant of the verification.
  void verifyReport(std::string const& failure, std::string const& left, std::string const& right) const;
  // The chip port of an interface (module 64, port 1023 when it has none).
  KeldaCentral::KeldaPortId portIdOf(Nexo::IntfId const& intf) const;
  // Moves the entries of one router MAC address from `old` to `now` and stores `now`.
  void moveRouterMac(Nexo::EthAddr const& old, Nexo::EthAddr const& now,
                     void (VxlanHelperVniSm::*store)(Qit::Arg<Nexo::EthAddr>));
  // The remote VTEP request of a key: learning from the L2 state, class 2, the current DSCP profiles.
  RemoteVtepConfigEntry remoteVtepRequest(KeldaCentral::RemoteVtepKey const& key) const;
  // Records `newSvp` for the VTEP in `remoteVtepSvpList`, dropping its entry under `oldSvp`.
  void remoteVtepSvpRecorded(KeldaCentral::RemoteVtepKey const& key, Qit::U16 newSvp, Qit::U16 oldSvp);
  // Drops every reactor's back pointer and detaches it (the destructor's step 2).
  void detachReactors();
  // Every single reactor, in declaration order (absent ones null).
  std::vector<Qit::PtrInterface::NotifieeConst*> singleReactors() const;

  std::map<Bridging::VlanId, Qit::Ptr<QitVlanConfig>> vlanConfig_;
  std::map<Nexo::IntfId, Qit::Ptr<QitStatus>> status_;
  bool zombieState_ = false;
};

// The process-wide VFI manager's own verification, the last step of the helper's; the VFI manager's room
// installs it (while none is installed the step is traced and skipped).
using VfiStateVerifier = std::function<void()>;
VfiStateVerifier const& vfiStateVerifier();
void vfiStateVerifierIs(VfiStateVerifier verifier);

// The VNI bridging helper's trace facility, "L2VxlanSm".
Qit::TraceHandle& vxlanSmTrace();
// "KELDA_VXLAN_RECIRC_CHANNEL_NOT_CONFIGURED" and "KELDA_VXLAN_RECIRC_CHANNEL_CONFIGURED_RECOVERY": no
// recirculation channel for VXLAN routing, and one again; each once per episode.
Qit::LogHandle& vxlanRecircNotConfiguredLog();
Qit::LogHandle& vxlanRecircConfiguredRecoveryLog();

// Writes the SVP request of an edge interface in a VLAN: an ordinary edge port (learning from its learn
// status, its trust; `vxlanHelperVniSm` required) or the MLAG peer link (no learning, class 3). With VFI
// forwarding the interface's tagged and native VFI edge requests, else the (interface, VLAN) edge request
// with the VLAN's routing flags. An interface with no chip port or LAG gets nothing.
void doProgramEdgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan, bool peerLink,
                      Qit::Ptr<SvpConfig> const& svpConfig,
                      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
                      Qit::Ptr<VxlanHelperVniSm> const& vxlanHelperVniSm);
// Brings the VFI edge request of (intf, tagged) in line with the central library's assignment.
void handleKeldaIntfToVp(VxlanHelperVniSm* h, Nexo::IntfId const& intf, bool tagged);

// ---- the reactors ----
// Each holds a plain pointer back to the helper (cleared when the helper detaches it) and calls the
// helper's handler while it has one; a zombie reactor hears nothing (the framework's delivery rule). A
// reactor re-pointed to another non-null record replays the whole collection through its handler while it
// is active, since the new record may hold anything; the recirculation reactor replays also when it is
// attached, as its record is set only after the helper is made.

class VxlanHelperVniSm::QitFcsd : public KeldaCentral::FeatureAgentCommonSmData::Notifiee {
 public:
  QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void onPortToLag(Nexo::IntfId const& port) override;
  void onLagToPort(Nexo::IntfId const& lag) override;
  void onKeldaIntfToVirtualPortNative(Nexo::IntfId const& intf) override;
  void onKeldaIntfToVirtualPortNative() override;
  void onKeldaIntfToVirtualPortTagged(Nexo::IntfId const& intf) override;
  void onKeldaIntfToVirtualPortTagged() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitReactVxlanL3StatusEntryDir
    : public KeldaCentral::VxlanL3StatusEntryDir::NotifieeConst {
 public:
  QitReactVxlanL3StatusEntryDir(Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir const> const& n,
                                VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void onVxlanL3StatusEntry(Qit::U16 vfi) override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitReactVlanSvpDir : public KeldaCentral::VlanSvpDir::NotifieeConst {
 public:
  QitReactVlanSvpDir(Qit::Ptr<KeldaCentral::VlanSvpDir const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onVlanSvp(Bridging::VlanId vlan) override;
  void onVlanSvp() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitVlanPhyIntfStatusDir
    : public VlanPhyIntfStatusLib::VlanPhyIntfStatusDir::NotifieeConst {
 public:
  QitVlanPhyIntfStatusDir(Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const> const& n,
                          VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onStatus(Bridging::VlanId vlan) override;
  void onStatus() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitVlanRoutingStatus : public KeldaL3::VlanRoutingStatus::NotifieeConst {
 public:
  QitVlanRoutingStatus(Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onVlanRoutingState(Qit::U32 vlanId) override;
  void onVlanRoutingState() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitRoutingStatus : public KeldaL3::RoutingStatus::NotifieeConst {
 public:
  QitRoutingStatus(Qit::Ptr<KeldaL3::RoutingStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onRouterMac() override;
  void onVirtualRouterMac() override;
  void onPeerRouterMac() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitSvpStatus : public KeldaL2::SvpStatus::NotifieeConst {
 public:
  QitSvpStatus(Qit::Ptr<KeldaL2::SvpStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onRemoteVtepStatus(KeldaCentral::RemoteVtepKey const& key) override;
  void onRemoteVtepStatus() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitRecircFeatureStatus : public Lag::Recirc::RecircFeatureStatus::NotifieeConst {
 public:
  QitRecircFeatureStatus(Qit::Ptr<Lag::Recirc::RecircFeatureStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onFeatureToLag(Lag::Recirc::RecircFeature feature) override;
  void onFeatureToLag() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitPortLearnStatus : public Kelda::KeldaPortLearnStatus::NotifieeConst {
 public:
  QitPortLearnStatus(Qit::Ptr<Kelda::KeldaPortLearnStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onLearnStatus(Nexo::IntfId const& intf) override;
  void onLearnStatus() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitSvpShimConfig : public KeldaCentral::SvpShimConfig::NotifieeConst {
 public:
  QitSvpShimConfig(Qit::Ptr<KeldaCentral::SvpShimConfig const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onRemoteVtepConfig(KeldaCentral::RemoteVtepKey const& key) override;
  void onRemoteVtepConfig() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitQosTrustStatus : public KeldaCommon::Qos::TrustStatus::NotifieeConst {
 public:
  QitQosTrustStatus(Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onPortTrustStatus(Nexo::IntfId const& intf) override;
  void onPortTrustStatus() override;
  void onDscpTableProfile() override;
  void onDefDscpProfile() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitBridgingConfig : public Bridging::Config::NotifieeConst {
 public:
  QitBridgingConfig(Qit::Ptr<Bridging::Config const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  // Re-pointed to another configuration: every per-VLAN reactor is brought in step, no handler runs.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onVlanConfig(Bridging::VlanId vlan) override;
  void onVlanConfigqitImmediate() override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitScls : public KeldaCentral::SCLagStatusDir::NotifieeConst {
 public:
  QitScls(Qit::Ptr<KeldaCentral::SCLagStatusDir const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onStatus(Nexo::IntfId const& lag) override;
  void onStatusqitImmediate() override;

 private:
  VxlanHelperVniSm* h_;
};

// One per configured VLAN, on that VLAN's configuration: member removals reach the member machine.
class VxlanHelperVniSm::QitVlanConfig : public Bridging::VlanConfig::NotifieeConst {
 public:
  QitVlanConfig(Qit::Ptr<Bridging::VlanConfig const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  Qit::Ptr<Bridging::VlanConfig const> vlanConfig() const;
  // The VLAN of the watched configuration; 1 when it watches none.
  Bridging::VlanId fwkKey() const;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onIntf(Nexo::IntfId const& intf) override;
  void onIntfqitImmediate() override;
  void handleIntfConfig(Nexo::IntfId const& intf);
  void handleIntfConfig();
  void removeIntfConfig(Nexo::IntfId const& intf);
  // Retiring or reviving the reactor runs its VLAN's clean-up.
  void qitDoZombieReactors(bool zombie) override;
  void doCleanupOnVlanConfigDel();

 private:
  VxlanHelperVniSm* h_;
  Bridging::VlanId vlan_;
};

// One per port-channel status: its shared transmit interfaces.
class VxlanHelperVniSm::QitStatus : public KeldaCentral::LagStatus::NotifieeConst {
 public:
  QitStatus(Qit::Ptr<KeldaCentral::LagStatus const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  Qit::Ptr<KeldaCentral::LagStatus const> lagStatus() const;
  bool initialized() const { return initialized_; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onSharedTxIntf(Nexo::IntfId const& intf) override;
  void onSharedTxIntfqitImmediate() override;
  void handleSharedTxIntf(Nexo::IntfId const& intf);
  void handleSharedTxIntf();

 private:
  VxlanHelperVniSm* h_;
  bool initialized_ = false;
};

class VxlanHelperVniSm::QitNativeVlanList : public NativeVlanTrunkPortList::NotifieeConst {
 public:
  QitNativeVlanList(Qit::Ptr<NativeVlanTrunkPortList const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void onTrunkPortList(KeldaCentral::PortVlanKey const& pvKey) override;

 private:
  VxlanHelperVniSm* h_;
};

class VxlanHelperVniSm::QitHelperVtep : public OzoHelper::OzoHelperVtep::NotifieeConst {
 public:
  QitHelperVtep(Qit::Ptr<OzoHelper::OzoHelperVtep const> const& n, VxlanHelperVniSm* h);
  void ownerIs(VxlanHelperVniSm* h) { h_ = h; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onControllerClientL3Mode() override;

 private:
  VxlanHelperVniSm* h_;
};

}  // namespace KeldaL2
