// KeldaL2::VxlanL2Sm: the switch-wide VXLAN layer-2 control machine.
//
// Role on the VXLAN road: the forwarding library's VTEP machine asks for work on the VTEP helper through
// pairs of counters (a request counts as answered when its status counter holds the request's value). This
// machine answers them:
//   hardware init        VXLAN switched on in the slice configuration
//   hardware cleanup     VXLAN switched off there, data-path learning switched back on
//   learning disable / enable   the learning flag of the slice configuration and the VXLAN L2 state set, and
//                        every remote-VTEP SVP request posted again with CML flags 0 / 8, class id 2 and
//                        the current DSCP profiles (the SVP manager reprograms each changed request)
//   controller client L3 mode   copied to the slice configuration
// It also follows the MLAG status for the peer link's edge SVPs, runs the top-level VXLAN verification
// ("Verifying Vxlan L2 state" ... "Completed Vxlan L2 state verification") and serves "VXLAN_DEBUG_STATE".
//
// Made once by the unicast agent's VXLAN start-up after the VTEP helper, the VNI bridging helper and the VTI
// status machine; construction ends with `handleInitialized`, which answers what the helper already asks.
// The VXLAN L2 state, the SVP configuration and the common data are given afterwards: a learning or cleanup
// request that finds the state or the SVP configuration missing waits (traced) and is answered once both are
// given. A cleanup request the helper already answered (a rebind to a helper that answered it) is skipped
// with a trace. Everything runs on the host's event loop.
//
// Owns: its two reactors (each holding a plain back pointer, cleared when the machine goes). Borrows
// (counted): the helper, the slice records, the MLAG status, the L2 state, the SVP configuration, the common
// data; (plain) the VTI status machine and the VNI bridging helper, which the agent keeps for longer.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/VxlanSliceConfig.h"
#include "Ozo/OzoHelperVtep.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/ObjectRef.h"
#include "Qit/QitType.h"
#include "Records/Mlag.h"
#include "common/KeldaL2CliTargets.h"
#include "svp/KeldaL2SvpRecords.h"
#include "unicast/KeldaL2UnicastMachines.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace KeldaL2 {

class VxlanVtiStatusSm;
class VxlanHelperVniSm;

