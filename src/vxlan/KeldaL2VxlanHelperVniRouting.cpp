// VXLAN routing: a routed VXLAN VLAN gets its VLAN SVP (requested from the SVP manager, translated on the
// recirculation interface, announced to the layer-3 side); the layer-3 side's answer maps the SVP to the
// recirculation interface and brings the VLAN's router, virtual router and peer router MAC entries (type 4,
// on the recirculation interface) into the router MAC table, which the MAC side programs. The two operator
// messages tell when no recirculation channel is there for them, and when one is again.
#include "Blinklog/Blinklog.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "common/KeldaL2ChipMode.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

constexpr Qit::U16 kNoSvp = 0xffff;
// The bridging entry type of a router MAC entry.
constexpr std::uint32_t kRouterMacEntryType = 4;

Qit::LogHandle recircNotConfigured(
    "KELDA_VXLAN_RECIRC_CHANNEL_NOT_CONFIGURED", 3,
    "Recirc-channel has not been configured for use with Vxlan routing",
    "A Recirc-channel interface with vxlan features is required for proper functioning of flows involving "
    "routing into and/or from Vxlan tunnels",
    "Configure a Recirc-channel, and enable vxlan features on it", 0.0, 1.0, 0);
Qit::LogHandle recircConfiguredRecovery(
    "KELDA_VXLAN_RECIRC_CHANNEL_CONFIGURED_RECOVERY", 3,
    "Recirc-channel has now been configured for use with Vxlan routing",
    "Recovered from error state for flows involving routing into and/or from Vxlan tunnels",
    Qit::NoActionRequired, 0.0, 1.0, 0);

}  // namespace

// Gives code outside this file access to the two handles, which have internal linkage.
Qit::LogHandle& vxlanRecircNotConfiguredLog() { return recircNotConfigured; }
Qit::LogHandle& vxlanRecircConfiguredRecoveryLog() { return recircConfiguredRecovery; }

// Announced means this helper has written the VLAN's SVP to the layer-3 configuration; answered,
// below, means the layer-3 side's status has it too. Router MAC entries are added only when both
// hold.
bool VxlanHelperVniSm::vlanSvpAnnounced(Bridging::VlanId vlan) const {
  Qit::Ptr<KeldaCentral::VlanSvpDir> const& dir = vxlanL3Config()->vlanSvpDir();
  return dir && dir->vlanSvpIteratorConst().isMemberOf(vlan);
}

bool VxlanHelperVniSm::vlanSvpAnswered(Bridging::VlanId vlan) const {
  return reactVlanSvpDir() && reactVlanSvpDir()->vlanSvpIteratorConst().isMemberOf(vlan);
}

// ---- the VLAN SVP pipeline ----

