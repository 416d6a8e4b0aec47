// The VNI bridging helper's reactors: each turns a change of its watched record into a call of the helper's
// handler (by key for one changed entry, the whole-collection form for many), while it has a helper.
#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"
#include "Records/Nexo.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// Connects watched records to the helper: a constructor attaches the reactor to its record, and
// the callbacks forward to h_ only while it is set. Many reactors override notifierIs to ignore a
// repeated record and, after a move to another one, to replay the whole-collection handler,
// because entries already in the new record would otherwise go unnoticed. The bridging and
// port-channel reactors instead have the helper bring its per-VLAN and per-LAG reactors in step.
// Those two do work of their own: one passes on member removals, the other rewrites virtual port
// entries when the native VLANs of two port-channels differ.
template <class N>
Qit::Ptr<Qit::PtrInterface const> asNotifier(Qit::Ptr<N> const& n) {
  return Qit::Ptr<Qit::PtrInterface const>(n.ptr());
}

// Whether the reactor's callbacks would be delivered now (the framework's rule: not a zombie, notifications
// on); a replay runs its handlers only then.
bool active(Qit::PtrInterface::NotifieeConst const& r) { return !r.qitZombie() && r.hasNotificationActive(); }

}  // namespace

// ---- QitFcsd ----

VxlanHelperVniSm::QitFcsd::QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& n,
                                   VxlanHelperVniSm* h)
    : Notifiee(h), h_(h) {
  Notifiee::notifierIs(asNotifier(n));
}
// The two LAG callbacks differ in what their key names: the member port here, the port-channel in
// onLagToPort. Each goes to its own handler, so the keys must not be swapped.
void VxlanHelperVniSm::QitFcsd::onPortToLag(Nexo::IntfId const& port) {
  if (h_) h_->handlePortToLag(port);
}
void VxlanHelperVniSm::QitFcsd::onLagToPort(Nexo::IntfId const& lag) {
  if (h_) h_->handleLagToPort(lag);
}
void VxlanHelperVniSm::QitFcsd::onKeldaIntfToVirtualPortNative(Nexo::IntfId const& intf) {
  if (h_) h_->handleKeldaIntfToVpNative(intf);
}
void VxlanHelperVniSm::QitFcsd::onKeldaIntfToVirtualPortNative() {
  if (h_) h_->handleKeldaIntfToVpNative();
}
void VxlanHelperVniSm::QitFcsd::onKeldaIntfToVirtualPortTagged(Nexo::IntfId const& intf) {
  if (h_) h_->handleKeldaIntfToVpTagged(intf);
}
void VxlanHelperVniSm::QitFcsd::onKeldaIntfToVirtualPortTagged() {
  if (h_) h_->handleKeldaIntfToVpTagged();
}

// ---- the layer-3 status reactors ----

