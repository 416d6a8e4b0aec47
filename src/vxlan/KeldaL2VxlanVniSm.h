// KeldaL2::VxlanVniSm: the per-VLAN VXLAN member machine of chips that do not forward through VFIs.
//
// Role on the VXLAN road: the VNI bridging helper (`VxlanHelperVniSm`) makes one per VXLAN VLAN once the
// VLAN is mapped and has its flood index, and drops it when the mapping goes. The machine turns every member
// of its VLAN into an edge source virtual port (SVP): a physical port (from the VLAN's physical-interface
// status, through `addIntf`) or a port-channel (from the VLAN's bridging configuration, through
// `addIntfConfig`) gets an edge SVP request (written through the helper's `doProgramEdgeSvp` and served by
// the SVP manager inside the write, so its result is read right after), the edge maps of the VXLAN L2
// state, the layer-3 side's virtual-port list entry, an ingress translation entry {svp, tgid} where the
// member carries the VLAN tagged or on its trunk native VLAN, untagged membership through the helper
// otherwise, and its static MAC entries rewritten into their VXLAN form (`reformatMacs`). Removals,
// port-id and LAG-id replays, the withdrawal of LAGs and the clean-up undo or replay the same steps.
//
// Owns: its three reactors (the VLAN's physical-interface status, the common feature data, the VLAN's
// bridging configuration) and its two local maps: `portToLag` (member port -> its port-channel) and
// `lagToPort` (port-channel -> its member ports), neither notifying anybody. Borrows (counted): every other
// input; the helper by a plain pointer (it outlives its machines).
//
// Invariants: a member is programmed exactly when `port2EdgeSvpList` holds its (interface, VLAN); a LAG
// member never requests an SVP of its own (it takes its port-channel's); `lagToPort` keeps a port-channel's
// entry, empty, after its last member left, until the port-channel itself is withdrawn; nothing acts while
// `initialized` is false except `removeIntf`, `deleteLagFromVlan` and the additions they or the caller run.
// Every operation asserts that the chips do not forward through VFIs.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Ozo/OzoPortList.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingStatus.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/Mlag.h"
#include "Topology/TopologyLibrary.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"
#include "vxlan/KeldaL2VxlanL2State.h"
#include "vxlan/KeldaL2VxlanL3Bundles.h"

