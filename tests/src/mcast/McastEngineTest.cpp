// The L2MC engine of one chip module, through its command ring and a simulated chip: transaction ids,
// intake, completion into the box, bulk reads into the DMA shadow, chip errors, no coprocessor, a chip
// without an L2MC table, and the time-out passes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/helpers/TestDma.h"
#include "mcast/KeldaL2McastSchanBatches.h"
#include "mcast/KeldaL2McastSchanCmds.h"
#include "mcast/KeldaL2McastSchanSm.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

// Sizes the DMA shadow: with the 16-byte entries of model 2 that is 16384 * 16 = 262144 bytes.
constexpr std::uint32_t kEntries = 16384;

// One tally per kind of command. Fields left out of an initialiser are 0, so comparing with
// Counts{.write = 1} also demands that the other four counters did not move.
struct Counts {
  Qit::U32 write = 0, reserved = 0, read = 0, clear = 0, bulkRead = 0;
  friend bool operator==(Counts const&, Counts const&) = default;
};

// Stands in for the per-chip programmer: it adds up what the engine reports and lends it the host
// pointer of the DMA shadow.
class ProgrammerDouble : public McastChipProgrammerSchanIf {
 public:
  void numSchanWriteCmdsInc(Qit::U32 n) override { counts.write += n; }
  void numSchanWriteCmdsOnReservedEntriesInc(Qit::U32 n) override { counts.reserved += n; }
  void numSchanReadCmdsInc(Qit::U32 n) override { counts.read += n; }
  void numSchanClearCmdsInc(Qit::U32 n) override { counts.clear += n; }
  void numSchanBulkReadCmdsInc(Qit::U32 n) override { counts.bulkRead += n; }
  // The result is a reference to the member itself, so it shows a later assignment to shadow and
  // is valid only as long as this double lives.
  std::uint8_t* const& hwShadowPtr() const noexcept override { return shadow; }
  Counts counts;
  std::uint8_t* shadow = nullptr;
};

// Takes the totals. The engine reports each command here as well as to the programmer, so tests
// expect equal counts in both.
class HelperDouble : public McastHelperSchanIf {
 public:
  void totalNumSchanWriteCmdsInc(Qit::U32 n) override { counts.write += n; }
  void totalNumSchanWriteCmdsOnReservedEntriesInc(Qit::U32 n) override { counts.reserved += n; }
  void totalNumSchanReadCmdsInc(Qit::U32 n) override { counts.read += n; }
  void totalNumSchanClearCmdsInc(Qit::U32 n) override { counts.clear += n; }
  void totalNumSchanBulkReadCmdsInc(Qit::U32 n) override { counts.bulkRead += n; }
  Counts counts;
};

// The multicast reactor's side of the box: every key it is told, and the status it finds under it.
class BoxWatcher : public SchanReqCompletion::NotifieeConst {
 public:
  explicit BoxWatcher(Qit::Ptr<SchanReqCompletion const> const& box) { notifierIs(box); }
  // The notification carries just the key, so the operation is looked up in the box during the
  // callback; -1 records that nothing was stored under it. Both vectors grow together, so position
  // i in each belongs to the same notification.
  void onOperation(Qit::U64 id) override {
    keys.push_back(id);
    auto const op = notifier()->operation(id);
    statuses.push_back(op ? int(op->completed()) : -1);
  }
  std::vector<Qit::U64> keys;
  std::vector<int> statuses;
};

Kest::PerUnitBitmap ports(std::vector<Qit::U32> const& list) {
  Kest::PerUnitBitmap b;
  for (Qit::U32 p : list) b.bitSet(p);
  return b;
}

