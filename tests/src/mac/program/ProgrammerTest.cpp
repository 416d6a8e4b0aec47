// The module programmer on simulated chips: start-up and hwInit, the command queue and its timer, adds and
// removes through the queue manager into every module's L2 table.
#include <gtest/gtest.h>

#include "KeldaCentral/WriteMemSchanCmds.h"
#include "helpers/MacWorld.h"
#include "support/ExpectAssert.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

class ProgrammerTest : public MacWorld {};

TEST_F(ProgrammerTest, StartUpWritesAgingOffAndFifoOnBlindPerChipType) {
  struct Case {
    std::uint32_t model;
    bool hasAgingReg;
    std::uint64_t fifo;
  } const cases[] = {{2, true, 0x2}, {5, true, 0x2}, {8, false, 0x2}, {10, false, 0x2}, {7, false, 0x22}};
  std::uint32_t modId = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    Module& m = insert(modId, c.model, false, false);
    if (c.hasAgingReg) m.chip.regIs("l2HwAgingReg", 0x1fffff);
    m.chip.regIs("l2FifoEnableReg", 0xffffffff);
    EXPECT_EQ(m.programmer->hwState(), KeldaL2::uninitialized);
    EXPECT_TRUE(m.programmer->keldaInitialized());
    EXPECT_EQ(m.programmer->cmdTimeout(), 15.0);
    EXPECT_EQ(m.programmer->macTblResyncDelay(), 1.0);
    m.programmer->hwInit();
    EXPECT_EQ(m.programmer->hwState(), KeldaL2::reading);  // the new-entry read is queued
    run();
    if (c.hasAgingReg) {
      EXPECT_EQ(m.chip.reg("l2HwAgingReg"), 0u);
    }
    EXPECT_EQ(m.chip.reg("l2FifoEnableReg"), c.fifo);
    EXPECT_EQ(helper.syncs.back(), std::make_pair(bit(modId), false));
    ++modId;
  }
  // A second hwInit is a broken invariant.
  EXPECT_QIT_ASSERT(modules[0]->programmer->hwInit(), "hwState() == uninitialized_");
}

TEST_F(ProgrammerTest, RestartingHwInitReadsAndDownloadsNothing) {
  helper.restarting_ = true;
  Module& m = insert(4, 2);
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::hwInitialized);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);  // no new-entry read
  EXPECT_TRUE(helper.syncs.empty());
}

// A start-up write the chip refuses past its retries (about 6.4 s of them) is logged once and made again
// every minute until the chip takes it, on the chips with a hardware aging register (models 2, 4, 5) and
// those without; one refused because the coprocessor went is made again when it attaches.
TEST_F(ProgrammerTest, AStartUpWriteRefusedPastItsRetriesIsMadeAgainEveryMinuteUntilTaken) {
  struct Case {
    std::uint32_t model;
    char const* reg;
    std::uint64_t before, written;
  } const cases[] = {{2, "l2HwAgingReg", 0x1fffff, 0},
                     {4, "l2HwAgingReg", 0x1fffff, 0},
                     {5, "l2FifoEnableReg", 0, 0x2},
                     {8, "l2FifoEnableReg", 0, 0x2}};
  std::uint32_t modId = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.reg) + " on model " + std::to_string(c.model));
    Qit::CapturingLogSink logs;
    auto const logged = [&] {
      std::size_t n = 0;
      for (auto const& r : logs.records) n += r.name == "KELDAL2_L2_HW_INIT_WRITE_FAILED";
      return n;
    };
    Module& m = insert(modId++, c.model, false, false);
    std::uint32_t const addr = m.chip.registerDef(c.reg)->addr;
    m.chip.regIs(c.reg, c.before);
    m.chip.faults().errorInIs(addr, 1, ChipSim::errParity, true);
    m.programmer->hwInit();
    completeInitialRead(m);
    run(20);
    EXPECT_EQ(m.chip.reg(c.reg), c.before);
    EXPECT_EQ(logged(), 1u);
    // Lifted 20 s in: nothing is made before the minute after the last retry.
    m.chip.faults().clear();
    run(40);
    EXPECT_EQ(m.chip.reg(c.reg), c.before);
    run(10);
    EXPECT_EQ(m.chip.reg(c.reg), c.written);
    EXPECT_EQ(logged(), 1u);
    // Taken: made no more. Refused for want of the coprocessor: made again once it attaches.
    m.chip.regIs(c.reg, c.before);
    run(120);
    EXPECT_EQ(m.chip.reg(c.reg), c.before);
    m.chip.detachedIs(true);
    if (std::string(c.reg) == "l2HwAgingReg")
      m.programmer->disableHardwareAging();
    else
      m.programmer->enableFifoEvents();
    run(120);
    EXPECT_EQ(m.chip.reg(c.reg), c.before);
    m.chip.detachedIs(false);
    run(1);
    EXPECT_EQ(m.chip.reg(c.reg), c.written);
    EXPECT_EQ(logged(), 1u);
  }
}

