// The VNI bridging helper's frame: the factory, construction, start-up, the notifications switch, zombie
// state, destruction and the mirrored per-VLAN and per-LAG reactor collections.
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "common/KeldaL2TypeName.h"
#include "vxlan/KeldaL2VxlanVniSm.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanHelperVniSm, "KeldaL2::VxlanHelperVniSm", "OzoHelper::OzoHelperVniSm")

// Registered under the short name as well: tools name the type either way.
KELDAL2_TYPE_NAME(KeldaL2::VxlanHelperVniSm, "VxlanHelperVniSm", "OzoHelper::OzoHelperVniSm")

namespace KeldaL2 {

Qit::TraceHandle& vxlanSmTrace() {
  // Made on the first call and shared from then on, so tracing does not depend on the order of
  // static construction across sources.
  static Qit::TraceHandle h("L2VxlanSm", false);
  return h;
}

namespace {

VxlanVniSmFactory ownBuilder() {
  return [](VxlanVniSmInputs const& in) -> Qit::Ptr<VxlanVniSmIf> { return VxlanVniSm::VxlanVniSmIs(in); };
}

VxlanVniSmFactory& factorySlot() {
  // Allocated once and never freed, so the slot stays usable for code that runs during static
  // destruction.
  static VxlanVniSmFactory* f = new VxlanVniSmFactory(ownBuilder());
  return *f;
}

}  // namespace

VxlanVniSmFactory const& vxlanVniSmFactory() { return factorySlot(); }
// An empty factory restores the default rather than leaving the slot uncallable. The change
// affects VNI state machines built afterwards.
void vxlanVniSmFactoryIs(VxlanVniSmFactory factory) {
  factorySlot() = factory ? std::move(factory) : ownBuilder();
}

// ---- construction ----

VxlanHelperVniSm::VxlanHelperVniSm(Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& helperVniConfig,
                                   Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& helperVniStatus)
    : OzoHelper::OzoHelperVniSm(helperVniConfig, helperVniStatus) {}

// Builds a helper in four steps: inputs, mirrored collections, replay of the present state,
// notifications. The handlers that test initialized() return early while the inputs arrive one by
// one, so they do not work from a half-filled helper; handleInitialized then does their work in
// one go.
Qit::Ptr<VxlanHelperVniSm> VxlanHelperVniSm::VxlanHelperVniSmIs(VxlanHelperVniSmInputs const& in) {
  Qit::Ptr<VxlanHelperVniSm> h = new VxlanHelperVniSm(in.helperVniConfig, in.helperVniStatus);
  // The attributes in declaration order; a null watched input leaves its reactor absent.
  h->trunkMapTblMgrIs(in.trunkMapTblMgr);
  h->fcsdIs(in.fcsd);
  h->vxlanL3ConfigIs(in.vxlanL3Config);
  h->vxlanL3StatusIs(in.vxlanL3Status);
  h->vxlanSliceConfigIs(in.vxlanSliceConfig);
  h->vlanPhyIntfStatusDirIs(in.vlanPhyIntfStatusDir);
  h->vlanRoutingStatusIs(in.vlanRoutingStatus);
  h->routingStatusIs(in.routingStatus);
  h->vfiForwardingIs(in.vfiForwarding);
  h->vfiConfigDirIs(in.vfiConfigDir);
  h->svpConfigIs(in.svpConfig);
  h->svpStatusIs(in.svpStatus);
  h->vlanXlateSvpConfigDirIs(in.vlanXlateSvpConfigDir);
  h->egrVlanXlateVxlanVfiConfigDirIs(in.egrVlanXlateVxlanVfiConfigDir);
  h->vlanSvpConfigDirIs(in.vlanSvpConfigDir);
  h->vxlanL2StateIs(in.vxlanL2State);
  h->bridgingStatusIs(in.bridgingStatus);
  h->macHelperIs(in.macHelper);
  h->mlagStatusIs(in.mlagStatus);
  h->routerMacTableIs(in.routerMacTable);
  h->portLearnStatusIs(in.portLearnStatus);
  h->svpShimConfigIs(in.svpShimConfig);
  h->svpShimStatusIs(in.svpShimStatus);
  h->qosTrustStatusIs(in.qosTrustStatus);
  h->bridgingConfigIs(in.bridgingConfig);
  h->sclsIs(in.scls);
  h->fabricStatusIs(in.fabricStatus);
  h->nativeVlanListIs(in.nativeVlanList);
  h->helperVtepIs(in.helperVtep);
  // The two layer-3 status reactors watch the dirs the status bundle holds now.
  h->reactVxlanL3StatusEntryDirIs(in.vxlanL3Status ? in.vxlanL3Status->vxlanL3StatusEntryDir()
                                                   : Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir>());
  h->reactVlanSvpDirIs(in.vxlanL3Status ? in.vxlanL3Status->vlanSvpDir()
                                        : Qit::Ptr<KeldaCentral::VlanSvpDir>());
  // Both mirrors read inputs set above, bridgingConfig and scls, so they have to come after them.
  h->vlanConfigInStep();
  h->statusInStep();
  h->handleInitialized();
  h->hasNotificationActiveIs(true);
  return h;
}

Qit::Ptr<VxlanHelperVniSm> VxlanHelperVniSm::VxlanHelperVniSmIs(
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
    Qit::Ptr<SvpStatus const> const& svpStatus, Qit::Ptr<VlanXlateSvpConfigDir> const& vlanXlateSvpConfigDir,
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
    Qit::Ptr<OzoHelper::OzoHelperVtep const> const& helperVtep) {
  // The list is positional, so its order has to follow the members of VxlanHelperVniSmInputs.
  // Adding an input means changing this list, the parameters and the assignments in the other
  // overload together.
  return VxlanHelperVniSmIs(VxlanHelperVniSmInputs{helperVniConfig,
                                                   helperVniStatus,
                                                   trunkMapTblMgr,
                                                   fcsd,
                                                   vxlanL3Config,
                                                   vxlanL3Status,
                                                   vxlanSliceConfig,
                                                   vlanPhyIntfStatusDir,
                                                   vlanRoutingStatus,
                                                   routingStatus,
                                                   vfiForwarding,
                                                   vfiConfigDir,
                                                   svpConfig,
                                                   svpStatus,
                                                   vlanXlateSvpConfigDir,
                                                   egrVlanXlateVxlanVfiConfigDir,
                                                   vlanSvpConfigDir,
                                                   vxlanL2State,
                                                   bridgingStatus,
                                                   macHelper,
                                                   mlagStatus,
                                                   routerMacTable,
                                                   portLearnStatus,
                                                   svpShimConfig,
                                                   svpShimStatus,
                                                   qosTrustStatus,
                                                   bridgingConfig,
                                                   scls,
                                                   fabricStatus,
                                                   nativeVlanList,
                                                   helperVtep});
}

VxlanHelperVniSm::~VxlanHelperVniSm() {
  // The zombie pass runs while the helper is still whole, as the per-VLAN clean-up may need it.
  // Detaching then clears the owner pointers, since a reactor held elsewhere by reference can
  // outlive the helper.
  qitDoZombieReactors(true);
  detachReactors();
  vniSmDelAll();
}

// ---- start-up ----

void VxlanHelperVniSm::handleInitialized() {
  QTRACE(vxlanSmTrace(), 8, "handleInitialized");
  // The outputs the replays rebuild. The agent gives every one; one missing is traced and skipped rather
  // than followed.
  if (!vxlanL3Config() || !routerMacTable() || !svpShimStatus() || !fabricStatus() || !vxlanL2State()) {
    QTRACE(vxlanSmTrace(), 1,
           "handleInitialized"
               << " an output of the helper is missing");
  }
  // The outputs are emptied so that entries whose source has since gone do not survive; the
  // replays below add only what still holds.
  if (vxlanL3Config()) {
    vxlanL3Config()->vlanMappingDelAll();
    vxlanL3Config()->virtualPortListDelAll();
    vxlanL3Config()->vlanSvpDelAll();
  }
  if (routerMacTable()) routerMacTable()->macEntryDelAll();
  if (svpShimStatus()) svpShimStatus()->remoteVtepStatusDelAll();
  // Set between clearing and replaying: handlers such as handleVlanRoutingStatus and
  // handleRouterMac return at once while it is false.
  initializedIs(true);
  // Replays such as handleVlanRoutingStatus use these two without a check of their own, so the
  // replays are skipped when either is missing. The helper still counts as initialized.
  if (!vxlanL3Config() || !vxlanL2State()) return;
  // In fabric mode the first fabric interface takes the place of the recirculation channel. It is
  // set before the replays so that the router MAC entries and SVP mappings they write name it.
  if (fabricStatus() && fabricStatus()->fabricEnabled()) {
    auto first = fabricStatus()->fabricIntfIteratorConst();
    if (first) recircIntfIs(first.key());
  }
  handleNativeTrunkPort();
  handleVlanPhyIntfStatus();
  // This step ignores a VLAN without a mapping, and the mappings were cleared above, so it can act
  // only on VLANs whose mapping is back by this point. It also announces VLAN SVPs, which the
  // router MAC steps after it depend on.
  handleVlanRoutingStatus();
  handleRouterMac();
  handleVirtualRouterMac();
  handlePeerRouterMac();
  // Runs after the three addresses are stored, because addRouterMacEntries reads them from the
  // helper. Entries those steps have already written are deleted and added again, not duplicated.
  handleVlanSvp();
  handlePortLearnStatus();
  handlePortTrustStatus();
  handleRemoteVtepSvpRequest();
  handleRemoteVtepSvpStatus();
  handleKeldaIntfToVpTagged();
  handleKeldaIntfToVpNative();
}

// ---- notifications, zombie state, teardown ----

std::vector<Qit::PtrInterface::NotifieeConst*> VxlanHelperVniSm::singleReactors() const {
  // One whose input is null appears here as null. The native VLAN list and VTEP reactors are
  // handled by name beside the loops over this list. A new reactor has to be added here and in
  // detachReactors, or it misses the switches below or keeps its owner pointer.
  return {fcsdReactor().ptr(),
          reactVxlanL3StatusEntryDirReactor().ptr(),
          reactVlanSvpDirReactor().ptr(),
          vlanPhyIntfStatusDirReactor().ptr(),
          vlanRoutingStatusReactor().ptr(),
          routingStatusReactor().ptr(),
          svpStatusReactor().ptr(),
          recircFeatureStatusReactor().ptr(),
          portLearnStatusReactor().ptr(),
          svpShimConfigReactor().ptr(),
          qosTrustStatusReactor().ptr(),
          bridgingConfigReactor().ptr(),
          sclsReactor().ptr()};
}

void VxlanHelperVniSm::hasNotificationActiveIs(bool active) {
  if (hasNotificationActive() == active) return;
  OzoHelper::OzoHelperVniSm::hasNotificationActiveIs(active);
  for (Qit::PtrInterface::NotifieeConst* r : singleReactors()) {
    if (r) r->hasNotificationActiveIs(active);
  }
  // The two maps hold only reactors made by vlanConfigIs and statusIs, so these pointers need no
  // null check.
  for (auto const& [vlan, r] : vlanConfig_) r->hasNotificationActiveIs(active);
  for (auto const& [lag, r] : status_) r->hasNotificationActiveIs(active);
  if (nativeVlanListReactor()) nativeVlanListReactor()->hasNotificationActiveIs(active);
  if (helperVtepReactor()) helperVtepReactor()->hasNotificationActiveIs(active);
  for (auto it = vniSmIteratorConst(); it; ++it) it.value()->hasNotificationActiveIs(active);
}

void VxlanHelperVniSm::qitDoZombieReactors(bool zombie) {
  // Makes the call idempotent: a destructor that follows an earlier zombie pass does not run the
  // per-VLAN clean-up again.
  if (zombieState_ == zombie) return;
  // Stored before it is passed on, as vlanConfigIs and statusIs give this value to the reactors
  // they create.
  zombieState_ = zombie;
  for (Qit::PtrInterface::NotifieeConst* r : singleReactors()) {
    if (r) r->qitDoZombieReactors(zombie);
  }
  // A per-VLAN reactor's change of state runs its VLAN's clean-up.
  for (auto const& [vlan, r] : vlanConfig_) r->qitDoZombieReactors(zombie);
  for (auto const& [lag, r] : status_) r->qitDoZombieReactors(zombie);
  if (nativeVlanListReactor()) nativeVlanListReactor()->qitDoZombieReactors(zombie);
  if (helperVtepReactor()) helperVtepReactor()->qitDoZombieReactors(zombie);
  OzoHelper::OzoHelperVniSm::qitDoZombieReactors(zombie);
}

void VxlanHelperVniSm::detachReactors() {
  // Generic because the reactors have different types. The owner is cleared before the notifier,
  // so whatever the notifier change sets off in the reactor finds no helper to call.
  auto detach = [](auto const& r) {
    if (!r) return;
    r->ownerIs(nullptr);
    r->notifierIs(nullptr);
  };
  detach(fcsdReactor());
  detach(reactVxlanL3StatusEntryDirReactor());
  detach(reactVlanSvpDirReactor());
  detach(vlanPhyIntfStatusDirReactor());
  detach(vlanRoutingStatusReactor());
  detach(routingStatusReactor());
  detach(svpStatusReactor());
  detach(recircFeatureStatusReactor());
  detach(portLearnStatusReactor());
  detach(svpShimConfigReactor());
  detach(qosTrustStatusReactor());
  detach(bridgingConfigReactor());
  detach(sclsReactor());
  for (auto const& [vlan, r] : vlanConfig_) detach(r);
  for (auto const& [lag, r] : status_) detach(r);
  detach(nativeVlanListReactor());
  detach(helperVtepReactor());
}

// ---- the per-VLAN reactors ----

Qit::Ptr<Bridging::VlanConfig const> VxlanHelperVniSm::vlanConfig(Bridging::VlanId vlan) const {
  auto it = vlanConfig_.find(vlan);
  return it == vlanConfig_.end() ? nullptr : it->second->vlanConfig();
}

Qit::Ptr<VxlanHelperVniSm::QitVlanConfig> VxlanHelperVniSm::vlanConfigReactor(Bridging::VlanId vlan) const {
  auto it = vlanConfig_.find(vlan);
  return it == vlanConfig_.end() ? nullptr : it->second;
}

Qit::Ptr<VxlanHelperVniSm::QitVlanConfig> VxlanHelperVniSm::vlanConfigIs(
    Qit::Ptr<Bridging::VlanConfig const> const& config) {
  // The VLAN is taken from the configuration itself, so a null one has no key and is refused with
  // an exception. The overload with a key treats null as a deletion instead.
  if (!config) Qit::throwRangeException("vlanConfigIs: null config for attribute vlanConfig");
  Bridging::VlanId const vlan = config->vlanId();
  auto it = vlanConfig_.find(vlan);
  if (it != vlanConfig_.end()) {
    // A reactor already there is kept and pointed at the new object, so pointers handed out by
    // vlanConfigReactor go on naming the current reactor. The same object again changes nothing.
    if (it->second->vlanConfig() != config)
      it->second->notifierIs(Qit::Ptr<Qit::PtrInterface const>(config.ptr()));
    return it->second;
  }
  Qit::Ptr<QitVlanConfig> r = new QitVlanConfig(config, this);
  // A reactor created late takes the zombie state the helper is in, before it is switched on and
  // before it enters the map.
  r->qitDoZombieReactors(zombieState_);
  r->hasNotificationActiveIs(true);
  vlanConfig_.emplace(vlan, r);
  return r;
}

void VxlanHelperVniSm::vlanConfigIs(Bridging::VlanId vlan,
                                    Qit::Ptr<Bridging::VlanConfig const> const& config) {
  if (config && !(config->vlanId() == vlan))
    Qit::throwRangeException("vlanConfigIs: the key is not the configuration's VLAN");
  if (!config) {
    vlanConfigDel(vlan);
    return;
  }
  vlanConfigIs(config);
}

Qit::Ptr<Bridging::VlanConfig const> VxlanHelperVniSm::vlanConfigDel(Bridging::VlanId vlan) {
  auto it = vlanConfig_.find(vlan);
  if (it == vlanConfig_.end()) return nullptr;
  // This reference keeps the reactor alive once its map entry is erased. Erasing comes first, so
  // clean-up that looks the VLAN up finds it gone already, and a nested deletion of the same VLAN
  // returns null.
  Qit::Ptr<QitVlanConfig> const r = it->second;
  vlanConfig_.erase(it);
  // Taken before notifierIs(nullptr) drops it, for the return value.
  Qit::Ptr<Bridging::VlanConfig const> const watched = r->vlanConfig();
  // The clean-up runs here, while the reactor still has its owner and its configuration.
  r->qitDoZombieReactors(true);
  r->ownerIs(nullptr);
  r->notifierIs(nullptr);
  r->hasNotificationActiveIs(false);
  return watched;
}

// Takes the first entry anew each time, because a deletion invalidates the iterator to it.
void VxlanHelperVniSm::vlanConfigDelAll() {
  while (!vlanConfig_.empty()) vlanConfigDel(vlanConfig_.begin()->first);
}

// Adds, repoints or removes according to what bridgingConfig holds now, so callers need not know
// which change took place. With no bridgingConfig the VLAN is removed.
void VxlanHelperVniSm::vlanConfigInStep(Bridging::VlanId vlan) {
  Qit::Ptr<Bridging::VlanConfig> const config =
      bridgingConfig() ? bridgingConfig()->vlanConfig(vlan) : nullptr;
  if (config)
    vlanConfigIs(Qit::Ptr<Bridging::VlanConfig const>(config));
  else
    vlanConfigDel(vlan);
}

void VxlanHelperVniSm::vlanConfigInStep() {
  if (bridgingConfig()) {
    for (auto it = bridgingConfig()->vlanConfigIteratorConst(); it; ++it) {
      if (it.value()) vlanConfigIs(Qit::Ptr<Bridging::VlanConfig const>(it.value()));
    }
  }
  // Stale VLANs are collected first, as deleting inside the loop would invalidate its iterator.
  // Example: with reactors for 10 and 20 and a configuration of 20 and 30, the first loop adds 30
  // and keeps 20, then 10 is collected and deleted.
  std::vector<Bridging::VlanId> stale;
  for (auto const& [vlan, r] : vlanConfig_) {
    if (!bridgingConfig() || !bridgingConfig()->vlanConfig(vlan)) stale.push_back(vlan);
  }
  for (Bridging::VlanId vlan : stale) vlanConfigDel(vlan);
}

// ---- the per-LAG reactors ----

Qit::Ptr<KeldaCentral::LagStatus const> VxlanHelperVniSm::status(Nexo::IntfId const& lag) const {
  auto it = status_.find(lag);
  return it == status_.end() ? nullptr : it->second->lagStatus();
}

Qit::Ptr<VxlanHelperVniSm::QitStatus> VxlanHelperVniSm::statusReactor(Nexo::IntfId const& lag) const {
  auto it = status_.find(lag);
  return it == status_.end() ? nullptr : it->second;
}

Qit::Ptr<VxlanHelperVniSm::QitStatus> VxlanHelperVniSm::statusIs(
    Qit::Ptr<KeldaCentral::LagStatus const> const& lagStatus) {
  if (!lagStatus) Qit::throwRangeException("statusIs: null lagStatus for attribute status");
  Nexo::IntfId const lag = lagStatus->intf();
  auto it = status_.find(lag);
  if (it != status_.end()) {
    if (it->second->lagStatus() != lagStatus)
      it->second->notifierIs(Qit::Ptr<Qit::PtrInterface const>(lagStatus.ptr()));
    return it->second;
  }
  Qit::Ptr<QitStatus> r = new QitStatus(lagStatus, this);
  r->qitDoZombieReactors(zombieState_);
  r->hasNotificationActiveIs(true);
  status_.emplace(lag, r);
  return r;
}

void VxlanHelperVniSm::statusIs(Nexo::IntfId const& lag,
                                Qit::Ptr<KeldaCentral::LagStatus const> const& lagStatus) {
  // Null is let through this check because it means deletion here, while the overload without a
  // key throws on it.
  if (lagStatus && !(lagStatus->intf() == lag))
    Qit::throwRangeException("statusIs: the key is not the status's port-channel");
  if (!lagStatus) {
    statusDel(lag);
    return;
  }
  statusIs(lagStatus);
}

Qit::Ptr<KeldaCentral::LagStatus const> VxlanHelperVniSm::statusDel(Nexo::IntfId const& lag) {
  auto it = status_.find(lag);
  if (it == status_.end()) return nullptr;
  Qit::Ptr<QitStatus> const r = it->second;
  // Out of the map first, then the zombie pass with the owner still set, then the detaching: the
  // same order as vlanConfigDel, and for the same reasons.
  status_.erase(it);
  Qit::Ptr<KeldaCentral::LagStatus const> const watched = r->lagStatus();
  r->qitDoZombieReactors(true);
  r->ownerIs(nullptr);
  r->notifierIs(nullptr);
  r->hasNotificationActiveIs(false);
  return watched;
}

void VxlanHelperVniSm::statusDelAll() {
  while (!status_.empty()) statusDel(status_.begin()->first);
}

void VxlanHelperVniSm::statusInStep(Nexo::IntfId const& lag) {
  Qit::Ptr<KeldaCentral::LagStatus> const s = scls() ? scls()->status(lag) : nullptr;
  if (s)
    statusIs(Qit::Ptr<KeldaCentral::LagStatus const>(s));
  else
    statusDel(lag);
}

// Without scls the first loop is skipped and every reactor counts as stale, so the map ends empty.
void VxlanHelperVniSm::statusInStep() {
  if (scls()) {
    for (auto it = scls()->statusIteratorConst(); it; ++it) {
      // An entry with a null status is not mirrored; if a reactor is still held for it, the pass
      // below removes it.
      if (it.value()) statusIs(Qit::Ptr<KeldaCentral::LagStatus const>(it.value()));
    }
  }
  std::vector<Nexo::IntfId> stale;
  for (auto const& [lag, r] : status_) {
    if (!scls() || !scls()->status(lag)) stale.push_back(lag);
  }
  for (Nexo::IntfId const& lag : stale) statusDel(lag);
}

}  // namespace KeldaL2