// One chip module on a simulated chip: its engine, the box and the doubles the engine counts into.
struct World {
  // The mask has the bit of the module id set, so module 1 gets 2. A model without an L2MC table,
  // such as 5, skips the shadow set-up and leaves entryBytes and shadowBus 0 and the shadow
  // pointer null.
  explicit World(std::uint32_t model, std::uint32_t modId = 0, std::uint32_t hver = 0, bool detached = false)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(model, "chip" + std::to_string(modId)), 1,
             modId + 1),
        chip(ChipSim::catalogueChipConfig(modId, model, hver), &dma),
        mask(std::uint64_t(1) << modId) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(static_cast<std::uint8_t>(hver));
    // Set before the engine is made, so that a detached World starts with an engine that finds no
    // coprocessor.
    chip.detachedIs(detached);
    if (L2MemRegInfo::memRegParam(model, l2Mc)) {
      entryBytes = L2MemRegInfo::memRegParam(model, l2Mc)->entryWords() * 4u;
      // The same memory has two addresses: bulk read requests carry the bus address, while the
      // tests look at the result through the host pointer.
      shadowBus = dma.alloc(kEntries * entryBytes);
      programmer.shadow = dma.host(shadowBus);
    }
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    box = schanReqCompletionFactory(info.modId());
    // The watcher subscribes before the engine exists, because a request can complete inside
    // addPendingOperation itself, without the activity manager running.
    watcher = new BoxWatcher(box);
    engine =
        multicastSchanSmFactory(info, SchanAccel::Coprocessor("cop" + std::to_string(modId), modId, mask),
                                mcastAccelIndex, mcastAccelPrefix, box, wheel, &programmer, &helper);
  }
  // The engine was given raw pointers to programmer and helper, so it is cleaned up and released
  // here, while those members, the chip and the DMA memory still exist.
  ~World() {
    engine->cleanup();
    engine = nullptr;
  }

  // Every call draws a new transaction id, even if the operation is never handed to the engine.
  // Tests that build a spare operation therefore see the next one under id 2. The kind is left as
  // the factory sets it, which is a write.
  Qit::Ptr<SchanMulticastOperation> write(Qit::I64 index, Kest::PerUnitBitmap const& bmp) {
    return schanMulticastOperationFactory(engine->createTransactionId(), singleChipBitmapFactory(bmp), index);
  }
  // For the kinds that bring no bitmap: the factory gets a null one and the kind is set
  // afterwards.
  Qit::Ptr<SchanMulticastOperation> other(SchanNonUnicastOperationType kind, Qit::I64 index) {
    auto op = schanMulticastOperationFactory(engine->createTransactionId(), nullptr, index);
    op->opTypeIs(kind);
    return op;
  }
  // Reads size entries from index 0 into the start of the shadow. The word size is in 32-bit
  // words, so 16-byte entries give 4; on a model without the table both it and the address are 0.
  Qit::Ptr<SchanMulticastOperation> bulkRead(Qit::U32 size) {
    auto op = other(schanBulkRead, 0);
    op->bulkSizeIs(size);
    op->entryWordSizeIs(entryBytes / 4);
    op->dmaBaseAddrIs(shadowBus);
    return op;
  }
  // The entry is built on a pointer into the caller's words, so the vector must be a named one
  // that outlives its use. Its length is passed in bytes, 16 for four words.
  L2McEntry entryOf(std::vector<std::uint32_t>& words) const {
    return L2McEntry(KeldaCentral::getChipType(info.chipInfo.chipModel),
                     reinterpret_cast<std::uint8_t*>(words.data()), std::uint16_t(4 * words.size()), false,
                     0);
  }
  // Copies entry i out of the shadow; entry 5000 of 16 bytes starts at byte 80000. It needs a
  // model with an L2MC table, since the shadow pointer is null otherwise.
  std::vector<std::uint32_t> shadowEntry(std::uint32_t i) const {
    std::vector<std::uint32_t> w(entryBytes / 4);
    std::memcpy(w.data(), programmer.shadow + std::size_t(i) * entryBytes, entryBytes);
    return w;
  }
  // Address of entry 0, used to place chip errors: startAddr() + 40 hits entry 40. The parameter
  // is dereferenced unchecked, so the model must have the table.
  std::uint32_t startAddr() const {
    return L2MemRegInfo::memRegParam(info.chipInfo.chipModel, l2Mc)->startAddr();
  }

  KeldaCentral::ModuleInfo info;
  // Must stay declared before chip, whose initialiser takes its address; members are built in
  // declaration order and destroyed in reverse.
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip;
  SchanAccel::Fapmask mask;
  std::uint32_t entryBytes = 0;
  std::uint32_t shadowBus = 0;
  ProgrammerDouble programmer;
  HelperDouble helper;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<SchanReqCompletion> box;
  Qit::Ptr<BoxWatcher> watcher;
  Qit::Ptr<MulticastSchanSm> engine;
};

