// The per-VLAN member machine's other half: members and port-channels leaving, the port-id and LAG-id
// replays, the clean-up and teardown, and the rewrite of static MACs between their plain and VXLAN forms.
#include <exception>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanVniSm.h"
#include "vxlan/KeldaL2VxlanVniSmCommon.h"

namespace KeldaL2 {

using vnism::assertNoVfiForwarding;

// ---- one member port leaves ----

void VxlanVniSm::removeIntf(Nexo::IntfId const& intfId) {
  // A port leaves in one of two ways. A port on its own gives up its SVP and the records kept
  // under its key; a LAG member gives up only what is kept under its own key, because the
  // port-channel's key holds the rest until deleteLagFromVlan withdraws it.
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanVniSm::removeIntf(Nexo::IntfId)"
             << " intfId: " << intfId);
  assertNoVfiForwarding();
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  if (!status) {
    // The VLAN's status is gone (a LAG withdrawn after it): there is no VLAN to remove the port from.
    QTRACE(vxlanSmTrace(), 1,
           "removeIntf"
               << " no vlan status for intf: " << intfId << ", vlan: " << vlanId());
    BLINKLOG(1, "removeIntf no vlan status for intf: %s, vlan: %u", intfId.stringValue().c_str(),
             unsigned(vlanId().value()));
    return;
  }
  Bridging::VlanId const vlan = status->vlanId();
  KeldaCentral::PortVlanKey const key(intfId, vlan);
  // Membership comes from the machine's own portToLag map, not from the VLAN status, so a port
  // leaves the LAG it was recorded under even if the status has moved on. An empty interface id
  // stands for no LAG, and lastLagMember serves only the logs.
  bool const lagMember = portToLagIteratorConst().isMemberOf(intfId);
  Nexo::IntfId const lagIntf = lagMember ? portToLag(intfId) : Nexo::IntfId();
  bool const lastLagMember = lagMember && lagToPort(lagIntf).entries().size() == 1;
  QTRACE(vxlanSmTrace(), 3,
         "removeIntf"
             << ": intf: " << intfId << ", vfi: " << vlan << " lagMember: " << lagMember
             << " lagIntf: " << lagIntf << " lastLagMember: " << lastLagMember);
  BLINKLOG(3, "removeIntf: intf: %s, vfi: %u lagMember: %d lagIntf: %s lastLagMember: %d",
           intfId.stringValue().c_str(), unsigned(vlan.value()), int(lagMember),
           lagIntf.stringValue().c_str(), int(lastLagMember));

  // Read before either branch deletes the edge entry: the tagged flag and the SVP index the helper
  // needs come from it. Only an untagged member has an untagged membership to withdraw.
  KeldaCentral::VirtualPortInfo const edge = vxlanL2State()->port2EdgeSvpList(key);
  if (!edge.tagged() && helperVniSmPtr_)
    helperVniSmPtr_->configUntaggedMembership(key, edge.virtualPort().vpIndex(), false);
  vlanXlateSvpConfigDir()->vlanXlateSvpConfigDel(key);
  if (!lagMember) {
    // The index is looked up while virtualPortList still holds the key. edgeSvp2PortList is keyed
    // by that index, so deleting the virtual port first would lose the way to the reverse entry.
    Qit::U16 const svp = vxlanL3Config()->virtualPortList(key).virtualPort().vpIndex();
    vxlanL2State()->edgeSvp2PortListDel(svp);
    vxlanL2State()->port2EdgeSvpListDel(key);
    vxlanL3Config()->virtualPortListDel(key);
    svpConfig()->edgeVportConfigDel(key);
    // The MACs come last, so that each static host is added again when the port's edge and
    // virtual-port records are already gone.
    reformatMacs(vlan, false, intfId);
    return;
  }
  // The port-channel's own request, edge map and static MACs stay, also after its last member.
  vxlanL2State()->port2EdgeSvpListDel(key);
  vxlanL3Config()->virtualPortListDel(key);
  portToLagDel(intfId);
  // The list is edited as a copy and stored back. With ports A and B, removing A stores {B} and
  // removing B stores an empty list; the LAG's entry itself is deleted only by deleteLagFromVlan.
  Ozo::OzoPortList ports = lagToPort(lagIntf);
  ports.intfDel(intfId);
  lagToPortIs(lagIntf, ports);
}

// ---- a port-channel leaves ----