namespace KeldaL2 {

class VxlanVniSm : public VxlanVniSmIf {
 public:
  class QitVlanPhyIntfStatus;
  class QitFcsd;
  class QitVlanConfig;

#define KELDAL2_VXLAN_VNI_SM_ATTRS(A)                                                               \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1))                                  \
  A(REACTOR, vlanPhyIntfStatus, VlanPhyIntfStatus, ::VlanPhyIntfStatusLib::VlanPhyIntfStatus const, \
    QitVlanPhyIntfStatus)                                                                           \
  A(RO, vlanRoutingStatus, VlanRoutingStatus, ::Qit::Ptr<::KeldaL3::VlanRoutingStatus const>)       \
  A(RO, vxlanL3Config, VxlanL3Config, ::Qit::Ptr<::KeldaL2::VxlanL3Config>)                         \
  A(RO, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                                     \
  A(RO, svpStatus, SvpStatus, ::Qit::Ptr<::KeldaL2::SvpStatus const>)                               \
  A(RO, vlanXlateSvpConfigDir, VlanXlateSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanXlateSvpConfigDir>) \
  A(RO, vlanSvpConfigDir, VlanSvpConfigDir, ::Qit::Ptr<::KeldaL2::VlanSvpConfigDir>)                \
  A(RO, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                            \
  A(REACTOR, fcsd, Fcsd, ::KeldaCentral::FeatureAgentCommonSmData const, QitFcsd)                   \
  A(RO, bridgingStatus, BridgingStatus, ::Qit::Ptr<::Bridging::Status>)                             \
  A(RO, macHelper, MacHelper, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)                        \
  A(RO, mlagStatus, MlagStatus, ::Qit::Ptr<::Mlag::Status const>)                                   \
  A(REACTOR, vlanConfig, VlanConfig, ::Bridging::VlanConfig const, QitVlanConfig)                   \
  A(COLL, portToLag, PortToLag, ::Qit::HashMap, ::Nexo::IntfId, ::Nexo::IntfId)                     \
  A(COLL, lagToPort, LagToPort, ::Qit::HashMap, ::Nexo::IntfId, ::Ozo::OzoPortList)                 \
  A(SCALAR, initialized, Initialized, bool, false)                                                  \
  A(OPERATION, handleInitialized, HandleInitialized)                                                \
  A(NAMED_OP_KEYLESS, handleIntf, HandleIntf, ("intfId"), ::Nexo::IntfId)                           \
  A(NAMED_OP_KEYLESS, handleIntfConfig, HandleIntfConfig, ("intfId"), ::Nexo::IntfId)               \
  A(NAMED_OP, addIntf, AddIntf, ("intfId"), ::Nexo::IntfId)                                         \
  A(NAMED_OP, addIntfConfig, AddIntfConfig, ("intfId"), ::Nexo::IntfId)                             \
  A(NAMED_OP, requestEdgeVport, RequestEdgeVport, ("portVlanKey"), ::KeldaCentral::PortVlanKey)     \
  A(NAMED_OP, removeIntf, RemoveIntf, ("intfId"), ::Nexo::IntfId)                                   \
  A(NAMED_OP, deleteLagFromVlan, DeleteLagFromVlan, ("lagIntf"), ::Nexo::IntfId)                    \
  A(OPERATION, deleteAllLagsInVlan, DeleteAllLagsInVlan)                                            \
  A(NAMED_OP_KEYLESS, handleKeldaIntfToPortId, HandleKeldaIntfToPortId, ("intf"), ::Nexo::IntfId)   \
  A(NAMED_OP_KEYLESS, handleKeldaIntfToLag, HandleKeldaIntfToLag, ("intf"), ::Nexo::IntfId)         \
  A(OPERATION, doCleanup, DoCleanup)                                                                \
  A(NAMED_OP, reformatMacs, ReformatMacs, ("vlan", "vxlan", "intfId"), ::Bridging::VlanId, bool,    \
    ::Nexo::IntfId)
  QIT_DECLARE(VxlanVniSm, VxlanVniSmIf, "KeldaL2::VxlanVniSm", KELDAL2_VXLAN_VNI_SM_ATTRS)
#undef KELDAL2_VXLAN_VNI_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the machine, which starts itself (its constructor ends with `handleInitialized`).
  static Qit::Ptr<VxlanVniSm> VxlanVniSmIs(
      Bridging::VlanId vlanId, VxlanHelperVniSm* helperVniSmPtr,
      Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const& vlanPhyIntfStatus,
      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
      Qit::Ptr<VxlanL3Config> const& vxlanL3Config, Qit::Ptr<SvpConfig> const& svpConfig,
      Qit::Ptr<SvpStatus const> const& svpStatus,
      Qit::Ptr<VlanXlateSvpConfigDir> const& vlanXlateSvpConfigDir,
      Qit::Ptr<VlanSvpConfigDir> const& vlanSvpConfigDir, Qit::Ptr<VxlanL2State> const& vxlanL2State,
      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
      Qit::Ptr<Bridging::Status> const& bridgingStatus, Qit::Ptr<KeldaL2MacAddrSmHelper> const& macHelper,
      Qit::Ptr<Mlag::Status const> const& mlagStatus, Qit::Ptr<Bridging::VlanConfig const> const& vlanConfig);
  // The same from the bundle of inputs, in the same order (the helper's member-machine builder).
  static Qit::Ptr<VxlanVniSm> VxlanVniSmIs(VxlanVniSmInputs const& in);
  ~VxlanVniSm() override;

  // The owner, as given at construction.
  VxlanHelperVniSm* helperVniSmPtr() const { return helperVniSmPtr_; }

  // ---- start and the two sweeps (adding members) ----
  void handleInitialized();
  // The status sweep: flushes the VLAN's dynamic MACs, then every member port; one port: removed when it
  // left, else (re)added (an already programmed member is removed first).
  void handleIntf();
  void handleIntf(Nexo::IntfId const& intfId) override;
  // The configuration sweep: every configured port-channel is added (removals are the helper's business).
  void handleIntfConfig();
  void handleIntfConfig(Nexo::IntfId const& intfId);
  // One physical member port: its edge entries, translation entry or untagged membership, static MACs.
  void addIntf(Nexo::IntfId const& intfId);
  // One configured port-channel: its own SVP request, edge entries, translation entry, static MACs.
  void addIntfConfig(Nexo::IntfId const& intfId);
  // Writes the edge SVP request of a (member, VLAN): the MLAG peer link's as a peer-link SVP while MLAG is
  // active, any other as an ordinary one.
  void requestEdgeVport(KeldaCentral::PortVlanKey const& portVlanKey);

  // ---- removals, replays, clean-up ----
  void removeIntf(Nexo::IntfId const& intfId);
  void deleteLagFromVlan(Nexo::IntfId const& lagIntf) override;
  void deleteAllLagsInVlan() override;
  void handleKeldaIntfToPortId(Nexo::IntfId const& intf);
  void handleKeldaIntfToPortId();
  void handleKeldaIntfToLag(Nexo::IntfId const& intf);
  void handleKeldaIntfToLag();
  void doCleanup();

  // ---- static MACs ----
  // Removes and adds again every static host (entry type 4 or 6) of `intfId` in `vlan`, so that the MAC
  // side writes it in the form the edge maps now call for; `vxlan` only names the direction in the trace.
  void reformatMacs(Bridging::VlanId vlan, bool vxlan, Nexo::IntfId const& intfId);

  // The helper's view.
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> memberStatus() const override {
    return vlanPhyIntfStatus();
  }

 protected:
  explicit VxlanVniSm(VxlanVniSmInputs const& in);

 private:
  // The SVP the SVP manager holds for a key (65535: none).
  Qit::U16 edgeSvp(KeldaCentral::PortVlanKey const& key) const;

  VxlanHelperVniSm* helperVniSmPtr_;
};

// ---- the reactors ----
// Each calls its machine's handler while the machine has not retired it (a zombie reactor hears nothing).

class VxlanVniSm::QitVlanPhyIntfStatus : public VlanPhyIntfStatusLib::VlanPhyIntfStatus::NotifieeConst {
 public:
  QitVlanPhyIntfStatus(Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const& n, VxlanVniSm* sm);
  // Bound to another status: the full sweep.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onIntf(Nexo::IntfId const& intf) override;
  void onIntfqitImmediate() override;

 private:
  VxlanVniSm* sm_;
};

class VxlanVniSm::QitFcsd : public KeldaCentral::FeatureAgentCommonSmData::NotifieeConst {
 public:
  QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& n, VxlanVniSm* sm);
  // Bound to another feature data: both replays.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onKeldaIntfToPortId(Nexo::IntfId const& intf) override;
  void onKeldaIntfToPortIdqitImmediate() override;
  void onKeldaIntfToLag(Nexo::IntfId const& intf) override;
  void onKeldaIntfToLagqitImmediate() override;

 private:
  VxlanVniSm* sm_;
};

class VxlanVniSm::QitVlanConfig : public Bridging::VlanConfig::NotifieeConst {
 public:
  QitVlanConfig(Qit::Ptr<Bridging::VlanConfig const> const& n, VxlanVniSm* sm);
  // Bound to another configuration: the full sweep.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) override;
  void onIntf(Nexo::IntfId const& intf) override;
  void onIntfqitImmediate() override;

 private:
  VxlanVniSm* sm_;
};

}  // namespace KeldaL2
