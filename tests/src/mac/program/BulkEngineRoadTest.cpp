// Flushes, the new-entry read and the time-out on the simulated chip's real bulk engine: what the walk
// leaves in the L2 table and what it reports through the modification FIFO.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "chip/KeldaL2L2ModFifoEntry.h"
#include "helpers/MacWorld.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

class BulkEngineRoadTest : public MacWorld {
 protected:
  BulkEngineRoadTest() {
    bulkEngine = true;
    helper.hitbitDmaAddr_ = dma.alloc(8192);  // the zeros the hit-bit clearing writes from
  }

  struct Spec {
    std::uint32_t slot;
    std::uint8_t port = 7;
    std::uint8_t mod = 3;
    bool trunk = false;
    std::uint16_t tgid = 0;
    std::uint8_t keyType = 0;
    bool staticBit = false;
    bool pending = false;
    bool confirmed = true;
  };
  void put(Module& m, Spec const& s) {
    std::vector<std::uint32_t> w(m.chip.memory("l2Entry")->entryWords, 0);
    auto e = viewOf(w, m);
    e.validIs(1);
    e.keyTypeIs(s.keyType);
    e.vlanIdIs(20);
    e.macAddrIs(mac(s.slot));
    if (s.trunk) {
      e.tgidIs(s.tgid);
      if (e.isTValid())
        e.tIs(1);
      else
        e.destTypeIs(1);
    } else {
      e.portNumIs(s.port);
      e.moduleIdIs(s.mod);
    }
    e.staticBitIs(s.staticBit ? 1 : 0);
    e.pendingIs(s.pending ? 1 : 0);
    e.confirmedIs(s.confirmed ? 1 : 0);
    m.chip.entryIs("l2Entry", s.slot, w);
  }
  bool present(Module& m, std::uint32_t slot) { return (m.chip.entry("l2Entry", slot)[0] & 2) != 0; }
  // The FIFO records pending for the module: table index to operation.
  std::map<std::uint32_t, unsigned> records(Module& m) {
    std::map<std::uint32_t, unsigned> out;
    std::uint32_t const model = m.info.chipInfo.chipModel;
    std::uint32_t const n = ChipSim::L2ModFifo::recordBytes(model);
    auto bytes = fifo.pendingRecords(m.chip.modId());
    for (std::size_t i = 0; i + n <= bytes.size(); i += n) {
      KeldaL2::L2ModFifoEntry v(KeldaCentral::getChipType(model), bytes.data() + i,
                                static_cast<std::uint16_t>(n), true, 0);
      EXPECT_TRUE(out.emplace(v.entryAdr(), v.operation()).second) << "one record per entry";
    }
    return out;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> flushCmd(std::uint64_t txn, Ozo::IndirectAccessMacCmdType op,
                                              PortType portType = PortType::fpPort,
                                              KeldaCentral::KeldaPortId sp = {3, 7},
                                              KeldaCentral::KeldaLag lag = KeldaCentral::KeldaLag()) {
    auto cmd = addCmd(txn, Nexo::EthAddr(), 20, bit(3), portType, sp, 0, op, lag);
    helper.queueMgr->inProgMacOpIs(cmd);
    cmd->statusIs(Ozo::macProgramInProgress);
    return cmd;
  }
};

TEST_F(BulkEngineRoadTest, PortFlushDeletesExactlyTheMatchingEntriesWithOneRecordEach) {
  Module& m = insert(3, 2);
  fifo.pendingDel(3);
  std::uint32_t const last = m.chip.memory("l2Entry")->entries - 1;
  std::vector<Spec> const deleted = {{10}, {11}, {last}};
  std::vector<Spec> const kept = {
      {20, 7, 3, false, 0, 0, true},         // static
      {21, 7, 3, false, 0, 0, false, true},  // pending
      {22, 8},                               // another port
      {23, 7, 4},                            // another module
      {24, 7, 3, true, 7},                   // a trunk
      {25, 7, 3, false, 0, 3},               // another key type
  };
  for (auto const& s : deleted) put(m, s);
  for (auto const& s : kept) put(m, s);
  auto cmd = flushCmd(100, Ozo::macCmdFlushPort);
  EXPECT_EQ(m.programmer->writeToHw(cmd), Ozo::macProgramInProgress);
  run(0.03);
  EXPECT_EQ(cmd->status(), Ozo::macProgramInProgress);  // the walk is still under way
  run(0.2);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  EXPECT_EQ(m.engine->completed(), 2u);  // the new-entry read, then the flush
  for (auto const& s : deleted) EXPECT_FALSE(present(m, s.slot)) << s.slot;
  for (auto const& s : kept) EXPECT_TRUE(present(m, s.slot)) << s.slot;
  std::map<std::uint32_t, unsigned> want;
  for (auto const& s : deleted) want[s.slot] = KeldaL2::L2MOD_OP_BULK_DELETE;
  EXPECT_EQ(records(m), want);
}

TEST_F(BulkEngineRoadTest, LagFlushDeletesTheTrunkOnEveryModuleAndAPortOfAnotherModuleSendsNothing) {
  Module& a = insert(3, 2);
  Module& b = insert(5, 2);
  for (Module* m : {&a, &b}) {
    fifo.pendingDel(m->chip.modId());
    put(*m, {10, 7, 3, true, 12});
    put(*m, {11, 7, 3, true, 13});
    put(*m, {12, 12, 3});
  }
  auto cmd = flushCmd(200, Ozo::macCmdFlushLag, PortType::trunkPort, {}, 12);
  cmd->reqBitmapIs(bit(3) | bit(5));
  for (Module* m : {&a, &b}) EXPECT_EQ(m->programmer->writeToHw(cmd), Ozo::macProgramInProgress);
  run(0.3);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  for (Module* m : {&a, &b}) {
    EXPECT_FALSE(present(*m, 10));
    EXPECT_TRUE(present(*m, 11));
    EXPECT_TRUE(present(*m, 12));
    EXPECT_EQ(records(*m), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_DELETE}}));
  }
  std::uint64_t const walks = b.engine->started();
  EXPECT_EQ(b.programmer->writeToHw(flushCmd(210, Ozo::macCmdFlushPort)), Ozo::macProgramSuccess);
  run(0.3);
  EXPECT_EQ(b.engine->started(), walks);  // port 3/7 is not on module 5
}