VxlanHelperVniSm::QitReactVxlanL3StatusEntryDir::QitReactVxlanL3StatusEntryDir(
    Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
// Serves a new, a changed and a removed entry alike. The handler checks whether the VFI is still
// in the directory and then completes or undoes the VLAN.
void VxlanHelperVniSm::QitReactVxlanL3StatusEntryDir::onVxlanL3StatusEntry(Qit::U16 vfi) {
  if (h_) h_->handleVxlanL3Status(vfi);
}

VxlanHelperVniSm::QitReactVlanSvpDir::QitReactVlanSvpDir(Qit::Ptr<KeldaCentral::VlanSvpDir const> const& n,
                                                         VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  // The qualified call goes to the base class and passes by this class's own notifierIs, so
  // construction attaches without replaying anything. The constructors below that have an override
  // do the same.
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitReactVlanSvpDir::onVlanSvp(Bridging::VlanId vlan) {
  if (h_) h_->handleVlanSvp(vlan);
}
void VxlanHelperVniSm::QitReactVlanSvpDir::onVlanSvp() {
  if (h_) h_->handleVlanSvp();
}
void VxlanHelperVniSm::QitReactVlanSvpDir::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  // Setting the record that is already watched must not replay every entry, so it returns before
  // the base class is called.
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  // A null notifier only detaches; there is nothing to replay from it.
  if (!h_ || !notifier) return;
  // Tested after the base call, so the replay depends on the state the reactor has once it is
  // attached to the new record.
  if (active(*this)) h_->handleVlanSvp();
}

// ---- VLAN status, routing ----

VxlanHelperVniSm::QitVlanPhyIntfStatusDir::QitVlanPhyIntfStatusDir(
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitVlanPhyIntfStatusDir::onStatus(Bridging::VlanId vlan) {
  if (h_) h_->handleVlanPhyIntfStatus(vlan);
}
// The whole-collection form runs handleVlanEvent for each VLAN in the directory, which may drop or
// create member machines.
void VxlanHelperVniSm::QitVlanPhyIntfStatusDir::onStatus() {
  if (h_) h_->handleVlanPhyIntfStatus();
}
void VxlanHelperVniSm::QitVlanPhyIntfStatusDir::notifierIs(
    Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // The handler walks the helper's own vlanPhyIntfStatusDir(), not the notifier given here, so the
  // helper must already hold the new directory when the reactor is moved to it.
  if (active(*this)) h_->handleVlanPhyIntfStatus();
}

VxlanHelperVniSm::QitVlanRoutingStatus::QitVlanRoutingStatus(
    Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
// The key is a plain number here, not a Bridging::VlanId as in the neighbouring reactors, and it
// is handed on unchanged.
void VxlanHelperVniSm::QitVlanRoutingStatus::onVlanRoutingState(Qit::U32 vlanId) {
  if (h_) h_->handleVlanRoutingStatus(vlanId);
}
void VxlanHelperVniSm::QitVlanRoutingStatus::onVlanRoutingState() {
  if (h_) h_->handleVlanRoutingStatus();
}
void VxlanHelperVniSm::QitVlanRoutingStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  if (active(*this)) h_->handleVlanRoutingStatus();
}

VxlanHelperVniSm::QitRoutingStatus::QitRoutingStatus(Qit::Ptr<KeldaL3::RoutingStatus const> const& n,
                                                     VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitRoutingStatus::onRouterMac() {
  if (h_) h_->handleRouterMac();
}
void VxlanHelperVniSm::QitRoutingStatus::onVirtualRouterMac() {
  if (h_) h_->handleVirtualRouterMac();
}
void VxlanHelperVniSm::QitRoutingStatus::onPeerRouterMac() {
  if (h_) h_->handlePeerRouterMac();
}
// The three router addresses are single attributes with a handler each, not a keyed collection, so
// a replay takes three calls in place of one.
void VxlanHelperVniSm::QitRoutingStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // Each address in turn, as long as a handler has not retired the reactor.
  if (active(*this)) h_->handleRouterMac();
  if (h_ && active(*this)) h_->handleVirtualRouterMac();
  if (h_ && active(*this)) h_->handlePeerRouterMac();
}

// ---- SVP results, recirculation, learning, shim, trust ----

VxlanHelperVniSm::QitSvpStatus::QitSvpStatus(Qit::Ptr<KeldaL2::SvpStatus const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitSvpStatus::onRemoteVtepStatus(KeldaCentral::RemoteVtepKey const& key) {
  // Results for remote VTEPs arrive here, while QitSvpShimConfig brings in the requests. Both use
  // RemoteVtepKey, so one key names the same VTEP on either side.
  if (h_) h_->handleRemoteVtepSvpStatus(key);
}
void VxlanHelperVniSm::QitSvpStatus::onRemoteVtepStatus() {
  if (h_) h_->handleRemoteVtepSvpStatus();
}
void VxlanHelperVniSm::QitSvpStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  if (active(*this)) h_->handleRemoteVtepSvpStatus();
}

VxlanHelperVniSm::QitRecircFeatureStatus::QitRecircFeatureStatus(
    Qit::Ptr<Lag::Recirc::RecircFeatureStatus const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  // The qualified call skips the replay in this class's notifierIs, which is why the constructor
  // has to make the handler call itself.
  NotifieeConst::notifierIs(asNotifier(n));
  // The record is set after the helper is made (after a restart it already names the channel): attaching
  // takes its channel at once, so router MAC entries do not wait for the next change of that LAG.
  if (h_ && n && active(*this)) h_->handleRecircFeature();
}
void VxlanHelperVniSm::QitRecircFeatureStatus::onFeatureToLag(Lag::Recirc::RecircFeature feature) {
  if (h_) h_->handleRecircFeature(feature);
}
void VxlanHelperVniSm::QitRecircFeatureStatus::onFeatureToLag() {
  if (h_) h_->handleRecircFeature();
}
void VxlanHelperVniSm::QitRecircFeatureStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // Covers a later move to another record; the first attachment is handled in the constructor.
  if (active(*this)) h_->handleRecircFeature();
}

VxlanHelperVniSm::QitPortLearnStatus::QitPortLearnStatus(Qit::Ptr<Kelda::KeldaPortLearnStatus const> const& n,
                                                         VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitPortLearnStatus::onLearnStatus(Nexo::IntfId const& intf) {
  if (h_) h_->handlePortLearnStatus(intf);
}
void VxlanHelperVniSm::QitPortLearnStatus::onLearnStatus() {
  if (h_) h_->handlePortLearnStatus();
}
void VxlanHelperVniSm::QitPortLearnStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // Learning status is replayed for all ports at once, since the new record does not tell which
  // ports differ from the old one.
  if (active(*this)) h_->handlePortLearnStatus();
}

VxlanHelperVniSm::QitSvpShimConfig::QitSvpShimConfig(Qit::Ptr<KeldaCentral::SvpShimConfig const> const& n,
                                                     VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitSvpShimConfig::onRemoteVtepConfig(KeldaCentral::RemoteVtepKey const& key) {
  if (h_) h_->handleRemoteVtepSvpRequest(key);
}
void VxlanHelperVniSm::QitSvpShimConfig::onRemoteVtepConfig() {
  if (h_) h_->handleRemoteVtepSvpRequest();
}
void VxlanHelperVniSm::QitSvpShimConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // Requests already present in the new record raise no callback of their own, so without this
  // call they would wait until their next change.
  if (active(*this)) h_->handleRemoteVtepSvpRequest();
}

VxlanHelperVniSm::QitQosTrustStatus::QitQosTrustStatus(Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& n,
                                                       VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitQosTrustStatus::onPortTrustStatus(Nexo::IntfId const& intf) {
  if (h_) h_->handlePortTrustStatus(intf);
}
void VxlanHelperVniSm::QitQosTrustStatus::onPortTrustStatus() {
  if (h_) h_->handlePortTrustStatus();
}
// This callback and onDefDscpProfile share one handler that takes no argument, so the handler
// cannot tell from the call which of the two attributes changed.
void VxlanHelperVniSm::QitQosTrustStatus::onDscpTableProfile() {
  if (h_) h_->handleQosProfile();
}
void VxlanHelperVniSm::QitQosTrustStatus::onDefDscpProfile() {
  if (h_) h_->handleQosProfile();
}
void VxlanHelperVniSm::QitQosTrustStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  if (active(*this)) h_->handlePortTrustStatus();
  // Both tests are repeated because the port trust handler may have cleared h_ or made the reactor
  // inactive. The profile is replayed separately, as handlePortTrustStatus is a different handler.
  if (h_ && active(*this)) h_->handleQosProfile();
}

// ---- the bridging configuration and its per-VLAN reactors ----

VxlanHelperVniSm::QitBridgingConfig::QitBridgingConfig(Qit::Ptr<Bridging::Config const> const& n,
                                                       VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
// Only the reactor the helper holds at the moment may reshape the per-VLAN reactors; one that was
// replaced, or is not stored yet, just attaches. There is no early return for an unchanged record,
// so setting it again brings the reactors in step once more.
void VxlanHelperVniSm::QitBridgingConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  // Re-pointed after construction (the helper's setter already holds the new configuration).
  if (h_ && notifier && h_->bridgingConfigReactor().ptr() == this) h_->vlanConfigInStep();
}
void VxlanHelperVniSm::QitBridgingConfig::onVlanConfig(Bridging::VlanId vlan) {
  if (!h_) return;
  // Comes before handleVlanEvent on purpose of order: if this step retires the VLAN's reactor, the
  // cleanup there needs the member machine to remove its LAGs, and handleVlanEvent may delete that
  // machine.
  h_->vlanConfigInStep(vlan);
  h_->handleVlanEvent(vlan);
}
void VxlanHelperVniSm::QitBridgingConfig::onVlanConfigqitImmediate() {
  if (h_) h_->vlanConfigInStep();
}

// vlan_ is the reactor's own copy of the VLAN id, so the removal and cleanup paths can name the
// VLAN without reading the record. With no record it starts as VLAN 1.
VxlanHelperVniSm::QitVlanConfig::QitVlanConfig(Qit::Ptr<Bridging::VlanConfig const> const& n,
                                               VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h), vlan_(n ? n->vlanId() : Bridging::VlanId(1)) {
  NotifieeConst::notifierIs(asNotifier(n));
}
Qit::Ptr<Bridging::VlanConfig const> VxlanHelperVniSm::QitVlanConfig::vlanConfig() const {
  // The cast gives null when nothing is watched or the record is of another type, so callers have
  // to test the result.
  return Qit::Ptr<Bridging::VlanConfig const>(dynamic_cast<Bridging::VlanConfig const*>(qitNotifier()));
}
Bridging::VlanId VxlanHelperVniSm::QitVlanConfig::fwkKey() const {
  Qit::Ptr<Bridging::VlanConfig const> const c = vlanConfig();
  return c ? c->vlanId() : Bridging::VlanId(1);
}
void VxlanHelperVniSm::QitVlanConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  // The id is refreshed before the members are looked at, since removals use vlan_. On a null
  // notifier the last id is kept, and a later cleanup still reaches the right VLAN.
  if (notifier) {
    vlan_ = fwkKey();
    handleIntfConfig();
  }
}
void VxlanHelperVniSm::QitVlanConfig::onIntf(Nexo::IntfId const& intf) { handleIntfConfig(intf); }
void VxlanHelperVniSm::QitVlanConfig::onIntfqitImmediate() { handleIntfConfig(); }

