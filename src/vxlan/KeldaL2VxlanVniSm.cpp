// The per-VLAN member machine: construction and start, its three reactors, the two sweeps and the addition
// of members (physical ports from the VLAN's status, port-channels from its configuration).
#include "vxlan/KeldaL2VxlanVniSm.h"

#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanPeerLink.h"
#include "vxlan/KeldaL2VxlanVniSmCommon.h"

// Turns one VLAN's membership into edge SVP requests, edge map entries, translation entries and
// MAC rewrites. The start and the reactor callbacks run the same handlers: the status road ends in
// `addIntf` for physical ports, the configuration road in `addIntfConfig` for port-channels. The
// roads meet in the SVP status, where `addIntfConfig` has a port-channel's SVP allocated and
// `addIntf` looks it up for each member port. The configuration sweep therefore has to come first
// at the start, or the members find no SVP and stay without edge entries until a later event.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanVniSm, "KeldaL2::VxlanVniSm", "Qit::PtrInterface")

namespace KeldaL2 {

namespace vnism {

// The keys built in this machine are (interface, VLAN) pairs, while VFI-forwarding chips key edge
// requests by port and tag, so a request written on such a chip would sit under the wrong kind of
// key. The attribute is read at each call, not cached.
void assertNoVfiForwarding() {
  QIT_ASSERT_TEXT(!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding(),
                  "!aggrChipAttributes->vfiForwarding()");
}

// The tag becomes a number: SVP 900, tagged, on Ethernet3 gives {900, 1, Ethernet3}, and untagged
// gives {900, 0, Ethernet3}.
KeldaCentral::VirtualPortInfo edgeInfo(Qit::U16 svp, bool tag, Nexo::IntfId const& intf) {
  return KeldaCentral::VirtualPortInfo(KeldaCentral::VirtualPort(svp), tag ? 1 : 0, intf);
}

}  // namespace vnism

using vnism::assertNoVfiForwarding;
using vnism::edgeInfo;
using vnism::noSvp;

namespace {

// Widens a typed pointer to the base pointer that `notifierIs` takes, so that the three reactors
// can share one conversion for their different notifier types.
template <class N>
Qit::Ptr<Qit::PtrInterface const> asNotifier(Qit::Ptr<N> const& n) {
  return Qit::Ptr<Qit::PtrInterface const>(n.ptr());
}

}  // namespace

// ---- construction and start ----

VxlanVniSm::VxlanVniSm(VxlanVniSmInputs const& in) : helperVniSmPtr_(in.helper) {
  // `initialized` keeps its declared default, false, through this whole list, so a sweep reached
  // before the last input is in place returns without touching anything.
  vlanIdIs(in.vlanId);
  // Making a reactor binds it without running a handler; the start below sweeps.
  vlanPhyIntfStatusIs(in.vlanPhyIntfStatus);
  vlanRoutingStatusIs(in.vlanRoutingStatus);
  vxlanL3ConfigIs(in.vxlanL3Config);
  svpConfigIs(in.svpConfig);
  svpStatusIs(in.svpStatus);
  vlanXlateSvpConfigDirIs(in.vlanXlateSvpConfigDir);
  vlanSvpConfigDirIs(in.vlanSvpConfigDir);
  vxlanL2StateIs(in.vxlanL2State);
  fcsdIs(in.fcsd);
  bridgingStatusIs(in.bridgingStatus);
  macHelperIs(in.macHelper);
  mlagStatusIs(in.mlagStatus);
  vlanConfigIs(in.vlanConfig);
}

Qit::Ptr<VxlanVniSm> VxlanVniSm::VxlanVniSmIs(
    Bridging::VlanId vlanId, VxlanHelperVniSm* helperVniSmPtr,
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const& vlanPhyIntfStatus,
    Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
    Qit::Ptr<VxlanL3Config> const& vxlanL3Config, Qit::Ptr<SvpConfig> const& svpConfig,
    Qit::Ptr<SvpStatus const> const& svpStatus, Qit::Ptr<VlanXlateSvpConfigDir> const& vlanXlateSvpConfigDir,
    Qit::Ptr<VlanSvpConfigDir> const& vlanSvpConfigDir, Qit::Ptr<VxlanL2State> const& vxlanL2State,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
    Qit::Ptr<Bridging::Status> const& bridgingStatus, Qit::Ptr<KeldaL2MacAddrSmHelper> const& macHelper,
    Qit::Ptr<Mlag::Status const> const& mlagStatus, Qit::Ptr<Bridging::VlanConfig const> const& vlanConfig) {
  // The braces fill the bundle by position, so the order here must follow the field order of
  // `VxlanVniSmInputs`; a field added or moved there has to be mirrored in this list.
  return VxlanVniSmIs(VxlanVniSmInputs{vlanId, helperVniSmPtr, vlanPhyIntfStatus, vlanRoutingStatus,
                                       vxlanL3Config, svpConfig, svpStatus, vlanXlateSvpConfigDir,
                                       vlanSvpConfigDir, vxlanL2State, fcsd, bridgingStatus, macHelper,
                                       mlagStatus, vlanConfig});
}

// The constructor only binds inputs. This factory is what runs the start, so a machine made
// without it would stay uninitialized and its sweeps would do nothing.
Qit::Ptr<VxlanVniSm> VxlanVniSm::VxlanVniSmIs(VxlanVniSmInputs const& in) {
  Qit::Ptr<VxlanVniSm> const sm = new VxlanVniSm(in);
  // The last step of construction, once the machine is held.
  sm->handleInitialized();
  return sm;
}

void VxlanVniSm::handleInitialized() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleInitialized()");
  BLINKLOG_BLOCK_TIMER(8, "void KeldaL2::VxlanVniSm::handleInitialized()");
  assertNoVfiForwarding();
  // Must precede the calls below: both sweeps return at once while this is false.
  initializedIs(true);
  // Configured port-channels first, so that their members find the port-channel's SVP.
  handleIntfConfig();
  handleIntf();
  handleKeldaIntfToPortId();
  handleKeldaIntfToLag();
}

