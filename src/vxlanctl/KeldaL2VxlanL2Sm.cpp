/*
 * Carries out the numbered requests found on the VTEP helper by writing the slice configuration,
 * the VXLAN L2 state and the remote-VTEP entries, then copies the request number into the matching
 * status. Reactors on the helper and the MLAG status pass changes to the handlers, and
 * construction runs the helper's handlers once for requests already there. A request that needs
 * the L2 state or the SVP configuration sets a waiting flag, and the setters for those two records
 * run it later. Zero means no request, and no handler acts before the machine is initialized.
 */
#include "vxlanctl/KeldaL2VxlanL2Sm.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCommon/QosTrust.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "mcast/KeldaL2McastTypes.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vfimgr/KeldaL2VfiManager.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

namespace KeldaL2 {

// Gives the machine for access by name, or null when none was passed at construction. The link is
// fixed from then on, so the setter below refuses every value.
Qit::Ptr<Qit::GenericIf> VxlanL2Sm::byNameVtiStatusSm() const {
  return vtiStatusSm_ != nullptr ? Qit::genericIf(Qit::Ptr<VxlanVtiStatusSm>(vtiStatusSm_)) : nullptr;
}

void VxlanL2Sm::byNameVtiStatusSmIs(Qit::GenericIf const*) {
  Qit::GenericIf::throwOpNotSupportedException("vtiStatusSm", Qit::GenericIf::AttributeOp::set, false);
}

Qit::Ptr<Qit::GenericIf> VxlanL2Sm::byNameVxlanHelperVniSm() const {
  return vxlanHelperVniSm_ != nullptr ? Qit::genericIf(Qit::Ptr<VxlanHelperVniSm>(vxlanHelperVniSm_))
                                      : nullptr;
}

void VxlanL2Sm::byNameVxlanHelperVniSmIs(Qit::GenericIf const*) {
  Qit::GenericIf::throwOpNotSupportedException("vxlanHelperVniSm", Qit::GenericIf::AttributeOp::set, false);
}

namespace {

// The class id of every remote-VTEP SVP request.
constexpr Qit::U16 kRemoteVtepClassId = 2;

// The reactor is made a zombie before its link to the machine is cleared. Its callbacks test both,
// so a notification that comes during or after the teardown is dropped. A null reactor, for a
// source that was not given, is allowed.
template <class T>
void detach(Qit::Ptr<T> const& reactor) {
  if (!reactor) return;
  reactor->qitDoZombieReactors(true);
  reactor->vxlanL2SmIs(nullptr);
}

}  // namespace

// Notifications are switched on only once the object is fully built and held by a pointer.
Qit::Ptr<VxlanL2Sm> VxlanL2Sm::VxlanL2SmIs(
    Qit::Ptr<OzoHelper::OzoHelperVtep> const& helperVtep,
    Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
    Qit::Ptr<KeldaCentral::VxlanSliceStatus const> const& vxlanSliceStatus,
    Qit::Ptr<Mlag::Status const> const& mlagStatus, VxlanVtiStatusSm* vtiStatusSm,
    VxlanHelperVniSm* vxlanHelperVniSm) {
  Qit::Ptr<VxlanL2Sm> const sm = new VxlanL2Sm(helperVtep, vxlanSliceConfig, vxlanSliceStatus, mlagStatus,
                                               vtiStatusSm, vxlanHelperVniSm);
  sm->hasNotificationActiveIs(true);
  return sm;
}

VxlanL2Sm::VxlanL2Sm(Qit::Ptr<OzoHelper::OzoHelperVtep> const& helperVtep,
                     Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
                     Qit::Ptr<KeldaCentral::VxlanSliceStatus const> const& vxlanSliceStatus,
                     Qit::Ptr<Mlag::Status const> const& mlagStatus, VxlanVtiStatusSm* vtiStatusSm,
                     VxlanHelperVniSm* vxlanHelperVniSm)
    : vtiStatusSm_(vtiStatusSm), vxlanHelperVniSm_(vxlanHelperVniSm) {
  helperVtepIs(helperVtep);
  vxlanSliceConfigIs(vxlanSliceConfig);
  vxlanSliceStatusIs(vxlanSliceStatus);
  mlagStatusIs(mlagStatus);
  // Must stay last: the handlers use the helper and the slice configuration without a null test.
  // The L2 state and the SVP configuration come later through their setters, so learning and
  // cleanup requests found now are left waiting.
  handleInitialized();
}

VxlanL2Sm::~VxlanL2Sm() {
  detach(helperVtepReactor());
  detach(mlagStatusReactor());
}

// The reactors follow the machine's own setting; either may be absent.
void VxlanL2Sm::hasNotificationActiveIs(bool active) {
  VxlanL2SmIf::hasNotificationActiveIs(active);
  if (helperVtepReactor()) helperVtepReactor()->hasNotificationActiveIs(active);
  if (mlagStatusReactor()) mlagStatusReactor()->hasNotificationActiveIs(active);
}

void VxlanL2Sm::qitDoZombieReactors(bool zombie) {
  VxlanL2SmIf::qitDoZombieReactors(zombie);
  if (helperVtepReactor()) helperVtepReactor()->qitDoZombieReactors(zombie);
  if (mlagStatusReactor()) mlagStatusReactor()->qitDoZombieReactors(zombie);
}

// Setting the same state again replays nothing. Both this setter and svpConfigIs end in
// handleWaiting, so the two records may arrive in either order.
void VxlanL2Sm::vxlanL2StateIs(Qit::Ptr<VxlanL2State> const& state) {
  if (state == vxlanL2State_) return;
  vxlanL2State_ = state;
  handleWaiting();
}

void VxlanL2Sm::svpConfigIs(Qit::Ptr<SvpConfig> const& config) {
  if (config == svpConfig_) return;
  svpConfig_ = config;
  handleWaiting();
}

// No request waits for this data, so nothing is replayed; verifyL2VxlanState reads it when it
// runs.
void VxlanL2Sm::fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& data) { fcsd_ = data; }