void VxlanHelperVniSm::processVlanSvpPipeline(Bridging::VlanId vlan, bool enable) {
  // Applies to disabling as well as enabling, so in this mode the pipeline neither builds nor
  // tears down.
  if (vfiForwardingNow()) {
    QTRACE(vxlanSmTrace(), 8,
           "processVlanSvpPipeline"
               << "vfiForwarding mode skip");
    return;
  }
  if (enable) {
    // A VLAN that is not yet a key of vfi2McIndexList gets no request, and nothing is kept to
    // retry: another call has to come once it is there.
    if (!vxlanL2State()->vfi2McIndexListIteratorConst().isMemberOf(vlan.value())) return;
    // An announced VLAN ends here, so repeated enables make no second request.
    if (vlanSvpAnnounced(vlan) || !svpConfig() || !svpStatus()) return;
    svpConfig()->vlanVportConfigIs(vlan, true);
    // The SVP is read right after the request, in the same call, so this step counts on the
    // manager having answered by then.
    Qit::U16 const svp = svpStatus()->vlanVportStatus(vlan).vpIndex();
    if (svp == kNoSvp) {
      // No SVP (the table is full): the VLAN is not announced, and its request goes so that the next
      // enable of routing asks again.
      QTRACE(vxlanSmTrace(), 1,
             "processVlanSvpPipeline"
                 << " no vlan svp for vlan " << vlan << ", not announced");
      BLINKLOG(1, "processVlanSvpPipeline no vlan svp for vlan %u", unsigned(vlan.value()));
      svpConfig()->vlanVportConfigDel(vlan);
      return;
    }
    QTRACE(vxlanSmTrace(), 3,
           "processVlanSvpPipeline"
               << " vlan " << vlan << " svp " << svp);
    // The translation is in place before the layer-3 side hears of the SVP. The router MAC step
    // comes last because it checks the announcement; if the answer is still to come it does
    // nothing, and handleVlanSvp adds the entries later.
    vlanSvpConfigDir()->vlanSvpConfigIs(VlanSvpConfig(vlan, svp));
    vxlanL3Config()->vlanSvpDir()->vlanSvpIs(vlan, svp);
    addRouterMacEntries(vlan);
    return;
  }
  if (!vlanSvpAnnounced(vlan)) return;
  // The router MAC entries go while the answer is still there, since removeRouterMacEntries does
  // nothing without it. The SVP request itself stays: handleVlanSvp withdraws it when the answer
  // has gone too.
  vlanSvpConfigDir()->vlanSvpConfigDel(vlan);
  removeRouterMacEntries(vlan);
  vxlanL3Config()->vlanSvpDir()->vlanSvpDel(vlan);
}

void VxlanHelperVniSm::handleVlanSvp(Bridging::VlanId vlan) {
  if (vlanSvpAnswered(vlan)) {
    // An answer for a VLAN whose SVP request has been withdrawn is skipped, so no recirculation
    // mapping is made for it.
    if (svpConfig() && svpConfig()->vlanVportConfig(vlan)) {
      Qit::U16 const svp = reactVlanSvpDir()->vlanSvp(vlan).vpIndex();
      vxlanL2State()->edgeSvp2PortListIs(svp, recircIntf());
      addRouterMacEntries(vlan);
    } else {
      QTRACE(vxlanSmTrace(), 3,
             "handleVlanSvp"
                 << "Skip add vlan " << vlan << " vport config not found");
    }
    return;
  }
  // The answer has gone but the VLAN is still announced, so its SVP is still in use and the
  // mapping and request are kept.
  if (vlanSvpAnnounced(vlan)) {
    QTRACE(vxlanSmTrace(), 3,
           "handleVlanSvp"
               << "Skip Del VLAN SVP " << vlan);
    return;
  }
  // The SVP is read before the request is deleted, as the mapping is keyed by it.
  Qit::U16 const svp = svpStatus() ? svpStatus()->vlanVportStatus(vlan).vpIndex() : kNoSvp;
  vxlanL2State()->edgeSvp2PortListDel(svp);
  if (svpConfig()) svpConfig()->vlanVportConfigDel(vlan);
}

void VxlanHelperVniSm::handleVlanSvp() {
  if (!initialized() || !reactVlanSvpDir()) return;
  for (auto it = reactVlanSvpDir()->vlanSvpIteratorConst(); it; ++it) handleVlanSvp(it.key());
}

void VxlanHelperVniSm::handleVlanRoutingStatus(Qit::U32 vlanId) {
  if (!initialized()) return;
  KeldaL3::VlanRoutingState const routing =
      vlanRoutingStatus() ? vlanRoutingStatus()->vlanRoutingState(vlanId) : KeldaL3::VlanRoutingState();
  Bridging::VlanId const vlan(vlanId);
  // A mapping equal to a default-constructed one marks a VLAN that has no VXLAN mapping.
  if (vxlanL3Config()->vlanMapping(vlan) == KeldaCentral::VlanMapping()) {
    QTRACE(vxlanSmTrace(), 8,
           "handleVlanRoutingStatus"
               << "Ignoring routing status for non vxlan vlan " << vlan);
    return;
  }
  if (svpConfig()) {
    for (auto it = vxlanL2State()->port2EdgeSvpListIteratorConst(); it; ++it) {
      KeldaCentral::PortVlanKey const& key = it.key();
      if (!(key.vlanId() == vlan)) continue;
      // Interfaces listed in the port-to-LAG map are passed over.
      if (fcsd() && fcsd()->portToLagIteratorConst().isMemberOf(key.intfId())) continue;
      // Reads the whole entry, changes the two routing flags and writes it back, so its other
      // fields survive.
      EdgeVportConfigEntry entry = svpConfig()->edgeVportConfig(key);
      entry.ipv4EnabledIs(routing.routingEnabled());
      entry.ipv6EnabledIs(routing.routing6Enabled());
      svpConfig()->edgeVportConfigIs(entry);
    }
  }
  processVlanSvpPipeline(vlan, routing.routed());
}