void VxlanHelperVniSm::QitVlanConfig::handleIntfConfig(Nexo::IntfId const& intf) {
  QTRACE(vxlanSmTrace(), 8,
         "handleIntfConfig"
             << " IntfId : " << intf);
  BLINKLOG(8, "handleIntfConfig IntfId : %s", intf.stringValue().c_str());
  if (!h_ || !h_->initialized()) return;
  Qit::Ptr<Bridging::VlanConfig const> const c = vlanConfig();
  // A port that is still a member needs no work; only its absence, or a missing config, counts as
  // a removal. If Ethernet1 and Ethernet2 are members and Ethernet2 is taken out, the callback for
  // Ethernet2 no longer finds it and goes on to deleteLagFromVlan(vlan_, Ethernet2).
  if (c && c->intfIteratorConst().isMemberOf(intf)) return;
  removeIntfConfig(intf);
}
void VxlanHelperVniSm::QitVlanConfig::handleIntfConfig() {
  if (!h_ || !h_->initialized()) return;
  Qit::Ptr<Bridging::VlanConfig const> const c = vlanConfig();
  if (!c) return;
  for (auto it = c->intfIteratorConst(); it; ++it) handleIntfConfig(it.key());
}
void VxlanHelperVniSm::QitVlanConfig::removeIntfConfig(Nexo::IntfId const& intf) {
  BLINKLOG(8, "removeIntfConfig vlan %u intf %s", unsigned(vlan_.value()), intf.stringValue().c_str());
  if (h_) h_->deleteLagFromVlan(vlan_, intf);
}
void VxlanHelperVniSm::QitVlanConfig::qitDoZombieReactors(bool zombie) {
  // Compared before the base call, which may update the state. A repeated call with the same value
  // therefore does not run the cleanup again.
  bool const changed = qitZombie() != zombie;
  NotifieeConst::qitDoZombieReactors(zombie);
  if (changed) doCleanupOnVlanConfigDel();
}
// Removes all LAGs of the VLAN in one call instead of going port by port, as the config's member
// list may be gone by now. A VLAN without a member machine is left as it is.
void VxlanHelperVniSm::QitVlanConfig::doCleanupOnVlanConfigDel() {
  BLINKLOG(8, "doCleanupOnVlanConfigDel vlan %u", unsigned(vlan_.value()));
  if (h_ && h_->initialized()) h_->deleteAllLagsInVlan(vlan_);
}

