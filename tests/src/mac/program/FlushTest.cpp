// Flushes through the L2 bulk engine, as the module programmer loads and starts them on a simulated chip:
// the match images and the control value per chip type, the passes, superseding and the one answer.
#include <gtest/gtest.h>

#include "chip/KeldaL2L2BulkControlReg.h"
#include "helpers/MacWorld.h"
#include "support/ExpectAssert.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

// Fixture in which the test plays the chip's bulk engine: the programmer loads match images and a
// control value, the test reads them back, then calls complete() to end the pass. Nothing else
// finishes a pass, so a test can stop at any of them and inspect it.
class FlushTest : public MacWorld {
 protected:
  // The command carries VLAN 20 and port 3/7 whatever the operation, so the operation alone
  // decides which fields reach the match images. A LAG flush, for example, leaves the VLAN out of
  // its mask even though the command names one.
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> flushCmd(std::uint64_t txn, Ozo::IndirectAccessMacCmdType op,
                                              PortType portType = PortType::fpPort,
                                              KeldaCentral::KeldaPortId sp = {3, 7},
                                              KeldaCentral::KeldaLag lag = KeldaCentral::KeldaLag()) {
    return addCmd(txn, Nexo::EthAddr(), 20, bit(3), portType, sp, 0, op, lag);
  }
  // The match images the chip holds, as L2 entry views of the programmer's format.
  struct Images {
    // An entry is selected when it equals data in the bits that are set in mask; a zero mask field
    // means that field is not compared. These vectors are taken at one moment and do not follow
    // later passes.
    std::vector<std::uint32_t> data, mask;
  };
  Images images(Module& m) {
    return {m.chip.entry("l2BulkMatchData", 0), m.chip.entry("l2BulkMatchMask", 0)};
  }
  // Takes the vector by non-const reference because the view is laid over its storage, so callers
  // must keep the words in a named variable. The size is passed in bytes, four per word.
  KeldaL2::L2Entry view(std::vector<std::uint32_t>& words, Module& m) {
    return KeldaL2::L2Entry(KeldaCentral::getChipType(m.info.chipInfo.chipModel),
                            reinterpret_cast<std::uint8_t*>(words.data()),
                            static_cast<std::uint16_t>(words.size() * 4), true, m.programmer->l2xVersion());
  }
  // Stands in for the chip reporting the end of a pass: the low four bits, which hold the start
  // request and the action, are clear and bit 4 is set.
  void complete(Module& m) { m.chip.regIs("l2BulkControlReg", 0x10); }
};

TEST_F(FlushTest, PortFlushImagesAndControlPerChipType) {
  // The low bits of the control value are 1, an action in the two middle bits, and 1. Delete is
  // 01, giving 0xb; the aging tests use replace, 10, giving 0xd, and no action, 00, giving 0x9.
  // Models 8 and 7 add the walk's size, at bit 5 and bit 7.
  struct Case {
    std::uint32_t model;
    std::uint32_t portMask;  // the whole port field (chip types 1 and 2: 8 bits)
    std::uint32_t control;   // delete, FIFO record, start, and the walk's size where the register has it
  } const cases[] = {
      {2, 0x7f, 0xb},
      {8, 0xff, 0xb | (294912u << 5) | (5u << 26)},
      {7, 0x7f, 0xb | (294912u << 7) | (5u << 28)},
  };
  std::uint64_t txn = 10;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    // Every case has to use module 3, because the flush names port 3/7 and a module that does not
    // own the port sends nothing. The previous module and its programmer are therefore dropped
    // before the id is used again.
    modules.clear();
    helper.programmers.clear();
    Module& m = insert(3, c.model, false, false);
    run();
    EXPECT_EQ(m.programmer->writeToHw(flushCmd(txn++, Ozo::macCmdFlushVlanPort)), Ozo::macProgramInProgress);
    run(0.005);
    EXPECT_EQ(m.chip.reg("l2BulkControlReg"), c.control);
    Images im = images(m);
    auto data = view(im.data, m);
    auto mask = view(im.mask, m);
    EXPECT_EQ(data.valid(), 1);
    EXPECT_EQ(data.vlanId(), 20);
    EXPECT_EQ(data.portNum(), 7);
    EXPECT_EQ(data.moduleId(), 3);
    EXPECT_EQ(mask.valid(), 1);
    EXPECT_EQ(mask.keyType(), 0xf);
    EXPECT_EQ(mask.vlanId(), 0xfff);
    EXPECT_EQ(mask.portNum(), c.portMask);
    EXPECT_EQ(mask.moduleId(), 0xff);
    EXPECT_EQ(mask.staticBit(), 1);
    EXPECT_EQ(mask.pending(), 1);
    // Formats with a T bit separate port from trunk entries by that one bit, and a port flush
    // wants it 0. The others have a two-bit destination type, which must be compared in full,
    // hence 3.
    if (mask.isTValid()) {
      EXPECT_EQ(mask.t(), 1);
      EXPECT_EQ(data.t(), 0);
    } else {
      EXPECT_EQ(mask.destType(), 3);
    }
    // The pass was never completed, so the programmer still holds the flush and is cleaned up
    // before the next case drops the module.
    m.programmer->cleanup();
  }
}

