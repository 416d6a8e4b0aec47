// A small world for the ingress VLAN translation manager: the command ring over simulated chips of one
// model, the common feature data with a few ports, the manager's collections and the manager.
#pragma once

#include <cstdint>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"

namespace VlanXlateTest {

using KeldaCentral::PortVlanKey;

inline PortVlanKey key(char const* intf, std::uint16_t vlan) {
  return PortVlanKey(Nexo::IntfId(intf), Bridging::VlanId(vlan));
}

struct World {
  // Modules `modules` of `model`; the first of `fabric` count are fabric modules (switch id 0).
  World(std::uint32_t model, std::vector<std::uint32_t> modules, std::size_t fabric = 0,
        bool multichip = false)
      : ring(model, 8), modules_(std::move(modules)) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaL2::defaultIvtapEntryId = 1;
    KeldaL2::defaultIvtapDot1qEntryId = 2;
    KeldaL2::vlanSvpIvtapEntryId = 3;
    KeldaL2::vlanSvpFabricIvtapEntryId = 4;
    for (std::uint32_t m : modules_) {
      fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet" + std::to_string(m) + "/5"),
                                KeldaCentral::KeldaPortId(m, 5));
    }
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::KeldaLag(7));
    mgr = KeldaL2::VlanXlateManager::VlanXlateManagerIs(fcsd, 16384, svpConfig, status, dipConfig, dipStatus,
                                                        config, inverse, vlanSvpConfig, vlanSvpStatus, vlans,
                                                        svpVlanStatus, multichip);
    std::size_t i = 0;
    for (std::uint32_t m : modules_) {
      ring.chip(m);
      ring.insert(m, static_cast<std::uint16_t>(m));
      KeldaCentral::ModuleInfo info = ring.module(m);
      info.switchId = i++ < fabric ? 0 : 1;
      mgr->handleModule(info, true);
    }
  }
  ~World() {
    mgr = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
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

  CmdRingTest::World ring;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::VlanXlateSvpConfigDir> svpConfig = new KeldaL2::VlanXlateSvpConfigDir(Qit::Name("svp"));
  Qit::Ptr<KeldaL2::PortVlanXlateStatusDir> status = new KeldaL2::PortVlanXlateStatusDir(Qit::Name("status"));
  Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dipConfig = new KeldaL2::VlanXlateDipConfigDir(Qit::Name("dip"));
  Qit::Ptr<KeldaL2::VlanXlateDipStatusDir> dipStatus =
      new KeldaL2::VlanXlateDipStatusDir(Qit::Name("dipStatus"));
  Qit::Ptr<KeldaL2::PortVlanXlateConfigDir> config = new KeldaL2::PortVlanXlateConfigDir(Qit::Name("config"));
  Qit::Ptr<KeldaL2::PortVlanXlateInverseConfigDir> inverse =
      new KeldaL2::PortVlanXlateInverseConfigDir(Qit::Name("inverse"));
  Qit::Ptr<KeldaL2::VlanSvpConfigDir> vlanSvpConfig = new KeldaL2::VlanSvpConfigDir(Qit::Name("vlanSvp"));
  Qit::Ptr<KeldaL2::VlanSvpStatusDir> vlanSvpStatus =
      new KeldaL2::VlanSvpStatusDir(Qit::Name("vlanSvpStatus"));
  Qit::Ptr<Bridging::VlanStatusDir> vlans = new Bridging::VlanStatusDir(Qit::Name("vlans"));
  Qit::Ptr<KeldaL2::VlanXlateSvpVlanStatusDir> svpVlanStatus =
      new KeldaL2::VlanXlateSvpVlanStatusDir(Qit::Name("svpVlan"));
  Qit::Ptr<KeldaL2::VlanXlateManager> mgr;

 private:
  std::vector<std::uint32_t> modules_;
};

}  // namespace VlanXlateTest