// The flush's port mask covers the whole 8-bit field of chip type 1: port p+128 stays.
TEST_F(BulkEngineRoadTest, PortFlushOnChipType1KeepsPortPlus128) {
  Module& m = insert(3, 8);
  fifo.pendingDel(3);
  put(m, {10, 7});
  put(m, {11, 135});
  m.programmer->writeToHw(flushCmd(300, Ozo::macCmdFlushPort));
  run(0.3);
  EXPECT_FALSE(present(m, 10));
  EXPECT_TRUE(present(m, 11));
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_DELETE}}));
}

TEST_F(BulkEngineRoadTest, VlanFlushRunsBothPassesAndAnswersOnce) {
  Module& m = insert(3, 2);
  fifo.pendingDel(3);
  put(m, {10, 7, 3});            // this module's port
  put(m, {11, 7, 4});            // another module's port
  put(m, {12, 7, 3, true, 12});  // a trunk
  auto cmd = flushCmd(400, Ozo::macCmdFlushVlan);
  m.programmer->writeToHw(cmd);
  run(0.5);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  EXPECT_EQ(m.engine->completed(), 3u);
  EXPECT_FALSE(present(m, 10));
  EXPECT_TRUE(present(m, 11));
  EXPECT_FALSE(present(m, 12));
  EXPECT_EQ(records(m).size(), 2u);
}