// The staging machine's read of the FIFO enable register: its module id, whether it was read, and the
// decoded state.
class RegReader : public KeldaL2::KeldaL2BaseSm {
 public:
  void handleCmdsResult(KeldaCentral::ModId modId, bool readOk) override {
    modIds.push_back(modId.value());
    read.push_back(readOk);
  }
  std::vector<std::uint16_t> modIds;
  std::vector<bool> read;
};

TEST_F(ProgrammerTest, FifoEnabledReadBackOnChipTypeThree) {
  Module& m = insert(9, 7);
  Qit::Ptr<RegReader> reader = new RegReader;
  struct Case {
    std::uint32_t reg;
    bool fails;  // the chip answers the read with an error
    bool enabled;
  } const cases[] = {{0x20, false, false},
                     {0x02, false, true},
                     {0x22, false, true},
                     {0x00, false, false},
                     {0x22, true, false}};
  for (auto const& c : cases) {
    m.chip.regIs("l2FifoEnableReg", c.reg);
    if (c.fails) m.chip.faults().errorNextIs(1);
    m.programmer->readModFifoControlReg(reader);
    EXPECT_FALSE(m.programmer->isModFifoEnabled());  // cleared until the answer is in
    run();
    EXPECT_EQ(m.programmer->isModFifoEnabled(), c.enabled) << c.reg;
    EXPECT_EQ(reader->read.back(), !c.fails) << c.reg;
  }
  EXPECT_EQ(reader->modIds, std::vector<std::uint16_t>(5, 9));
}

TEST_F(ProgrammerTest, AddLandsOnEveryModuleWithLocalSaOnlyOnTheOwnerAndRemoveTakesItOut) {
  Module& m3 = insert(3, 2);
  Module& m5 = insert(5, 2);
  run();
  helper.shadow->hold(mac(1), 10);
  helper.queueMgr->handleAddrOp(addCmd(101, mac(1), 10, bit(3) | bit(5), PortType::fpPort, {3, 7}));
  run();
  for (Module* m : {&m3, &m5}) {
    auto slot = slotOf(*m, mac(1), 10);
    ASSERT_TRUE(slot) << m->info.modId();
    auto words = m->table.entryAt(*slot);
    auto e = viewOf(words, *m);
    EXPECT_EQ(e.localSa(), m == &m3 ? 1 : 0);
    EXPECT_EQ(e.moduleId(), 3);
    EXPECT_EQ(e.portNum(), 7);
    EXPECT_EQ(e.confirmed(), 1);
  }
  ASSERT_EQ(helper.shadow->applied.size(), 1u);
  EXPECT_EQ(helper.shadow->applied[0], (ShadowDouble::Applied{'a', 101, bit(3) | bit(5)}));
  EXPECT_FALSE(helper.queueMgr->inProgMacOp(101));

  helper.queueMgr->handleAddrOp(delCmd(102, mac(1), 10, bit(3) | bit(5)));
  run();
  EXPECT_FALSE(slotOf(m3, mac(1), 10));
  EXPECT_FALSE(slotOf(m5, mac(1), 10));
  EXPECT_EQ(helper.shadow->applied.back(), (ShadowDouble::Applied{'d', 102, bit(3) | bit(5)}));
}

