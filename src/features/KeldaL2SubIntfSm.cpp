/*
 * Replays sub-interface VLAN mappings that could not be programmed earlier, and rewrites ingress
 * translations when a LAG id is reported. The reactor forwards feature-data changes, while
 * `handleModule` is called with a chip module. The handlers fetch the parent's map of internal
 * VLAN to tag, let `subIntfOf` find each sub-interface, and choose by its programmed flag.
 * Unprogrammed mappings go through `addDelayed` into the library's add path; programmed ones are
 * skipped, except by the LAG handler, which deletes and rewrites their ingress entry. A handler
 * that lacks something returns and records nothing here, so a later trigger has to bring the
 * replay.
 */
#include "features/KeldaL2SubIntfSm.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "common/KeldaL2ChipMode.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2SubIntfSm, "KeldaL2::KeldaL2SubIntfSm", "Ozo::OzoSubIntfSm")

namespace KeldaL2 {

#define KELDA_SUBINTF_TRACE(level, text) QTRACE(subIntfSmTrace(), level, text)

// ---- the reactor ----

KeldaL2SubIntfSm::QitFcsd::QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                                   KeldaL2SubIntfSm* sm)
    : NotifieeConst(sm), owner_(sm), sm_(sm) {
  // The qualified call only attaches the feature data. An unqualified one would run the override
  // below and start a replay, possibly while the machine's own constructor is still running.
  KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::notifierIs(fcsd);
  // A reactor created after the machine was switched on picks up the current setting here; later
  // changes arrive through the machine's `hasNotificationActiveIs`.
  hasNotificationActiveIs(sm->hasNotificationActive());
}

// Null while the reactor is a zombie or after its back pointer was cleared; the callbacks then do
// nothing.
KeldaL2SubIntfSm* KeldaL2SubIntfSm::QitFcsd::live() const { return qitZombie() ? nullptr : sm_; }

void KeldaL2SubIntfSm::QitFcsd::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) {
  KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::notifierIs(n);
  if (KeldaL2SubIntfSm* const sm = live()) {
    // A mapping that the LAG pass gets programmed is skipped by the virtual port pass, which
    // replays only unprogrammed ones.
    sm->handleKeldaIntfToLag();
    sm->handleKeldaInfToVp();
  }
}

void KeldaL2SubIntfSm::QitFcsd::onKeldaIntfToLag(Nexo::IntfId const& intfId) {
  if (KeldaL2SubIntfSm* const sm = live()) sm->handleKeldaIntfToLag(intfId);
}

void KeldaL2SubIntfSm::QitFcsd::onKeldaIntfToLag() {
  if (KeldaL2SubIntfSm* const sm = live()) sm->handleKeldaIntfToLag();
}

void KeldaL2SubIntfSm::QitFcsd::onKeldaIntfToVirtualPortNative(Nexo::IntfId const& intfId) {
  if (KeldaL2SubIntfSm* const sm = live()) sm->handleKeldaInfToVp(intfId);
}

void KeldaL2SubIntfSm::QitFcsd::onKeldaIntfToVirtualPortNative() {
  if (KeldaL2SubIntfSm* const sm = live()) sm->handleKeldaInfToVp();
}

void KeldaL2SubIntfSm::QitFcsd::qitDoZombieReactors(bool zombie) {
  KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::qitDoZombieReactors(zombie);
  // `owner_` keeps the machine's address while `sm_` is cleared, so leaving the zombie state can
  // restore the pointer.
  sm_ = zombie ? nullptr : owner_;
}

// ---- the machine ----

