// A small world for the egress VLAN translation manager: the command ring over simulated chips of one
// model, the common feature data with a few ports and their modules, the manager's collections, the
// published port groups and the manager. The egress tag-action profiles carry the ids the profile manager
// gives them at its start (2 to 6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"

namespace EgrVlanXlateTest {

using KeldaCentral::PortVlanKey;

inline PortVlanKey key(char const* intf, std::uint16_t vlan) {
  return PortVlanKey(Nexo::IntfId(intf), Bridging::VlanId(vlan));
}

struct World {
  // Modules `modules` of `model` (the first `fabric` of them fabric modules); port p of module m is
  // "Ethernet<m>/<p>" for p in 1..8. `portGroups`: the chip groups its egress ports, ids 1 to `limit`.
  World(std::uint32_t model, std::vector<std::uint32_t> modules, bool portGroups = false,
        std::uint8_t limit = 127, std::size_t fabric = 0, bool multichip = false)
      : ring(model, 8), modules_(std::move(modules)) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaCentral::ChipAttributes* chip = KeldaCentral::keldaAttributes()->chipIs(ring.chipInfo());
    chip->portGroupsIs(portGroups);
    chip->portGroupLimitIs(limit);
    KeldaL2::defaultEvtapEntryId = 2;
    KeldaL2::defaultEvtapDot1qEntryId = 3;
    KeldaL2::defaultEvtapNoTagEntryId = 4;
    KeldaL2::vlanSvpEvtapEntryId = 5;
    KeldaL2::vlanSvpMchipEvtapEntryId = 6;
    std::size_t i = 0;
    for (std::uint32_t m : modules_) {
      ring.chip(m);
      ring.insert(m, static_cast<std::uint16_t>(m));
      KeldaCentral::ModuleInfo info = ring.module(m);
      info.switchId = i++ < fabric ? 0 : 1;
      infos_.push_back(info);
      fcsd->modInfoCacheIs(KeldaCentral::ModId(m), info);
      for (std::uint16_t p = 1; p <= 8; ++p) portIs(m, p);
    }
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::KeldaLag(7));
    mgr = KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
        fcsd, 16384, keyShiftOf(model), vfiConfig, vfiStatus, svpConfig, config, status, dvpStatus, vlans,
        flags, pgIds, vlanSvpConfig, vlanSvpStatus, multichip);
    for (KeldaCentral::ModuleInfo const& info : infos_) mgr->handleModule(info, true);
  }
  ~World() {
    mgr = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
  static std::uint32_t keyShiftOf(std::uint32_t model) { return model == 5 ? 0 : 1; }
  static std::string intf(std::uint32_t m, std::uint32_t p) {
    return "Ethernet" + std::to_string(m) + "/" + std::to_string(p);
  }
  void portIs(std::uint32_t m, std::uint16_t p) {
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId(intf(m, p)),
                              KeldaCentral::KeldaPortId(static_cast<std::uint16_t>(m), p));
  }
  KeldaCentral::ModuleInfo const& info(std::size_t i) const { return infos_[i]; }
  KeldaL2::EgrVlanXlateHwTable& shadow(std::uint32_t m) {
    return dynamic_cast<KeldaL2::EgrVlanXlateHwTable&>(*KeldaL2::cmdRingManager->egrVlanXlateTable(m));
  }
  std::size_t validEntries(std::uint32_t m) {
    std::size_t n = 0;
    for (std::uint32_t id = 0; id < 16384; ++id) n += shadow(m).isEntryValid(id);
    return n;
  }
  static KeldaCentral::EntryId idIn(Qit::Ptr<KeldaL2::HashTableEntryIdDir> const& r, std::uint32_t m) {
    return r ? r->entryId(KeldaCentral::ModId(m)) : KeldaCentral::noEntryId;
  }
  KeldaCentral::EntryId portIdOf(PortVlanKey const& k, std::uint32_t m) const {
    return idIn(mgr->egrPortVlanEntryIdDir(k), m);
  }
  void translate(std::string const& i, std::uint16_t vlan, std::uint16_t to, bool tunnel = false,
                 bool dropTag = false) {
    config->egrPortVlanXlateConfigIs(
        KeldaL2::EgrPortVlanXlateConfig(key(i.c_str(), vlan), Bridging::VlanId(to), tunnel, dropTag));
  }
  Kelda::KeldaPgid published(std::uint32_t m, std::uint16_t p) const {
    return pgIds->keldaPortToPgId(KeldaCentral::KeldaModPort(static_cast<std::uint16_t>(m), p));
  }

  CmdRingTest::World ring;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::EgrVlanXlateVxlanVfiConfigDir> vfiConfig =
      new KeldaL2::EgrVlanXlateVxlanVfiConfigDir(Qit::Name("vfiConfig"));
  Qit::Ptr<KeldaL2::EgrVlanXlateVxlanVfiStatusDir> vfiStatus =
      new KeldaL2::EgrVlanXlateVxlanVfiStatusDir(Qit::Name("vfiStatus"));
  Qit::Ptr<KeldaL2::VlanXlateSvpConfigDir> svpConfig = new KeldaL2::VlanXlateSvpConfigDir(Qit::Name("svp"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> config =
      new KeldaL2::EgrPortVlanXlateConfigDir(Qit::Name("config"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> status =
      new KeldaL2::EgrPortVlanXlateStatusDir(Qit::Name("status"));
  Qit::Ptr<KeldaL2::EgrVxlanVlanXlateStatusDir> dvpStatus =
      new KeldaL2::EgrVxlanVlanXlateStatusDir(Qit::Name("dvpStatus"));
  Qit::Ptr<Bridging::VlanStatusDir> vlans = new Bridging::VlanStatusDir(Qit::Name("vlans"));
  Qit::Ptr<KeldaL2::EgrVlanXlateDvpVlanStatusDir> flags =
      new KeldaL2::EgrVlanXlateDvpVlanStatusDir(Qit::Name("flags"));
  Qit::Ptr<Kelda::KeldaPortToPgId> pgIds = new Kelda::KeldaPortToPgId(Qit::Name("egrPortToPgId"));
  Qit::Ptr<KeldaL2::VlanSvpConfigDir> vlanSvpConfig = new KeldaL2::VlanSvpConfigDir(Qit::Name("vlanSvp"));
  Qit::Ptr<KeldaL2::VlanSvpStatusDir> vlanSvpStatus =
      new KeldaL2::VlanSvpStatusDir(Qit::Name("vlanSvpStatus"));
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> mgr;

 private:
  std::vector<std::uint32_t> modules_;
  std::vector<KeldaCentral::ModuleInfo> infos_;
};

}  // namespace EgrVlanXlateTest