TEST_F(ProgrammerTest, LocalSaFollowsTheDestination) {
  Module& m1 = insert(1, 2);
  Module& m2 = insert(2, 2);
  Module& m4 = insert(4, 2);
  KeldaCentral::KeldaPortList members;
  members.port = {KeldaCentral::KeldaPortId(1, 3), KeldaCentral::KeldaPortId(4, 9)};
  fcsd->keldaLagToPortIdIs(KeldaCentral::KeldaLag(12), members);
  run();
  struct Case {
    PortType portType;
    KeldaCentral::KeldaPortId sp;
    std::uint64_t localSaOn;
  } const cases[] = {
      {PortType::trunkPort, {}, bit(1) | bit(4)},
      {PortType::vxlanPort, {2, 1}, bit(1) | bit(2) | bit(4)},
      {PortType::dropPort, {}, 0},
      {PortType::fpPort, {2, 5}, bit(2)},
  };
  std::uint64_t txn = 200;
  // Untraced, the insert's entry is written in one pass; while the programmer traces, in its two steps, the
  // local-SA bit's line written for each module that sets it for a port or a trunk.
  for (bool const traced : {false, true}) {
    Qit::CapturingTraceSink sink;
    Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, traced);
    for (auto const& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.portType)) + (traced ? " traced" : ""));
      sink.records.clear();
      helper.shadow->hold(mac(txn), 20);
      helper.queueMgr->handleAddrOp(addCmd(txn, mac(txn), 20, bit(1) | bit(2) | bit(4), c.portType, c.sp,
                                           Ozo::macHwKeyBridge(), Ozo::macCmdAddUnicast,
                                           KeldaCentral::KeldaLag(12)));
      run();
      std::uint64_t localSaLines = 0;
      for (auto const& r : sink.records) {
        std::string const head = "KeldaMacAddSchanCmd::setEntryCommonFields set localSA for module ";
        if (r.message.rfind(head, 0) == 0) localSaLines |= bit(std::stoi(r.message.substr(head.size())));
      }
      // The bit of a VXLAN entry is set without a line.
      EXPECT_EQ(localSaLines, traced && c.portType != PortType::vxlanPort ? c.localSaOn : 0);
      for (Module* m : {&m1, &m2, &m4}) {
        auto slot = slotOf(*m, mac(txn), 20);
        ASSERT_TRUE(slot);
        auto words = m->table.entryAt(*slot);
        EXPECT_EQ(viewOf(words, *m).localSa(), (c.localSaOn & bit(m->info.modId().value())) ? 1 : 0)
            << m->info.modId();
      }
      ++txn;
    }
  }
  Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, false);
}

TEST_F(ProgrammerTest, CpuEntryWithDestTypeZeroNamesTheModuleWritten) {
  Module& m6 = insert(6, 2);
  run();
  helper.shadow->hold(mac(9), 30);
  helper.queueMgr->handleAddrOp(addCmd(300, mac(9), 30, bit(6), PortType::cpuPort, {0, 0}));
  run();
  auto slot = slotOf(m6, mac(9), 30);
  ASSERT_TRUE(slot);
  auto words = m6.table.entryAt(*slot);
  EXPECT_EQ(viewOf(words, m6).moduleId(), 6);
}