void VxlanVniSm::deleteLagFromVlan(Nexo::IntfId const& lagIntf) {
  // The lagToPort entry decides whether there is anything to withdraw. It is deleted near the end,
  // so a second call for the same port-channel returns without touching the other records.
  assertNoVfiForwarding();
  KeldaCentral::PortVlanKey const key(lagIntf, vlanId());
  if (!lagToPortIteratorConst().isMemberOf(lagIntf)) {
    QTRACE(vxlanSmTrace(), 8,
           "deleteLagFromVlan"
               << " IntfId : " << lagIntf << "not present in lagToPort");
    return;
  }
  // Read before the members go.
  bool const tag = vxlanL2State()->port2EdgeSvpList(key).tagged();
  BLINKLOG(8, "deleteLagFromVlan IntfId : %s tag: %d", lagIntf.stringValue().c_str(), int(tag));
  QTRACE(vxlanSmTrace(), 8,
         "deleteLagFromVlan"
             << " IntfId : " << lagIntf << " tag: " << tag);
  // A copy, because each removeIntf in the loop stores a shorter list under the same LAG. An empty
  // list is fine: the loop does nothing and the port-channel's own records still go.
  Ozo::OzoPortList const members = lagToPort(lagIntf);
  for (auto const& [port, member] : members.entries()) removeIntf(port);
  vlanXlateSvpConfigDir()->vlanXlateSvpConfigDel(key);
  // The member loop leaves the port-channel's key alone, so its virtual port can still be read
  // here. The index is needed for the untagged membership and the reverse map, both before
  // virtualPortListDel.
  Qit::U16 const svp = vxlanL3Config()->virtualPortList(key).virtualPort().vpIndex();
  if (!tag) {
    BLINKLOG(8, "deleteLagFromVlan svpId : %u", unsigned(svp));
    if (helperVniSmPtr_) helperVniSmPtr_->configUntaggedMembership(key, svp, false);
  }
  vxlanL2State()->edgeSvp2PortListDel(svp);
  vxlanL2State()->port2EdgeSvpListDel(key);
  svpConfig()->edgeVportConfigDel(key);
  vxlanL3Config()->virtualPortListDel(key);
  lagToPortDel(lagIntf);
  // Static MACs name the port-channel rather than its members, so they are rewritten once, here,
  // after its records are gone.
  reformatMacs(vlanId(), false, lagIntf);
}

void VxlanVniSm::deleteAllLagsInVlan() {
  QTRACE(vxlanSmTrace(), 8,
         "deleteAllLagsInVlan"
             << " vlanId : " << vlanId());
  BLINKLOG(8, "deleteAllLagsInVlan vlanId : %u", unsigned(vlanId().value()));
  if (!initialized()) return;
  // The edge map holds every VLAN's members; each port-channel of this VLAN is withdrawn once.
  std::vector<Nexo::IntfId> lags;
  // Port-channels are found by their own keys in the edge map, so one whose members have all left
  // is found too.
  for (auto it = vxlanL2State()->port2EdgeSvpListIteratorConst(); it; ++it) {
    if (it.key().vlanId() == vlanId() && Nexo::PortChannelIntfId::isPortChannelIntfId(it.key().intfId()))
      lags.push_back(it.key().intfId());
  }
  // The withdrawal deletes from the edge map, which is why the ids were gathered before the first
  // call instead of withdrawing during the walk.
  for (Nexo::IntfId const& lag : lags) deleteLagFromVlan(lag);
}

// ---- port ids and LAG ids ----

void VxlanVniSm::handleKeldaIntfToPortId(Nexo::IntfId const& intf) {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleKeldaIntfToPortId(Nexo::IntfId)" << intf);
  assertNoVfiForwarding();
  if (!initialized()) return;
  // Without the common data the default port id is used, which the next test treats like an
  // interface that has no port id: nothing is added.
  KeldaCentral::KeldaPortId const portId =
      fcsd() ? fcsd()->keldaIntfToPortId(intf) : KeldaCentral::KeldaPortId();
  if (portId == KeldaCentral::KeldaPortId()) return;
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  QIT_ASSERT_TEXT(status, "vlanPhyIntfStatus()");
  Bridging::VlanId const vlan = status->vlanId();
  // A member that waited for its port id; one already added is not added again.
  if (status->intfIteratorConst().isMemberOf(intf) &&
      !vxlanL2State()->port2EdgeSvpListIteratorConst().isMemberOf(KeldaCentral::PortVlanKey(intf, vlan)))
    addIntf(intf);
}