class McastEngine : public ::testing::Test {
 protected:
  // World's constructor records its chip in attributes shared by the whole process. They are reset
  // after the test body, when its World is already gone, so the next test starts without them.
  void TearDown() override { KeldaCentral::keldaAttributes()->reset(); }
  // Finishes the work that is ready but does not reach a polling pass: after a lost completion the
  // watcher is still empty here, and it takes runFor(10.0) to bring the time-out.
  static void run() { Qit::activityManager()->runUntilIdle(); }
  // As a fixture member the manual clock is in place before a test makes its World and is removed
  // only after that World is destroyed.
  Qit::ManualClockScope clock{1000.0};
};

TEST_F(McastEngine, aWriteReachesTheTableAndCompletesSuccessWithTransactionId1) {
  World w(2);
  EXPECT_TRUE(w.engine->nonUcastSchanSmInit());
  EXPECT_TRUE(w.engine->processorSet());
  EXPECT_EQ(w.engine->cmdRingSize(), 4096u);
  EXPECT_EQ(w.engine->cmdRingConfig()->size(), 4096u);

  auto const bmp = ports({1, 17, 70});
  auto op = w.write(300, bmp);
  EXPECT_EQ(op->transactionId(), 1u);
  w.engine->addPendingOperation(op);
  // Pending before anything ran, still `failed` until its batch completes.
  EXPECT_EQ(w.engine->request(1), op);
  // An operation starts out as failed, so this status alone does not tell a pending request from a
  // finished one; requestSize and the box do.
  EXPECT_EQ(op->completed(), failed);
  EXPECT_TRUE(w.watcher->keys.empty());

  run();
  std::vector<std::uint32_t> stored = w.chip.entry("l2Mc", 300);
  EXPECT_EQ(w.entryOf(stored).portBitmap(), bmp);
  EXPECT_EQ(w.entryOf(stored).valid(), 1u);
  EXPECT_EQ(w.engine->requestSize(), 0u);
  // Completion moves the operation from the engine's pending requests to the box, where it can
  // still be found under its id.
  EXPECT_EQ(w.box->operation(1), op);
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{success}));
  EXPECT_EQ(w.programmer.counts, (Counts{.write = 1}));
  EXPECT_EQ(w.helper.counts, (Counts{.write = 1}));
}

TEST_F(McastEngine, readAndClearThroughTheRing) {
  World w(2);
  // Gives the entry known contents before the first command touches it.
  w.chip.entryIs("l2Mc", 9, {0, 0, 0, 0});
  auto const bmp = ports({4, 5});
  w.engine->addPendingOperation(w.write(9, bmp));
  run();

  auto read = w.other(schanRead, 9);
  auto raw = rawUnitBitmapFactory(w.info.modId(), 72);
  // The caller supplies the bitmap that the read fills in, so it has to be attached before the
  // request is added.
  read->rawBmpIs(raw);
  w.engine->addPendingOperation(read);
  run();
  EXPECT_EQ(raw->data(), bmp);  // the very bitmap the operation carries

  w.engine->addPendingOperation(w.other(schanClear, 9));
  run();
  EXPECT_EQ(w.chip.entry("l2Mc", 9), std::vector<std::uint32_t>(4, 0));
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1, 2, 3}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{success, success, success}));
  EXPECT_EQ(w.programmer.counts, (Counts{.write = 1, .read = 1, .clear = 1}));
}

TEST_F(McastEngine, transactionIdsCountPerEngine) {
  World a(2, 0), b(2, 1);
  EXPECT_EQ(a.engine->createTransactionId(), 1u);
  EXPECT_EQ(a.engine->createTransactionId(), 2u);
  EXPECT_EQ(a.engine->createTransactionId(), 3u);
  EXPECT_EQ(b.engine->createTransactionId(), 1u);
  EXPECT_EQ(a.engine->invalidTransactionId(), ~Qit::U64(0));
}

// A flood group reduced to its group index; the hardware operations it must override do nothing.
class FloodGroup : public Ozo::HardwareL2MulticastBitmap {
 public:
  explicit FloodGroup(std::int64_t index) : HardwareL2MulticastBitmap(OzoTypes::Bitmap()) {
    groupIndexIs(index);
  }
  void createL2MulticastEntry() override {}
  void writeGroupsToHardware(std::uint32_t) override {}
  void prepareToDie() override {}
};