KeldaL2SubIntfSm::KeldaL2SubIntfSm(
    Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
    Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
    Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
    Qit::Ptr<Pseudowire::Status const> const& pwStatus, Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
    Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
    Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
    Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable, Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper,
    Qit::Ptr<Qit::Clock const> const& clock, Qit::Ptr<Fcsd const> const& featureData)
    : Ozo::OzoSubIntfSm(commonData, subIntfStatusDir, subIntfConfigDir, pwStatus, pwHwStatus,
                        subIntfHwStatusDir, intVlanToTagMapStatusDir, l3IntfTable, helper, clock) {
  // `subIntfOzoHelper()` repeats this cast and the LAG handler uses its result unchecked, so a
  // helper of another type has to stop here.
  QIT_ASSERT_TEXT(dynamic_cast<SubIntfOzoHelper*>(helper.ptr()) != nullptr,
                  "dynamic_cast< KeldaL2::SubIntfOzoHelper * >( helper )");
  // Without feature data `fcsd()` stays null: the LAG and virtual port handlers return early and
  // `hasVirtualPort` answers false.
  if (featureData) fcsdIs(featureData);
  // The flag turns true only as the last step, so a LAG or virtual port handler called while the
  // feature data is being attached returns at once.
  keldaInitializedIs(false);
  handleKeldaInitialized();
}

Qit::Ptr<KeldaL2SubIntfSm> KeldaL2SubIntfSm::KeldaL2SubIntfSmIs(
    Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
    Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
    Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
    Qit::Ptr<Pseudowire::Status const> const& pwStatus, Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
    Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
    Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
    Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable, Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper,
    Qit::Ptr<Qit::Clock const> const& clock, Qit::Ptr<Fcsd const> const& featureData) {
  Qit::Ptr<KeldaL2SubIntfSm> const sm = new KeldaL2SubIntfSm(
      commonData, subIntfStatusDir, subIntfConfigDir, pwStatus, pwHwStatus, subIntfHwStatusDir,
      intVlanToTagMapStatusDir, l3IntfTable, helper, clock, featureData);
  // Switched on only after construction is complete and a counted pointer holds the machine.
  sm->hasNotificationActiveIs(true);
  return sm;
}

KeldaL2SubIntfSm::~KeldaL2SubIntfSm() {
  // The reactor may be referenced elsewhere and outlive the machine, so it is silenced and loses
  // its back pointer before it is dropped.
  if (Qit::Ptr<QitFcsd> const reactor = fcsdReactor()) {
    reactor->qitDoZombieReactors(true);
    reactor->keldaL2SubIntfSmIs(nullptr);
  }
  fcsdDel();
}

void KeldaL2SubIntfSm::hasNotificationActiveIs(bool active) {
  Ozo::OzoSubIntfSm::hasNotificationActiveIs(active);
  if (fcsdReactor()) fcsdReactor()->hasNotificationActiveIs(active);
}

SubIntfOzoHelper* KeldaL2SubIntfSm::subIntfOzoHelper() const {
  return dynamic_cast<SubIntfOzoHelper*>(helper().ptr());
}

bool KeldaL2SubIntfSm::hasVirtualPort(Nexo::IntfId const& intf) const {
  // Tests only that an entry exists, not whether its virtual port is null.
  return fcsd() && fcsd()->keldaIntfToVirtualPortNativeIteratorConst().isMemberOf(intf);
}

void KeldaL2SubIntfSm::handleKeldaInitialized() {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaInitialized()");
  keldaInitializedIs(true);
}

void KeldaL2SubIntfSm::handleModule(KeldaCentral::ModuleInfo const& modInfo) {
  KELDA_SUBINTF_TRACE(8, "handleModule"
                             << " modId " << modInfo.modId());
  if (!keldaInitialized()) return;
  if (modInfo.keldaIntfToPortId.empty()) {
    KELDA_SUBINTF_TRACE(5, "Fabric module. Ignore it");
    return;
  }
  // Only the interface id is used; the handler does not read the port number.
  for (auto const& [intfId, port] : modInfo.keldaIntfToPortId) handleKeldaIntfToPortId(intfId);
}

void KeldaL2SubIntfSm::handleKeldaIntfToPortId(Nexo::IntfId const& intfId) {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaIntfToPortId(Nexo::IntfId)" << intfId);
  // Two interfaces matter from here on. For a port in a port-channel, the map is the
  // port-channel's, while the virtual port test and the replay use the port itself. For a port
  // outside any port-channel, both are the same.
  Nexo::IntfId parent = intfId;
  if (commonData() && commonData()->portToLagIteratorConst().isMemberOf(intfId)) {
    parent = commonData()->portToLag(intfId);
  }
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMap> const map = hwIntVlanToTagConfig(parent);
  if (!map) return;
  if (vfiForwardingNow() && !hasVirtualPort(intfId)) {
    KELDA_SUBINTF_TRACE(5, "handleKeldaIntfToPortId"
                               << " VP is not yet assigned to intf: " << intfId);
    return;
  }
  replay(map, intfId, "handleKeldaIntfToPortId");
}