void VxlanL2Sm::handleWaiting() {
  // Learning needs both; a cleanup only the L2 state.
  if (!vxlanL2State_) return;
  // The handlers read the request number again from the helper, so a request raised while waiting
  // is answered with its latest number. Each clears its own flag, so it runs once. If a disable
  // and an enable both wait, the enable runs second and learning ends up on.
  if (svpConfig_ && disableWaiting_) handleDataPathDisableConfig();
  if (svpConfig_ && enableWaiting_) handleDataPathEnableConfig();
  if (cleanupWaiting_) handleHwCleanupConfig();
}

void VxlanL2Sm::handleInitialized() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanL2Sm::handleInitialized()");
  BLINKLOG(8, "void KeldaL2::VxlanL2Sm::handleInitialized()");
  // Set before the handlers run, since each of them returns early on a machine that is not
  // initialized.
  initializedIs(true);
  handleHwInitConfig();
  handleDataPathDisableConfig();
  handleControllerClientL3Mode();
  handleDataPathEnableConfig();
  handleHwCleanupConfig();
}

void VxlanL2Sm::handleHwInitConfig() {
  Qit::U32 const config = helperVtep()->hwInitConfig();
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanL2Sm::handleHwInitConfig()"
             << " hwInit config: " << config << " hwInit status: " << helperVtep()->hwInitStatus());
  BLINKLOG(8, "void KeldaL2::VxlanL2Sm::handleHwInitConfig() hwInit config: %u hwInit status: %u", config,
           helperVtep()->hwInitStatus());
  if (!initialized() || config == 0) return;
  // VXLAN is enabled before the request number is copied into the status, so a matching status
  // means the write was made: request 3 leaves status 3. verifyL2VxlanState relies on the two
  // being equal. Meeting the same request again only repeats the same values.
  vxlanSliceConfig()->vxlanEnabledIs(true);
  helperVtep()->hwInitStatusIs(config);
}