TEST_F(McastEngine, reservedEntriesAreCountedTwice) {
  World w(2);
  // The overflow object is shared by the whole process, so the flood group is taken out again
  // below, before it can affect another test.
  Ozo::MulticastOverflow::instance().floodBitmapIs(new FloodGroup(700));
  struct Case {
    Qit::I64 index;
    Qit::U32 reserved;
  } const cases[] = {{0, 1}, {3, 1}, {4, 0}, {700, 1}, {701, 0}, {4095, 0}};
  // The counters are not reset between cases, so the expectation is a running sum: 1, 2, 2, 3, 3,
  // 3 for the six indexes.
  Qit::U32 expectReserved = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.index);
    // Builds the batch and moves the counters directly; nothing goes through the ring, so no run()
    // is needed.
    auto batch = w.engine->getMulticastEgressSchanCmds(w.write(c.index, ports({1})));
    expectReserved += c.reserved;
    EXPECT_EQ(w.programmer.counts.reserved, expectReserved);
    EXPECT_EQ(w.helper.counts.reserved, expectReserved);
    auto* b = dynamic_cast<NonUcastSchanCmds*>(batch.ptr());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->cmdCount(), 1u);
    auto* cmd = dynamic_cast<MulticastEgressSetSchanCmd*>(b->cmd(0).ptr());
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->mcIndex(), std::uint16_t(c.index));
  }
  // Without a flood group only entries 0 to 3 are reserved; reads and clears never are.
  Ozo::MulticastOverflow::instance().floodBitmapIs(nullptr);
  // Index 700 was reserved as the flood group's index and is now an ordinary write: writes rise
  // from 6 to 7 while reserved stays at 3.
  w.engine->getMulticastEgressSchanCmds(w.write(700, ports({1})));
  w.engine->getMulticastEgressSchanCmds(w.other(schanRead, 2));
  w.engine->getMulticastEgressSchanCmds(w.other(schanClear, 2));
  EXPECT_EQ(w.programmer.counts, (Counts{.write = 7, .reserved = 3, .read = 1, .clear = 1}));
  EXPECT_EQ(w.helper.counts, w.programmer.counts);
  // The entry index is the group index reduced to 16 bits.
  auto batch = w.engine->getMulticastEgressSchanCmds(w.write(0x10005, ports({1})));
  EXPECT_EQ(dynamic_cast<MulticastEgressSetSchanCmd*>(batch->cmd(0).ptr())->mcIndex(), 5u);
}

TEST_F(McastEngine, aBulkReadOf5000EntriesFillsTheShadowWithThreeCommands) {
  World w(2);
  // The first three words depend on the index, so a slice copied to the wrong place shows up in
  // the comparison.
  for (std::uint32_t i = 0; i < 5000; ++i) w.chip.entryIs("l2Mc", i, {i, ~i, i * 3, 1});
  auto op = w.bulkRead(5000);
  // This batch is built only to be inspected and is never sent; the request that really runs is a
  // second one, with id 2.
  auto built = w.engine->getMulticastEgressSchanCmds(op);
  auto* batch = dynamic_cast<MulticastTblReadSchanCmds*>(built.ptr());
  ASSERT_NE(batch, nullptr);
  struct Slice {
    std::uint32_t pos, count;
  } const slices[] = {{0, 2048}, {2048, 2048}, {4096, 904}};
  ASSERT_EQ(batch->cmdCount(), 3u);
  for (std::uint32_t k = 0; k < 3; ++k) {
    auto* c = dynamic_cast<MulticastBulkReadSchanCmd*>(batch->cmd(k).ptr());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pos(), slices[k].pos);
    EXPECT_EQ(c->count(), slices[k].count);
    // A slice lands at its entry position times 16 bytes: the third one starts 4096 * 16 = 65536
    // bytes into the shadow.
    EXPECT_EQ(c->dmaAddr(), w.shadowBus + slices[k].pos * 16);
    EXPECT_EQ(c->memId(), l2Mc);
    EXPECT_EQ(c->dmabuf(), w.programmer.shadow);
    EXPECT_EQ(c->programmer(), &w.programmer);
  }

  std::uint64_t const before = w.chip.messages();
  w.engine->addPendingOperation(w.bulkRead(5000));
  run();
  EXPECT_EQ(w.chip.messages() - before, 3u);
  for (std::uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(w.shadowEntry(i), w.chip.entry("l2Mc", i)) << i;
  // The last command asks for 904 entries, not a full 2048, so the entry just past the end keeps
  // its zeros.
  EXPECT_EQ(w.shadowEntry(5000), std::vector<std::uint32_t>(4, 0));
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{2}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{success}));
  EXPECT_EQ(w.programmer.counts, (Counts{.bulkRead = 2}));  // once per request, whatever its slices
}

