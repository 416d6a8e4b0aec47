// A small world for the command-ring table programming: the hardware table shadows (the tables the
// command ring writes and downloads), simulated chips, and a manager over them.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Hash.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2EgrVtapEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"

namespace CmdRingTest {

// The real shadow tables, installed for the manager.
inline void installTables() {
  KeldaL2::CmdRingShadowTableFactories f;
  f.sourceVp = &KeldaL2::sourceVpHwTableFactory;
  f.vfi = &KeldaL2::vfiHwTableFactory;
  f.egrVfi = &KeldaL2::egrVfiHwTableFactory;
  f.vlanXlate = &KeldaL2::vlanXlateHwTableFactory;
  f.vlanXlateEcc = &KeldaL2::vlanXlateEccHwTableFactory;
  f.egrVlanXlate = &KeldaL2::egrVlanXlateHwTableFactory;
  f.ivtap = &KeldaL2::ingVlanTagActionProfileHwTableFactory;
  f.evtap = &KeldaL2::egrVlanTagActionProfileHwTableFactory;
  KeldaL2::cmdRingShadowTableFactoriesIs(f);
}

// A manager over simulated chips of one model: `chip(m)` makes module m's chip (its coprocessor is
// attached while the chip exists), `insert(m, offset)` hands the module to the manager.
class World {
 public:
  World(std::uint32_t chipModel, std::uint16_t moduleMax, std::uint32_t hver = 1)
      : clock_(100.0), model_(chipModel), hver_(hver) {
    installTables();
    KeldaL2::attachedFapmaskIs(0);
    mgr = KeldaL2::l2CmdRingManagerFactory(chipInfo(), moduleMax, 0, hver);
    KeldaL2::cmdRingManager = mgr;
  }
  ~World() {
    for (auto const& [m, c] : chips_) {
      if (mgr->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(m))) remove(m);
    }
    KeldaL2::cmdRingManager = nullptr;
    mgr = nullptr;
    chips_.clear();
    KeldaL2::attachedFapmaskIs(0);
  }

  KeldaCentral::ChipInfo chipInfo() const { return KeldaCentral::ChipInfo(model_, "chip"); }
  ChipSim::Chip& chip(std::uint32_t m) {
    auto& c = chips_[m];
    if (!c) c = std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, model_, hver_));
    return *c;
  }
  KeldaCentral::ModuleInfo module(std::uint32_t m) const {
    return KeldaCentral::ModuleInfo(KeldaCentral::ModId(m), chipInfo(), 1, m + 1);
  }
  SchanAccel::Coprocessor cop(std::uint32_t m) const {
    return SchanAccel::Coprocessor("cop", 100 + m, SchanAccel::Fapmask(std::uint64_t(1) << m));
  }
  void insert(std::uint32_t m, std::uint16_t offset) { mgr->handleModule(module(m), cop(m), true, offset); }
  void remove(std::uint32_t m) { mgr->handleModule(module(m), cop(m), false, 0); }
  void run() { Qit::activityManager()->runUntilIdle(); }
  KeldaL2::SchanAccelSm& accel() { return *mgr->schanAccelSm(); }
  std::uint64_t queuedCmds() { return accel().cmdRingConfig()->totalCmds(); }
  std::uint64_t batches() { return accel().cmdRingStatus()->totalBatches(); }

  // The words of a shadow entry.
  static std::vector<std::uint32_t> shadowEntry(KeldaCentral::HwTableBase const& t, std::uint32_t i) {
    std::vector<std::uint32_t> w(t.entrySzWords());
    std::memcpy(w.data(), t.entry(i), w.size() * 4);
    return w;
  }

  Qit::Ptr<KeldaL2::L2CmdRingManager> mgr;

 private:
  Qit::ManualClockScope clock_;
  std::uint32_t model_;
  std::uint32_t hver_;
  std::map<std::uint32_t, std::unique_ptr<ChipSim::Chip>> chips_;
};

}  // namespace CmdRingTest
