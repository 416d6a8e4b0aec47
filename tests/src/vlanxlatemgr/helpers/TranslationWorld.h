// The chips and collections under the ingress and egress VLAN translation managers, set up once for the
// manager test worlds and the insertion benchmarks: the command ring over simulated chips of one model, the
// common feature data, every collection either manager reads or writes (written directly by the tests, as
// their writers would), and the two managers' factories over them. A world derives from it and makes the
// managers it needs. Included by benchmarks too, so its includes are given from the source root.
#pragma once

#include <cstdint>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "tests/src/cmdring/helpers/CmdRingWorld.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"

namespace XlateTest {

struct TranslationWorld {
  // `chips` simulated chips of `model` behind the command ring; the chip attributes start from their
  // defaults.
  TranslationWorld(std::uint32_t model, std::uint32_t chips) : ring(model, chips) {
    KeldaCentral::keldaAttributes()->reset();
  }
  ~TranslationWorld() { KeldaCentral::keldaAttributes()->reset(); }

  // The tag-action profile entries the profile manager makes at its start: ingress 1 to 4, egress 2 to 6.
  static void ingressProfilesAtStart() {
    KeldaL2::defaultIvtapEntryId = 1;
    KeldaL2::defaultIvtapDot1qEntryId = 2;
    KeldaL2::vlanSvpIvtapEntryId = 3;
    KeldaL2::vlanSvpFabricIvtapEntryId = 4;
  }
  static void egressProfilesAtStart() {
    KeldaL2::defaultEvtapEntryId = 2;
    KeldaL2::defaultEvtapDot1qEntryId = 3;
    KeldaL2::defaultEvtapNoTagEntryId = 4;
    KeldaL2::vlanSvpEvtapEntryId = 5;
    KeldaL2::vlanSvpMchipEvtapEntryId = 6;
  }

  // Module m's chip made and the module put into the ring (at offset m); its module information with
  // `switchId` (0: a fabric module).
  KeldaCentral::ModuleInfo insertChip(std::uint32_t m, std::uint32_t switchId = 1) {
    ring.chip(m);
    ring.insert(m, static_cast<std::uint16_t>(m));
    KeldaCentral::ModuleInfo info = ring.module(m);
    info.switchId = switchId;
    return info;
  }
  // The module's information in the common data, as the agent keeps it for every module it has seen.
  void moduleInfoIs(KeldaCentral::ModuleInfo const& info) { fcsd->modInfoCacheIs(info.modId(), info); }

  Qit::Ptr<KeldaL2::VlanXlateManager> makeIngress(Qit::U32 tblSize = 16384, bool multichip = false) {
    return KeldaL2::VlanXlateManager::VlanXlateManagerIs(fcsd, tblSize, svpConfig, status, dipConfig,
                                                         dipStatus, config, inverse, vlanSvpConfig,
                                                         vlanSvpStatus, vlans, svpVlanStatus, multichip);
  }
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> makeEgress(Qit::U32 tblSize, Qit::U32 keyShift,
                                                    bool multichip = false) {
    return KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
        fcsd, tblSize, keyShift, vfiConfig, vfiStatus, svpConfig, egrConfig, egrStatus, dvpStatus, vlans,
        flags, pgIds, vlanSvpConfig, vlanSvpStatus, multichip);
  }

  CmdRingTest::World ring;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  // Read by both managers.
  Qit::Ptr<KeldaL2::VlanXlateSvpConfigDir> svpConfig = new KeldaL2::VlanXlateSvpConfigDir(Qit::Name("svp"));
  Qit::Ptr<Bridging::VlanStatusDir> vlans = new Bridging::VlanStatusDir(Qit::Name("vlans"));
  Qit::Ptr<KeldaL2::VlanSvpConfigDir> vlanSvpConfig = new KeldaL2::VlanSvpConfigDir(Qit::Name("vlanSvp"));
  Qit::Ptr<KeldaL2::VlanSvpStatusDir> vlanSvpStatus =
      new KeldaL2::VlanSvpStatusDir(Qit::Name("vlanSvpStatus"));
  // The ingress manager's.
  Qit::Ptr<KeldaL2::PortVlanXlateStatusDir> status = new KeldaL2::PortVlanXlateStatusDir(Qit::Name("status"));
  Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dipConfig = new KeldaL2::VlanXlateDipConfigDir(Qit::Name("dip"));
  Qit::Ptr<KeldaL2::VlanXlateDipStatusDir> dipStatus =
      new KeldaL2::VlanXlateDipStatusDir(Qit::Name("dipStatus"));
  Qit::Ptr<KeldaL2::PortVlanXlateConfigDir> config = new KeldaL2::PortVlanXlateConfigDir(Qit::Name("config"));
  Qit::Ptr<KeldaL2::PortVlanXlateInverseConfigDir> inverse =
      new KeldaL2::PortVlanXlateInverseConfigDir(Qit::Name("inverse"));
  Qit::Ptr<KeldaL2::VlanXlateSvpVlanStatusDir> svpVlanStatus =
      new KeldaL2::VlanXlateSvpVlanStatusDir(Qit::Name("svpVlan"));
  // The egress manager's.
  Qit::Ptr<KeldaL2::EgrVlanXlateVxlanVfiConfigDir> vfiConfig =
      new KeldaL2::EgrVlanXlateVxlanVfiConfigDir(Qit::Name("vfiConfig"));
  Qit::Ptr<KeldaL2::EgrVlanXlateVxlanVfiStatusDir> vfiStatus =
      new KeldaL2::EgrVlanXlateVxlanVfiStatusDir(Qit::Name("vfiStatus"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> egrConfig =
      new KeldaL2::EgrPortVlanXlateConfigDir(Qit::Name("egrConfig"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> egrStatus =
      new KeldaL2::EgrPortVlanXlateStatusDir(Qit::Name("egrStatus"));
  Qit::Ptr<KeldaL2::EgrVxlanVlanXlateStatusDir> dvpStatus =
      new KeldaL2::EgrVxlanVlanXlateStatusDir(Qit::Name("dvpStatus"));
  Qit::Ptr<KeldaL2::EgrVlanXlateDvpVlanStatusDir> flags =
      new KeldaL2::EgrVlanXlateDvpVlanStatusDir(Qit::Name("flags"));
  Qit::Ptr<Kelda::KeldaPortToPgId> pgIds = new Kelda::KeldaPortToPgId(Qit::Name("egrPortToPgId"));
};

}  // namespace XlateTest
