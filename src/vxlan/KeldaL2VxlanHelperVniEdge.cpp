// Edge source virtual ports: the SVP request of one edge interface in one VLAN (an ordinary edge port or
// the MLAG peer link), the learning action and QoS trust every request carries, the VFI-mode requests that
// mirror the central library's virtual-port assignments, and the rewrites when a port's learn or trust
// status changes.
#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "common/KeldaL2ChipMode.h"
#include "mcast/KeldaL2McastTypes.h"
#include "types/KeldaL2KeldaPort.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// Class ids of SVP requests: an edge port, a remote tunnel endpoint, the MLAG peer link.
constexpr Qit::U16 kEdgeClassId = 1;
constexpr Qit::U16 kPeerLinkClassId = 3;
// The source module of a port-channel peer link.
constexpr Qit::U8 kPeerLinkLagModid = 252;

// The first member a port-channel's member list yields; the empty interface when it has none.
Nexo::IntfId firstMember(KeldaCentral::FeatureAgentCommonSmData const* fcsd, Nexo::IntfId const& lag) {
  // A null source and a port-channel without members give the same empty interface, so callers
  // handle both with one test.
  if (!fcsd) return Nexo::IntfId();
  Ozo::OzoPortList const members = fcsd->lagToPort(lag);
  return members.entries().empty() ? Nexo::IntfId() : members.entries().begin()->first;
}

// The default value is unmapped with module 0 and port 0. doProgramEdgeSvp falls back to it when
// it has no `fcsd`, and handleKeldaIntfToVp uses it for interfaces other than the peer link.
struct Source {
  bool mapped = false;
  Qit::U8 modid = 0;
  Qit::U8 port = 0;
};

// The source module and port an interface's requests carry.
Source sourceOf(Nexo::IntfId const& intf, bool peerLink, KeldaCentral::FeatureAgentCommonSmData const& fcsd) {
  PortType type = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  Source s;
  s.mapped = getKeldaPort(intf, type, portId, lag, fcsd);
  if (type == PortType::fpPort) {
    // The request fields are 8 bits wide, so the mask keeps the low byte: port 17 stays 17, while
    // 300 would be stored as 44.
    s.modid = static_cast<Qit::U8>(portId.module & 0xff);
    s.port = static_cast<Qit::U8>(portId.port & 0xff);
  } else if (type == PortType::trunkPort && peerLink) {
    // The port stays 0 here. A port-channel that is not the peer link matches neither branch and
    // keeps module 0 and port 0.
    s.modid = kPeerLinkLagModid;
  }
  return s;
}

}  // namespace

// ---- learning action and trust of an interface ----

Qit::U8 VxlanHelperVniSm::getCmlFlags(Nexo::IntfId const& intf) const {
  // Learn status is looked up by port, so a port-channel is answered by its first member. Hardware
  // learning is the answer when there is no member, no status table or no entry for the port.
  Nexo::IntfId port = intf;
  if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    port = firstMember(fcsd().ptr(), intf);
    if (port == Nexo::IntfId()) {
      QTRACE(vxlanSmTrace(), 3,
             "getCmlFlags"
                 << " No members in lag " << intf);
      return cmlHwLearn;
    }
  }
  if (!portLearnStatus() || !portLearnStatus()->learnStatusIteratorConst().isMemberOf(port))
    return cmlHwLearn;
  // Status 0 gives cmlHwLearn and 2 gives cmlDrop; other values, 1 for example, give cmlNone.
  std::uint32_t const status = static_cast<std::uint32_t>(portLearnStatus()->learnStatus(port));
  if (status == 0) return cmlHwLearn;
  if (status == 2) return cmlDrop;
  return cmlNone;
}