// ---- the status road ----

void VxlanVniSm::handleIntf() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleIntf()");
  // An event that comes before the start is dropped, not queued. Nothing is lost by that, because
  // the sweep at the start reads the status as it stands then.
  if (!initialized()) return;
  assertNoVfiForwarding();
  // The local counted pointer keeps the collection alive under the iterator even if a handler
  // binds the reactor to another status during the loop.
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  QIT_ASSERT_TEXT(status, "vlanPhyIntfStatus()");
  // Every sweep starts from a VLAN without dynamic MACs.
  if (macHelper()) macHelper()->flushVlan(status->vlanId().value());
  // The iterator stays on its member while the handlers change the collection.
  for (auto it = status->intfIteratorConst(); it; ++it) handleIntf(it.key());
}

// Settles one port from what the status holds now, not from the kind of event, so a repeated or
// late callback leads to the same result: gone means `removeIntf`, present means set up afresh.
void VxlanVniSm::handleIntf(Nexo::IntfId const& intfId) {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleIntf(Nexo::IntfId)" << intfId);
  BLINKLOG(8, "handleIntf: intf %s", intfId.stringValue().c_str());
  if (!initialized()) return;
  assertNoVfiForwarding();
  // Tunnel, CPU and peer interfaces can appear among the VLAN's members but get no edge SVP from
  // this machine, so they are dropped before either the removal or the addition.
  if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intfId) || Nexo::CpuIntfId::isCpuIntfId(intfId) ||
      Nexo::PeerEthIntfId::isPeerEthIntfId(intfId)) {
    QTRACE(vxlanSmTrace(), 3,
           "handleIntf"
               << " Ignoring " << intfId);
    BLINKLOG(3, "handleIntf Ignoring %s", intfId.stringValue().c_str());
    return;
  }
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  QIT_ASSERT_TEXT(status, "vlanPhyIntfStatus()");
  Bridging::VlanId const vlan = status->vlanId();
  // Equality with a default-constructed entry is the test for having left, so a port that was just
  // deleted and one that never joined both end in `removeIntf`.
  if (status->intf(intfId) == VlanPhyIntfStatusLib::VlanPhyIntf()) {
    QTRACE(vxlanSmTrace(), 3,
           "handleIntf"
               << "Remove intf from Vlan:" << vlan << " intf: " << intfId);
    removeIntf(intfId);
    return;
  }
  QTRACE(vxlanSmTrace(), 3,
         "handleIntf"
             << "Add intf to Vlan:" << vlan << " intf: " << intfId);
  // A member already programmed is taken down and set up again.
  if (vxlanL2State()->port2EdgeSvpListIteratorConst().isMemberOf(KeldaCentral::PortVlanKey(intfId, vlan)))
    removeIntf(intfId);
  // `addIntf` reads the tagging and the port-channel from the status again, which is how a port
  // that went from tagged to untagged, or moved to another port-channel, gets its new entries.
  addIntf(intfId);
}