TEST_F(FlushTest, LagFlushRunsOnEveryModuleAndAPortOfAnotherModuleSendsNothing) {
  // Module 5 does not own port 3/7. The LAG flush must still run here, because a trunk is not tied
  // to one module.
  Module& m = insert(5, 2, false, false);
  run();
  auto lag = flushCmd(20, Ozo::macCmdFlushLag, PortType::trunkPort, {}, 12);
  EXPECT_EQ(m.programmer->writeToHw(lag), Ozo::macProgramInProgress);
  run(0.005);
  Images im = images(m);
  auto data = view(im.data, m);
  auto mask = view(im.mask, m);
  EXPECT_EQ(data.tgid(), 12);
  EXPECT_EQ(data.t(), 1);
  EXPECT_EQ(mask.tgid(), 0x3ff);
  EXPECT_EQ(mask.vlanId(), 0);  // all VLANs
  complete(m);
  run();
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);

  // Port 3/7 is not on module 5: nothing to do, but an identical waiting flush is superseded first.
  auto waiting = flushCmd(21, Ozo::macCmdFlushPort);
  // Put directly in the waiting list, without a batch, so the command queue stays empty. The next
  // call shows that superseding happens before the check that finds no work for this module, and
  // that the answer is then success at once.
  m.programmer->flushCmdEnq(waiting);
  EXPECT_EQ(m.programmer->writeToHw(flushCmd(22, Ozo::macCmdFlushPort)), Ozo::macProgramSuccess);
  EXPECT_FALSE(waiting->valid());
  EXPECT_EQ(m.programmer->flushCmdSize(), 0u);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
}

TEST_F(FlushTest, ANewerIdenticalFlushSupersedesTheWaitingOne) {
  Module& m = insert(3, 2, false, false);
  run();
  // While the queue is suspended the first flush cannot start, so it is still waiting when the
  // identical one arrives.
  m.programmer->suspendCmdQueueIs(true);
  auto first = flushCmd(30, Ozo::macCmdFlushVlanPort);
  auto second = flushCmd(31, Ozo::macCmdFlushVlanPort);
  m.programmer->writeToHw(first);
  m.programmer->writeToHw(second);
  EXPECT_FALSE(first->valid());
  // The superseded command is answered with success, since the newer flush removes the same
  // entries.
  EXPECT_EQ(first->status(), Ozo::macProgramSuccess);
  EXPECT_EQ(m.programmer->flushCmdSize(), 1u);
  // Taken now because handleCmd removes this batch from the queue. Superseding shortens the
  // waiting list to one, but the old batch stays at the head until the queue is worked on.
  auto firstBatch = m.programmer->cmdQueue().first()->value();
  m.programmer->suspendCmdQueueIs(false);
  m.programmer->handleCmd();
  EXPECT_FALSE(firstBatch->awaitingResp());  // dropped unsent
  EXPECT_EQ(m.programmer->cmdQueue().first()->value()->transactionId(), 31u);
  EXPECT_TRUE(m.programmer->cmdQueue().first()->value()->awaitingResp());
}