void VxlanVniSm::handleKeldaIntfToPortId() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleKeldaIntfToPortId()");
  assertNoVfiForwarding();
  if (!initialized()) return;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const data = fcsd();
  QIT_ASSERT_TEXT(data, "fcsd()");
  // The single-interface handler tests VLAN membership and the edge map itself, so replaying the
  // whole map again adds no member twice.
  for (auto it = data->keldaIntfToPortIdIteratorConst(); it; ++it) handleKeldaIntfToPortId(it.key());
}

void VxlanVniSm::handleKeldaIntfToLag(Nexo::IntfId const& intf) {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleKeldaIntfToLag(Nexo::IntfId)" << intf);
  assertNoVfiForwarding();
  if (!initialized() || !fcsd()) return;
  // An interface leaving its LAG, or a mapping deleted, changes nothing here.
  if (fcsd()->keldaIntfToLag(intf).isNull()) return;
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  QIT_ASSERT_TEXT(status, "vlanPhyIntfStatus()");
  Bridging::VlanId const vlan = status->vlanId();
  KeldaCentral::PortVlanKey const key(intf, vlan);
  // An existing translation entry means the port-channel is already set up, so only its LAG id can
  // be new. The member additions below are then not repeated.
  if (vlanXlateSvpConfigDir()->vlanXlateSvpConfigIteratorConst().isMemberOf(key)) {
    // A new LAG id rewrites only the entry's tgid.
    VlanXlateSvpConfig const entry = vlanXlateSvpConfigDir()->vlanXlateSvpConfig(key);
    // The tgid is the low 16 bits of the LAG id: 0x10005 gives 5. A null id has already returned
    // above, so it is never cut down to a tgid here.
    Qit::U16 const tgid = static_cast<Qit::U16>(std::int32_t(fcsd()->keldaIntfToLag(intf)) & 0xffff);
    QTRACE(vxlanSmTrace(), 3,
           "handleKeldaIntfToLag"
               << " update vlan_xlate intf: " << intf << " tgid is changed from " << entry.tgid()
               << " to: " << tgid << " vlan: " << vlan);
    vlanXlateSvpConfigDir()->vlanXlateSvpConfigIs(VlanXlateSvpConfig(key, entry.svp(), tgid));
    return;
  }
  // Already in the edge map means already added, so the waiting additions are skipped.
  if (vxlanL2State()->port2EdgeSvpListIteratorConst().isMemberOf(key)) return;
  // The additions that waited for the LAG id: the port-channel itself, then its members.
  if (vlanConfig() && vlanConfig()->intfIteratorConst().isMemberOf(intf)) addIntfConfig(intf);
  std::vector<Nexo::IntfId> members;
  // The members are those whose bridging interface is this port-channel. Peer Ethernet interfaces
  // are left out, as doCleanup also passes over them.
  for (auto it = status->intfIteratorConst(); it; ++it) {
    if (it.value().bridgingIntf() == intf && !Nexo::PeerEthIntfId::isPeerEthIntfId(it.key()))
      members.push_back(it.key());
  }
  for (Nexo::IntfId const& port : members) addIntf(port);
}

void VxlanVniSm::handleKeldaIntfToLag() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::handleKeldaIntfToLag()");
  assertNoVfiForwarding();
  if (!initialized()) return;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const data = fcsd();
  QIT_ASSERT_TEXT(data, "fcsd()");
  for (auto it = data->keldaIntfToLagIteratorConst(); it; ++it) handleKeldaIntfToLag(it.key());
}

// ---- clean-up and teardown ----

void VxlanVniSm::doCleanup() {
  QTRACE(vxlanSmTrace(), 8, "void KeldaL2::VxlanVniSm::doCleanup()");
  BLINKLOG(8, "void KeldaL2::VxlanVniSm::doCleanup()");
  assertNoVfiForwarding();
  if (!initialized()) return;
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const status = vlanPhyIntfStatus();
  if (!status) {
    initializedIs(false);
    return;
  }
  Bridging::VlanId const vlan = status->vlanId();
  // The VLAN's dynamic MACs go before any member.
  if (macHelper()) macHelper()->flushVlan(vlan.value());
  for (auto it = status->intfIteratorConst(); it; ++it) {
    Nexo::IntfId const intf = it.key();
    QTRACE(vxlanSmTrace(), 3,
           "doCleanup"
               << "Remove intf from Vlan:" << vlan << " intf: " << intf);
    // A peer Ethernet interface is not taken out through removeIntf; the skip must match the
    // additions, which leave these interfaces out in handleKeldaIntfToLag.
    if (Nexo::PeerEthIntfId::isPeerEthIntfId(intf)) {
      QTRACE(vxlanSmTrace(), 3,
             "doCleanup"
                 << " Ignoring " << intf);
      BLINKLOG(3, "doCleanup Ignoring %s", intf.stringValue().c_str());
      continue;
    }
    removeIntf(intf);
  }
  // removeIntf keeps the port-channels' own records, so they are withdrawn here, after the
  // members.
  deleteAllLagsInVlan();
  // Cleared last: deleteAllLagsInVlan and reformatMacs return at once on a machine that is not
  // initialized, so clearing it earlier would leave port-channels in place and static MACs in
  // their old form. It also makes a second doCleanup do nothing.
  initializedIs(false);
}