// Sizes around the limit of 2048 entries per command: 2049 needs a second command for one entry,
// and 0 still gives a batch of the table read type, with no commands in it.
TEST_F(McastEngine, bulkReadSlices) {
  World w(2);
  struct Case {
    Qit::U32 size;
    std::vector<std::uint32_t> counts;
  } const cases[] = {{0, {}}, {1, {1}}, {2048, {2048}}, {2049, {2048, 1}}, {4096, {2048, 2048}}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.size);
    auto op = w.bulkRead(c.size);
    auto batch = w.engine->getMulticastEgressSchanCmds(op);
    ASSERT_NE(dynamic_cast<MulticastTblReadSchanCmds*>(batch.ptr()), nullptr);
    ASSERT_EQ(batch->cmdCount(), c.counts.size());
    for (std::uint32_t k = 0; k < c.counts.size(); ++k) {
      auto* cmd = dynamic_cast<MulticastBulkReadSchanCmd*>(batch->cmd(k).ptr());
      EXPECT_EQ(cmd->count(), c.counts[k]);
      EXPECT_EQ(cmd->dmaAddr(), w.shadowBus + k * 2048 * 16);
    }
  }
}

TEST_F(McastEngine, aFailedEntryOfABulkReadIsReadAroundAndStaysSuccess) {
  World w(2);
  for (std::uint32_t i = 0; i < 3000; ++i) w.chip.entryIs("l2Mc", i, {i + 1, 2, 3, 4});
  // Entry 2100 lies in the second slice, which covers 2048 to 2999, so entries on both sides of
  // the failure must still arrive.
  w.chip.faults().errorAtIs(w.startAddr() + 2100);
  w.engine->addPendingOperation(w.bulkRead(3000));
  run();
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{success}));
  for (std::uint32_t i = 0; i < 3000; ++i) {
    // The failed entry keeps the shadow's zeros, although the chip holds other data for it.
    auto const expect = i == 2100 ? std::vector<std::uint32_t>(4, 0) : w.chip.entry("l2Mc", i);
    ASSERT_EQ(w.shadowEntry(i), expect) << i;
  }
}

TEST_F(McastEngine, withoutACoprocessorFailedComesBackAtOnce) {
  World w(2, 0, 0, true);
  ASSERT_FALSE(w.engine->coprocessorAttached());
  auto op = w.write(20, ports({1}));
  w.engine->addPendingOperation(op);
  // Inside the call: no pending request, no batch, no counter moved.
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{failed}));
  EXPECT_EQ(w.engine->requestSize(), 0u);
  EXPECT_EQ(w.programmer.counts, Counts{});
  run();
  EXPECT_EQ(w.chip.messages(), 0u);
}

TEST_F(McastEngine, aCoprocessorGoneBeforeTheCompletionFailsTheRequest) {
  World w(2);
  w.engine->addPendingOperation(w.write(20, ports({1})));
  // Detached after the request was accepted but before the ring runs, so the failure comes through
  // the completion and not from addPendingOperation.
  w.chip.detachedIs(true);
  run();
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{failed}));
}

// A write, clear or read the chip fails comes back failed: a skipped read's bitmap was never read, and it is
// not reported as read.
TEST_F(McastEngine, anInjectedWriteClearOrReadErrorComesBackFailed) {
  World w(2);
  w.chip.faults().errorAtIs(w.startAddr() + 40);
  w.engine->addPendingOperation(w.write(40, ports({2})));
  w.engine->addPendingOperation(w.other(schanClear, 40));
  auto read = w.other(schanRead, 40);
  auto raw = rawUnitBitmapFactory(w.info.modId(), 72);
  // Filled with port 7 beforehand, so that an untouched bitmap can be told from one overwritten by
  // the failed read.
  raw->dataIs(ports({7}));
  read->rawBmpIs(raw);
  w.engine->addPendingOperation(read);
  // The next entry has no error and succeeds, so one failed request does not spoil those queued
  // after it.
  w.engine->addPendingOperation(w.write(41, ports({2})));
  run();
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1, 2, 3, 4}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{failed, failed, failed, success}));
  EXPECT_EQ(raw->data(), ports({7}));
}

