// The VNI bridging helper's consistency check: its VLANs, VNIs, flood indexes, member machines, VLAN SVPs,
// edge SVP maps and remote tunnel endpoints against the records they must agree with. Each broken
// invariant is one report line on standard error; in simulation the first one ends the run, on hardware it
// also goes to the common data's verify record and the run goes on.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// Fixed text that goes with each line into the verify record, so a line is filed under the check
// as a whole and not under the helper or lambda that reported it.
char const* const kVerifyFunction = "void KeldaL2::VxlanHelperVniSm::verifyL2VxlanState() const";

// Turns a compared value into report text, choosing the form by type at compile time. Integers are
// widened to long long first so that an 8-bit value prints as a number: 65 gives "65", not the
// character "A". Types outside the three special cases need their own stream operator.
template <class T>
std::string text(T const& v) {
  std::ostringstream os;
  if constexpr (std::is_same_v<T, bool>)
    os << (v ? 1 : 0);
  else if constexpr (std::is_same_v<T, Nexo::IntfId>)
    os << Nexo::valueToStrep(v);  // the text form: the name in single quotes
  else if constexpr (std::is_integral_v<T>)
    os << static_cast<long long>(v);
  else
    os << v;
  return os.str();
}

// The one process-wide holder of the VFI manager's check. It is created on first use, so a
// registration made during static initialisation finds it ready, and it is not deleted, so it
// stays usable while other statics are destroyed at exit.
VfiStateVerifier& verifierSlot() {
  static VfiStateVerifier* v = new VfiStateVerifier();
  return *v;
}

}  // namespace

VfiStateVerifier const& vfiStateVerifier() { return verifierSlot(); }
// Replaces whatever was registered before, since there is a single slot. Registering an empty
// verifier makes verifyL2VxlanState skip the call and leave a trace message instead.
void vfiStateVerifierIs(VfiStateVerifier verifier) { verifierSlot() = std::move(verifier); }

void VxlanHelperVniSm::verifyReport(std::string const& failure, std::string const& left,
                                    std::string const& right) const {
  // With failure "Failed(a != b )", left 3 and right 4 the line reads "Failed(a != b ), ( 3 != 4
  // )".
  std::string const line = failure + ", ( " + left + " != " + right + " )";
  // Written and flushed before the exception below can be raised, so the line is out even when the
  // run ends here.
  std::cerr << line << std::endl;
  // Only the presence of the variable counts, so an empty value also selects simulation. The
  // verify record below is then not reached.
  if (std::getenv("SIMULATION_VMID") != nullptr) Qit::throwInternalException("verifyL2VxlanState");
  if (fcsd() && fcsd()->verifyData()) fcsd()->verifyData()->updateCliVerifyOutput(kVerifyFunction, line);
}