VxlanVniSm::~VxlanVniSm() {
  // A destructor must not let an exception out, since that would end the process. A failed
  // clean-up is traced and the reactors and maps below are still released.
  try {
    doCleanup();
  } catch (std::exception const& e) {
    QTRACE(vxlanSmTrace(), 1,
           "~VxlanVniSm"
               << " clean-up of vlan " << vlanId() << " failed: " << e.what());
  }
  // Retiring the reactors first: nothing they watch reaches the machine from here on.
  vlanPhyIntfStatusDel();
  fcsdDel();
  vlanConfigDel();
  lagToPortDelAll();
  portToLagDelAll();
}

// ---- static MACs between their plain and VXLAN forms ----

void VxlanVniSm::reformatMacs(Bridging::VlanId vlan, bool vxlan, Nexo::IntfId const& intfId) {
  QTRACE(vxlanSmTrace(), 8,
         "void KeldaL2::VxlanVniSm::reformatMacs(Bridging::VlanId, bool, Nexo::IntfId)"
             << " vxlan: " << vxlan << " intfId: " << intfId);
  BLINKLOG_BLOCK_TIMER(8, "void KeldaL2::VxlanVniSm::reformatMacs(Bridging::VlanId, bool, Nexo::IntfId)");
  // Callers must run this while the machine is still initialized; otherwise the static hosts stay
  // as they are.
  if (!initialized()) return;
  assertNoVfiForwarding();
  Qit::Ptr<Bridging::FdbStatus> const fdb =
      bridgingStatus() ? bridgingStatus()->fdbStatus(vlan.value()) : Qit::Ptr<Bridging::FdbStatus>();
  if (!fdb) {
    QTRACE(vxlanSmTrace(), 3,
           "reformatMacs"
               << " No fdbStatus for vlan " << vlan);
    BLINKLOG(3, "reformatMacs No fdbStatus for vlan %u", unsigned(vlan.value()));
    return;
  }
  if (!macHelper()) return;
  // The MAC side may change the host collection while it works: walk the hosts as they are now, each
  // read again before it is rewritten.
  std::vector<Nexo::EthAddr> hosts;
  for (auto it = fdb->learnedHostIteratorConst(); it; ++it) hosts.push_back(it.key());
  for (Nexo::EthAddr const& mac : hosts) {
    QTRACE(vxlanSmTrace(), 3,
           "reformatMacs"
               << " hostIter:" << true);
    if (!fdb->learnedHostIteratorConst().isMemberOf(mac)) continue;
    // The mask in the test below clears bit 1: types 4 and 6 both become 4 and pass, while 5 stays
    // 5 and 2 becomes 0, so those are skipped.
    Bridging::LearnedHost const host = fdb->learnedHost(mac);
    // Static hosts: entry types 4 and 6.
    if ((static_cast<std::uint32_t>(host.entryType()) & ~2u) != 4 || host.intf() != intfId) continue;
    Bridging::MacVlanPair const pair(mac, vlan);
    QTRACE(vxlanSmTrace(), 3,
           "reformatMacs" << (vxlan ? " Reformatting static entry from non-Vxlan to Vxlan"
                                    : " Reformatting static entry from Vxlan to non-Vxlan")
                          << " " << mac << " " << vlan << " " << host.intf());
    // The old entry goes before the same MAC and VLAN pair is added with its type and interface
    // unchanged. The vxlan flag only picks the trace text: both directions make the same two
    // calls.
    macHelper()->removeHost(pair, host.entryType());
    macHelper()->addHost(pair, host.intf(), 0, false, host.entryType());
  }
}

}  // namespace KeldaL2