Nexo::IntfId KeldaL2SubIntfSm::subIntfOf(Bridging::VlanId internalVlan, char const* operation) const {
  // The internal VLAN number doubles as the L3 id: internal VLAN 1007 is looked up as L3 id 1007.
  Nexo::IntfId const subIntf =
      l3IntfTable() ? l3IntfTable()->l3IdToIntfId(internalVlan.value()) : Nexo::IntfId();
  // A mapping without a sub-interface or without its hardware status is not the library's to replay.
  if (subIntf.empty() || !subIntfHwStatusDir() ||
      !subIntfHwStatusDir()->subIntfStatusIteratorConst().isMemberOf(subIntf)) {
    KELDA_SUBINTF_TRACE(5,
                        operation << " no sub-interface status for internal vlan " << internalVlan.value());
    return Nexo::IntfId();
  }
  return subIntf;
}

void KeldaL2SubIntfSm::addDelayed(char const* operation, Nexo::IntfId const& first,
                                  Nexo::IntfId const& subIntf, Bridging::VlanId internalVlan,
                                  Bridging::VlanId tag) {
  KELDA_SUBINTF_TRACE(5, operation << " Add delayed mapping for " << subIntf
                                   << " with: " << internalVlan.value() << ", " << tag.value());
  BLINKLOG(5, "%s: Add delayed vlan map: %s, %u, %u", operation, subIntf.stringValue(),
           unsigned(internalVlan.value()), unsigned(tag.value()));
  doAddVlanTagToVsiMap(first, subIntf, internalVlan, tag);
}

void KeldaL2SubIntfSm::replay(Qit::Ptr<Ozo::SubIntfIntVlanToTagMap> const& map, Nexo::IntfId const& first,
                              char const* operation) {
  for (auto it = map->internalVlanToTagIteratorConst(); it; ++it) {
    Bridging::VlanId const internalVlan = it.key();
    Nexo::IntfId const subIntf = subIntfOf(internalVlan, operation);
    // Skipping programmed mappings makes a repeated trigger harmless: it adds only what is still
    // waiting.
    if (subIntf.empty() || subIntfHwStatusDir()->subIntfStatus(subIntf).programmed()) continue;
    addDelayed(operation, first, subIntf, internalVlan, Bridging::VlanId(it.value().value()));
  }
}

void KeldaL2SubIntfSm::handleKeldaInfToVp(Nexo::IntfId const& intfId) {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaInfToVp(Nexo::IntfId)" << intfId);
  if (!keldaInitialized()) return;
  KeldaCentral::VirtualPort const vp =
      fcsd() ? fcsd()->keldaIntfToVirtualPortNative(intfId) : KeldaCentral::VirtualPort();
  // Looks at the value as well as the entry, so a notification that leaves a null virtual port
  // replays nothing.
  if (vp.isNull()) return;
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMap> const map = hwIntVlanToTagConfig(intfId);
  if (!map) return;
  replay(map, intfId, "handleKeldaInfToVp");
}

void KeldaL2SubIntfSm::handleKeldaInfToVp() {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaInfToVp()");
  if (!keldaInitialized() || !fcsd()) return;
  // The local counted pointer keeps the feature data alive during the loop, even if a replay leads
  // to the reactor being pointed elsewhere.
  Qit::Ptr<Fcsd const> const data = fcsd();
  for (auto it = data->keldaIntfToVirtualPortNativeIteratorConst(); it; ++it) handleKeldaInfToVp(it.key());
}