KeldaCommon::Qos::PortTrustStatus VxlanHelperVniSm::getPortTrustStatus(Nexo::IntfId const& intf) const {
  // Resolves a port-channel to its first member as getCmlFlags does, but an empty one keeps its
  // own interface and is still looked up below.
  Nexo::IntfId actual = intf;
  if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    Nexo::IntfId const first = firstMember(fcsd().ptr(), intf);
    if (first == Nexo::IntfId()) {
      QTRACE(vxlanSmTrace(), 3,
             "getPortTrustStatus"
                 << " No members in lag " << intf);
    } else {
      actual = first;
    }
  }
  // Silent just for the empty port-channel, which has already traced its own message.
  if (actual != intf || !Nexo::PortChannelIntfId::isPortChannelIntfId(intf))
    QTRACE(vxlanSmTrace(), 8,
           "getPortTrustStatus"
               << "Actual intf " << actual);
  // Without a trust table the result is a default-constructed status, so callers can store it
  // without a test.
  return qosTrustStatus() ? qosTrustStatus()->portTrustStatus(actual) : KeldaCommon::Qos::PortTrustStatus();
}

// ---- the request of one edge interface in one VLAN ----

void doProgramEdgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan, bool peerLink,
                      Qit::Ptr<SvpConfig> const& svpConfig,
                      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                      Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
                      Qit::Ptr<VxlanHelperVniSm> const& vxlanHelperVniSm) {
  // The mode decides what one call writes: two requests keyed by interface and tag in VFI mode,
  // otherwise one keyed by interface and VLAN. Both address families stay on in VFI mode; in VLAN
  // mode they follow that VLAN's routing state, or a default state when there is no routing
  // status.
  bool ipv4 = true;
  bool ipv6 = true;
  if (!vfiForwardingNow()) {
    KeldaL3::VlanRoutingState const routing =
        vlanRoutingStatus ? vlanRoutingStatus->vlanRoutingState(vlan.value()) : KeldaL3::VlanRoutingState();
    ipv4 = routing.routingEnabled();
    ipv6 = routing.routing6Enabled();
  }
  QTRACE(vxlanSmTrace(), 8,
         "doProgramEdgeSvp"
             << " portVlan: " << intf << " " << vlan << " ipv4Enabled: " << ipv4 << " ipv6Enabled: " << ipv6);
  // A null `fcsd` becomes an unmapped source, so the return below also guards the `fcsd` uses in
  // the VFI branch.
  Source const src = fcsd ? sourceOf(intf, peerLink, *fcsd) : Source();
  if (!src.mapped) {
    QTRACE(vxlanSmTrace(), 2,
           "doProgramEdgeSvp"
               << "keldaIntfToCpuPortId failed on intf: " << intf);
    BLINKLOG(2, "doProgramEdgeSvp keldaIntfToCpuPortId failed on intf: %s", intf.stringValue().c_str());
    // Nothing is written or deleted on this path, so a request stored earlier for the same key
    // stays as it was.
    return;
  }
  // These starting values are the peer link's: no learning action, default trust and class 3. The
  // edge branch replaces all three.
  Qit::U8 cml = cmlNone;
  KeldaCommon::Qos::PortTrustStatus trust;
  Qit::U16 classId = kPeerLinkClassId;
  if (peerLink) {
    QTRACE(vxlanSmTrace(), 3,
           "doProgramEdgeSvp"
               << " portVlan: " << intf << " " << vlan << " join peerLink disable mac learning ");
  } else {
    QTRACE(vxlanSmTrace(), 3,
           "doProgramEdgeSvp"
               << " portVlan: " << intf << " " << vlan << " normal svp enable mac learning");
    // The helper is needed for ordinary edge ports alone; the peer-link path does not use it.
    QIT_ASSERT_TEXT(vxlanHelperVniSm, "vniSmHelper");
    cml = vxlanHelperVniSm->getCmlFlags(intf);
    trust = vxlanHelperVniSm->getPortTrustStatus(intf);
    classId = kEdgeClassId;
  }
  if (vfiForwardingNow()) {
    // The VLAN is not part of the key, so calls for VLAN 10 and VLAN 20 on one interface write the
    // same two requests, one tagged and one native, each with its own virtual port.
    for (bool tagged : {true, false}) {
      KeldaCentral::VirtualPort const vp =
          tagged ? fcsd->keldaIntfToVirtualPortTagged(intf) : fcsd->keldaIntfToVirtualPortNative(intf);
      VfiEdgeVportConfigEntry entry(PortTagKey(intf, tagged), vp,
                                    {.cmlFlags = cml,
                                     .classId = classId,
                                     .srcModid = src.modid,
                                     .srcPort = src.port,
                                     .peerLinkSvp = peerLink,
                                     .ipv4Enabled = ipv4,
                                     .ipv6Enabled = ipv6});
      entry.trustStatusIs(trust);
      svpConfig->vfiEdgeVportConfigIs(entry);
    }
    return;
  }
  // Here the VLAN is part of the key: VLANs 10 and 20 on one interface give two separate requests,
  // which may differ in their routing flags.
  EdgeVportConfigEntry entry(KeldaCentral::PortVlanKey(intf, vlan), {.cmlFlags = cml,
                                                                     .classId = classId,
                                                                     .srcModid = src.modid,
                                                                     .srcPort = src.port,
                                                                     .peerLinkSvp = peerLink,
                                                                     .ipv4Enabled = ipv4,
                                                                     .ipv6Enabled = ipv6});
  entry.trustStatusIs(trust);
  svpConfig->edgeVportConfigIs(entry);
}