// ---- the configuration road ----

void VxlanVniSm::handleIntfConfig() {
  if (!initialized()) return;
  Qit::Ptr<Bridging::VlanConfig const> const config = vlanConfig();
  // A missing configuration is an ordinary state and just ends the sweep, whereas the status sweep
  // asserts that it has a status.
  if (!config) return;
  for (auto it = config->intfIteratorConst(); it; ++it) handleIntfConfig(it.key());
}

// May be called with any configured interface, physical ports included; `addIntfConfig` filters
// out what is not a local port-channel.
void VxlanVniSm::handleIntfConfig(Nexo::IntfId const& intfId) {
  QTRACE(vxlanSmTrace(), 8,
         "handleIntfConfig"
             << " IntfId : " << intfId);
  BLINKLOG(8, "handleIntfConfig IntfId : %s", intfId.stringValue().c_str());
  if (!initialized() || !vlanConfig()) return;
  // A port-channel leaving the configuration is withdrawn by the helper (`deleteLagFromVlan`).
  if (vlanConfig()->intfIteratorConst().isMemberOf(intfId)) addIntfConfig(intfId);
}

// ---- edge SVP requests ----

Qit::U16 VxlanVniSm::edgeSvp(KeldaCentral::PortVlanKey const& key) const {
  // A missing status reads as `noSvp`, the same answer as a failed allocation, so callers need a
  // single test.
  return svpStatus() ? svpStatus()->edgeVportStatus(key).virtualPort().vpIndex() : noSvp;
}

// The peer-link flag follows the MLAG status at the moment of the call; a later change is caught
// up by `programPeerLinkEdges`. With state 4 and Port-Channel10 as the peer link, (Port-Channel10,
// 100) is requested as a peer-link SVP and (Ethernet5, 100) as an ordinary one; with state 2 both
// are ordinary.
void VxlanVniSm::requestEdgeVport(KeldaCentral::PortVlanKey const& portVlanKey) {
  QTRACE(vxlanSmTrace(), 2,
         "requestEdgeVport"
             << " portVlan: " << portVlanKey);
  assertNoVfiForwarding();
  Mlag::Status const* mlag = mlagStatus().ptr();
  Nexo::IntfId const peerLink = mlag ? mlag->peerLinkIntf() : Nexo::IntfId();
  Nexo::IntfId const& intf = portVlanKey.intfId();
  Bridging::VlanId const vlan = portVlanKey.vlanId();
  if (mlag && mlagPeerLinkActive(*mlag) && intf == peerLink) {
    QTRACE(vxlanSmTrace(), 2,
           "requestEdgeVport"
               << " portVlan: " << portVlanKey << " join peerLink ");
    doProgramEdgeSvp(intf, vlan, true, svpConfig(), fcsd(), vlanRoutingStatus(), nullptr);
    return;
  }
  QTRACE(vxlanSmTrace(), 2,
         "requestEdgeVport"
             << " portVlan: " << portVlanKey << " normal intf ");
  doProgramEdgeSvp(intf, vlan, false, svpConfig(), fcsd(), vlanRoutingStatus(),
                   Qit::Ptr<VxlanHelperVniSm>(helperVniSmPtr_));
}

// ---- member ports ----

