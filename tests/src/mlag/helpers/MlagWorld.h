// The MLAG helper over simulated chips: real programmers with their DMA shadows, real request machines on
// the chips' command rings, the common data mapping "Ethernet<m*100+p>" to port p of module m. Plain (no
// test framework), so that the tests and the fuzzers share it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2EgressMaskEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace MlagTest {

class World {
 public:
  struct Module {
    KeldaCentral::ModuleInfo info;
    SchanAccel::Coprocessor cop;
    std::unique_ptr<ChipSim::Chip> chip;
  };

  World() {
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
    helper = KeldaL2::mlagHelperFactory(wheel);
    helper->fcsdIs(fcsd);
  }
  ~World() {
    for (auto& [m, mod] : modules) {
      if (auto p = helper->egrMaskProgrammer(KeldaCentral::ModId(m)); p && p->egrMaskSchanSm())
        p->egrMaskSchanSm()->cleanup();
    }
    helper = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
  World(World const&) = delete;
  World& operator=(World const&) = delete;

  // The chip model and ports per module, as the multicast agent sets them for its first switch chip; the
  // simulated chips inserted after it have the same count of their own.
  void chipIs(std::uint32_t model, std::uint32_t ports) {
    chipModel = model;
    chipPorts = ports;
    helper->chipModelIs(model);
    helper->maxPortsPerModuleIs(ports);
  }

  // Module `m`'s simulated chip (S-channel header version `hver`), made on first use and kept when the
  // module is removed.
  ChipSim::Chip& chip(std::uint16_t m, std::uint8_t hver = 0) {
    Module& mod = modules[m];
    if (!mod.chip) {
      ChipSim::ChipConfig config = ChipSim::catalogueChipConfig(m, chipModel, hver);
      config.portsPerModule = chipPorts;
      mod.chip = std::make_unique<ChipSim::Chip>(std::move(config), ChipSim::hostDma());
    }
    return *mod.chip;
  }

  // Module `m` with its chip and ports 0 to 9 in the common data, handed to the helper.
  void insert(std::uint16_t m, std::uint8_t hver = 0) {
    Module& mod = modules[m];
    mod.info = KeldaCentral::ModuleInfo(
        KeldaCentral::ModId(m), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(m)), 1, m + 1u);
    mod.info.chipName = "Kelda-" + std::to_string(m);
    KeldaCentral::keldaAttributes()->chipIs(mod.info.chipInfo)->hverIs(hver);
    for (std::uint16_t port = 0; port < 10; ++port)
      fcsd->keldaIntfToPortIdIs(intf(m, port), KeldaCentral::KeldaPortId(m, port));
    chip(m, hver);
    mod.cop =
        SchanAccel::Coprocessor("cop" + std::to_string(m), m, SchanAccel::Fapmask(std::uint64_t(1) << m));
    helper->handleModule(mod.info, mod.cop, true);
  }
  // Module `m` handed to the helper as removed; its chip stays.
  void remove(std::uint16_t m) {
    Module& mod = modules[m];
    helper->handleModule(mod.info, mod.cop, false);
  }

  static Nexo::IntfId intf(std::uint16_t m, std::uint16_t port) {
    return Nexo::IntfId("Ethernet" + std::to_string(m * 100 + port));
  }

  void pump() { Qit::activityManager()->runUntilIdle(); }

  Qit::Ptr<KeldaL2::EgrMaskProgrammerSm> programmer(std::uint16_t m) const {
    return helper->egrMaskProgrammer(KeldaCentral::ModId(m));
  }

  // The chip's own entry at `index` on module `m`.
  Kest::PerUnitBitmap chipEntry(std::uint16_t m, std::uint32_t index) {
    std::vector<std::uint32_t> words = modules[m].chip->entry("l2EgressMask", index);
    KeldaL2::EgressMaskEntry const view(KeldaCentral::getChipType(chipModel),
                                        reinterpret_cast<std::uint8_t*>(words.data()),
                                        std::uint16_t(4 * words.size()), false, 0);
    return view.egressMask();
  }
  Kest::PerUnitBitmap copyEntry(std::uint16_t m, std::uint32_t index) const {
    return helper->hwEgrMaskEntry(KeldaCentral::ModId(m), index);
  }

  static Kest::PerUnitBitmap ports(std::initializer_list<std::uint32_t> list) {
    Kest::PerUnitBitmap b;
    for (std::uint32_t p : list) b.bitSet(p);
    return b;
  }

  Qit::ManualClockScope clock{1000.0};
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<KeldaL2::MlagHelper> helper;
  std::uint32_t chipModel = 2;
  std::uint32_t chipPorts = 0;
  std::map<std::uint16_t, Module> modules;
};

}  // namespace MlagTest