// The insert's request written ahead, in one pass where the programmer hands over its module's bits, is the
// one the command's own fill writes, on every chip type and for every destination; none where the fill reads
// a LAG's members or could stop the agent. While the programmer traces, its bits are not handed over, and
// nothing is written ahead. The delete of each key likewise (its destination is fixed: the trunk's key too).
TEST_F(ProgrammerTest, TheInsertAndDeleteWrittenAheadAreTheFillOnEveryChipType) {
  Nexo::EthAddr const group = Nexo::EthAddr::fromU64(0x01005e000007ull);
  struct Form {
    char const* name;
    Nexo::EthAddr mac;
    std::uint32_t vlan;
    Bridging::EntryType type;
    std::int64_t mcId;
    PortType port;
    KeldaCentral::KeldaPortId sp;
    KeldaL2::VxlanInfo vxl;
    bool ahead;
  };
  std::uint32_t modId = 1;
  for (std::uint32_t const model : {2u, 5u, 8u, 10u, 7u}) {
    Module& m = insert(modId, model);
    std::uint16_t const me = static_cast<std::uint16_t>(modId);
    Form const forms[] = {
        {"own port", mac(1), 100, Bridging::learnedDynamicMac, -1, PortType::fpPort, {me, 5}, {}, true},
        {"other port", mac(2), 100, Bridging::learnedDynamicMac, -1, PortType::fpPort, {60, 5}, {}, true},
        {"static", mac(3), 4095, Bridging::configuredStaticMac, -1, PortType::fpPort, {me, 127}, {}, true},
        {"cpu", mac(4), 100, Bridging::configuredStaticMac, -1, PortType::cpuPort, {0, 0}, {}, true},
        {"drop", mac(5), 100, Bridging::configuredStaticMac, -1, PortType::dropPort, {}, {}, model != 7},
        {"group", group, 100, Bridging::configuredStaticMac, 7, PortType::fpPort, {}, {}, true},
        {"trunk", mac(6), 100, Bridging::learnedDynamicMac, -1, PortType::trunkPort, {}, {}, false},
        {"vxlan", mac(7), 100, Bridging::learnedRemoteMac, -1, PortType::vxlanPort, {}, {300, 7}, false},
        {"vlan 4096", mac(8), 4096, Bridging::learnedDynamicMac, -1, PortType::fpPort, {me, 5}, {}, false},
    };
    for (bool const traced : {false, true}) {
      Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, traced);
      for (Form const& f : forms) {
        SCOPED_TRACE(std::to_string(model) + " " + f.name + (traced ? " traced" : ""));
        KeldaL2::L2EntryFields const fields{
            f.mac, f.vlan, f.type, f.mcId, 5, f.port, f.sp, KeldaCentral::KeldaLag(12), f.vxl};
        EXPECT_EQ(m.programmer->insertOwnBits(fields).known(), !traced && f.port != PortType::trunkPort);
        auto cmd = KeldaL2::keldaMacAddSchanCmdFactory(m.programmer->schanHver(), f.mac, f.vlan, f.type,
                                                       f.mcId, 5, m.cop.fapmask(), f.port, f.sp,
                                                       KeldaCentral::KeldaLag(12), KeldaL2::l2Entry, f.vxl);
        cmd->programmerIs(m.programmer.ptr());
        auto del = KeldaL2::keldaMacDelSchanCmdFactory(m.programmer->schanHver(), f.mac, f.vlan, f.type,
                                                       m.cop.fapmask(), KeldaL2::l2Entry, f.vxl);
        del->programmerIs(m.programmer.ptr());
        bool const delAhead = f.port != PortType::vxlanPort && f.vlan <= 4095;
        for (auto const& [c, written] : {std::pair<KeldaL2::KeldaMacSchanCmd*, bool>{cmd.ptr(), f.ahead},
                                         std::pair<KeldaL2::KeldaMacSchanCmd*, bool>{del.ptr(), delAhead}}) {
          SCOPED_TRACE(c == cmd.ptr() ? "insert" : "delete");
          std::uint32_t ahead[16] = {}, fill[16] = {};
          SchanAccel::AheadRequest const request =
              c->fillCmdAheadIntoBuf(reinterpret_cast<std::uint8_t*>(ahead), 16);
          std::uint32_t const words = request.words;
          // The programmer's trace is one of the fill's: nothing is written ahead while it is on.
          if (!written || traced) {
            EXPECT_EQ(words, 0u);
            continue;
          }
          ASSERT_EQ(words, c->dwc_write());
          EXPECT_EQ(request.readWords, c->dwc_read());
          c->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(fill));
          EXPECT_EQ(std::vector<std::uint32_t>(std::begin(ahead), std::end(ahead)),
                    std::vector<std::uint32_t>(std::begin(fill), std::end(fill)));
        }
      }
    }
    Qit::TraceHandle::levelIs("KeldaL2MacAddrSmHelper", 8, false);
    ++modId;
  }
}