void VxlanVniSm::addIntf(Nexo::IntfId const& intfId) {
  // Expects a physical port that is present in the status. The order is fixed: look up the ids,
  // obtain the SVP, write the edge maps, then the translation entry or untagged membership, and
  // the static MACs last, because their form depends on the edge maps.
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanVniSm::addIntf(Nexo::IntfId)"
             << " intfId: " << intfId);
  assertNoVfiForwarding();
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  QIT_ASSERT_TEXT(status, "vlanPhyIntfStatus()");
  VlanPhyIntfStatusLib::VlanPhyIntf const member = status->intf(intfId);
  Nexo::IntfId const lagIntf = member.bridgingIntf();
  bool const tag = member.tagged();
  Bridging::VlanId const vlan = status->vlanId();
  KeldaCentral::PortVlanKey const pvKey(intfId, vlan);
  QIT_ASSERT_TEXT(!Nexo::PortChannelIntfId::isPortChannelIntfId(intfId),
                  "!Nexo::PortChannelIntfId::isPortChannelIntfId( intfId )");

  // Nothing has been written yet at this check or the LAG check below, so giving up leaves no
  // half-programmed member behind.
  if (!fcsd() || !fcsd()->keldaIntfToPortIdIteratorConst().isMemberOf(intfId)) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntf"
               << " Intf to port not populated yet for: " << intfId);
    BLINKLOG(3, "addIntf Intf to port not populated yet for: %s", intfId.stringValue().c_str());
    return;
  }
  // A port that bridges for itself names itself as its bridging interface. Ethernet3 with
  // Port-Channel7 there is a LAG member; Ethernet3 with Ethernet3 is not.
  bool const lagMember = lagIntf != intfId;
  // The LAG id is demanded up front because the translation entry further down needs it as its
  // tgid.
  if (lagMember && !fcsd()->keldaIntfToLagIteratorConst().isMemberOf(lagIntf)) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntf"
               << " Intf to lag not populated yet for: " << intfId);
    BLINKLOG(3, "addIntf Intf to lag not populated yet for: %s", intfId.stringValue().c_str());
    return;
  }
  KeldaCentral::PortVlanKey const lagKey(lagIntf, vlan);
  // Goes to the trace and the log only; no branch below depends on it.
  bool const firstLagMember =
      lagMember && !vxlanL2State()->port2EdgeSvpListIteratorConst().isMemberOf(lagKey);
  Nexo::IntfId const shownLag = lagMember ? lagIntf : Nexo::IntfId();
  QTRACE(vxlanSmTrace(), 3,
         "addIntf"
             << "Add intf to Vlan:" << vlan << " intf: " << intfId << " lagMmember: " << lagMember
             << " lagIntf: " << shownLag << " firstLagMember: " << firstLagMember << " tag: " << tag);
  BLINKLOG(3, "addIntf: Add intf to Vlan:%u intf: %s lagMember: %d lagIntf: %s firstLagMember: %d tag: %d",
           unsigned(vlan.value()), intfId.stringValue().c_str(), int(lagMember),
           shownLag.stringValue().c_str(), int(firstLagMember), int(tag));

  Qit::U16 svp = noSvp;
  if (!lagMember) {
    requestEdgeVport(pvKey);
    // The SVP manager has served the request inside its write.
    svp = edgeSvp(pvKey);
    // A failure is logged here and then falls through to the common `noSvp` exit below, with none
    // of the edge maps written.
    if (svp == noSvp) {
      QTRACE(vxlanSmTrace(), 1,
             "addIntf"
                 << " Failed to allocate virtual port for intf:" << intfId << " vlan: " << vlan);
      BLINKLOG(1, "addIntf Failed to allocate virtual port for intf: %s, vlan: %u",
               intfId.stringValue().c_str(), unsigned(vlan.value()));
    } else {
      KeldaCentral::VirtualPortInfo const info = edgeInfo(svp, tag, intfId);
      // This reverse map is written only for a port that owns its SVP. An SVP shared by LAG
      // members maps back to the port-channel, which `addIntfConfig` records.
      vxlanL2State()->edgeSvp2PortListIs(svp, intfId);
      vxlanL2State()->port2EdgeSvpListIs(pvKey, info);
      vxlanL3Config()->virtualPortListIs(pvKey, info);
    }
  } else {
    QIT_ASSERT_TEXT(lagIntf != Nexo::IntfId(), "!!lagIntf");
    // A member port takes its port-channel's SVP, which `addIntfConfig` requests.
    svp = edgeSvp(lagKey);
    // `noSvp` is 65535, the top of the 16-bit range, so "less than" here means "not equal".
    if (svp < noSvp) {
      // The key is the member port while the info names the port-channel: for Ethernet3 in
      // Port-Channel7 on VLAN 100 with SVP 900, (Ethernet3, 100) maps to {900, tag,
      // Port-Channel7}.
      KeldaCentral::VirtualPortInfo const info = edgeInfo(svp, tag, lagIntf);
      vxlanL2State()->port2EdgeSvpListIs(pvKey, info);
      vxlanL3Config()->virtualPortListIs(pvKey, info);
    }
    // Outside the SVP test on purpose of the maps' meaning: membership is recorded even while the
    // port-channel has no SVP. `portToLag` and `lagToPort` mirror each other and must be changed
    // together.
    portToLagIs(intfId, lagIntf);
    // A local copy is changed, so the new member counts only once `lagToPortIs` writes the list
    // back.
    Ozo::OzoPortList ports = lagToPort(lagIntf);
    ports.intfIs(intfId, true);
    lagToPortIs(lagIntf, ports);
  }

  QTRACE(vxlanSmTrace(), 3,
         "addIntf"
             << " svp " << svp);
  BLINKLOG(3, "addIntf svp %u", unsigned(svp));
  if (svp == noSvp) {
    // No retry here: the request stays, the member comes back at its next event.
    QTRACE(vxlanSmTrace(), 3,
           "addIntf"
               << " svp allocation failed skip tag handling and mac formatting");
    return;
  }

  Qit::Ptr<NativeVlanTrunkPortList const> const& native =
      helperVniSmPtr_ ? helperVniSmPtr_->nativeVlanList() : Qit::Ptr<NativeVlanTrunkPortList const>();
  // Looked up under the port's own key, also for a LAG member, and not under the port-channel's.
  bool const nativeVlan = native && native->trunkPortListIteratorConst().isMemberOf(pvKey);
  // Three outcomes: a tagged member gets a translation entry only; an untagged one on its native
  // VLAN gets the entry and untagged membership; an untagged one elsewhere gets the membership
  // only.
  if (tag || nativeVlan) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntf"
               << " program vlan_xlate Vlan:" << vlan << " intf: " << intfId);
    BLINKLOG(3, "addIntf program vlan_xlate vlan: %u intf: %s", unsigned(vlan.value()),
             intfId.stringValue().c_str());
    if (!lagMember) {
      // The last field is the tgid; a port outside any port-channel carries 0.
      vlanXlateSvpConfigDir()->vlanXlateSvpConfigIs(VlanXlateSvpConfig(pvKey, svp, 0));
    } else {
      // The LAG id is a signed 32-bit value and the entry's field has 16 bits, so only the low
      // half is kept: 5 stays 5, and 0x10005 becomes 5 as well.
      Qit::U16 const tgid = static_cast<Qit::U16>(std::int32_t(fcsd()->keldaIntfToLag(lagIntf)) & 0xffff);
      // Keyed by the port-channel, so its members share one entry; a further member rewrites it
      // from the same SVP and LAG id.
      vlanXlateSvpConfigDir()->vlanXlateSvpConfigIs(VlanXlateSvpConfig(lagKey, svp, tgid));
    }
  } else if (lagMember) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntf"
               << " remove vlan_xlate Vlan:" << vlan << " intf: " << intfId << " lagIntf: " << lagIntf);
    BLINKLOG(3, "addIntf remove vlan_xlate vlan: %u intf: %s lagIntf: %s", unsigned(vlan.value()),
             intfId.stringValue().c_str(), lagIntf.stringValue().c_str());
    // The entry removed is the port-channel's shared one, which `addIntfConfig` writes for a trunk
    // whatever its tagging.
    vlanXlateSvpConfigDir()->vlanXlateSvpConfigDel(lagKey);
  }
  // Stands apart from the branches above because an untagged member on its native VLAN needs this
  // membership in addition to its translation entry.
  if (!tag && helperVniSmPtr_) helperVniSmPtr_->configUntaggedMembership(pvKey, svp, true);
  // A LAG member's port-channel reformats its static MACs itself.
  if (!lagMember) reformatMacs(vlan, true, intfId);
}

