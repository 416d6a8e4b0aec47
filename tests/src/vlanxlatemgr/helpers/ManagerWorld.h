// A small world for the ingress VLAN translation manager: the translation world (the command ring over
// simulated chips of one model, the common feature data, the collections) with a few ports, and the manager.
#pragma once

#include <cstdint>
#include <vector>

#include "src/vlanxlatemgr/helpers/TranslationWorld.h"

namespace VlanXlateTest {

using KeldaCentral::PortVlanKey;

inline PortVlanKey key(char const* intf, std::uint16_t vlan) {
  return PortVlanKey(Nexo::IntfId(intf), Bridging::VlanId(vlan));
}

struct World : XlateTest::TranslationWorld {
  // Modules `modules` of `model`; the first of `fabric` count are fabric modules (switch id 0).
  World(std::uint32_t model, std::vector<std::uint32_t> modules, std::size_t fabric = 0,
        bool multichip = false)
      : TranslationWorld(model, 8), modules_(std::move(modules)) {
    ingressProfilesAtStart();
    for (std::uint32_t m : modules_) {
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet" + std::to_string(m) + "/5"),
                                KeldaCentral::KeldaPortId(m, 5));
    }
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::KeldaLag(7));
    mgr = makeIngress(16384, multichip);
    std::size_t i = 0;
    for (std::uint32_t m : modules_) mgr->handleModule(insertChip(m, i++ < fabric ? 0 : 1), true);
  }
  ~World() { mgr = nullptr; }
  KeldaL2::VlanXlateHwTable& shadow(std::uint32_t m) {
    return dynamic_cast<KeldaL2::VlanXlateHwTable&>(*KeldaL2::cmdRingManager->vlanXlateTable(m));
  }
  // The entry id module m holds for a pair's outer (or inner) VLAN key; noEntryId when none.
  KeldaCentral::EntryId idOf(PortVlanKey const& k, std::uint32_t m, bool ivid = false) const {
    auto const r = ivid ? mgr->svpIvidEntryIdDir(k) : mgr->svpEntryIdDir(k);
    return r ? r->entryId(KeldaCentral::ModId(m)) : KeldaCentral::noEntryId;
  }
  // The number of valid entries of module m's shadow.
  std::size_t validEntries(std::uint32_t m) {
    std::size_t n = 0;
    for (std::uint32_t id = 0; id < 16384; ++id) n += shadow(m).isEntryValid(id);
    return n;
  }
  void translate(char const* intf, std::uint16_t vlan, std::uint16_t to, bool tunnel = false) {
    config->portVlanXlateConfigIs(
        KeldaL2::PortVlanXlateConfig(key(intf, vlan), Bridging::VlanId(to), tunnel));
  }

  Qit::Ptr<KeldaL2::VlanXlateManager> mgr;

 private:
  std::vector<std::uint32_t> modules_;
};

}  // namespace VlanXlateTest