TEST_F(ProgrammerTest, QueueIndexesAndTimer) {
  Module& m = insert(3, 2, false, false);
  auto& p = *m.programmer;
  EXPECT_EQ(p.cmdQueueTimer()->timeMin(), Qit::infinity);
  for (int i = 0; i < 3; ++i) p.cmdEnqIs(KeldaL2::keldaL2SchanCmdsFactory(0));
  EXPECT_EQ(p.cmdQueueTimer()->timeMin(), Qit::now() + 0.001);
  std::vector<std::uint32_t> indexes;
  for (auto it = p.cmdQueue().iteratorConst(); it; ++it) indexes.push_back(it.key());
  EXPECT_EQ(indexes, (std::vector<std::uint32_t>{0, 1, 2}));
  run();
  EXPECT_EQ(p.cmdQueueSize(), 0u);
  EXPECT_EQ(p.cmdQueueMetadata().headIndex, 3u);
  EXPECT_EQ(p.cmdQueueTimer()->timeMin(), Qit::infinity);
  p.cmdQueueEnq(KeldaL2::keldaL2SchanCmdsFactory(0));
  EXPECT_EQ(p.cmdQueue().first()->key(), 3u);
}

TEST_F(ProgrammerTest, BulkBatchHoldsTheQueueUntilCompleteOrTimedOut) {
  Module& m = insert(3, 2, false, false);
  auto& p = *m.programmer;
  run();
  auto bulk = KeldaL2::keldaL2SchanCmdsFactory(0);
  bulk->bulkOpIs(true);
  auto after = KeldaL2::keldaL2SchanCmdsFactory(0);
  p.cmdEnqIs(bulk);
  p.cmdEnqIs(after);
  run(0.05);
  EXPECT_TRUE(bulk->awaitingResp());
  EXPECT_EQ(p.cmdQueueSize(), 2u);         // the later batch waits behind the walk
  m.chip.regIs("l2BulkControlReg", 0x10);  // the chip reports the walk complete
  run(0.05);
  EXPECT_EQ(p.cmdQueueSize(), 0u);

  // A walk that never completes is aborted after 15 s, not at exactly 15 s.
  m.chip.regIs("l2BulkControlReg", 0);
  auto stuck = KeldaL2::keldaL2SchanCmdsFactory(0);
  stuck->bulkOpIs(true);
  p.cmdEnqIs(stuck);
  run(0.01);
  double const started = stuck->scheduledTime();
  Qit::activityManager()->advanceTo(started + 14.99);
  EXPECT_EQ(p.cmdQueueSize(), 1u);
  Qit::activityManager()->advanceTo(started + 15.02);
  EXPECT_EQ(p.cmdQueueSize(), 0u);
  EXPECT_EQ(m.chip.reg("l2BulkControlReg"), 0x10u);  // the stop written
}