// Compares state without repairing it. On hardware a failed check does not stop the later ones, so
// one missing record can produce several lines. The member loop gathers counts that the lower
// bounds further down depend on, so it has to run before them.
void VxlanHelperVniSm::verifyL2VxlanState() const {
  std::cerr << "Verifying Vni Helper Sm state" << std::endl;
  // The caller does the comparison in the values' own types; they become text only on failure.
  // Both arguments are still evaluated on success, so the getters passed in run each time.
  auto check = [this](bool holds, char const* failure, auto const& left, auto const& right) {
    if (!holds) verifyReport(failure, text(left), text(right));
  };
  // For conditions that have no two values to show: the report ends in "( 0 != 1 )", a false
  // result where true was expected.
  auto checkTrue = [this](bool holds, char const* failure) {
    if (!holds) verifyReport(failure, "0", "1");
  };
  // A missing status or configuration counts as 0, so two absent sides agree, while one absent
  // side is reported if the other is nonzero.
  Qit::U32 const statusHwInit = helperVniStatus() ? helperVniStatus()->hwInit() : 0;
  Qit::U32 const configHwInit = helperVniConfig() ? helperVniConfig()->hwInit() : 0;
  check(statusHwInit == configHwInit, "Failed(helperVniStatus()->hwInit() != helperVniConfig()->hwInit() )",
        statusHwInit, configHwInit);
  // The number of flood index entries is the yardstick for the record counts that follow. With
  // three entries and VFI forwarding off, three VFI configurations, three layer-3 status entries
  // and three member machines are expected.
  std::size_t const vlanCount = vxlanL2State()->vfi2McIndexLists();
  if (vfiForwarding() == 0) {
    std::size_t const vfiVlanMcIndexCount = vfiConfigDir() ? vfiConfigDir()->vfiConfigs() : 0;
    check(vfiVlanMcIndexCount == vlanCount, "Failed(vfiVlanMcIndexCount != vlanCount )", vfiVlanMcIndexCount,
          vlanCount);
  }
  std::size_t const l3Entries = vxlanL3Status()->vxlanL3StatusEntrys();
  check(l3Entries == vlanCount, "Failed(vxlanL3Status()->vxlanL3StatusEntrys() != vlanCount )", l3Entries,
        vlanCount);
  // With VFI forwarding on, no member machine may exist, so in a consistent state the member loop
  // below has nothing to walk and its counts stay 0.
  std::size_t const vniSms = vniSmSize();
  if (vfiForwarding() != 0)
    check(vniSms == 0, "Failed(vniSms() != 0 )", vniSms, 0);
  else
    check(vniSms == vlanCount, "Failed(vniSms() != vlanCount )", vniSms, vlanCount);

  // The flood index of every VFI against the layer-3 status and the VFI configuration.
  Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir> const l3 = vxlanL3Status()->vxlanL3StatusEntryDir();
  for (auto iter = vxlanL2State()->vfi2McIndexListIteratorConst(); iter; ++iter) {
    Qit::U16 const vfi = iter.key();
    KeldaCentral::McIndex const index = iter.value();
    bool const known = l3 && l3->vxlanL3StatusEntryIteratorConst().isMemberOf(vfi);
    checkTrue(known,
              "Failed(vxlanL3Status()->vxlanL3StatusEntryIteratorConst().isMemberOf( iter.key() ) != true )");
    KeldaCentral::McIndex const l3Index = vxlanL3Status()->vxlanL3StatusEntry(vfi).mcIndex();
    check(index == l3Index, "Failed(*iter != vxlanL3Status()->vxlanL3StatusEntry( iter.key() ).mcIndex() )",
          index, l3Index);
    // A VFI that is no VLAN id has no VFI configuration: reported, and the run goes on.
    if (vfi < 1 || vfi > 4094) {
      // Reported directly because the right side is a range, not a value: VFI 5000 gives "( 5000
      // != 1..4094 )".
      verifyReport("Failed(iter.key() is not a VLAN id )", text(vfi), "1..4094");
      // Skipping the rest keeps an out-of-range number from being made into a VlanId.
      continue;
    }
    // Without a configuration directory the index is compared with the defaults of an empty
    // VfiConfig.
    VfiConfig const vfiConfig =
        vfiConfigDir() ? vfiConfigDir()->vfiConfig(Bridging::VlanId(vfi)) : VfiConfig();
    // This index and the next must both equal the one flood index. With index 7, uucIndex 7 and
    // umcIndex 8, only the second check reports.
    check(index.value() == vfiConfig.uucIndex(),
          "Failed(*iter != vfiConfigDir()->vfiConfig( iter.key() ).uucIndex() )", index,
          vfiConfig.uucIndex());
    check(index.value() == vfiConfig.umcIndex(),
          "Failed(*iter != vfiConfigDir()->vfiConfig( iter.key() ).umcIndex() )", index,
          vfiConfig.umcIndex());
  }

  // Every member machine's VLAN is mapped, and each of its members has its edge SVP everywhere the member
  // machine writes it.
  Qit::U32 allVpCount = 0;
  // Counts only members that bridge under their own name. Port channel members are left out here
  // and their channels gathered in portChannels, because members of one channel share an SVP.
  Qit::U32 edgeVpCount = 0;
  std::map<Bridging::VlanId, std::set<Nexo::IntfId>> portChannels;
  // A missing native VLAN list reads as "not listed", which sends untagged members to the source
  // trunk map check.
  auto listed = [this](KeldaCentral::PortVlanKey const& k) {
    return nativeVlanList() && nativeVlanList()->trunkPortListIteratorConst().isMemberOf(k);
  };
  for (auto it = vniSmIteratorConst(); it; ++it) {
    Bridging::VlanId const vlan = it.key();
    checkTrue(!(vxlanL3Config()->vlanMapping(vlan) == KeldaCentral::VlanMapping()),
              "Failed(!!vxlanL3Config()->vlanMapping( vniSmIter.key() ) != true )");
    // Creates the VLAN's set even if it stays empty, which adds 0 to the later sum. The reference
    // stays valid as further VLANs are added, since map insertion does not move elements.
    std::set<Nexo::IntfId>& lags = portChannels[vlan];
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> const members = it.value()->memberStatus();
    if (!members) continue;
    for (auto intfIter = members->intfIteratorConst(); intfIter; ++intfIter) {
      Nexo::IntfId const member = intfIter.key();
      // Tunnel and CPU members are neither counted nor checked for an edge SVP.
      if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(member) || Nexo::CpuIntfId::isCpuIntfId(member))
        continue;
      ++allVpCount;
      VlanPhyIntfStatusLib::VlanPhyIntf const phy = intfIter.value();
      // A member whose bridging interface is another one belongs to a port channel. For port A in
      // channel B on VLAN 10, pvKey is (B, 10) and pvIntfKey is (A, 10); for a standalone port the
      // two keys are equal.
      bool const inLag = phy.bridgingIntf() != member;
      KeldaCentral::PortVlanKey const pvKey(inLag ? phy.bridgingIntf() : member, vlan);
      KeldaCentral::PortVlanKey const pvIntfKey = inLag ? KeldaCentral::PortVlanKey(member, vlan) : pvKey;
      if (inLag)
        lags.insert(phy.bridgingIntf());
      else
        ++edgeVpCount;
      checkTrue(svpConfig() && svpConfig()->edgeVportConfigIteratorConst().isMemberOf(pvKey),
                "Failed(svpConfig()->edgeVportConfigIteratorConst().isMemberOf( pvKey ) != true )");
      checkTrue(svpStatus() && svpStatus()->edgeVportStatusIteratorConst().isMemberOf(pvKey),
                "Failed(svpStatus()->edgeVportStatusIteratorConst().isMemberOf( pvKey ) != true )");
      // The value the remaining checks of this member are held to. Without a status directory it
      // is the invalid port number, and the comparisons still run against that.
      Qit::U16 const svp = svpStatus() ? svpStatus()->edgeVportStatus(pvKey).virtualPort().vpIndex()
                                       : KeldaCentral::VirtualPort::invalidVirtualPort();
      // Looked up by the member's own name, while svp came from the bridging interface, so all
      // members of a channel must list the channel's SVP.
      Qit::U16 const listedSvp = vxlanL3Config()->virtualPortList(pvIntfKey).virtualPort().vpIndex();
      Nexo::IntfId const edgeIntf = vxlanL2State()->edgeSvp2PortList(svp);
      if (inLag) {
        check(listedSvp == svp,
              "Failed(vxlanL3Config()->virtualPortList( pvIntfKey ).virtualPort().vpIndex() != svp )",
              listedSvp, svp);
        check(edgeIntf == phy.bridgingIntf(),
              "Failed(vxlanL2State()->edgeSvp2PortList( svp ) != intfIter->bridgingIntf() )", edgeIntf,
              phy.bridgingIntf());
      } else {
        check(listedSvp == svp,
              "Failed(vxlanL3Config()->virtualPortList( pvKey ).virtualPort().vpIndex() != svp )", listedSvp,
              svp);
        check(edgeIntf == member, "Failed(vxlanL2State()->edgeSvp2PortList( svp ) != intfIter.key() )",
              edgeIntf, member);
      }
      Qit::U16 const mapped = vxlanL2State()->port2EdgeSvpList(pvKey).virtualPort().vpIndex();
      check(mapped == svp,
            "Failed(vxlanL2State()->port2EdgeSvpList( pvKey ).virtualPort().vpIndex() != svp )", mapped, svp);
      // Shared by tagged members and by listed untagged channel members. A missing directory reads
      // as SVP 0.
      auto checkXlate = [&] {
        Qit::U32 const xlate =
            vlanXlateSvpConfigDir() ? vlanXlateSvpConfigDir()->vlanXlateSvpConfig(pvKey).svp() : 0;
        check(xlate == svp, "Failed(vlanXlateSvpConfigDir()->vlanXlateSvpConfig( pvKey ).svp() != svp )",
              xlate, svp);
      };
      if (phy.tagged()) {
        checkXlate();
        // A tagged member has no untagged membership to check, so the native VLAN and trunk map
        // checks are passed over.
        continue;
      }
      // Such a member is held to two records: the translation entry of the channel here and its
      // own native VLAN entry below.
      if (inLag && listed(pvIntfKey)) checkXlate();
      // The untagged membership is the member port's own: the native-VLAN map of a listed trunk port,
      // else the port's source trunk map.
      KeldaCentral::PortVlanKey const& nativePvKey = pvIntfKey;
      if (listed(nativePvKey)) {
        Qit::U32 const nativeVp = vxlanSliceConfig() ? vxlanSliceConfig()->portNativeVlanVp(nativePvKey) : 0;
        check(nativeVp == svp, "Failed(vxlanSliceConfig()->portNativeVlanVp( nativePvKey ) != svp )",
              nativeVp, svp);
      } else {
        // This map is read by port alone, with no VLAN in the lookup.
        Qit::U32 const svpCurr = readTrunkTableMap(member);
        check(svpCurr == svp, "Failed(svpCurr != svp )", svpCurr, svp);
      }
    }
  }
  std::uint64_t edgePortChannels = 0;
  // A channel counts once for each VLAN it is in, however many members it has there.
  for (auto const& [vlan, lags] : portChannels) edgePortChannels += lags.size();

  // Edge and VLAN SVPs.
  std::set<Qit::U16> svps;
  std::set<Qit::U16> vlanSvps;
  if (svpStatus()) {
    // Edge SVPs are collected completely before the VLAN SVPs are walked, because the loop below
    // tests each VLAN SVP against the full set: no number may serve as both.
    for (auto it = svpStatus()->edgeVportStatusIteratorConst(); it; ++it)
      svps.insert(it.value().virtualPort().vpIndex());
    for (auto it = svpStatus()->vlanVportStatusIteratorConst(); it; ++it) {
      vlanSvps.insert(it.value().vpIndex());
      checkTrue(svps.find(it.value().vpIndex()) == svps.end(),
                "Failed(svps.find( iter->vpIndex() ) == svps.end() != true )");
    }
  }
  // Each SVP in the map must be known as an edge or a VLAN SVP. Without an SVP status both sets
  // are empty, so any entry is reported.
  for (auto it = vxlanL2State()->edgeSvp2PortListIteratorConst(); it; ++it) {
    Qit::U16 const svp = it.key();
    checkTrue(vlanSvps.count(svp) != 0 || svps.count(svp) != 0,
              "Failed(svps.find( svp ) != svps.end() != true )");
  }
  std::size_t const vlanSvpCount = vxlanL3Config()->vlanSvps();
  check(vlanSvpCount == vxlanL3Status()->vlanSvps(), "Failed(vlanSvpCount != vxlanL3Status()->vlanSvps() )",
        vlanSvpCount, vxlanL3Status()->vlanSvps());
  if (vfiForwarding() != 0) {
    check(vlanSvpCount == 0, "Failed(vxlanL3Config()->vlanSvps() != 0 )", vlanSvpCount, 0);
  } else if (vlanRoutingStatus()) {
    for (auto iter = vlanRoutingStatus()->vlanRoutingStateIteratorConst(); iter; ++iter) {
      Bridging::VlanId const vlan(iter.key());
      // A VLAN without a mapping is not held to the rule below.
      if (vxlanL3Config()->vlanMapping(vlan) == KeldaCentral::VlanMapping()) continue;
      bool const routed = iter.value().routed();
      bool const announced = vlanSvpAnnounced(vlan);
      // Checked in both directions: a routed VLAN must have its SVP announced, and an unrouted one
      // must not.
      check(routed == announced,
            "Failed(( *iter ).routingEnabled() || ( *iter ).routing6Enabled() != "
            "vxlanL3Config()->vlanSvpIteratorConst().isMemberOf( iter.key() ) )",
            routed, announced);
    }
  }
  // Starts from the announced SVPs, so it finds one whose VLAN has no routing state, which the
  // loop over routing states cannot meet.
  if (Qit::Ptr<KeldaCentral::VlanSvpDir> const& announcedDir = vxlanL3Config()->vlanSvpDir()) {
    for (auto iter = announcedDir->vlanSvpIteratorConst(); iter; ++iter) {
      Bridging::VlanId const vlan = iter.key();
      checkTrue(
          vlanRoutingStatus() &&
              vlanRoutingStatus()->vlanRoutingStateIteratorConst().isMemberOf(vlan.value()),
          "Failed(vlanRoutingStatus()->vlanRoutingStateIteratorConst().isMemberOf( iter.key() ) != true )");
      KeldaCentral::VirtualPort const answer = vxlanL3Status()->vlanSvp(vlan);
      // Only the port index decides, though the report prints both whole values.
      check(answer.vpIndex() == iter.value().vpIndex(),
            "Failed(vxlanL3Status()->vlanSvp( iter.key() ) != *iter )", answer, iter.value());
      checkTrue(!(vxlanL3Config()->vlanMapping(vlan) == KeldaCentral::VlanMapping()),
                "Failed(vxlanL3Config()->vlanMappingIteratorConst().isMemberOf( iter.key() ) != true )");
    }
  }

  // Lower bounds of the two edge maps.
  checkTrue(vxlanL2State()->edgeSvp2PortLists() >= Qit::U32(edgeVpCount + Qit::U32(vlanSvpCount)),
            "Failed(vxlanL2State()->edgeSvp2PortLists() >= ( edgeVpCount + vlanSvpCount) != true )");
  // A channel with two member ports in VLANs 10 and 20 gives allVpCount 4 and edgePortChannels 2,
  // so at least 6 entries are needed: one for each member and one for the channel, per VLAN. More
  // entries are accepted.
  checkTrue(std::uint64_t(vxlanL2State()->port2EdgeSvpLists()) >= allVpCount + edgePortChannels,
            "Failed(vxlanL2State()->port2EdgeSvpLists() >= allVpCount + edgePortChannels != true )");

  // Every edge map entry belongs to a VLAN with a status; a trunk member in its own name is translated.
  for (auto iter = vxlanL2State()->port2EdgeSvpListIteratorConst(); iter; ++iter) {
    KeldaCentral::PortVlanKey const& k = iter.key();
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> const vpis =
        vlanPhyIntfStatusDir() ? vlanPhyIntfStatusDir()->status(k.vlanId())
                               : Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus>();
    checkTrue(vpis != nullptr, "Failed(vpis != NULL != true )");
    // Without the VLAN's status the entry has nothing more to be checked against.
    if (!vpis) continue;
    // Membership is tested first, so the interface is looked up only when the VLAN knows it. A
    // port inside a channel fails the second half, because its bridging interface is the channel.
    bool const ownMember = vpis->intfIteratorConst().isMemberOf(k.intfId()) &&
                           vpis->intf(k.intfId()).bridgingIntf() == k.intfId();
    bool const trunk =
        bridgingConfig() && bridgingConfig()->switchIntfConfigIteratorConst().isMemberOf(k.intfId()) &&
        bridgingConfig()->switchIntfConfig(k.intfId()).switchportMode == Bridging::SwitchportMode::trunk;
    if (ownMember && trunk) {
      checkTrue(
          vlanXlateSvpConfigDir() && vlanXlateSvpConfigDir()->vlanXlateSvpConfigIteratorConst().isMemberOf(k),
          "Failed(vlanXlateSvpConfigDir()->vlanXlateSvpConfigIteratorConst(). isMemberOf( iter.key() ) != "
          "true "
          ")");
    }
  }

  // Remote tunnel endpoints: every result is published, every request is still asked for and carries the
  // current DSCP profiles.
  if (svpStatus()) {
    for (auto it = svpStatus()->remoteVtepStatusIteratorConst(); it; ++it) {
      checkTrue(svpShimStatus()->remoteVtepStatusIteratorConst().isMemberOf(it.key()),
                "Failed(remoteVtepStatusIter.isMemberOf( iter->remoteVtepKey() ) != true )");
    }
  }
  if (svpConfig()) {
    for (auto it = svpConfig()->remoteVtepConfigIteratorConst(); it; ++it) {
      checkTrue(svpShimConfig() && svpShimConfig()->remoteVtepConfigIteratorConst().isMemberOf(it.key()),
                "Failed(remoteVtepConfigIter.isMemberOf( iter->remoteVtepKey() ) != true )");
      // Without a QoS trust status both profiles are expected to be 0.
      Qit::U32 const table = qosTrustStatus() ? qosTrustStatus()->dscpTableProfile() : 0;
      Qit::U32 const def = qosTrustStatus() ? qosTrustStatus()->defDscpProfile() : 0;
      check(it.value().dscpTableProfile() == table,
            "Failed(iter->dscpTableProfile() == qosTrustStatus()->dscpTableProfile() )",
            it.value().dscpTableProfile(), table);
      check(it.value().defDscpProfile() == def,
            "Failed(iter->defDscpProfile() == qosTrustStatus()->defDscpProfile() )",
            it.value().defDscpProfile(), def);
    }
  }

  // Native-VLAN memberships in the slice are of untagged members that are listed trunk ports.
  if (vxlanSliceConfig()) {
    for (auto it = vxlanSliceConfig()->portNativeVlanVpIteratorConst(); it; ++it) {
      KeldaCentral::PortVlanKey const& pvKey = it.key();
      Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> const vpis =
          vlanPhyIntfStatusDir() ? vlanPhyIntfStatusDir()->status(pvKey.vlanId())
                                 : Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus>();
      // A VLAN without a status has no tagging mode to hold against the entry.
      bool const tag = vpis && vpis->intf(pvKey.intfId()).tagged();
      check(!tag, "Failed(tag != false )", tag, false);
      checkTrue(listed(pvKey), "Failed(nativeVlanListIter.isMemberOf( pvKey ) != true )");
    }
  }

  // The VFI manager checks its own state last.
  if (VfiStateVerifier const& verifyVfis = vfiStateVerifier()) {
    // Being last, it is reached in simulation only if no check above has reported a failure.
    verifyVfis();
  } else {
    // An unregistered verifier is not a failure: it is traced and nothing is reported.
    QTRACE(vxlanSmTrace(), 1, "verifyL2VxlanState no VFI manager to verify");
  }
}

}  // namespace KeldaL2