void VxlanL2Sm::handleHwCleanupConfig() {
  Qit::U32 const config = helperVtep()->hwCleanupConfig();
  Qit::U32 const status = helperVtep()->hwCleanupStatus();
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanL2Sm::handleHwCleanupConfig()"
             << " hwCleanup config " << config << " hwCleanup status " << status);
  BLINKLOG(8, "void KeldaL2::VxlanL2Sm::handleHwCleanupConfig() hwCleanup config %u hwCleanup status %u",
           config, status);
  // With request 3 and status 2 the cleanup runs and leaves status 3; met again, 3 <= 3 skips it.
  // Without that test, binding the helper anew would replay an old cleanup right after the init
  // handler and switch VXLAN off again.
  if (!initialized() || config == 0) return;
  // Each cleanup request is answered once; a helper met again (rebound) may carry its answer already.
  if (config <= status) {
    QTRACE(vxlanSmTrace(), 5,
           "handleHwCleanupConfig"
               << " request " << config << " already answered with " << status << ": skipped");
    return;
  }
  if (!vxlanL2State()) {
    QTRACE(vxlanSmTrace(), 1,
           "handleHwCleanupConfig"
               << " request " << config << " waits for the VXLAN L2 state");
    // Only the fact that a cleanup waits is kept, not its number. The status stays behind the
    // request until vxlanL2StateIs brings the state.
    cleanupWaiting_ = true;
    return;
  }
  cleanupWaiting_ = false;
  // The cleanup also takes back a learning disable, in the L2 state and the slice configuration
  // alike, so that the next start does not inherit it.
  vxlanL2State()->dataPathLearningDisabledIs(false);
  vxlanSliceConfig()->dataPathLearningDisabledIs(false);
  vxlanSliceConfig()->vxlanEnabledIs(false);
  helperVtep()->hwCleanupStatusIs(config);
}

void VxlanL2Sm::handleDataPathDisableConfig() { handleDataPathConfig(true); }
void VxlanL2Sm::handleDataPathEnableConfig() { handleDataPathConfig(false); }

// One body serves both directions: the flag chooses the request counter, the waiting flag, the
// status and the learning mode. The two counters are independent, and the value written follows
// the handler that ran last.
void VxlanL2Sm::handleDataPathConfig(bool disable) {
  char const* const name = disable ? "handleDataPathDisableConfig" : "handleDataPathEnableConfig";
  if (!initialized()) {
    QTRACE(vxlanSmTrace(), 8, name << " VxlanL2Sm Not initialized");
    return;
  }
  Qit::U32 const n =
      disable ? helperVtep()->dataPathLearningDisableConfig() : helperVtep()->dataPathLearningEnableConfig();
  if (disable) {
    QTRACE(vxlanSmTrace(), 8,
           "handleDataPathDisableConfig"
               << " dataPathLearningDisable config " << n);
  } else {
    QTRACE(vxlanSmTrace(), 8,
           "void KeldaL2::VxlanL2Sm::handleDataPathEnableConfig()"
               << " dataPathLearningEnable config " << n);
  }
  if (n == 0) {
    QTRACE(
        vxlanSmTrace(), 8,
        name << (disable ? " dataPathLearningDisableConfig == 0 " : " dataPathLearningEnableConfig == 0 "));
    return;
  }
  // A reference, so that the lines below set and clear the flag of this direction only.
  bool& waiting = disable ? disableWaiting_ : enableWaiting_;
  if (!vxlanL2State() || !svpConfig()) {
    QTRACE(vxlanSmTrace(), 1,
           name << " request " << n << " waits for the VXLAN L2 state and the SVP configuration");
    waiting = true;
    return;
  }
  waiting = false;
  // The L2 state and the slice configuration each hold a copy of the setting, and both must be
  // written together to agree.
  vxlanL2State()->dataPathLearningDisabledIs(disable);
  vxlanSliceConfig()->dataPathLearningDisabledIs(disable);
  if (disable)
    helperVtep()->dataPathLearningDisableStatusIs(n);
  else
    helperVtep()->dataPathLearningEnableStatusIs(n);

  // Both profiles stay 0 when there is no VNI helper machine or it has no QoS trust status.
  Qit::U32 dscpTableProfile = 0;
  Qit::U32 defDscpProfile = 0;
  if (vxlanHelperVniSm() && vxlanHelperVniSm()->qosTrustStatus()) {
    dscpTableProfile = vxlanHelperVniSm()->qosTrustStatus()->dscpTableProfile();
    defDscpProfile = vxlanHelperVniSm()->qosTrustStatus()->defDscpProfile();
  }
  Qit::U8 const cml = disable ? cmlNone : cmlHwLearn;
  // The keys first: the SVP manager's reaction to one rewrite must not move the walk.
  std::vector<KeldaCentral::RemoteVtepKey> keys;
  keys.reserve(svpConfig()->remoteVtepConfigSize());
  for (auto it = svpConfig()->remoteVtepConfigIteratorConst(); it; ++it) keys.push_back(it.key());
  for (KeldaCentral::RemoteVtepKey const& key : keys) {
    // This replaces the whole entry under the key, so the class id and both profiles are given
    // again along with the new learning mode. With no remote VTEPs the loop does nothing.
    svpConfig()->remoteVtepConfigIs(
        RemoteVtepConfigEntry(key, cml, kRemoteVtepClassId, dscpTableProfile, defDscpProfile));
  }
}