void KeldaL2SubIntfSm::handleKeldaIntfToLag(Nexo::IntfId const& intfId) {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaIntfToLag(Nexo::IntfId)" << intfId);
  if (!keldaInitialized()) return;
  // Membership is tested before the id is read. A removed or null LAG id ends here, leaving
  // existing translations untouched.
  if (!fcsd() || !fcsd()->keldaIntfToLagIteratorConst().isMemberOf(intfId) ||
      fcsd()->keldaIntfToLag(intfId).isNull()) {
    KELDA_SUBINTF_TRACE(5, "handleKeldaIntfToLag"
                               << " No keldaIntfToLag or invalid lagid " << intfId);
    return;
  }
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMap> const map = hwIntVlanToTagConfig(intfId);
  if (!map) {
    KELDA_SUBINTF_TRACE(5, "handleKeldaIntfToLag"
                               << " No subintf hwConfig for " << intfId);
    return;
  }
  if (vfiForwardingNow() && !hasVirtualPort(intfId)) {
    KELDA_SUBINTF_TRACE(5, "handleKeldaIntfToLag"
                               << " VP is not yet assigned to lagIntf: " << intfId);
    return;
  }
  // Not left to `replay`, because programmed mappings need work here too. The old LAG id is not
  // compared, so every call with a valid id rewrites all programmed mappings of this port-channel.
  for (auto it = map->internalVlanToTagIteratorConst(); it; ++it) {
    Bridging::VlanId const internalVlan = it.key();
    Nexo::IntfId const subIntf = subIntfOf(internalVlan, "handleKeldaIntfToLag");
    if (subIntf.empty()) continue;
    Bridging::VlanId const tag(it.value().value());
    if (!subIntfHwStatusDir()->subIntfStatus(subIntf).programmed()) {
      addDelayed("handleKeldaIntfToLag", intfId, subIntf, internalVlan, tag);
      continue;
    }
    // In hardware: written again, so that the ingress manager programs it with the current LAG id.
    KELDA_SUBINTF_TRACE(5, "handleKeldaIntfToLag"
                               << " Delete and Add vlanXlate config for " << subIntf
                               << " with: " << tag.value() << ", " << internalVlan.value());
    // The numbers are tag, then internal VLAN, the reverse of the order in `addDelayed`'s
    // messages.
    BLINKLOG(5, "handleKeldaIntfToLag: lagId transition - toggle vlanXlate: %s, %u, %u",
             subIntf.stringValue(), unsigned(tag.value()), unsigned(internalVlan.value()));
    // The key is the port-channel and the tag, not the internal VLAN. With internal VLAN 1007
    // mapped to tag 20, the entry (port-channel, 20) is deleted and written back with 1007.
    KeldaCentral::PortVlanKey const pvKey(intfId, tag);
    Qit::Ptr<PortVlanXlateConfigDir> const pvxcfgdir = subIntfOzoHelper()->portVlanXlateConfigDir();
    // A programmed sub-interface must already have its ingress entry under the port-channel; if it
    // is absent, the records disagree and the assertion fails.
    QIT_ASSERT_TEXT(pvxcfgdir && pvxcfgdir->portVlanXlateConfigIteratorConst().isMemberOf(pvKey),
                    "pvxcfgdir->portVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
    // The delete has to come first, since both calls use the same key. Only the ingress collection
    // is touched; the egress entries stay as they are.
    pvxcfgdir->portVlanXlateConfigDel(pvKey);
    pvxcfgdir->portVlanXlateConfigIs(PortVlanXlateConfig(pvKey, internalVlan, false));
  }
}

void KeldaL2SubIntfSm::handleKeldaIntfToLag() {
  KELDA_SUBINTF_TRACE(8, "void KeldaL2::KeldaL2SubIntfSm::handleKeldaIntfToLag()");
  if (!keldaInitialized() || !fcsd()) return;
  Qit::Ptr<Fcsd const> const data = fcsd();
  // Null LAG ids are filtered by the called handler. This pass also rewrites the programmed
  // mappings of each port-channel it accepts, not just the waiting ones.
  for (auto it = data->keldaIntfToLagIteratorConst(); it; ++it) handleKeldaIntfToLag(it.key());
}

}  // namespace KeldaL2