// The two passes of a VLAN or all-entries flush carry the command's transaction id; only the last answers,
// and neither ends the module's new-entry read.
TEST_F(FlushTest, VlanFlushAnswersOnceAfterItsSecondPass) {
  Module& m = insert(3, 2, false, false);
  run();
  m.programmer->hwStateIs(KeldaL2::reading);
  auto cmd = flushCmd(40, Ozo::macCmdFlushVlan);
  // writeToHw is called directly here, so the test itself registers the command as in progress and
  // sets its status.
  helper.queueMgr->inProgMacOpIs(cmd);
  cmd->statusIs(Ozo::macProgramInProgress);
  m.programmer->writeToHw(cmd);
  run(0.005);
  // One pass cannot cover both kinds of entry, as T is compared with a single value. The first
  // takes port entries, T 0, of module 3; the second takes trunk entries, T 1, where the module id
  // is left at 0.
  Images pass1 = images(m);
  EXPECT_EQ(view(pass1.data, m).moduleId(), 3);
  EXPECT_EQ(view(pass1.mask, m).moduleId(), 0xff);
  EXPECT_EQ(view(pass1.data, m).t(), 0);
  complete(m);
  run(0.02);
  EXPECT_EQ(cmd->status(), Ozo::macProgramInProgress);
  Images pass2 = images(m);
  EXPECT_EQ(view(pass2.data, m).moduleId(), 0);
  EXPECT_EQ(view(pass2.data, m).t(), 1);
  EXPECT_EQ(view(pass2.mask, m).t(), 1);
  complete(m);
  run(0.02);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::reading);
}

TEST_F(FlushTest, AStalledFirstPassIsAnsweredBusyOnceAndTheSecondPassGoesWithIt) {
  Module& m = insert(3, 2, false, false);
  run();
  auto cmd = flushCmd(50, Ozo::macCmdFlushAll);
  helper.queueMgr->inProgMacOpIs(cmd);
  m.programmer->writeToHw(cmd);
  // No completion is ever written, so the pass runs into its time limit within these 15.1 seconds.
  // One busy answer for two queued passes shows that the second was discarded with the first
  // instead of being sent and answered on its own.
  Qit::activityManager()->advanceTo(Qit::now() + 15.1);
  EXPECT_EQ(helper.busy, 1u);
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_EQ(m.chip.reg("l2BulkControlReg"), 0x10u);  // stopped
}

TEST_F(FlushTest, BrokenInvariants) {
  Module& m = insert(3, 2, false, false);
  EXPECT_QIT_ASSERT(m.programmer->flush(nullptr), "cmd");
  std::uint8_t a[28] = {}, b[28] = {};
  KeldaL2::L2Entry mask(0, a, 28, false, 1), data(0, b, 28, false, 1);
  EXPECT_QIT_ASSERT(KeldaL2::populateFlushDataMask(1, 6, flushCmd(60, Ozo::macCmdFlushAll), &mask, &data),
                    "0 && \"unsupported chip type\"");
}

}  // namespace

namespace {

// Reuses the flush fixture because aging runs on the same bulk engine, one phase per pass, with
// replace images added to the match images.
class AgingPassTest : public FlushTest {
 protected:
  std::vector<std::uint32_t> mem(Module& m, char const* name) { return m.chip.entry(name, 0); }
  // The run after completion gives the programmer time to load the next phase, so images read
  // earlier must be fetched again afterwards.
  void nextPhase(Module& m) {
    complete(m);
    run(0.02);
  }
};

TEST_F(AgingPassTest, MarkAndSweepQueuesItsPhasesThenTheHitBitClearing) {
  struct Case {
    std::uint32_t model;
    std::size_t phases;
  } const cases[] = {{2, 4}, {8, 4}, {7, 3}};
  std::uint32_t modId = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    Module& m = insert(modId++, c.model, false, false);
    run();
    // Suspended so that all the batches stay queued and can be counted: four phases and the
    // clearing make 5 on models 2 and 8, three and the clearing make 4 on model 7.
    m.programmer->suspendCmdQueueIs(true);
    m.programmer->markAndSweepMacEntries();
    ASSERT_EQ(m.programmer->cmdQueueSize(), c.phases + 1);
    std::size_t i = 0;
    for (auto it = m.programmer->cmdQueue().iteratorConst(); it; ++it, ++i) {
      auto const& b = it.value();
      EXPECT_EQ(b->transactionId(), 0u);
      EXPECT_FALSE(b->macCmd());
      EXPECT_EQ(b->bulkOp(), i < c.phases) << i;  // the last is the hit-bit clearing
      if (i < c.phases) {
        EXPECT_EQ(b->cmdCount(), 5u);  // four images and the control write
      }
    }
    // Emptied while still suspended; the other way round, the first phase could be sent.
    m.programmer->cmdQueueDelAll();
    m.programmer->suspendCmdQueueIs(false);
  }
}