// ---- the port-channel statuses and their per-LAG reactors ----

VxlanHelperVniSm::QitScls::QitScls(Qit::Ptr<KeldaCentral::SCLagStatusDir const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitScls::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  // Follows the rule of the bridging reactor: only the instance held in sclsReactor() may bring
  // the per-LAG reactors in step.
  if (h_ && notifier && h_->sclsReactor().ptr() == this) h_->statusInStep();
}
void VxlanHelperVniSm::QitScls::onStatus(Nexo::IntfId const& lag) {
  if (h_) h_->statusInStep(lag);
}
void VxlanHelperVniSm::QitScls::onStatusqitImmediate() {
  if (h_) h_->statusInStep();
}

VxlanHelperVniSm::QitStatus::QitStatus(Qit::Ptr<KeldaCentral::LagStatus const> const& n, VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
  // This is the reactor's own flag and is separate from the helper's initialized(), which
  // handleSharedTxIntf tests for itself.
  initialized_ = true;
}
Qit::Ptr<KeldaCentral::LagStatus const> VxlanHelperVniSm::QitStatus::lagStatus() const {
  return Qit::Ptr<KeldaCentral::LagStatus const>(dynamic_cast<KeldaCentral::LagStatus const*>(qitNotifier()));
}
void VxlanHelperVniSm::QitStatus::onSharedTxIntf(Nexo::IntfId const& intf) { handleSharedTxIntf(intf); }
void VxlanHelperVniSm::QitStatus::onSharedTxIntfqitImmediate() { handleSharedTxIntf(); }
// Adjusts the virtual port entries of a shared port-channel so that it follows the native VLAN of
// the LAG sharing it, and puts its own native VLAN back when the sharing ends. Only the entries
// for the two native VLANs are touched.
void VxlanHelperVniSm::QitStatus::handleSharedTxIntf(Nexo::IntfId const& sharedIntf) {
  if (!h_ || !h_->initialized()) return;
  Qit::Ptr<KeldaCentral::LagStatus const> const s = lagStatus();
  if (!s) return;
  Nexo::IntfId const lag = s->intf();
  // The callback does not say whether the port came or went; membership in the record at this
  // moment decides it.
  bool const adding = s->sharedTxIntfIteratorConst().isMemberOf(sharedIntf);
  QTRACE(vxlanSmTrace(), 8,
         "handleSharedTxIntf"
             << " lag " << lag << ", sharedLag " << sharedIntf << ", adding: " << (adding ? "yes" : "no"));
  BLINKLOG(8, "handleSharedTxIntf lag %s, sharedLag %s, adding: %s", lag.stringValue().c_str(),
           sharedIntf.stringValue().c_str(), adding ? "yes" : "no");
  if (!Nexo::PortChannelIntfId::isPortChannelIntfId(lag) ||
      !Nexo::PortChannelIntfId::isPortChannelIntfId(sharedIntf))
    return;
  Qit::Ptr<Bridging::Config const> const& config = h_->bridgingConfig();
  // The native VLAN of the shared port is read from this configuration below, so without an entry
  // there is nothing to compare.
  if (!config || !config->switchIntfConfigIteratorConst().isMemberOf(sharedIntf)) {
    BLINKLOG(8, "handleSharedTxIntf sharedIntf : %s Deleted", sharedIntf.stringValue().c_str());
    return;
  }
  // The port-channel of the shared path has its configuration while it has members that share it; one
  // without is a configuration withdrawn under us: nothing to copy.
  if (!config->switchIntfConfigIteratorConst().isMemberOf(lag)) {
    QTRACE(vxlanSmTrace(), 1,
           "handleSharedTxIntf"
               << " no switchport configuration of " << lag);
    return;
  }
  Qit::U16 const lagNative = config->switchIntfConfig(lag).nativeVlan.value();
  Qit::U16 const sharedNative = config->switchIntfConfig(sharedIntf).nativeVlan.value();
  QTRACE(vxlanSmTrace(), 5,
         "handleSharedTxIntf"
             << "nativeVlandId extracted: sharedNative: " << sharedNative << "lagNative" << lagNative);
  BLINKLOG(5, "handleSharedTxIntf sharedTxIntfNative : %u lagNative: %u", unsigned(sharedNative),
           unsigned(lagNative));
  // With equal native VLANs both writes would hit the same key with opposite flags, so nothing is
  // written. svpStatus() is tested here because the lambda dereferences it unchecked.
  if (sharedNative == lagNative || !h_->svpStatus()) return;
  auto write = [&](Qit::U16 native, bool tagged, char const* what) {
    KeldaCentral::PortVlanKey const key(sharedIntf, Bridging::VlanId(native));
    KeldaCentral::VirtualPort const svp = h_->svpStatus()->edgeVportStatus(key).virtualPort();
    // No virtual port exists for this port and VLAN, so this one write is skipped and the other
    // still goes ahead.
    if (svp.vpIndex() == KeldaCentral::VirtualPort::invalidVirtualPort()) return;
    BLINKLOG(8, "handleSharedTxIntf %s %u", what, unsigned(svp.vpIndex()));
    h_->vxlanL3Config()->virtualPortListIs(key,
                                           KeldaCentral::VirtualPortInfo(svp, tagged ? 1 : 0, sharedIntf));
  };
  // Take a LAG with native VLAN 10 and a shared port with 20. On an add, the shared port's entry
  // for VLAN 10 gets flag 0 and its entry for VLAN 20 gets flag 1; on a removal, VLAN 10 gets 1
  // and VLAN 20 gets 0. A native value of 0 names no VLAN to build a key from, so its write is
  // left out.
  if (lagNative != 0) write(lagNative, !adding, "svpLag");
  if (sharedNative != 0) write(sharedNative, adding, "svpShared");
}
void VxlanHelperVniSm::QitStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  // Re-pointed to another record of the same port-channel (not while it is being built).
  if (initialized_ && notifier) handleSharedTxIntf();
}
void VxlanHelperVniSm::QitStatus::handleSharedTxIntf() {
  Qit::Ptr<KeldaCentral::LagStatus const> const s = lagStatus();
  if (!s) return;
  // Walks the members present now, so each keyed call sees its port as being added.
  for (auto it = s->sharedTxIntfIteratorConst(); it; ++it) handleSharedTxIntf(it.key());
}

