// The group manager over simulated chips: real module programmers with their L2MC DMA shadows, real
// engines on the chips' command rings, and a small stand-in of the multicast reactor that sets a module up
// when its programmer appears and hands each finished request back to the group manager the way the
// reactor does (confirm or fail a write, end a resync, print a read-back, end a bulk read).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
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

namespace mcastmgr {

constexpr std::uint32_t chipModel = 2;  // a chip model with an L2MC table of 4-word entries

// The multicast reactor's watch on the group records: a pending record that goes makes its group
// programmed; a group that becomes programmed gets its index bit and its waiting MAC entries published; one
// that stops being programmed leaves every module's resync list.
class RecordsReactor : public KeldaL2McastHelper::NotifieeConst {
 public:
  explicit RecordsReactor(Qit::Ptr<KeldaL2McastHelper> const& h) : helper_(h.ptr()) { notifierIs(h); }
  void onPendingMcastGroup(McastId id) override {
    if (auto record = helper_->pendingMcastGroup(id)) {
      records_[id.value()] = record;
      return;
    }
    auto const it = records_.find(id.value());
    if (it == records_.end()) return;
    auto const group = it->second->hwBitmap();
    records_.erase(it);
    helper_->hwMcastGrpEntryIs(id, group);
  }
  void onHwMcastGrpEntry(McastId id) override {
    if (helper_->hwMcastGrpEntry(id)) {
      helper_->setL2mcIndexInHwShadow(id);
      helper_->programMcastMacAddrInHardware(id);
      return;
    }
    for (auto it = helper_->mcastChipProgrammerIteratorConst(); it; ++it) it.value()->unsyncedGroupDel(id);
  }

 private:
  KeldaL2McastHelper* helper_;
  std::map<long long, Qit::Ptr<PendingMcastGroup>> records_;
};

class ChipsWorld : public McastMgrWorld {
 protected:
  struct Module {
    KeldaCentral::ModuleInfo info;
    SchanAccel::Coprocessor cop;
    std::unique_ptr<ChipSim::Chip> chip;
    Qit::Ptr<SchanReqCompletion> box;
  };

  explicit ChipsWorld(Qit::U32 maxGroups = 1024, bool simulated = false)
      : McastMgrWorld(maxGroups, simulated) {
    helper->pruningSmIs(new KeldaCommon::KeldaPruningSm);
    reactor = new RecordsReactor(helper);
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  }
  ~ChipsWorld() override {
    for (auto& [m, mod] : modules) {
      auto p = helper->mcastChipProgrammer(KeldaCentral::ModId(m));
      if (p && p->mcastSchanSm()) p->mcastSchanSm()->cleanup();
    }
    reactor = nullptr;
    helper = nullptr;
  }