TEST_F(AgingPassTest, PhasesMarkUnhitEntriesStaleAndRefreshHitOnes) {
  Module& m = insert(3, 2, false, false);
  run();
  m.programmer->markAndSweepMacEntries();
  run(0.005);
  // Phase 1: this module's port entries, not hit, not stale yet.
  EXPECT_EQ(m.chip.reg("l2BulkControlReg"), 0xdu);  // FIFO record, replace, start
  auto d = mem(m, "l2BulkMatchData");
  auto k = mem(m, "l2BulkMatchMask");
  auto rd = mem(m, "l2BulkReplaceData");
  auto rk = mem(m, "l2BulkReplaceMask");
  EXPECT_EQ(view(d, m).moduleId(), 3);
  EXPECT_EQ(view(d, m).localSa(), 0);
  EXPECT_EQ(view(k, m).moduleId(), 0xff);
  EXPECT_EQ(view(k, m).localSa(), 1);
  EXPECT_EQ(view(k, m).stale(), 1);
  EXPECT_EQ(view(k, m).staticBit(), 1);
  EXPECT_EQ(view(k, m).pending(), 1);
  EXPECT_EQ(view(k, m).t(), 1);
  // The replace mask picks the bits to overwrite and the replace data gives their new values, so
  // marking an entry stale leaves its other fields alone.
  EXPECT_EQ(view(rd, m).stale(), 1);
  EXPECT_EQ(view(rk, m).stale(), 1);
  nextPhase(m);
  // Phase 2: trunk entries of any module.
  d = mem(m, "l2BulkMatchData");
  k = mem(m, "l2BulkMatchMask");
  EXPECT_EQ(view(d, m).t(), 1);
  // Mask 0 leaves the module id out of the comparison.
  EXPECT_EQ(view(k, m).moduleId(), 0);
  nextPhase(m);
  // Phase 3: VFI-keyed entries.
  d = mem(m, "l2BulkMatchData");
  EXPECT_EQ(view(d, m).keyType(), 3);
  nextPhase(m);
  // Phase 4: stale entries hit since: fresh and unconfirmed.
  d = mem(m, "l2BulkMatchData");
  rd = mem(m, "l2BulkReplaceData");
  rk = mem(m, "l2BulkReplaceMask");
  EXPECT_EQ(view(d, m).localSa(), 1);
  EXPECT_EQ(view(d, m).stale(), 1);
  EXPECT_EQ(view(rd, m).stale(), 0);
  EXPECT_EQ(view(rk, m).stale(), 1);
  // Clearing the confirmed bit makes the entry match the new-entry read again, which looks for
  // confirmed 0, as NewEntryReadByState shows.
  EXPECT_EQ(view(rk, m).confirmed(), 1);
  nextPhase(m);
  // The hit bits must be cleared last: phases 1 and 4 both compare localSa, and clearing earlier
  // would make used entries look idle.
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);  // and the hit-bit clearing sent
}

TEST_F(AgingPassTest, NewEntryReadByState) {
  Module& m = insert(3, 2, false, false);
  run();
  // During a download, and after it until the state moves on, a read request is ignored: nothing
  // is queued and the state stays as it was.
  for (auto state : {KeldaL2::downloading, KeldaL2::downloadComplete}) {
    m.programmer->hwStateIs(state);
    m.programmer->readNewMacEntries();
    EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
    EXPECT_EQ(m.programmer->hwState(), state);
  }
  m.programmer->hwStateIs(KeldaL2::readComplete);
  m.programmer->readNewMacEntries();
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::reading);
  run(0.005);
  EXPECT_EQ(m.chip.reg("l2BulkControlReg"), 0x9u);  // FIFO record and start, no action
  auto d = mem(m, "l2BulkMatchData");
  auto k = mem(m, "l2BulkMatchMask");
  EXPECT_EQ(view(d, m).valid(), 1);
  EXPECT_EQ(view(d, m).confirmed(), 0);
  EXPECT_EQ(view(k, m).confirmed(), 1);
  nextPhase(m);
  // Completion takes the state from reading back to readComplete, from which the next read can
  // start. The shadow is told exactly once that module 3 is initialized.
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::readComplete);
  EXPECT_EQ(helper.shadow->initialized, std::vector<std::uint16_t>{3});
}

}  // namespace