// ---- configured port-channels ----

void VxlanVniSm::addIntfConfig(Nexo::IntfId const& intfId) {
  // Works from configuration, not from member ports, so a port-channel can have its SVP before any
  // of its ports has joined.
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::addIntfConfig(Nexo::IntfId)" << intfId);
  BLINKLOG(8, "addIntfConfig: intf %s", intfId.stringValue().c_str());
  assertNoVfiForwarding();
  if (!Nexo::PortChannelIntfId::isPortChannelIntfId(intfId) ||
      Nexo::PeerPortChannelIntfId::isPeerPortChannelIntfId(intfId))
    return;
  if (!fcsd() || !fcsd()->keldaIntfToLagIteratorConst().isMemberOf(intfId)) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntfConfig"
               << " Intf to Lag not populated yet for: " << intfId);
    BLINKLOG(3, "addIntfConfig Intf to Lag not populated yet for: %s", intfId.stringValue().c_str());
    return;
  }
  Qit::Ptr<Bridging::Config const> const config =
      helperVniSmPtr_ ? helperVniSmPtr_->bridgingConfig() : Qit::Ptr<Bridging::Config const>();
  // The switchport mode is read further down to decide on the translation entry, so without it the
  // port-channel is left alone before any request is written.
  if (!config || !config->switchIntfConfigIteratorConst().isMemberOf(intfId)) {
    QTRACE(vxlanSmTrace(), 3,
           "addIntfConfig"
               << " switchIntfConfig not populated : " << intfId);
    BLINKLOG(3, "addIntfConfig switchIntfConfig not pouplated : %s", intfId.stringValue().c_str());
    return;
  }
  Bridging::VlanId const vlan = vlanId();
  KeldaCentral::PortVlanKey const lagKey(intfId, vlan);
  // A port-channel already recorded keeps its request.
  if (!vxlanL2State()->port2EdgeSvpListIteratorConst().isMemberOf(lagKey)) requestEdgeVport(lagKey);
  // Not a no-op: writing the list back creates the port-channel's entry, empty, when there was
  // none, and leaves members already recorded as they are.
  lagToPortIs(intfId, lagToPort(intfId));
  Qit::U16 const svp = edgeSvp(lagKey);
  // On this exit the request and the `lagToPort` entry remain; the edge maps, the translation
  // entry and the MAC rewrite are what is skipped.
  if (svp == noSvp) {
    QTRACE(vxlanSmTrace(), 1,
           "addIntfConfig"
               << " Failed to allocate virtual port for intf:" << intfId << " vlan: " << vlan);
    BLINKLOG(1, "addIntfConfig Failed to allocate virtual port for intf: %s, vlan: %u",
             intfId.stringValue().c_str(), unsigned(vlan.value()));
    return;
  }
  // A missing configuration reads as untagged.
  bool const tag = vlanConfig() && vlanConfig()->intf(intfId);
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanVniSm::addIntfConfig(Nexo::IntfId)"
             << " intfId: " << intfId << " vlan: " << vlan << " tag " << tag);
  KeldaCentral::VirtualPortInfo const info = edgeInfo(svp, tag, intfId);
  vxlanL2State()->edgeSvp2PortListIs(svp, intfId);
  vxlanL2State()->port2EdgeSvpListIs(lagKey, info);
  Bridging::SwitchportMode const mode = config->switchIntfConfig(intfId).switchportMode;
  // The mode decides here, not `tag`. In another mode the entry can still come from `addIntf`,
  // which writes under the same key for a tagged or native-VLAN member.
  if (mode == Bridging::SwitchportMode::trunk) {
    QIT_ASSERT_TEXT(fcsd()->keldaIntfToLagIteratorConst().isMemberOf(intfId),
                    "fcsd()->keldaIntfToLagIteratorConst().isMemberOf( intfId )");
    std::int32_t const lag = fcsd()->keldaIntfToLag(intfId);
    QTRACE(vxlanSmTrace(), 1,
           "addIntfConfig"
               << " mode= " << unsigned(mode) << ", tgid = " << lag);
    BLINKLOG(1, "addIntfConfig mode= %u tgid = %d", unsigned(mode), int(lag));
    vlanXlateSvpConfigDir()->vlanXlateSvpConfigIs(
        VlanXlateSvpConfig(lagKey, svp, static_cast<Qit::U16>(lag & 0xffff)));
  }
  vxlanL3Config()->virtualPortListIs(lagKey, info);
  // Port-channels sharing this one's transmit path copy its native VLAN.
  if (helperVniSmPtr_) {
    // Collected first and called afterwards, so a handler that changes the helper's reactors
    // cannot upset the loop over them; the counted pointers keep the collected ones alive
    // meanwhile.
    std::vector<Qit::Ptr<VxlanHelperVniSm::QitStatus>> sharing;
    for (auto const& [lag, reactor] : helperVniSmPtr_->statusReactors()) {
      Qit::Ptr<KeldaCentral::LagStatus const> const s = reactor->lagStatus();
      if (s && s->sharedTxIntfIteratorConst().isMemberOf(intfId)) sharing.push_back(reactor);
    }
    for (auto const& reactor : sharing) reactor->handleSharedTxIntf(intfId);
  }
  // Comes after the edge maps are written, since they determine the form in which the MAC side
  // writes the static hosts again.
  reformatMacs(vlan, true, intfId);
}