// ---- VFI-mode requests from the central library's assignments ----

void handleKeldaIntfToVp(VxlanHelperVniSm* h, Nexo::IntfId const& intf, bool tagged) {
  QTRACE(vxlanSmTrace(), 8,
         "handleKeldaIntfToVp"
             << " " << intf);
  // Both are needed: one supplies the assignment, the other holds the request.
  if (!h->svpConfig() || !h->fcsd()) return;
  KeldaCentral::FeatureAgentCommonSmData const& fcsd = *h->fcsd();
  KeldaCentral::VirtualPort const vp =
      tagged ? fcsd.keldaIntfToVirtualPortTagged(intf) : fcsd.keldaIntfToVirtualPortNative(intf);
  PortTagKey const key(intf, tagged);
  // An invalid index means that the interface has no virtual port for this tag, so the mirrored
  // request is deleted. The other tag's request has its own key and is not affected.
  if (vp.vpIndex() == KeldaCentral::VirtualPort::invalidVirtualPort()) {
    h->svpConfig()->vfiEdgeVportConfigDel(key);
    return;
  }
  Mlag::Status const* mlag = h->mlagStatus().ptr();
  // Both conditions must hold: the MLAG state is 3 or 4, and this is the interface that MLAG names
  // as its peer link. Without an MLAG status the interface is treated as an ordinary edge port.
  bool const peerLink =
      mlag && (mlag->mlagState() == 3 || mlag->mlagState() == 4) && mlag->peerLinkIntf() == intf;
  // The peer link carries its source module and port; any other interface none.
  Source src;
  if (peerLink) {
    QTRACE(vxlanSmTrace(), 3,
           "handleKeldaIntfToVp"
               << " mlag peer link intf: " << intf);
    src = sourceOf(intf, true, fcsd);
  }
  // The learning action given here is a starting value. The setters below fill in the trust and
  // the current action before the single store, so svpConfig gets the finished request.
  VfiEdgeVportConfigEntry entry(key, vp,
                                {.cmlFlags = cmlNone,
                                 .classId = peerLink ? kPeerLinkClassId : kEdgeClassId,
                                 .srcModid = src.modid,
                                 .srcPort = src.port,
                                 .peerLinkSvp = peerLink,
                                 .ipv4Enabled = true,
                                 .ipv6Enabled = true});
  entry.trustStatusIs(h->getPortTrustStatus(intf));
  entry.cmlFlagsIs(h->getCmlFlags(intf));
  h->svpConfig()->vfiEdgeVportConfigIs(entry);
}

void VxlanHelperVniSm::handleKeldaIntfToVpNative(Nexo::IntfId const& intf) {
  handleKeldaIntfToVp(this, intf, false);
}
void VxlanHelperVniSm::handleKeldaIntfToVpTagged(Nexo::IntfId const& intf) {
  handleKeldaIntfToVp(this, intf, true);
}