namespace {

class ParityTest : public MacWorld {
 protected:
  // Writes a non-zero pattern over the full entry width, so that a later zero proves the
  // programmer wrote there and an intact pattern proves it did not.
  void fill(Module& m, char const* memory, std::uint32_t index) {
    std::vector<std::uint32_t> words(m.chip.memory(memory)->entryWords, 0x5a5a5a5a);
    m.chip.entryIs(memory, index, words);
  }
  bool zero(Module& m, char const* memory, std::uint32_t index) {
    for (std::uint32_t w : m.chip.entry(memory, index))
      if (w != 0) return false;
    return true;
  }
};

TEST_F(ParityTest, ErrorsWithinOneSecondZeroEachEntryAndResyncOnce) {
  Module& m = insert(3, 2);
  // Forgets any resync requested while the module was inserted, so the list holds only those
  // caused by the parity errors.
  helper.syncs.clear();
  for (std::uint32_t i : {10u, 11u}) fill(m, "l2Entry", i);
  double const t0 = Qit::now();
  m.programmer->correctL2EntryParityError(10, KeldaL2::l2Entry);
  // The second error comes while the resync for the first is still pending. Both entries are
  // zeroed at once, but by 0.99 s no resync has gone out, and by 2.5 s there is a single one for
  // module 3.
  Qit::activityManager()->advanceTo(t0 + 0.5);
  m.programmer->correctL2EntryParityError(11, KeldaL2::l2Entry);
  Qit::activityManager()->advanceTo(t0 + 0.99);
  EXPECT_TRUE(zero(m, "l2Entry", 10));
  EXPECT_TRUE(zero(m, "l2Entry", 11));
  EXPECT_TRUE(helper.syncs.empty());
  Qit::activityManager()->advanceTo(t0 + 2.5);
  EXPECT_EQ(helper.syncs, (std::vector<std::pair<std::uint64_t, bool>>{{bit(3), true}}));
  EXPECT_EQ(helper.cleared, 2u);
  m.programmer->forceMacTblResync();  // nothing scheduled: nothing downloaded
  EXPECT_EQ(helper.syncs.size(), 1u);
}

TEST_F(ParityTest, ModulesResyncIndependently) {
  insert(1, 2);
  insert(2, 2);
  helper.syncs.clear();
  modules[1]->programmer->correctL2EntryParityError(0, KeldaL2::l2Entry);
  modules[2]->programmer->correctL2EntryParityError(0, KeldaL2::l2Entry);
  run(1.1);
  // Each module has its own pending resync. Two separate requests are expected, not one with both
  // module bits set.
  EXPECT_EQ(helper.syncs, (std::vector<std::pair<std::uint64_t, bool>>{{bit(1), true}, {bit(2), true}}));
}

TEST_F(ParityTest, WhichEntriesAreZeroed) {
  Module& hx4 = insert(7, 7);
  for (std::uint32_t i = 4; i <= 9; ++i) fill(hx4, "l2Entry", i);
  hx4.programmer->correctL2EntryParityError(5, KeldaL2::l2Entry);
  hx4.programmer->correctL2EntryParityError(8, KeldaL2::l2Entry);
  run();
  // On model 7 entries are zeroed in even-aligned pairs: an error at 5 clears 4 and 5, one at 8
  // clears 8 and 9, and 6 and 7 keep their pattern. On model 2 below, only the reported entry is
  // cleared.
  for (std::uint32_t i : {4u, 5u, 8u, 9u}) EXPECT_TRUE(zero(hx4, "l2Entry", i)) << i;
  for (std::uint32_t i : {6u, 7u}) EXPECT_FALSE(zero(hx4, "l2Entry", i)) << i;

  Module& t2 = insert(2, 2);
  fill(t2, "l2Entry", 3);
  fill(t2, "l2Entry", 2);
  t2.programmer->correctL2EntryParityError(3, KeldaL2::l2Entry);
  run();
  EXPECT_TRUE(zero(t2, "l2Entry", 3));
  EXPECT_FALSE(zero(t2, "l2Entry", 2));
  // A report for a memory the chip does not have is a broken invariant.
  EXPECT_QIT_ASSERT(t2.programmer->correctL2EntryParityError(3, KeldaL2::l2EntryDwide), "memParam");
}

TEST_F(ParityTest, ClearingThatBypassesTheQueue) {
  Module& m = insert(3, 2);
  fill(m, "l2Entry", 20);
  // With the queue suspended, a queued clearing could not reach the chip. That entry 20 still
  // becomes zero shows that the last argument, true, sends the write around the queue.
  m.programmer->suspendCmdQueueIs(true);
  m.programmer->clearL2xEntries(KeldaL2::l2Entry, 20, 1, true);
  Qit::activityManager()->runOnce();
  Qit::activityManager()->runOnce();
  EXPECT_TRUE(zero(m, "l2Entry", 20));
  m.programmer->suspendCmdQueueIs(false);
  std::uint32_t const before = helper.cleared;
  m.programmer->clearL2xEntries(KeldaL2::l2Entry, 0, 0, false);  // an empty batch, nothing counted
  EXPECT_EQ(helper.cleared, before);
  run();
}

}  // namespace
