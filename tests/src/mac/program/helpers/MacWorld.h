// A small world for the MAC table programmers: simulated chips with their L2 tables as modules, one real
// module programmer per module (chosen by chip model), the real MAC command queue manager, and doubles of
// the MAC helper and the MAC table shadow that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/helpers/TestDma.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace MacWorldTest {

inline Nexo::EthAddr mac(std::uint64_t n) { return Nexo::EthAddr::fromU64(0x001c73000000ull + n); }
inline std::uint64_t bit(unsigned m) { return std::uint64_t(1) << m; }

// The shadow double: what the queue manager and the programmers tell the shadow, recorded.
class ShadowDouble : public KeldaL2::MacTblShadowIf {
 public:
  struct Applied {
    char kind;  // 'a' entryIs, 'd' entryDel
    std::uint64_t transactionId;
    std::uint64_t successBitmap;
    friend bool operator==(Applied const&, Applied const&) = default;
  };
  ShadowDouble() : tbl_(KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"))) {}

  std::uint32_t macTblSize() const override { return macTblSize_; }
  std::uint64_t modInserted() const override { return modInserted_; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return tbl_; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const& cmd) override {
    applied.push_back({'a', cmd->transactionId(), cmd->successBitmap()});
  }
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const& cmd) override {
    applied.push_back({'d', cmd->transactionId(), cmd->successBitmap()});
  }
  void entryReplaced(KeldaCentral::ModId modId, int tblIndex, KeldaL2::MacEntry const& entry) override {
    replaced.push_back({modId.value(), tblIndex, entry});
  }
  bool readsReplacedEntry() const override { return readsReplaced; }
  void handleModuleInitialized(KeldaCentral::ModId modId) override { initialized.push_back(modId.value()); }
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) override {
    flushes.push_back(cmd->transactionId());
    return flushStatus;
  }

  // Puts a key into the mounted record, as the MAC helper does before it adds the key.
  void hold(Nexo::EthAddr m, std::uint16_t vlan) {
    tbl_->macEntryIs(KeldaL2::MacEntry(Bridging::MacVlanPair(m, Bridging::VlanId::unchecked(vlan))));
  }

  std::uint32_t macTblSize_ = 294912;
  std::uint64_t modInserted_ = 0;
  bool readsReplaced = true;
  Ozo::MacProgramStatus flushStatus = Ozo::macProgramBusy;
  std::vector<Applied> applied;
  struct Replaced {
    std::uint16_t modId;
    int tblIndex;
    KeldaL2::MacEntry entry;
  };
  std::vector<Replaced> replaced;
  std::vector<std::uint16_t> initialized;
  std::vector<std::uint64_t> flushes;

 private:
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl_;
};

// The helper double: owns the queue manager and the programmers as the MAC helper does.
class HelperDouble : public KeldaL2::KeldaL2MacAddrSmHelperIf {
 public:
  bool restarting() const override { return restarting_; }
  void syncMacTbl(std::uint64_t reqBitmap, bool forceResync) override {
    syncs.push_back({reqBitmap, forceResync});
  }
  KeldaL2::KeldaL2MacQueueMgr* macQueueMgr() const override { return queueMgr.ptr(); }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override {
    return realShadow ? realShadow : Qit::Ptr<KeldaL2::MacTblShadowIf>(shadow);
  }
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> macProgrammer(KeldaCentral::ModId modId) const override {
    auto it = programmers.find(modId.value());
    return it == programmers.end() ? nullptr : it->second;
  }
  std::uint32_t hitbitDmaAddr() const override { return hitbitDmaAddr_; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return nullptr; }
  void numClearMacEntriesInc(std::uint32_t n) override { cleared += n; }
  void numMacProgramParityErrorInc(std::uint32_t n) override { parity += n; }
  void numMacProgramBusyInc(std::uint32_t n) override { busy += n; }
  void numMacProgramFullInc(std::uint32_t n) override { full += n; }
  void numMacProgramFailedInc(std::uint32_t n) override { failed += n; }
  bool isVxlanStaticRouterMac(Nexo::EthAddr const& m, std::uint32_t, Nexo::IntfId const&) const override {
    return routerMac && m == *routerMac;
  }

  bool restarting_ = false;
  std::uint32_t hitbitDmaAddr_ = 0x7000;
  std::vector<std::pair<std::uint64_t, bool>> syncs;
  Qit::Ptr<KeldaL2::KeldaL2MacQueueMgr> queueMgr;
  Qit::Ptr<ShadowDouble> shadow = new ShadowDouble;
  // The real MAC table shadow, when a test gives one; else the double.
  Qit::Ptr<KeldaL2::MacTblShadowIf> realShadow;
  std::map<std::uint16_t, Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer>> programmers;
  std::optional<Nexo::EthAddr> routerMac;
  std::uint32_t parity = 0, busy = 0, full = 0, failed = 0, cleared = 0;
};

// One chip module: the simulated chip with its L2 table (and, when asked, its bulk engine feeding the
// world's modification FIFO and its source hits) and the module's programmer.
struct Module {
  Module(std::uint32_t modId, std::uint32_t chipModel, ChipSim::DmaAccess* dma, ChipSim::L2ModFifo* fifo)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(bit(modId))),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, 4), dma),
        table(chip) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
    if (fifo != nullptr) {
      engine = std::make_unique<ChipSim::L2BulkEngine>(chip, fifo);
      sourceHits = std::make_unique<ChipSim::L2SourceHits>(chip);
    }
  }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  std::unique_ptr<ChipSim::L2BulkEngine> engine;
  std::unique_ptr<ChipSim::L2SourceHits> sourceHits;
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> programmer;
};