// ---- the reactors ----

VxlanVniSm::QitVlanPhyIntfStatus::QitVlanPhyIntfStatus(
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const& n, VxlanVniSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  // The qualified call goes to the base class, past the override below that would start a sweep;
  // the machine may still be in the middle of binding its inputs.
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanVniSm::QitVlanPhyIntfStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  // Unbinding with a null notifier runs no sweep, so the members stay programmed as they were.
  if (notifier) sm_->handleIntf();
}
// One port's event leaves the VLAN's dynamic MACs to the per-port handler; the flush of the whole
// VLAN belongs to the full sweep.
void VxlanVniSm::QitVlanPhyIntfStatus::onIntf(Nexo::IntfId const& intf) { sm_->handleIntf(intf); }
// This callback names no port, so the whole sweep has to run, with its MAC flush.
void VxlanVniSm::QitVlanPhyIntfStatus::onIntfqitImmediate() { sm_->handleIntf(); }

VxlanVniSm::QitFcsd::QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& n, VxlanVniSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  NotifieeConst::notifierIs(asNotifier(n));
}
void VxlanVniSm::QitFcsd::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  if (!notifier) return;
  // Port ids are replayed before LAG ids, the same order as at the start.
  sm_->handleKeldaIntfToPortId();
  // The first replay may have retired or re-pointed this reactor.
  if (!qitZombie() && sm_->fcsdReactor().ptr() == this) sm_->handleKeldaIntfToLag();
}
// `addIntf` gives up on a port whose port id or LAG id is not known yet, and these callbacks are
// how the machine hears that one has arrived.
void VxlanVniSm::QitFcsd::onKeldaIntfToPortId(Nexo::IntfId const& intf) {
  sm_->handleKeldaIntfToPortId(intf);
}
void VxlanVniSm::QitFcsd::onKeldaIntfToPortIdqitImmediate() { sm_->handleKeldaIntfToPortId(); }
void VxlanVniSm::QitFcsd::onKeldaIntfToLag(Nexo::IntfId const& intf) { sm_->handleKeldaIntfToLag(intf); }
void VxlanVniSm::QitFcsd::onKeldaIntfToLagqitImmediate() { sm_->handleKeldaIntfToLag(); }

VxlanVniSm::QitVlanConfig::QitVlanConfig(Qit::Ptr<Bridging::VlanConfig const> const& n, VxlanVniSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  NotifieeConst::notifierIs(asNotifier(n));
}
// Binding to another configuration only adds: a port-channel that the new one lacks is not
// withdrawn by this sweep.
void VxlanVniSm::QitVlanConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& notifier) {
  NotifieeConst::notifierIs(notifier);
  if (notifier) sm_->handleIntfConfig();
}
// Also called when a port-channel leaves; the membership test in `handleIntfConfig` then makes it
// do nothing.
void VxlanVniSm::QitVlanConfig::onIntf(Nexo::IntfId const& intf) { sm_->handleIntfConfig(intf); }
void VxlanVniSm::QitVlanConfig::onIntfqitImmediate() { sm_->handleIntfConfig(); }

}  // namespace KeldaL2