void VxlanL2Sm::handleControllerClientL3Mode() {
  if (!initialized()) {
    QTRACE(vxlanSmTrace(), 8,
           "handleControllerClientL3Mode"
               << " VxlanL2Sm Not initialized");
    return;
  }
  // The mode is a plain setting, not a numbered request: false is written through like true, and
  // no status is answered.
  bool const mode = helperVtep()->controllerClientL3Mode();
  QTRACE(vxlanSmTrace(), 8,
         "handleControllerClientL3Mode"
             << " controllerClientL3Mode is: " << (mode ? 1 : 0));
  vxlanSliceConfig()->controllerClientL3ModeIs(mode);
}

void VxlanL2Sm::verifyL2VxlanState() const {
  std::cerr << "Verifying Vxlan L2 state" << std::endl;
  Qit::U32 const status = helperVtep()->hwInitStatus();
  Qit::U32 const config = helperVtep()->hwInitConfig();
  // An init request not yet answered counts as a failure: request 2 with status 1 prints "( 1 != 2
  // )". With SIMULATION_VMID set in the environment it throws and the checks below are not
  // reached; otherwise the line is also stored in the verify data, if there is any, and checking
  // goes on.
  if (status != config) {
    std::string const line = "Failed(helperVtep()->hwInitStatus() != helperVtep()->hwInitConfig() ), ( " +
                             std::to_string(status) + " != " + std::to_string(config) + " )";
    std::cerr << line << std::endl;
    if (std::getenv("SIMULATION_VMID") != nullptr) Qit::throwInternalException("verifyL2VxlanState");
    if (fcsd() && fcsd()->verifyData())
      fcsd()->verifyData()->updateCliVerifyOutput("void KeldaL2::VxlanL2Sm::verifyL2VxlanState() const",
                                                  line);
  }
  if (vtiStatusSm()) vtiStatusSm()->verifyL2VxlanState();
  if (vxlanHelperVniSm()) vxlanHelperVniSm()->verifyL2VxlanState();
  // A cast of a null pointer gives null, so a manager that does not exist, or is of another type,
  // is passed over.
  if (auto const* m = dynamic_cast<VfiManager const*>(vfiManager.ptr())) m->verifyState();
  if (auto const* m = dynamic_cast<VlanXlateManager const*>(vlanXlateManager.ptr())) m->verifyState();
  if (auto const* m = dynamic_cast<EgrVlanXlateManager const*>(egrVlanXlateManager.ptr())) m->verifyState();
  if (auto const* m = dynamic_cast<SvpManager const*>(svpManager.ptr())) m->verifyState();
  std::cerr << "Completed Vxlan L2 state verification" << std::endl;
}