  // Inserts module `m` (switch chip `m + 1`, ports 1 to 8 named "Ethernet<m*100+p>"), as the multicast agent
  // and the reactor do.
  Qit::Ptr<McastChipProgrammer> insert(std::uint16_t m, bool bulkRead = false) {
    Module& mod = modules[m];
    mod.info = KeldaCentral::ModuleInfo(
        KeldaCentral::ModId(m), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(m)), 7, m + 1u);
    mod.info.chipName = "Kelda-" + std::to_string(m);
    for (std::uint16_t port = 1; port <= 8; ++port) {
      Nexo::IntfId const intf("Ethernet" + std::to_string(m * 100 + port));
      mod.info.keldaIntfToPortId[intf] = KeldaCentral::KeldaPortId(m, port);
      mapper->place(intf.stringValue(), 0, port);  // index fixed below
    }
    auto* attrs = KeldaCentral::keldaAttributes()->chipIs(mod.info.chipInfo);
    attrs->hverIs(0);
    attrs->portsPerChipIs(72);
    if (!mod.chip)  // a chip outlives an agent restart
      mod.chip =
          std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(m, chipModel, 0), ChipSim::hostDma());
    mod.cop =
        SchanAccel::Coprocessor("cop" + std::to_string(m), m, SchanAccel::Fapmask(std::uint64_t(1) << m));
    helper->handleModule(mod.info, mod.cop, true);
    Qit::Ptr<McastChipProgrammer> p = helper->mcastChipProgrammer(KeldaCentral::ModId(m));
    // The reactor's set-up of a switch module.
    std::uint32_t const index = mapper->unitIdToBmpIndexIs(KeldaCentral::ModId(m));
    for (std::uint16_t port = 1; port <= 8; ++port)
      mapper->place("Ethernet" + std::to_string(m * 100 + port), index, port);
    helper->switchModIdIs(KeldaCentral::ModId(m), true);
    p->createPerChipBmp();
    p->attachToL2mcHwShadow();
    if (freshShadows) p->resetL2mcHwShadow();
    mod.box = schanReqCompletionFactory(KeldaCentral::ModId(m));
    auto engine = multicastSchanSmFactory(mod.info, mod.cop, mcastAccelIndex, mcastAccelPrefix, mod.box,
                                          wheel, p.ptr(), helper.ptr());
    engine->requestTimeoutIs(helper->requestTimeout());
    p->mcastSchanSmIs(engine);
    if (bulkRead)
      helper->addBulkReadPendingOperation(KeldaCentral::ModId(m), engine->createTransactionId(), McastId(0),
                                          MaxL2MulticastGroupsAll());
    else
      helper->syncAllGroupsToModule(KeldaCentral::ModId(m));
    return p;
  }

  // The reactor's removal handling.
  void remove(std::uint16_t m) {
    Module& mod = modules[m];
    Qit::Ptr<McastChipProgrammer> p = helper->mcastChipProgrammer(KeldaCentral::ModId(m));
    helper->handleModule(mod.info, mod.cop, false);
    helper->doModuleCleanup(KeldaCentral::ModId(m));
    p->mcastSchanSm()->cleanup();
    helper->switchModIdDel(KeldaCentral::ModId(m));
    modules.erase(m);
  }

  // Runs the loop and hands every finished request back, until nothing is left to do.
  void pump() {
    for (int round = 0; round < 50; ++round) {
      Qit::activityManager()->runUntilIdle();
      bool any = false;
      for (auto& [m, mod] : modules) {
        std::vector<Qit::U64> ids;
        for (auto it = mod.box->operationIteratorConst(); it; ++it) ids.push_back(it.key());
        for (Qit::U64 id : ids) {
          auto op = mod.box->operationDel(id);
          if (!op) continue;
          any = true;
          finished(KeldaCentral::ModId(m), op);
        }
      }
      if (!any) return;
    }
  }

  // What the reactor does with one finished request.
  void finished(KeldaCentral::ModId m, Qit::Ptr<SchanNonUnicastOperation> const& base) {
    auto op = Qit::Ptr<SchanMulticastOperation>(dynamic_cast<SchanMulticastOperation*>(base.ptr()));
    Qit::Ptr<McastChipProgrammer> p = helper->mcastChipProgrammer(m);
    if (!op || !p) return;
    bool const ok = op->completed() == SchanNonUnicastCompletionStatus::success;
    if (op->opType() == SchanNonUnicastOperationType::schanBulkRead) {
      if (!ok || op->transactionId() != p->bulkReadTransactionId()) return;
      p->bulkReadInProgressIs(false);
      helper->syncAllGroupsToModule(m);
      return;
    }
    if (op->opType() == SchanNonUnicastOperationType::schanRead) {
      auto record = helper->readPendingMcastGroup(McastId(op->groupIndex()));
      if (op->reqId() != helper->mcastGroupHwCliReqId() || !record) return;
      if (record->pendingOperation(m).transactionId() != op->transactionId()) return;
      record->pendingOperationDel(m);
      if (record->pendingOperationSize() != 0) return;
      helper->showHardwareMcastGroupEntry(McastId(op->groupIndex()));
      helper->readPendingMcastGroupDel(McastId(op->groupIndex()));
      if (helper->readPendingMcastGroupSize() == 0) helper->mcastGroupHwCliRequestCleanup();
      return;
    }
    if (op->opType() != SchanNonUnicastOperationType::schanWrite) return;
    McastId const id(op->groupIndex());
    if (p->unsyncedGroupSize() != 0) {
      UnsyncedGroup const record = p->unsyncedGroup(id);
      if (record.transactionId() != op->transactionId()) return;
      if (ok) {
        p->writeL2mcEntryToHwShadow(id, record.singleChipBmp(), true);
        helper->writeSucceeded(m, id);
        p->unsyncedGroupDel(id);
      } else {
        helper->handleFailedWrite(m, id, record.singleChipBmp());
      }
      if (p->unsyncedGroupSize() == 0) helper->syncPendingGroupsToModule(m);
      return;
    }
    auto pending = helper->pendingMcastGroup(id);
    if (!pending) return;
    SchanMcastGroupPendingOperation const expected = pending->pendingOperation(m);
    if (expected.transactionId() != op->transactionId()) return;
    if (ok) {
      p->writeL2mcEntryToHwShadow(id, expected.singleChipBmp(), true);
      helper->writeSucceeded(m, id);
      pending->pendingOperationDel(m);
    } else {
      helper->handleFailedWrite(m, id, expected.singleChipBmp());
    }
    completeIfDone(id);
  }

  // A pending group without outstanding writes becomes programmed; its MAC entries are published.
  void completeIfDone(McastId const& id) {
    auto pending = helper->pendingMcastGroup(id);
    if (pending && pending->pendingOperationSize() == 0) helper->pendingMcastGroupDel(id);
  }

  // The chip's own L2MC entry bitmap of group `id` on module `m`.
  Kest::PerUnitBitmap chipEntry(std::uint16_t m, long long id) {
    std::vector<std::uint32_t> words = modules[m].chip->entry("l2Mc", static_cast<std::uint32_t>(id));
    L2McEntry const view(KeldaCentral::getChipType(chipModel), reinterpret_cast<std::uint8_t*>(words.data()),
                         std::uint16_t(4 * words.size()), false, 0);
    return view.portBitmap();
  }

  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<RecordsReactor> reactor;
  bool freshShadows = true;  // modules start with an empty shadow (a first start)
  std::map<std::uint16_t, Module> modules;
};

}  // namespace mcastmgr