TEST_F(ProgrammerTest, SuspendedQueueSendsNothingUntilReleased) {
  Module& m = insert(3, 2, false, false);
  auto& p = *m.programmer;
  run();
  p.suspendCmdQueueIs(true);
  p.cmdEnqIs(KeldaL2::keldaL2SchanCmdsFactory(0));
  for (int i = 0; i < 3; ++i) {
    p.handleCmd();  // what the timer runs: nothing sent, looked at again at once
    EXPECT_EQ(p.cmdQueueSize(), 1u);
    EXPECT_EQ(p.cmdQueueTimer()->timeMin(), Qit::now());
  }
  p.suspendCmdQueueIs(false);
  run(0.05);
  EXPECT_EQ(p.cmdQueueSize(), 0u);
}

// The case: the chip answers a command after the programmer gave up on its batch with busy.
TEST_F(ProgrammerTest, ChipAnswerAfterTheBusyTimeoutIsDroppedNotCountedTwice) {
  Module& m = insert(3, 2);
  run();
  auto cmd = addCmd(400, mac(4), 40, bit(3));
  helper.queueMgr->inProgMacOpIs(cmd);
  helper.queueMgr->inProgAddrOpIs(cmd);
  // A bulk batch serving the command, whose chip completion is lost.
  auto batch = KeldaL2::keldaL2SchanCmdsFactory(400);
  auto insertCmd = m.programmer->getMacAddSchanCmd(cmd, m.cop.fapmask());
  insertCmd->transactionIdIs(400);
  insertCmd->programmerIs(m.programmer.ptr());
  insertCmd->modIdIs(3);
  batch->cmdEnq(insertCmd);
  batch->macCmdIs(cmd);
  batch->bulkOpIs(true);
  m.chip.faults().loseCompletionsIs(1);
  m.chip.regIs("l2BulkControlReg", 0);  // the walk never completes
  m.programmer->cmdEnqIs(batch);
  Qit::activityManager()->advanceTo(Qit::now() + 15.1);
  EXPECT_EQ(helper.busy, 1u);
  EXPECT_EQ(cmd->status(), Ozo::macProgramFailed);
  // The chip's answer arrives now: success with index 77.
  std::uint32_t answer[8] = {37u << 26, (3u << 28) | 77u};
  insertCmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(answer));
  EXPECT_EQ(helper.busy, 1u);
  EXPECT_EQ(cmd->successBitmap(), 0u);
  EXPECT_EQ(cmd->reqBitmap(), bit(3));
}

TEST_F(ProgrammerTest, ReplacedEntriesAreDecodedOnlyWhenSomethingReadsThem) {
  Module& m = insert(3, 2);
  run();
  helper.shadow->readsReplaced = false;
  EXPECT_FALSE(m.programmer->readsReplacedEntry());
  // The decode's own trace lines keep it running.
  Qit::TraceHandle::levelIs("KeldaL2xConversion", 0, true);
  EXPECT_TRUE(m.programmer->readsReplacedEntry());
  Qit::TraceHandle::levelIs("KeldaL2xConversion", 0, false);
  helper.shadow->readsReplaced = true;
  EXPECT_TRUE(m.programmer->readsReplacedEntry());
}

TEST_F(ProgrammerTest, WriteToHwRoutesByType) {
  Module& m = insert(3, 2);
  run();
  auto flush = addCmd(500, mac(5), 50, bit(3), PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushVlan);
  EXPECT_EQ(m.programmer->writeToHw(flush), Ozo::macProgramInProgress);
  EXPECT_EQ(m.programmer->flushCmdSize(), 1u);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 2u);  // the two passes of a VLAN flush
  m.programmer->cmdQueueDelAll();
  auto odd = addCmd(501, mac(5), 50, bit(3), PortType::fpPort, {3, 7}, 0,
                    static_cast<Ozo::IndirectAccessMacCmdType>(9));
  EXPECT_EQ(m.programmer->writeToHw(odd), Ozo::macProgramInProgress);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_QIT_ASSERT(m.programmer->writeToHwShadow(odd), "0");
}

}  // namespace

