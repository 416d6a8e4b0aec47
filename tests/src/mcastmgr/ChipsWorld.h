// The group manager over simulated chips, driven by the real multicast reactor machine: real module
// programmers with their L2MC DMA shadows, real engines on the chips' command rings, the reactor setting
// each module up and handling every finished request, and a small stand-in of the staging machine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "McastMgrWorld.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastSchanSm.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace mcastmgr {

constexpr std::uint32_t chipModel = 2;  // a chip model with an L2MC table of 4-word entries
constexpr std::array<std::uint16_t, 2> fabricPorts{60, 63};  // a fabric chip's first and last fabric port

// The staging machine as far as the multicast side sees it: a module reported `unknown` that is listed in
// `recovering` is put on the status's shadow-recovery list, and taken off it once reported `initialized`.
class StagingDouble : public L2mcStagingConfig::NotifieeConst {
 public:
  StagingDouble(Qit::Ptr<L2mcStagingConfig> const& config, Qit::Ptr<L2StagingStatus> const& status)
      : status_(status) {
    notifierIs(config);
  }
  void onStagedModId(KeldaCentral::ModId m) override {
    StagedModId const staged = notifier()->stagedModId(m);
    if (staged.stage() == StagedModId::unknown && recovering.count(m.value()))
      status_->l2mcShadowRecoveringModIdIs(m, true);
    else if (staged.stage() != StagedModId::unknown)
      status_->l2mcShadowRecoveringModIdDel(m);
  }
  std::set<std::uint16_t> recovering;

 private:
  Qit::Ptr<L2StagingStatus> status_;
};

class ChipsWorld : public McastMgrWorld {
 protected:
  struct Module {
    KeldaCentral::ModuleInfo info;
    SchanAccel::Coprocessor cop;
    std::unique_ptr<ChipSim::Chip> chip;
  };

  explicit ChipsWorld(Qit::U32 maxGroups = 1024, bool simulated = false)
      : McastMgrWorld(maxGroups, simulated) {
    helper->pruningSmIs(new KeldaCommon::KeldaPruningSm);
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    staging = new L2mcStagingConfig;
    stagingStatus = new L2StagingStatus;
    stagingDouble = new StagingDouble(staging, stagingStatus);
    attachStaging();
    reactor = multicastHelperSmFactory(nullptr, helper, wheel);
  }
  ~ChipsWorld() override {
    for (auto& [m, mod] : modules) {
      auto p = helper->mcastChipProgrammer(KeldaCentral::ModId(m));
      if (p && p->mcastSchanSm()) p->mcastSchanSm()->cleanup();
    }
    reactor = nullptr;
    helper = nullptr;
  }

  void attachStaging() {
    helper->l2mcStagingConfigIs(staging);
    helper->l2StagingStatusIs(stagingStatus);
  }

  // Inserts module `m` (switch chip `m + 1`, ports 1 to 8 named "Ethernet<m*100+p>") as the multicast agent
  // does; the reactor sets it up. With `bulkRead` the staging lists it for shadow recovery, so its table is
  // read back first (outstanding until pumped). With `fabric` it is a fabric chip instead: no front-panel
  // port, fabric ports 60 to 63 ("Fabric<m*100+p>").
  Qit::Ptr<McastChipProgrammer> insert(std::uint16_t m, bool bulkRead = false, bool fabric = false) {
    Module& mod = modules[m];
    mod.info = KeldaCentral::ModuleInfo(KeldaCentral::ModId(m),
                                        KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(m)), 7,
                                        fabric ? 0u : m + 1u);
    mod.info.chipName = "Kelda-" + std::to_string(m);
    for (std::uint16_t port = 1; port <= 8 && !fabric; ++port) {
      Nexo::IntfId const intf("Ethernet" + std::to_string(m * 100 + port));
      mod.info.keldaIntfToPortId[intf] = KeldaCentral::KeldaPortId(m, port);
    }
    for (std::uint16_t port = fabricPorts.front(); port <= fabricPorts.back() && fabric; ++port) {
      Nexo::IntfId const intf("Fabric" + std::to_string(m * 100 + port));
      mod.info.keldaFabricIntfToPortId[intf] = KeldaCentral::KeldaPortId(m, port);
    }
    // The feature agents' module cache, as the agent fills it from the central chip library.
    fcsd->modInfoCacheIs(KeldaCentral::ModId(m), mod.info);
    auto* attrs = KeldaCentral::keldaAttributes()->chipIs(mod.info.chipInfo);
    attrs->hverIs(0);
    attrs->portsPerChipIs(72);
    if (!mod.chip)  // a chip outlives an agent restart
      mod.chip =
          std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, chipModel, 0), ChipSim::hostDma());
    mod.cop =
        SchanAccel::Coprocessor("cop" + std::to_string(m), m, SchanAccel::Fapmask(std::uint64_t(1) << m));
    if (freshShadows) {
      // A first start: the module's named shadow starts zeroed (generation 0, so the reactor resets it).
      auto const shadow = mcastChipProgrammerFactory(mod.info, mod.cop);
      shadow->attachToL2mcHwShadow();
      shadow->resetL2mcHwShadow();
    }
    if (bulkRead)
      stagingDouble->recovering.insert(m);
    else
      stagingDouble->recovering.erase(m);
    helper->handleModule(mod.info, mod.cop, true);
    if (!fabric) {
      std::uint32_t const index = *mapper->unitIdToBmpIndex(KeldaCentral::ModId(m));
      for (std::uint16_t port = 1; port <= 8; ++port)
        mapper->place("Ethernet" + std::to_string(m * 100 + port), index, port);
    }
    return helper->mcastChipProgrammer(KeldaCentral::ModId(m));
  }
  Qit::Ptr<McastChipProgrammer> insertFabric(std::uint16_t m) { return insert(m, false, true); }

  void remove(std::uint16_t m) {
    Module& mod = modules[m];
    helper->handleModule(mod.info, mod.cop, false);
    fcsd->modInfoCacheDel(KeldaCentral::ModId(m));
    modules.erase(m);
  }

  // Runs the loop until nothing is left to do: every finished request reaches the reactor.
  void pump() { Qit::activityManager()->runUntilIdle(); }

  // The chip's own L2MC entry bitmap of group `id` on module `m`.
  Kest::PerUnitBitmap chipEntry(std::uint16_t m, long long id) {
    std::vector<std::uint32_t> words = modules[m].chip->entry("l2Mc", static_cast<std::uint32_t>(id));
    L2McEntry const view(KeldaCentral::getChipType(chipModel), reinterpret_cast<std::uint8_t*>(words.data()),
                         std::uint16_t(4 * words.size()), false, 0);
    return view.portBitmap();
  }

  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<L2mcStagingConfig> staging;
  Qit::Ptr<L2StagingStatus> stagingStatus;
  Qit::Ptr<StagingDouble> stagingDouble;
  Qit::Ptr<MulticastHelperSm> reactor;
  bool freshShadows = true;  // modules start with an empty shadow (a first start)
  std::map<std::uint16_t, Module> modules;
};

}  // namespace mcastmgr