void VxlanHelperVniSm::handleVlanRoutingStatus() {
  if (!initialized() || !vlanRoutingStatus()) return;
  for (auto it = vlanRoutingStatus()->vlanRoutingStateIteratorConst(); it; ++it)
    handleVlanRoutingStatus(it.key());
}

// ---- the recirculation channel ----

void VxlanHelperVniSm::handleRecircFeature(Lag::Recirc::RecircFeature feature) {
  if (feature != Lag::Recirc::recircFeatureVxlanRouting) return;
  Nexo::IntfId const lag =
      recircFeatureStatus() ? recircFeatureStatus()->featureToLag(feature) : Nexo::IntfId();
  // Entries are taken out, the channel is changed, and then they are put back. The order matters
  // because updateRouterMacEntry and the SVP mapping both use recircIntf() as it is at the time of
  // writing.
  if (reactVlanSvpDir()) {
    for (auto it = reactVlanSvpDir()->vlanSvpIteratorConst(); it; ++it) removeRouterMacEntries(it.key());
  }
  recircIntfIs(lag);
  if (reactVlanSvpDir()) {
    for (auto it = reactVlanSvpDir()->vlanSvpIteratorConst(); it; ++it) {
      addRouterMacEntries(it.key());
      vxlanL2State()->edgeSvp2PortListIs(it.value().vpIndex(), recircIntf());
    }
  }
}

void VxlanHelperVniSm::handleRecircFeature() { handleRecircFeature(Lag::Recirc::recircFeatureVxlanRouting); }

// ---- router MAC entries ----

void VxlanHelperVniSm::updateRouterMacEntry(Nexo::EthAddr const& mac, Bridging::VlanId vlan, bool add) {
  if (!routerMacTable()) return;
  Bridging::MacVlanPair const key(mac, vlan);
  if (!add) {
    routerMacTable()->macEntryDel(key);
    return;
  }
  if (routerMacTable()->macEntryIteratorConst().isMemberOf(key)) {
    QTRACE(vxlanSmTrace(), 8,
           "updateRouterMacEntry"
               << " " << mac << " " << vlan << " already present. Deleting before re-adding");
    routerMacTable()->macEntryDel(key);
  }
  // The messages are evaluated on additions only, and in fabric mode not at all. reNotCfgLogged
  // makes them fire on a change: three additions without a channel log the first message once, and
  // the next addition with a channel logs the recovery once and clears the flag.
  if (!fabricStatus() || !fabricStatus()->fabricEnabled()) {
    bool const configured = recircIntf() != Nexo::IntfId();
    if (!configured && !reNotCfgLogged()) {
      reNotCfgLoggedIs(true);
      Qit::log(recircNotConfigured);
    } else if (configured && reNotCfgLogged()) {
      reNotCfgLoggedIs(false);
      Qit::log(recircConfiguredRecovery);
    }
  }
  routerMacTable()->macEntryIs(
      OzoTypes::MacAddressTableEntry(key, recircIntf(), Bridging::EntryType(kRouterMacEntryType)));
}