namespace {

class ProgrammerLifeTest : public MacWorld {};

TEST_F(ProgrammerLifeTest, SimulationFlagFollowsTheEnvironmentAtStartUp) {
  for (char const* value : {static_cast<char const*>(nullptr), "", "vm7"}) {
    if (value)
      setenv("SIMULATION_VMID", value, 1);
    else
      unsetenv("SIMULATION_VMID");
    Module& m = insert(static_cast<std::uint32_t>(modules.size()), 2, false, false);
    EXPECT_EQ(m.programmer->simulation(), value != nullptr) << (value ? value : "unset");
  }
  unsetenv("SIMULATION_VMID");
}

TEST_F(ProgrammerLifeTest, AcceleratorIsReplacedOnlyWhenAnArgumentDiffers) {
  Module& m = insert(3, 2, false, false);
  auto& p = *m.programmer;
  auto const first = p.schanAccelSm();
  EXPECT_EQ(
      p.schanAccelSmIs(m.info, m.cop, KeldaL2::macAccelIndex, KeldaL2::macAccelPrefix, p.macTblShadow()),
      first);
  auto const other = p.schanAccelSmIs(m.info, m.cop, KeldaL2::macAccelIndex, "other", p.macTblShadow());
  EXPECT_NE(other, first);
  first->cleanup();
  EXPECT_EQ(p.schanAccelSmDel(), other);
  EXPECT_FALSE(p.schanAccelSm());
  EXPECT_FALSE(p.schanAccelSmDel());
  p.schanAccelSmIs(m.info, m.cop, KeldaL2::macAccelIndex, KeldaL2::macAccelPrefix, p.macTblShadow());
  p.schanAccelSm()->initializeCmdRing();
}

TEST_F(ProgrammerLifeTest, BulkBatchesInvalidatedOrSimulated) {
  Module& m = insert(3, 2, false, false);
  auto& p = *m.programmer;
  run();
  // A bulk batch whose command is invalidated while it waits behind another walk is dropped unanswered.
  auto first = KeldaL2::keldaL2SchanCmdsFactory(0);
  first->bulkOpIs(true);
  auto cmd = addCmd(700, mac(7), 5, bit(3));
  helper.queueMgr->inProgMacOpIs(cmd);
  auto second = KeldaL2::keldaL2SchanCmdsFactory(700);
  second->bulkOpIs(true);
  second->macCmdIs(cmd);
  p.cmdEnqIs(first);
  p.cmdEnqIs(second);
  run(0.02);
  cmd->validIs(false);
  m.chip.regIs("l2BulkControlReg", 0x10);
  run(0.05);
  EXPECT_EQ(p.cmdQueueSize(), 0u);
  EXPECT_FALSE(second->awaitingResp());
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);  // as made: never answered
  EXPECT_EQ(helper.busy + helper.failed, 0u);

  // In simulation a started walk completes at its first poll.
  m.chip.regIs("l2BulkControlReg", 0);
  p.simulationIs(true);
  auto walk = KeldaL2::keldaL2SchanCmdsFactory(0);
  walk->bulkOpIs(true);
  p.cmdEnqIs(walk);
  run(0.002);
  EXPECT_TRUE(walk->awaitingResp());
  run(0.02);
  EXPECT_EQ(p.cmdQueueSize(), 0u);
}

TEST_F(ProgrammerLifeTest, ProgrammerGoneWithQueuedBatchesAnswersNothing) {
  insert(3, 2);
  auto cmd = addCmd(800, mac(8), 5, bit(3));
  helper.queueMgr->handleAddrOp(cmd);
  helper.queueMgr->processPendingOps();  // started: the insert waits in the module's queue
  ASSERT_EQ(modules[3]->programmer->cmdQueueSize(), 1u);
  remove(3);
  run();
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);  // completed by the removal, not by an answer
  EXPECT_FALSE(helper.queueMgr->inProgMacOp(800));
  EXPECT_TRUE(helper.shadow->applied.empty());
}

}  // namespace
