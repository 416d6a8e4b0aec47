// A small world for the egress VLAN translation manager: the translation world (the command ring over
// simulated chips of one model, the common feature data, the collections, the published port groups) with a
// few ports and their modules, and the manager. The egress tag-action profiles carry the ids the profile
// manager gives them at its start (2 to 6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/TranslationWorld.h"

namespace EgrVlanXlateTest {

using KeldaCentral::PortVlanKey;

inline PortVlanKey key(char const* intf, std::uint16_t vlan) {
  return PortVlanKey(Nexo::IntfId(intf), Bridging::VlanId(vlan));
}

struct World : XlateTest::TranslationWorld {
  // Modules `modules` of `model` (the first `fabric` of them fabric modules); port p of module m is
  // "Ethernet<m>/<p>" for p in 1..8. `portGroups`: the chip groups its egress ports, ids 1 to `limit`.
  World(std::uint32_t model, std::vector<std::uint32_t> modules, bool portGroups = false,
        std::uint8_t limit = 127, std::size_t fabric = 0, bool multichip = false)
      : TranslationWorld(model, 8), modules_(std::move(modules)) {
    KeldaCentral::ChipAttributes* chip = KeldaCentral::keldaAttributes()->chipIs(ring.chipInfo());
    chip->portGroupsIs(portGroups);
    chip->portGroupLimitIs(limit);
    egressProfilesAtStart();
    std::size_t i = 0;
    for (std::uint32_t m : modules_) {
      KeldaCentral::ModuleInfo const info = insertChip(m, i++ < fabric ? 0 : 1);
      infos_.push_back(info);
      moduleInfoIs(info);
      for (std::uint16_t p = 1; p <= 8; ++p) portIs(m, p);
    }
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::KeldaLag(7));
    mgr = makeEgress(16384, keyShiftOf(model), multichip);
    for (KeldaCentral::ModuleInfo const& info : infos_) mgr->handleModule(info, true);
  }
  ~World() { mgr = nullptr; }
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
    KeldaL2::EgrPortVlanXlateConfig c(key(i.c_str(), vlan), Bridging::VlanId(to), tunnel);
    c.dropTagIs(dropTag);
    egrConfig->egrPortVlanXlateConfigIs(c);
  }
  Kelda::KeldaPgid published(std::uint32_t m, std::uint16_t p) const {
    return pgIds->keldaPortToPgId(KeldaCentral::KeldaModPort(static_cast<std::uint16_t>(m), p));
  }

  Qit::Ptr<KeldaL2::EgrVlanXlateManager> mgr;

 private:
  std::vector<std::uint32_t> modules_;
  std::vector<KeldaCentral::ModuleInfo> infos_;
};

// The port-group / DVP view of a shadow entry.
inline KeldaL2::EgrVlanXlateEntry view(std::vector<std::uint32_t>& words) {
  return KeldaL2::EgrVlanXlateEntry(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                    static_cast<std::uint16_t>(4 * words.size()), true, 0);
}

// The fields of module m's shadow entry at `id`, read through the port-group view.
struct PortEntry {
  std::uint32_t portGroupId, ivid, newOvid, profile;
};
inline PortEntry portEntry(World& w, std::uint32_t m, std::uint32_t id) {
  auto words = CmdRingTest::World::shadowEntry(w.shadow(m), id);
  KeldaL2::EgrVlanXlateEntry const e = view(words);
  return {e.portGroupId(), e.ivid(), e.newOvid(), e.tagActionProfilePtr()};
}

}  // namespace EgrVlanXlateTest