class VxlanL2Sm : public VxlanL2SmIf, public VxlanL2ShowIf {
 public:
  class QitHelperVtep;
  class QitMlagStatus;

#define KELDAL2_VXLAN_L2_SM_ATTRS(A)                                                            \
  A(REACTOR, helperVtep, HelperVtep, ::OzoHelper::OzoHelperVtep, QitHelperVtep)                 \
  A(RO, vxlanSliceConfig, VxlanSliceConfig, ::Qit::Ptr<::KeldaCentral::VxlanSliceConfig>)       \
  A(RO, vxlanSliceStatus, VxlanSliceStatus, ::Qit::Ptr<::KeldaCentral::VxlanSliceStatus const>) \
  A(REACTOR, mlagStatus, MlagStatus, ::Mlag::Status const, QitMlagStatus)                       \
  A(PROPERTY, vxlanL2State, VxlanL2State, ::Qit::Ptr<::KeldaL2::VxlanL2State>)                  \
  A(PROPERTY, svpConfig, SvpConfig, ::Qit::Ptr<::KeldaL2::SvpConfig>)                           \
  A(PROPERTY, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)           \
  A(OBJECT_REF, vtiStatusSm, VtiStatusSm)                                                       \
  A(OBJECT_REF, vxlanHelperVniSm, VxlanHelperVniSm)                                             \
  A(SCALAR, currentPeerLinkIntfId, CurrentPeerLinkIntfId, ::Nexo::IntfId, )                     \
  A(SCALAR, initialized, Initialized, bool, false)                                              \
  A(OPERATION, handlePeerLinkIntfOrMlagState, HandlePeerLinkIntfOrMlagState)                    \
  A(OPERATION, handleHwInitConfig, HandleHwInitConfig)                                          \
  A(OPERATION, handleHwCleanupConfig, HandleHwCleanupConfig)                                    \
  A(OPERATION, handleDataPathDisableConfig, HandleDataPathDisableConfig)                        \
  A(OPERATION, handleDataPathEnableConfig, HandleDataPathEnableConfig)                          \
  A(OPERATION, handleControllerClientL3Mode, HandleControllerClientL3Mode)                      \
  A(OPERATION, verifyL2VxlanState, VerifyL2VxlanState)                                          \
  A(NAMED_OP, showSoftwareVxlanDebugInfo, ShowSoftwareVxlanDebugInfo, ("socket"), ::Qit::U32)   \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(VxlanL2Sm, VxlanL2SmIf, "KeldaL2::VxlanL2Sm", KELDAL2_VXLAN_L2_SM_ATTRS)
#undef KELDAL2_VXLAN_L2_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the machine (construction ends with handleInitialized), then switches notification
  // on for it and its reactors.
  static Qit::Ptr<VxlanL2Sm> VxlanL2SmIs(
      Qit::Ptr<OzoHelper::OzoHelperVtep> const& helperVtep,
      Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
      Qit::Ptr<KeldaCentral::VxlanSliceStatus const> const& vxlanSliceStatus,
      Qit::Ptr<Mlag::Status const> const& mlagStatus, VxlanVtiStatusSm* vtiStatusSm,
      VxlanHelperVniSm* vxlanHelperVniSm);
  VxlanL2Sm(Qit::Ptr<OzoHelper::OzoHelperVtep> const& helperVtep,
            Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
            Qit::Ptr<KeldaCentral::VxlanSliceStatus const> const& vxlanSliceStatus,
            Qit::Ptr<Mlag::Status const> const& mlagStatus, VxlanVtiStatusSm* vtiStatusSm,
            VxlanHelperVniSm* vxlanHelperVniSm);
  ~VxlanL2Sm() override;
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // The inputs given after construction: the same pointer again changes nothing; a request waiting for
  // them is answered once the L2 state and the SVP configuration are both there.
  Qit::Ptr<VxlanL2State> const& vxlanL2State() const { return vxlanL2State_; }
  void vxlanL2StateIs(Qit::Ptr<VxlanL2State> const& state) override;
  Qit::Ptr<SvpConfig> const& svpConfig() const { return svpConfig_; }
  void svpConfigIs(Qit::Ptr<SvpConfig> const& config);
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd() const { return fcsd_; }
  void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& data);

  VxlanVtiStatusSm* vtiStatusSm() const { return vtiStatusSm_; }
  VxlanHelperVniSm* vxlanHelperVniSm() const { return vxlanHelperVniSm_; }
  // By name the two machines read as themselves; they are fixed at construction.
  Qit::Ptr<Qit::GenericIf> byNameVtiStatusSm() const;
  void byNameVtiStatusSmIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::GenericIf> byNameVxlanHelperVniSm() const;
  void byNameVxlanHelperVniSmIs(Qit::GenericIf const* value);

  void handleInitialized();
  void handleHwInitConfig();
  void handleHwCleanupConfig();
  void handleDataPathDisableConfig();
  void handleDataPathEnableConfig();
  void handleControllerClientL3Mode();
  // The MLAG peer link's edge SVPs follow the MLAG state and the peer-link interface.
  void handlePeerLinkIntfOrMlagState();

  void verifyL2VxlanState() const;
  // "VXLAN_DEBUG_STATE": the heading on standard error; the requester's socket gets nothing.
  void showSoftwareVxlanDebugInfo(Qit::U32 socket) const;
  void showSoftwareVxlanDebugInfo(Qit::U32 socket) override;

 private:
  // Learning disable (true) or enable (false).
  void handleDataPathConfig(bool disable);
  // Answers the requests that waited for the L2 state or the SVP configuration.
  void handleWaiting();

  Qit::Ptr<VxlanL2State> vxlanL2State_;
  Qit::Ptr<SvpConfig> svpConfig_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd_;
  VxlanVtiStatusSm* vtiStatusSm_;
  VxlanHelperVniSm* vxlanHelperVniSm_;
  bool disableWaiting_ = false;
  bool enableWaiting_ = false;
  bool cleanupWaiting_ = false;
};

// Watches the VTEP helper's requests; pointed at another helper it replays every handler.
class VxlanL2Sm::QitHelperVtep : public OzoHelper::OzoHelperVtep::NotifieeConst {
 public:
  QitHelperVtep(Qit::Ptr<OzoHelper::OzoHelperVtep const> const& helper, VxlanL2Sm* sm);
  VxlanL2Sm* vxlanL2Sm() const { return sm_; }
  void vxlanL2SmIs(VxlanL2Sm* sm) { sm_ = sm; }
  using OzoHelper::OzoHelperVtep::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& helper) override;
  void onHwInitConfig() override;
  void onHwCleanupConfig() override;
  void onDataPathLearningDisableConfig() override;
  void onDataPathLearningEnableConfig() override;
  void onControllerClientL3Mode() override;

 private:
  VxlanL2Sm* sm_;
};

// Watches the MLAG state and the peer-link interface.
class VxlanL2Sm::QitMlagStatus : public Mlag::Status::NotifieeConst {
 public:
  QitMlagStatus(Qit::Ptr<Mlag::Status const> const& status, VxlanL2Sm* sm);
  VxlanL2Sm* vxlanL2Sm() const { return sm_; }
  void vxlanL2SmIs(VxlanL2Sm* sm) { sm_ = sm; }
  using Mlag::Status::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& status) override;
  void onMlagState() override;
  void onPeerLinkIntf() override;

 private:
  VxlanL2Sm* sm_;
};

}  // namespace KeldaL2