// Replays the native assignments that exist now. An entry with an invalid index deletes its
// request, but a request whose interface has left the collection is not visited.
void VxlanHelperVniSm::handleKeldaIntfToVpNative() {
  if (!fcsd()) return;
  for (auto it = fcsd()->keldaIntfToVirtualPortNativeIteratorConst(); it; ++it)
    handleKeldaIntfToVpNative(it.key());
}

// The tagged collection is walked separately from the native one, so an interface may be present
// in one and absent from the other.
void VxlanHelperVniSm::handleKeldaIntfToVpTagged() {
  if (!fcsd()) return;
  for (auto it = fcsd()->keldaIntfToVirtualPortTaggedIteratorConst(); it; ++it)
    handleKeldaIntfToVpTagged(it.key());
}

// ---- learn and trust changes of one port ----

void VxlanHelperVniSm::handlePortLearnStatus(Nexo::IntfId const& port) {
  // The caller must ensure initialization; the form without arguments tests it and returns quietly
  // instead.
  QIT_ASSERT_TEXT(initialized(), "initialized()");
  if (!svpConfig()) return;
  Nexo::IntfId const lag = fcsd() ? fcsd()->portToLag(port) : Nexo::IntfId();
  // Requests of a member port are held under its port-channel, so the port-channel is the one to
  // rewrite; a port outside one is its own target.
  Nexo::IntfId const target = lag == Nexo::IntfId() ? port : lag;
  // The action is read from the port that was handled, not through the target, which would consult
  // the port-channel's first member.
  Qit::U8 const cml = getCmlFlags(port);
  if (vfiForwardingNow()) {
    auto relearn = [&](Nexo::IntfId const& intf) {
      for (bool tagged : {true, false}) {
        VfiEdgeVportConfigEntry entry = svpConfig()->vfiEdgeVportConfig(PortTagKey(intf, tagged));
        // A missing request tests false and is skipped, so a learn change updates existing
        // requests and creates none.
        if (!entry) continue;
        entry.cmlFlagsIs(cml);
        svpConfig()->vfiEdgeVportConfigIs(entry);
      }
    };
    relearn(target);
    // In VFI mode a member port may also hold requests under its own name, so these are rewritten
    // besides the port-channel's.
    if (target != port) relearn(port);
    return;
  }
  // Keys combine interface and VLAN, and the port may be in many VLANs, so the whole collection is
  // scanned for the target. Each match is copied, changed and stored under its existing key, which
  // adds no key during the walk.
  for (auto it = svpConfig()->edgeVportConfigIteratorConst(); it; ++it) {
    if (it.key().intfId() != target) continue;
    EdgeVportConfigEntry entry = it.value();
    entry.cmlFlagsIs(cml);
    svpConfig()->edgeVportConfigIs(entry);
  }
}

void VxlanHelperVniSm::handlePortLearnStatus() {
  QTRACE(vxlanSmTrace(), 8,
         "handlePortLearnStatus"
             << " Init " << initialized());
  // Quiet return before initialization, which keeps the assertion in the per-port form from
  // firing.
  if (!initialized() || !portLearnStatus()) return;
  for (auto it = portLearnStatus()->learnStatusIteratorConst(); it; ++it) handlePortLearnStatus(it.key());
}