TEST_F(McastEngine, aChipWithoutAnL2mcTableCompletesFailed) {
  World w(5);
  w.engine->addPendingOperation(w.write(7, ports({1})));
  w.engine->addPendingOperation(w.bulkRead(100));
  // Both statuses are there before run(): the engine refuses the requests inside
  // addPendingOperation, and the chip sees no message.
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{failed, failed}));
  EXPECT_EQ(w.engine->requestSize(), 0u);
  run();
  EXPECT_EQ(w.chip.messages(), 0u);
}

TEST_F(McastEngine, aLostCompletionTimesOutAndIsReportedTimedOut) {
  World w(2);
  // Equal to the polling interval the engine starts with, so the first pass already reaches the
  // limit.
  w.engine->requestTimeoutIs(10.0);
  w.chip.faults().loseCompletionsIs(1);
  w.engine->addPendingOperation(w.write(50, ports({1})));
  run();
  EXPECT_TRUE(w.watcher->keys.empty());
  Qit::activityManager()->runFor(10.0);
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1}));
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{timedOut}));
  EXPECT_EQ(w.engine->overTimeLimitNum(), 1u);
  EXPECT_TRUE(w.box->operation(1)->overTimeLimit());
  EXPECT_EQ(w.engine->requestSize(), 0u);
  // The ring gives the batch up much later: the engine no longer knows it and stores nothing.
  Qit::activityManager()->runFor(120.0);
  // Still one key, so the late end of the batch did not report the request a second time.
  EXPECT_EQ(w.watcher->keys, (std::vector<Qit::U64>{1}));
}

// A request is flagged on the first pass whose summed intervals reach the time-out: 15 s at 10 s
// per pass is reached on pass 2, at 20 s. A time-out of 0 switches the check off.
TEST_F(McastEngine, timeOutPasses) {
  struct Case {
    double timeout, interval;
    int flaggedAt;  // the pass that flags it; 0: never
  } const cases[] = {{10.0, 10.0, 1}, {120.0, 10.0, 12}, {15.0, 10.0, 2}, {0.0, 10.0, 0}, {0.3, 0.1, 3}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.timeout);
    World w(2);
    w.engine->requestPollingIntervalIs(c.interval);
    w.engine->requestTimeoutIs(c.timeout);
    // A request that stays pending: nothing is ever sent for it.
    auto op = w.write(60, ports({1}));
    // Goes straight into the pending requests, bypassing addPendingOperation, which would send a
    // batch.
    w.engine->requestIs(Qit::Ptr<SchanNonUnicastOperation>(op.ptr()));
    for (int pass = 1; pass <= 14; ++pass) {
      w.engine->handleRequestTimeout();
      // Elapsed time grows by one interval per pass and stops once the request is flagged, as it
      // is then no longer pending. With 15 and 10 it reads 10, 20 and stays at 20 up to pass 14.
      EXPECT_DOUBLE_EQ(op->elapsedTime(), std::min(pass, c.flaggedAt ? c.flaggedAt : pass) * c.interval);
      bool const flagged = c.flaggedAt != 0 && pass >= c.flaggedAt;
      ASSERT_EQ(op->overTimeLimit(), flagged) << pass;
      ASSERT_EQ(w.engine->requestSize(), flagged ? 0u : 1u) << pass;
    }
    EXPECT_EQ(w.engine->overTimeLimitNum(), c.flaggedAt ? 1u : 0u);
    EXPECT_EQ(w.watcher->statuses, c.flaggedAt ? std::vector<int>{timedOut} : std::vector<int>{});
  }
}