void VxlanHelperVniSm::addRouterMacEntries(Bridging::VlanId vlan) {
  if (!vlanSvpAnnounced(vlan)) {
    QTRACE(vxlanSmTrace(), 8,
           "addRouterMacEntries"
               << " vlan svp not found in config, bailing out");
    return;
  }
  if (!vlanSvpAnswered(vlan)) {
    QTRACE(vxlanSmTrace(), 8,
           "addRouterMacEntries"
               << " vlan svp not found in status, bailing out");
    return;
  }
  // An all-zero address stands for a MAC that is not configured.
  for (Nexo::EthAddr const& mac : {routerMac(), virtualRouterMac(), peerRouterMac()}) {
    if (!(mac == Nexo::EthAddr())) updateRouterMacEntry(mac, vlan, true);
  }
}

void VxlanHelperVniSm::removeRouterMacEntries(Bridging::VlanId vlan) {
  // Unlike adding, removing does not ask for the announcement, so it still works after that is
  // withdrawn, as long as the answer stands.
  if (!vlanSvpAnswered(vlan)) {
    QTRACE(vxlanSmTrace(), 8,
           "removeRouterMacEntries"
               << " vlan svp not found in status, bailing out");
    return;
  }
  for (Nexo::EthAddr const& mac : {routerMac(), virtualRouterMac(), peerRouterMac()}) {
    if (!(mac == Nexo::EthAddr())) updateRouterMacEntry(mac, vlan, false);
  }
}

// Removes the old address from the answered VLANs, stores the new one through the given setter,
// then adds it. The old address is not read after the store, so it may refer to the very attribute
// being overwritten. An unchanged address skips the removal but is still written again.
void VxlanHelperVniSm::moveRouterMac(Nexo::EthAddr const& old, Nexo::EthAddr const& now,
                                     void (VxlanHelperVniSm::*store)(Qit::Arg<Nexo::EthAddr>)) {
  if (!(old == Nexo::EthAddr()) && !(old == now) && reactVlanSvpDir()) {
    for (auto it = reactVlanSvpDir()->vlanSvpIteratorConst(); it; ++it)
      updateRouterMacEntry(old, it.key(), false);
  }
  (this->*store)(now);
  if (now == Nexo::EthAddr() || !reactVlanSvpDir()) return;
  for (auto it = reactVlanSvpDir()->vlanSvpIteratorConst(); it; ++it) {
    // With the loop over answered VLANs, this gives the same two conditions as
    // addRouterMacEntries.
    if (vlanSvpAnnounced(it.key())) updateRouterMacEntry(now, it.key(), true);
  }
}

void VxlanHelperVniSm::handleRouterMac() {
  if (!initialized()) return;
  // Without a routing status the address becomes zero, which makes moveRouterMac remove the old
  // entries and add none.
  Nexo::EthAddr const now = routingStatus() ? routingStatus()->routerMac() : Nexo::EthAddr();
  moveRouterMac(routerMac(), now, &VxlanHelperVniSm::routerMacIs);
}

void VxlanHelperVniSm::handleVirtualRouterMac() {
  if (!initialized()) return;
  Nexo::EthAddr const now = routingStatus() ? routingStatus()->virtualRouterMac() : Nexo::EthAddr();
  moveRouterMac(virtualRouterMac(), now, &VxlanHelperVniSm::virtualRouterMacIs);
}

void VxlanHelperVniSm::handlePeerRouterMac() {
  if (!initialized()) return;
  bool const l3Mode = helperVtep() && helperVtep()->controllerClientL3Mode();
  QTRACE(vxlanSmTrace(), 8,
         "handlePeerRouterMac"
             << " vcc l3 mode " << l3Mode);
  // Outside layer-3 mode the address is taken as zero, so after leaving that mode the next call
  // withdraws the peer entries.
  Nexo::EthAddr const now = l3Mode && routingStatus() ? routingStatus()->peerRouterMac() : Nexo::EthAddr();
  moveRouterMac(peerRouterMac(), now, &VxlanHelperVniSm::peerRouterMacIs);
}

}  // namespace KeldaL2
