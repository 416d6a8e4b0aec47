// A world for the MAC address state machine: a manual clock, the common chip data, the mounted shadow
// record, simulated chips as modules (each with its L2 table) and the real state machine, which makes the
// shadow, the queue manager and one real programmer per module as the unicast agent hands it the modules.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "KeldaCentral/KeldaAttributes.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "chipsim/helpers/TestDma.h"
#include "mac/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace MacSmTest {

inline Nexo::EthAddr mac(std::uint64_t n) { return Nexo::EthAddr::fromU64(0x001c73000000ull + n); }
inline Bridging::MacVlanPair key(std::uint64_t n, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(mac(n), Bridging::VlanId(vlan));
}
inline std::uint64_t bit(unsigned m) { return std::uint64_t(1) << m; }

// One chip module: its information, its coprocessor and the simulated chip with its L2 table.
struct Module {
  Module(std::uint32_t modId, std::uint32_t chipModel, ChipSim::DmaAccess* dma, bool fabric = false)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             fabric ? 0 : modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(bit(modId))),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, 4), dma),
        table(chip) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
};

class MacSmWorld : public ::testing::Test {
 protected:
  MacSmWorld() {
    unsetenv("SIMULATION_MODEL");
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    sm = KeldaL2::keldaL2MacAddrSmHelperFactory(Qit::Name("macHelper"), timerWheel, fcsd, 0, staging,
                                                KeldaL2::l2StagingStatusFactory(), nullptr, bridgingConfig);
    sm->macAddrTblShadowIs(record);
  }
  ~MacSmWorld() override {
    sm = nullptr;
    modules.clear();
    KeldaCentral::keldaAttributes()->reset();
  }

  // Hands a module to the state machine as the unicast agent's module hooks do.
  Module& insert(std::uint32_t modId, std::uint32_t chipModel = 2, bool fabric = false) {
    auto m = std::make_unique<Module>(modId, chipModel, &dma, fabric);
    Module& ref = *m;
    modules[modId] = std::move(m);
    sm->handleModule(ref.info, ref.cop, true);
    return ref;
  }
  void remove(std::uint32_t modId) { sm->handleModule(modules[modId]->info, modules[modId]->cop, false); }

  // The L2 table slot of a key on a module, if stored.
  std::optional<std::uint32_t> slotOf(std::uint32_t modId, Nexo::EthAddr a, std::uint16_t vlan,
                                      bool wide = false) {
    return modules[modId]->table.find(
        ChipSim::L2Table::Key{static_cast<std::uint8_t>(wide ? 1 : 0), vlan, a.toU64(), wide});
  }
  KeldaL2::StagedModId::Stage stage(std::uint32_t modId) {
    return staging->stagedModId(KeldaCentral::ModId(modId)).stage();
  }

  // Long enough for the queue timers and the rings, short of the queue base's 1 s retry.
  void run(double seconds = 0.1) { Qit::activityManager()->runFor(seconds); }

  Qit::ManualClockScope clock;
  ChipSimTest::TestDma dma;
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::L2xStagingConfig> staging = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<Bridging::Config> bridgingConfig = new Bridging::Config(Qit::Name("config"));
  Qit::Ptr<KeldaL2::MacAddrTblShadow> record =
      KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  std::map<std::uint32_t, std::unique_ptr<Module>> modules;
  Qit::Ptr<KeldaL2::MacAddrSm> sm;
};

}  // namespace MacSmTest