TEST_F(McastEngine, theClockRunsAPassEveryPollingInterval) {
  World w(2);
  auto op = w.write(60, ports({1}));
  w.engine->requestIs(Qit::Ptr<SchanNonUnicastOperation>(op.ptr()));
  Qit::activityManager()->runFor(9.0);
  // No pass has run after 9 s; elapsed time counts whole passes, not the clock.
  EXPECT_EQ(op->elapsedTime(), 0.0);
  Qit::activityManager()->runFor(1.0);
  EXPECT_EQ(op->elapsedTime(), 10.0);
  Qit::activityManager()->runFor(100.0);
  EXPECT_EQ(op->elapsedTime(), 110.0);
  Qit::activityManager()->runFor(10.0);  // the twelfth pass reaches the constructor's 120 s
  EXPECT_EQ(w.watcher->statuses, (std::vector<int>{timedOut}));
}

TEST_F(McastEngine, brokenInvariantsStop) {
  World w(2);
  // Ids start at 1, so a completion for id 0 stops with an assertion, whereas an unknown id such
  // as 77 is only traced.
  EXPECT_QIT_ASSERT(w.engine->processCmdBatchCompletion(0), "0");
  // The engine is already initialised once World is built, so running the initialisation again is
  // refused.
  EXPECT_QIT_ASSERT(w.engine->handleNonUcastSchanSmInit(), "!nonUcastSchanSmInit()");
  auto bad = w.write(1, ports({1}));
  bad->opTypeIs(static_cast<SchanNonUnicastOperationType>(7));
  EXPECT_QIT_ASSERT(w.engine->getMulticastEgressSchanCmds(bad), "unknown SchanAccel command request");
  // The unknown kind is refused before any counter moves.
  EXPECT_EQ(w.programmer.counts, Counts{});
  ASSERT_TRUE(w.engine->deleteProcessor());
  // A removed processor is a broken precondition and asserts; a detached coprocessor, by contrast,
  // completes the request as failed.
  EXPECT_QIT_ASSERT(w.engine->addPendingOperation(w.write(2, ports({1}))), "processorSet()");
}

TEST_F(McastEngine, completionsOfUnknownIdsAndCoprocessorBookkeeping) {
  World w(2);
  w.engine->processCmdBatchCompletion(77);  // "Command already timedout": nothing stored
  EXPECT_TRUE(w.watcher->keys.empty());

  SchanAccel::Coprocessor const cop("cop0", 0, w.mask);
  // There is room for one processor: adding returns false while it is taken, even for the same
  // name, and works again after a delete.
  EXPECT_FALSE(w.engine->addProcessor("cop0", cop));  // "processor already set"
  EXPECT_TRUE(w.engine->deleteProcessor());
  EXPECT_FALSE(w.engine->processorSet());
  EXPECT_FALSE(w.engine->deleteProcessor());  // "processor not present"
  EXPECT_TRUE(w.engine->addProcessor("cop0", cop));
  EXPECT_TRUE(w.engine->processorSet());
}

TEST_F(McastEngine, aBatchFinishedAfterItsEngineWentReportsToNobody) {
  // Held by pointer so that the World can be destroyed in the middle of the test while the batch
  // lives on.
  auto w = std::make_unique<World>(2);
  auto batch = nonUcastSchanCmdsFactory(1, w->engine.ptr());
  EXPECT_EQ(batch->nonUcastSchanSm(), w->engine.ptr());
  w.reset();
  // The batch's link to its engine turns null when the engine goes, and handling the result
  // afterwards must cope with that.
  EXPECT_EQ(batch->nonUcastSchanSm(), nullptr);
  batch->handleCmdsResult();
}

}  // namespace

namespace {

// Op 0 reads an attribute when value is null and calls an operation when value is an argument
// list; op 128 sets the attribute to value.
Qit::Ptr<Qit::GenericIf> byName(Qit::Ptr<Qit::GenericIf> const& g, char const* name, int op = 0,
                                Qit::Ptr<Qit::GenericIf> const& value = nullptr) {
  return g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(name), op), nullptr, value);
}