void VxlanHelperVniSm::handlePortTrustStatus(Nexo::IntfId const& port) {
  QIT_ASSERT_TEXT(initialized(), "initialized()");
  if (!svpConfig()) return;
  // A port without a trust entry ends here, and its requests keep the trust they last received.
  if (!qosTrustStatus() || !qosTrustStatus()->portTrustStatusIteratorConst().isMemberOf(port)) {
    QTRACE(vxlanSmTrace(), 3,
           "VxlanHelperVniSm::"
               << "handlePortTrustStatus"
               << " Deleted " << port);
    return;
  }
  Nexo::IntfId const lag = fcsd() ? fcsd()->portToLag(port) : Nexo::IntfId();
  Nexo::IntfId target = port;
  // The target is whose requests are rewritten, the source whose trust is read in VFI mode. A
  // member port gives its port-channel and itself; a port-channel gives itself and its first
  // member; a standalone port is both.
  Nexo::IntfId source = port;
  if (lag != Nexo::IntfId()) {
    QTRACE(vxlanSmTrace(), 8,
           "handlePortTrustStatus"
               << "Member of " << lag);
    target = lag;
  } else if (Nexo::PortChannelIntfId::isPortChannelIntfId(port)) {
    Nexo::IntfId const first = firstMember(fcsd().ptr(), port);
    if (first != Nexo::IntfId()) source = first;
  }
  if (vfiForwardingNow()) {
    KeldaCommon::Qos::PortTrustStatus const trust = getPortTrustStatus(source);
    auto retrust = [&](Nexo::IntfId const& intf) {
      for (bool tagged : {true, false}) {
        VfiEdgeVportConfigEntry entry = svpConfig()->vfiEdgeVportConfig(PortTagKey(intf, tagged));
        if (!entry) continue;
        entry.trustStatusIs(trust);
        svpConfig()->vfiEdgeVportConfigIs(entry);
      }
    };
    retrust(target);
    // For a port-channel or a member port this second pass covers the physical port's own
    // requests; for a standalone port it would repeat the first.
    if (target != source) retrust(source);
    return;
  }
  // VLAN mode reads trust through the target, so a port-channel takes its first member's status.
  // If B is handled in a port-channel whose first member is A, A's trust is stored.
  KeldaCommon::Qos::PortTrustStatus const trust = getPortTrustStatus(target);
  // The same scan as for learning: one port can have a request in several VLANs, and just the
  // trust field of each is replaced.
  for (auto it = svpConfig()->edgeVportConfigIteratorConst(); it; ++it) {
    if (it.key().intfId() != target) continue;
    EdgeVportConfigEntry entry = it.value();
    entry.trustStatusIs(trust);
    QTRACE(vxlanSmTrace(), 8,
           "handlePortTrustStatus"
               << " Actual intf " << target << " TrustStatus: " << trust);
    svpConfig()->edgeVportConfigIs(entry);
  }
}

void VxlanHelperVniSm::handlePortTrustStatus() {
  QTRACE(vxlanSmTrace(), 8,
         "handlePortTrustStatus"
             << " Init " << initialized() << "qosTrustStatus: " << Qit::referenceToStrep(qosTrustStatus()));
  // Tests initialization before the loop because the per-port form asserts it.
  if (!initialized() || !qosTrustStatus()) return;
  for (auto it = qosTrustStatus()->portTrustStatusIteratorConst(); it; ++it) handlePortTrustStatus(it.key());
}

// A port-channel's membership changed: its ports' requests take their learning and trust again.
void VxlanHelperVniSm::handlePortToLag(Nexo::IntfId const& port) {
  // A port that has left its port-channel has no entry in the map any more and is ignored here, as
  // are calls that come before initialization.
  if (!initialized() || !fcsd() || !fcsd()->portToLagIteratorConst().isMemberOf(port)) return;
  handlePortTrustStatus(port);
}

void VxlanHelperVniSm::handleLagToPort(Nexo::IntfId const& lag) {
  QIT_ASSERT_TEXT(initialized(), "initialized()");
  if (!fcsd()) return;
  Ozo::OzoPortList const members = fcsd()->lagToPort(lag);
  for (auto const& [port, member] : members.entries()) {
    // An entry can be listed with a false value; such a port is not treated as a member.
    if (!member) continue;
    QTRACE(vxlanSmTrace(), 8,
           "handleLagToPort"
               << " Updating SVPs using " << port);
    // Each handler finds the port-channel again through the port-to-lag map, so its requests are
    // rewritten once per member. A port-channel without members changes nothing.
    handlePortLearnStatus(port);
    handlePortTrustStatus(port);
  }
}

}  // namespace KeldaL2