TEST_F(BulkEngineRoadTest, AStalledWalkIsAbortedAfterTheTimeoutAndAnsweredBusy) {
  Module& m = insert(3, 2);
  put(m, {10});
  m.engine->stalledIs(true);
  auto cmd = flushCmd(500, Ozo::macCmdFlushPort);
  m.programmer->writeToHw(cmd);
  run(0.01);
  double const started = Qit::now();
  Qit::activityManager()->advanceTo(started + 14.9);
  EXPECT_TRUE(m.engine->walking());
  EXPECT_EQ(helper.busy, 0u);
  Qit::activityManager()->advanceTo(started + 15.1);
  EXPECT_EQ(helper.busy, 1u);
  EXPECT_FALSE(m.engine->walking());
  EXPECT_EQ(m.engine->stopped(), 1u);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_TRUE(present(m, 10));
}

TEST_F(BulkEngineRoadTest, NewEntryReadReportsEachUnconfirmedEntry) {
  Module& m = insert(3, 2, false, false);
  put(m, {10, 7, 3, false, 0, 0, false, false, false});
  put(m, {11, 7, 3, false, 0, 0, false, false, false});
  put(m, {12});  // confirmed
  m.programmer->hwInit();
  completeInitialRead(m);
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::readComplete);
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_NO_ACTION},
                                                           {11, KeldaL2::L2MOD_OP_BULK_NO_ACTION}}));
  EXPECT_TRUE(present(m, 10));
}

// An aging pass: entries not seen since the last pass come back stale as age records, seen ones stay and
// lose their hit bits, so the next pass ages them unless they are seen again.
TEST_F(BulkEngineRoadTest, AgingPassAgesOnlyIdleEntriesAndClearsTheHitBits) {
  Module& m = insert(3, 2);
  EXPECT_EQ(m.chip.reg("l2HwAgingReg"), 0u);  // the chip's own aging stays off
  fifo.pendingDel(3);
  put(m, {10});
  put(m, {11});
  put(m, {12, 7, 3, false, 0, 0, true});  // static: never ages
  ASSERT_TRUE(m.sourceHits->sourceSeenIs(11));
  auto entry = [&](std::uint32_t slot) {
    auto w = m.chip.entry("l2Entry", slot);
    auto e = viewOf(w, m);
    return std::tuple<int, int, int>(e.stale(), e.localSa(), e.hitsa());
  };
  EXPECT_EQ(entry(11), std::make_tuple(0, 1, 1));
  m.programmer->markAndSweepMacEntries();
  run(1.0);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_REPLACE}}));
  EXPECT_EQ(entry(10), std::make_tuple(1, 0, 0));
  EXPECT_EQ(entry(11), std::make_tuple(0, 0, 0));  // kept, its hit bits cleared
  EXPECT_EQ(entry(12), std::make_tuple(0, 0, 0));

  fifo.pendingDel(3);
  m.programmer->markAndSweepMacEntries();
  run(1.0);
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{11, KeldaL2::L2MOD_OP_BULK_REPLACE}}));
  EXPECT_EQ(entry(11), std::make_tuple(1, 0, 0));
}

// Chip type 3: the new-entry read reports an unconfirmed double-wide entry as a wide record at its pair's
// slot, and the aging pass's hit state clearing (one word per slot, no source-hit table) clears what a
// seen entry's source set.
TEST_F(BulkEngineRoadTest, ChipType3ReportsDoubleWideEntriesAndAgesThroughItsHitState) {
  helper.shadow->macTblSize_ = 98304;
  Module& m = insert(7, 7, false, false);
  put(m, {10, 7, 7});  // ports of this module
  put(m, {11, 7, 7});
  std::vector<std::uint32_t> w(m.chip.memory("l2EntryDwide")->entryWords, 0);
  auto e = viewOf(w, m, true);
  e.valid0Is(1);
  e.valid1Is(1);
  e.keyType0Is(1);
  e.keyType1Is(1);
  e.staticBit0Is(1);
  e.staticBit1Is(1);
  e.vlanIdIs(20);
  e.macAddrIs(mac(16));
  m.chip.entryIs("l2EntryDwide", 8, w);  // slots 16 and 17, never confirmed
  m.programmer->hwInit();
  completeInitialRead(m);
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{16, KeldaL2::L2MOD_OP_BULK_NO_ACTION}}));
  auto bytes = fifo.pendingRecords(7);
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(KeldaL2::L2ModFifoEntry(3, bytes.data(), 40, true, 0).entryWidth(), 1);

  fifo.pendingDel(7);
  ASSERT_TRUE(m.sourceHits->sourceSeenIs(11));
  auto flags = [&](std::uint32_t slot) {
    auto words = m.chip.entry("l2Entry", slot);
    auto v = viewOf(words, m);
    return std::tuple<int, int, int>(v.stale(), v.localSa(), v.hitsa());
  };
  EXPECT_EQ(flags(11), std::make_tuple(0, 1, 1));
  m.programmer->markAndSweepMacEntries();
  run(1.0);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_EQ(records(m), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_REPLACE}}));
  EXPECT_EQ(flags(10), std::make_tuple(1, 0, 0));
  EXPECT_EQ(flags(11), std::make_tuple(0, 0, 0));  // kept, its hit bits cleared by the hit state writes
  EXPECT_EQ(m.sourceHits->cleared(), 1u);
  EXPECT_EQ(m.chip.entry("l2EntryDwide", 8), w);  // the static double-wide entry is left alone
  EXPECT_EQ(helper.failed, 0u);
}