class MacWorld : public ::testing::Test {
 protected:
  MacWorld()
      : wheel(Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true,
                                             1024)) {
    helper.queueMgr = KeldaL2::KeldaL2MacQueueMgr::KeldaL2MacQueueMgrIs(wheel, &helper);
  }
  ~MacWorld() override {
    for (auto& [id, m] : modules) m->programmer->cleanup();
    helper.programmers.clear();
    modules.clear();
    helper.queueMgr = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }

  // Inserts a module as the MAC helper does: programmer, shadow and queue manager told, then hwInit.
  Module& insert(std::uint32_t modId, std::uint32_t chipModel, bool simulation = false, bool hwInit = true) {
    auto m = std::make_unique<Module>(modId, chipModel, &dma, bulkEngine ? &fifo : nullptr);
    auto factory = KeldaL2::macProgrammerFactory(chipModel, simulation);
    m->programmer = factory(wheel, m->info, m->cop, fcsd, helper.macTblShadow(), &helper);
    helper.programmers[static_cast<std::uint16_t>(modId)] = m->programmer;
    helper.shadow->modInserted_ |= bit(modId);
    helper.queueMgr->handleModule(KeldaCentral::ModId(modId), true);
    Module& ref = *m;
    if (hwInit) {
      m->programmer->hwInit();
      completeInitialRead(ref);
    }
    modules[modId] = std::move(m);
    return ref;
  }
  // The new-entry read that hwInit starts: walked by the chip's bulk engine, or completed by hand on a
  // chip without one.
  void completeInitialRead(Module& m) {
    run(0.005);
    if (m.engine) {
      run(0.2);
      return;
    }
    m.chip.regIs("l2BulkControlReg", 0x10);
    run(0.02);
  }
  void remove(std::uint32_t modId) {
    helper.queueMgr->handleModule(KeldaCentral::ModId(modId), false);
    helper.shadow->modInserted_ &= ~bit(modId);
    modules[modId]->programmer->cleanup();
    helper.programmers.erase(static_cast<std::uint16_t>(modId));
    modules.erase(modId);
  }

  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> addCmd(std::uint64_t txn, Nexo::EthAddr m, std::uint16_t vlan,
                                            std::uint64_t reqBitmap,
                                            KeldaL2::PortType portType = KeldaL2::PortType::fpPort,
                                            KeldaCentral::KeldaPortId sp = KeldaCentral::KeldaPortId(3, 7),
                                            std::uint8_t hwType = Ozo::macHwKeyBridge(),
                                            Ozo::IndirectAccessMacCmdType op = Ozo::macCmdAddUnicast,
                                            KeldaCentral::KeldaLag lag = KeldaCentral::KeldaLag()) {
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(
        op, Ozo::MacEntryKey(m, Bridging::VlanId::unchecked(vlan), hwType), Nexo::IntfId("Ethernet1"),
        Bridging::learnedDynamicMac, -1, txn, 0, portType, sp, lag, KeldaL2::VxlanInfo());
    cmd->reqBitmapIs(reqBitmap);
    return cmd;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> delCmd(std::uint64_t txn, Nexo::EthAddr m, std::uint16_t vlan,
                                            std::uint64_t reqBitmap,
                                            std::uint8_t hwType = Ozo::macHwKeyBridge()) {
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(
        Ozo::macCmdDelete, Ozo::MacEntryKey(m, Bridging::VlanId::unchecked(vlan), hwType), Nexo::IntfId(),
        Bridging::learnedDynamicMac, -1, txn, 0, KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(),
        KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
    cmd->reqBitmapIs(reqBitmap);
    return cmd;
  }

  // The L2 table slot of a key on a module, if stored.
  std::optional<std::uint32_t> slotOf(Module& m, Nexo::EthAddr a, std::uint16_t vlan, bool wide = false) {
    // Double-wide entries of chip type 3 carry key type 1.
    return m.table.find(
        ChipSim::L2Table::Key{static_cast<std::uint8_t>(wide ? 1 : 0), vlan, a.toU64(), wide});
  }
  KeldaL2::L2Entry viewOf(std::vector<std::uint32_t>& words, Module& m, bool wide = false) {
    std::uint32_t const model = m.info.chipInfo.chipModel;
    auto const rec =
        KeldaL2::L2MemRegInfo::memRegParam(model, wide ? KeldaL2::l2EntryDwide : KeldaL2::l2Entry);
    return KeldaL2::L2Entry(KeldaCentral::getChipType(model), reinterpret_cast<std::uint8_t*>(words.data()),
                            static_cast<std::uint16_t>(words.size() * 4), true,
                            static_cast<std::uint8_t>(rec->version()));
  }

  // Long enough for the queue timers and the rings, short of the queue base's 1 s retry.
  void run(double seconds = 0.1) { Qit::activityManager()->runFor(seconds); }

  Qit::ManualClockScope clock;
  ChipSimTest::TestDma dma;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  HelperDouble helper;
  // Modules inserted while bulkEngine is set get a bulk engine recording into this FIFO (never delivered:
  // tests read what is pending).
  bool bulkEngine = false;
  ChipSim::L2ModFifo fifo{"kelda-test-unbound-fifo"};
  std::map<std::uint32_t, std::unique_ptr<Module>> modules;
};

}  // namespace MacWorldTest