TEST_F(McastEngine, reachedByName) {
  World w(2);
  auto g = Qit::genericIf(w.engine);
  EXPECT_EQ(byName(g, "invalidTransactionId")->valueAs<Qit::U64>(), ~Qit::U64(0));
  // Reading this attribute works, but setting it must throw, as it must for schanReqCompletion
  // below.
  EXPECT_THROW(byName(g, "invalidTransactionId", 128, Qit::genericIfValue(Qit::U64(1))), Qit::Exception);
  EXPECT_THROW(byName(g, "schanReqCompletion", 128, nullptr), Qit::Exception);
  byName(g, "requestTimeout", 128, Qit::genericIfValue(10.0));
  EXPECT_EQ(w.engine->requestTimeout(), 10.0);
  EXPECT_EQ(byName(g, "createTransactionId", 0, new Qit::GenericIf::List())->valueAs<Qit::U64>(), 1u);
  // Despite its name the attribute holds the id handed out last: it reads 1 right after
  // createTransactionId returned 1.
  EXPECT_EQ(byName(g, "nextTransactionId")->valueAs<Qit::U64>(), 1u);
  EXPECT_EQ(byName(g, "cmdRingSize", 0, new Qit::GenericIf::List())->valueAs<std::uint32_t>(), 4096u);
  EXPECT_EQ(byName(g, "chipModel", 0, new Qit::GenericIf::List())->valueAs<Qit::U32>(), 2u);
}

}  // namespace

namespace {

// Compares whole messages, so text that is merely contained in a longer line does not count.
bool has(std::vector<std::string> const& lines, std::string const& text) {
  for (auto const& l : lines)
    if (l == text) return true;
  return false;
}

TEST_F(McastEngine, tracesOfTheRoad) {
  for (char const* f : {"KeldaL2NonUnicastSchanSm", "KeldaL2McastSchanCmds"})
    for (int level : {2, 8}) Qit::TraceHandle::levelIs(f, level, true);
  {
    Qit::CapturingTraceSink sink;
    // Made after the sink, so the sink also receives what the engine traces while it is built and
    // torn down.
    World w(2);
    w.engine->requestTimeoutIs(10.0);
    w.engine->addPendingOperation(w.write(1, ports({1})));
    run();
    // Set after the first write has finished, so the lost completion belongs to transaction 2.
    w.chip.faults().loseCompletionsIs(1);
    w.engine->addPendingOperation(w.write(2, ports({1})));
    // Long enough for both events: the polling pass times the request out first, then the ring
    // gives up its batch and the engine reports it as already timed out.
    Qit::activityManager()->runFor(100.0);
    auto const batch = sink.messages("KeldaL2McastSchanCmds");
    EXPECT_TRUE(has(batch, "NonUcastSchanCmds::handleCmdsResult transactionId 1"));
    auto const engine = sink.messages("KeldaL2NonUnicastSchanSm");
    EXPECT_TRUE(has(engine, "MulticastSchanSm::addPendingOperation Creating request: transactionId 1"));
    EXPECT_TRUE(has(engine, "Completed L2NonUnicastSchanCommand: transactionId 1"));
    EXPECT_TRUE(has(engine, "Transaction 2 hasn't completed in 10 secs"));
    EXPECT_TRUE(has(
        engine,
        "NonUnicastCmdRingStatusSm::processCmdBatchCompletion Command already timedout: transactionId 2"));
  }
  // Trace levels are global, so those switched on above are switched off again for the tests that
  // follow.
  for (char const* f : {"KeldaL2NonUnicastSchanSm", "KeldaL2McastSchanCmds"})
    for (int level : {2, 8}) Qit::TraceHandle::levelIs(f, level, false);
}

// The engine's operations with arguments name them by name.
TEST_F(McastEngine, operationsByNameNameTheirParameters) {
  World w(2);
  auto const g = Qit::genericIf(w.engine);
  struct Row {
    char const* op;
    std::vector<char const*> params;
  } const rows[] = {
      {"processCmdBatchCompletion", {"id"}},
      {"addProcessor", {"name", "coprocessor"}},
      {"addPendingOperation", {"op"}},
      {"getMulticastEgressSchanCmds", {"op"}},
  };
  // Checks, for each operation, that refusals name the listed parameters.
  for (Row const& r : rows) TestSupport::expectRefusalsByName(g, r.op, r.params);
  // With the name given and the second argument left out, the refusal names coprocessor, so the
  // first argument was accepted.
  EXPECT_EQ(TestSupport::callByName(g, "addProcessor", {Qit::genericIfValue(Qit::String8("p"))}),
            "type mismatch: coprocessor");
}

}  // namespace