// The late read's walk, which changes nothing: each module reports the dynamic unicast entries on its own
// ports, and the module asked for the trunks also every dynamic trunk entry whatever its module field, on a
// chip type with the trunk bit and on one that tells a trunk by its destination type; each pass's batch
// tells the walk's machine whether the chip took it.
TEST_F(BulkEngineRoadTest, TheLateReadsWalkReportsItsOwnPortsAndTheTrunksWhenAsked) {
  struct Heard : KeldaL2::KeldaL2BaseSm {
    void handleCmdsResult(KeldaCentral::ModId, bool taken) override { passes.push_back(taken); }
    std::vector<bool> passes;
  };
  for (std::uint32_t const model : {2u, 7u}) {
    SCOPED_TRACE(model);
    Module& a = insert(3, model);
    Module& b = insert(5, model);
    for (Module* m : {&a, &b}) {
      std::uint8_t const self = static_cast<std::uint8_t>(m->chip.modId());
      put(*m, {10, 7, self});                                 // on its own port
      put(*m, {11, 7, static_cast<std::uint8_t>(8 - self)});  // on the other module's port
      put(*m, {12, 7, self, false, 0, 0, true});              // static
      // On trunks whose top bits, in the module field, read as module 5 and as module 3.
      put(*m, {13, 0, 0, true, 0x283});
      put(*m, {15, 0, 0, true, 0x18c});
      put(*m, {14, 0, 0, true, 12, 0, true});  // static, on a trunk
      fifo.pendingDel(m->chip.modId());
    }
    Qit::Ptr<Heard> heard = new Heard;
    EXPECT_EQ(a.programmer->reportEntriesLearnedHere(false, heard), 1u);
    EXPECT_EQ(b.programmer->reportEntriesLearnedHere(true, heard), 2u);
    run(0.5);
    EXPECT_EQ(records(a), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_NO_ACTION}}));
    EXPECT_EQ(records(b), (std::map<std::uint32_t, unsigned>{{10, KeldaL2::L2MOD_OP_BULK_NO_ACTION},
                                                             {13, KeldaL2::L2MOD_OP_BULK_NO_ACTION},
                                                             {15, KeldaL2::L2MOD_OP_BULK_NO_ACTION}}));
    EXPECT_EQ(heard->passes, std::vector<bool>(3, true));
    for (std::uint32_t slot = 10; slot <= 15; ++slot) EXPECT_TRUE(present(b, slot)) << slot;
    // A chip refusing the walk's start: neither pass taken (the second waits for the first one's time-out).
    heard->passes.clear();
    a.chip.faults().errorAtIs(a.chip.registerDef("l2BulkControlReg")->addr);
    a.programmer->reportEntriesLearnedHere(true, heard);
    run(20);
    EXPECT_EQ(heard->passes, std::vector<bool>(2, false));
    a.chip.faults().clear();
    remove(3);
    remove(5);
  }
}

}  // namespace