void VxlanL2Sm::showSoftwareVxlanDebugInfo(Qit::U32) const {
  std::cerr << "Vxlan L2 Debug Info" << std::endl;
  std::cerr.flush();
}

void VxlanL2Sm::showSoftwareVxlanDebugInfo(Qit::U32 socket) {
  // The cast to const picks the const overload; without it this method would call itself without
  // end.
  static_cast<VxlanL2Sm const*>(this)->showSoftwareVxlanDebugInfo(socket);
}

// ---- reactors ----

VxlanL2Sm::QitHelperVtep::QitHelperVtep(Qit::Ptr<OzoHelper::OzoHelperVtep const> const& helper, VxlanL2Sm* sm)
    : NotifieeConst(sm), sm_(sm) {
  // Calls the base class's setter by its qualified name, so binding at construction runs no
  // handler; the machine's handleInitialized does that once everything is set.
  OzoHelper::OzoHelperVtep::NotifieeConst::notifierIs(helper);
}

void VxlanL2Sm::QitHelperVtep::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& helper) {
  // Binding the same helper again replays nothing, and a null helper only ends the watch.
  if (helper.ptr() == qitNotifier()) return;
  OzoHelper::OzoHelperVtep::NotifieeConst::notifierIs(helper);
  if (!helper) return;
  // Every request the new helper carries, re-testing the zombie state before each handler.
  using Handler = void (VxlanL2Sm::*)();
  // The init handler comes before cleanup, and disable before enable, so with both learning
  // requests present the enable is applied last.
  for (Handler h : {&VxlanL2Sm::handleHwInitConfig, &VxlanL2Sm::handleHwCleanupConfig,
                    &VxlanL2Sm::handleDataPathDisableConfig, &VxlanL2Sm::handleDataPathEnableConfig,
                    &VxlanL2Sm::handleControllerClientL3Mode}) {
    if (qitZombie() || !sm_) return;
    (sm_->*h)();
  }
}

void VxlanL2Sm::QitHelperVtep::onHwInitConfig() {
  if (!qitZombie() && sm_) sm_->handleHwInitConfig();
}
void VxlanL2Sm::QitHelperVtep::onHwCleanupConfig() {
  if (!qitZombie() && sm_) sm_->handleHwCleanupConfig();
}
void VxlanL2Sm::QitHelperVtep::onDataPathLearningDisableConfig() {
  if (!qitZombie() && sm_) sm_->handleDataPathDisableConfig();
}
void VxlanL2Sm::QitHelperVtep::onDataPathLearningEnableConfig() {
  if (!qitZombie() && sm_) sm_->handleDataPathEnableConfig();
}
void VxlanL2Sm::QitHelperVtep::onControllerClientL3Mode() {
  if (!qitZombie() && sm_) sm_->handleControllerClientL3Mode();
}

VxlanL2Sm::QitMlagStatus::QitMlagStatus(Qit::Ptr<Mlag::Status const> const& status, VxlanL2Sm* sm)
    : NotifieeConst(sm), sm_(sm) {
  Mlag::Status::NotifieeConst::notifierIs(status);
}

void VxlanL2Sm::QitMlagStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& status) {
  // As with the helper, the same status is ignored and a null one only unbinds. A new one calls
  // the handler once, which stands for both the MLAG state and the peer link.
  if (status.ptr() == qitNotifier()) return;
  Mlag::Status::NotifieeConst::notifierIs(status);
  if (status && !qitZombie() && sm_) sm_->handlePeerLinkIntfOrMlagState();
}

// Both MLAG notifications lead to the same handler, so it must cope with either of the two having
// changed.
void VxlanL2Sm::QitMlagStatus::onMlagState() {
  if (!qitZombie() && sm_) sm_->handlePeerLinkIntfOrMlagState();
}
void VxlanL2Sm::QitMlagStatus::onPeerLinkIntf() {
  if (!qitZombie() && sm_) sm_->handlePeerLinkIntfOrMlagState();
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanL2Sm, "KeldaL2::VxlanL2Sm", "Qit::PtrInterface")