// ---- native VLANs, VTEP helper ----

VxlanHelperVniSm::QitNativeVlanList::QitNativeVlanList(Qit::Ptr<NativeVlanTrunkPortList const> const& n,
                                                       VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitNativeVlanList::onTrunkPortList(KeldaCentral::PortVlanKey const& pvKey) {
  // Passes on the port and VLAN pair whether it was added or removed. The helper hands the port to
  // the VLAN's member machine and only traces when there is none.
  if (h_) h_->handleNativeTrunkPort(pvKey);
}

VxlanHelperVniSm::QitHelperVtep::QitHelperVtep(Qit::Ptr<OzoHelper::OzoHelperVtep const> const& n,
                                               VxlanHelperVniSm* h)
    : NotifieeConst(h), h_(h) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanHelperVniSm::QitHelperVtep::onControllerClientL3Mode() {
  // The mode has no handler of its own. A change runs the same peer router MAC handler that
  // QitRoutingStatus calls, so that handler has to work for either trigger.
  if (h_) h_->handlePeerRouterMac();
}
void VxlanHelperVniSm::QitHelperVtep::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  if (notifier.ptr() == qitNotifier()) return;
  NotifieeConst::notifierIs(notifier);
  if (!h_ || !notifier) return;
  // The new record may hold a different mode from the old one without any callback for it, so the
  // peer address is worked out again on the move.
  if (active(*this)) h_->handlePeerRouterMac();
}

}  // namespace KeldaL2
