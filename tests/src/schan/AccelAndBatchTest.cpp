// The MAC accelerator, its ring-status machine, the batch classes and the MAC command record.
#include <gtest/gtest.h>

#include <vector>

#include "Qit/Entity.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "src/schan/helpers/MacPath.h"
#include "support/ExpectAssert.h"

using namespace MacPathTest;

namespace {

// The tests drive MAC accelerators, batches and MAC command records, and check results through
// logs, reference counts and bitmaps. Batches are queued on an accelerator and finish only when
// the fixture's run() is called, so assertions before run() see the queued state and those after
// it the reported one. The two doubles, a result handler and a command, append to a vector the
// test owns, which shows both who was called and the order of destruction. That vector must
// outlive them, since their destructors write to it; the tests therefore declare it first.
class WaitingSm : public KeldaL2::KeldaL2BaseSm {
 public:
  explicit WaitingSm(std::vector<std::string>* log) : log_(log) {}
  ~WaitingSm() override { log_->push_back("sm gone"); }
  // Drops the success flag: the log proves which module id was reported and in what order, not how
  // the batch ended.
  void handleCmdsResult(KeldaCentral::ModId modId, bool) override {
    log_->push_back("result " + modId.stringValue());
  }

 private:
  std::vector<std::string>* log_;
};

// A command that tells when it goes.
class NoteCmd : public KeldaL2::KeldaMacSchanCmd {
 public:
  explicit NoteCmd(std::vector<std::string>* log) : KeldaMacSchanCmd(0), log_(log) {}
  ~NoteCmd() override { log_->push_back("cmd gone"); }

 private:
  std::vector<std::string>* log_;
};

class AccelTest : public MacPathFixture {
 protected:
  void SetUp() override { build(2, 4, 2); }
};

// Both modules get the same ring size and prefix, but must differ in name and ring configuration.
TEST_F(AccelTest, RingSizeStatusMachinesAndErrorHelper) {
  for (auto const& m : mods) EXPECT_EQ(m->accel->cmdRingSize(), 32768u);
  EXPECT_EQ(mods[0]->accel->accelIndex(), 2u);
  // The prefix reaches the base as given; the base names each module's ring apart.
  EXPECT_EQ(mods[0]->accel->prefix(), "KeldaL2-mact");
  EXPECT_EQ(mods[1]->accel->prefix(), "KeldaL2-mact");
  EXPECT_NE(mods[0]->accel->name(), mods[1]->accel->name());
  EXPECT_NE(mods[0]->accel->cmdRingConfig(), mods[1]->accel->cmdRingConfig());
  // The hooks by name.
  auto g = Qit::genericIf(mods[0]->accel);
  // Runs a method through the generic interface with an empty argument list, so a hook that is no
  // longer registered under its name fails here even if the direct C++ call still works.
  auto callNoArgs = [&](char const* name) {
    return g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(name), 0), nullptr,
                          new Qit::GenericIf::List());
  };
  EXPECT_EQ(callNoArgs("cmdRingSize")->valueAs<std::uint32_t>(), 32768u);
  EXPECT_EQ(callNoArgs("createCmdRingStatusSm")->typeName(), "KeldaL2::KeldaL2CmdRingStatusSm");
  EXPECT_NE(callNoArgs("getSchanErrorHelper"), nullptr);
  // Read as an attribute, with no argument list at all. Only nullness is compared with the direct
  // accessor, so the check holds with or without a shadow table.
  EXPECT_EQ(g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("macTblShadow"), 0), nullptr,
                           nullptr) != nullptr,
            mods[0]->accel->macTblShadow() != nullptr);
  // Each call makes a new machine, yet both refer to the same ring configuration, and the first to
  // the status object the accelerator itself exposes.
  auto a = mods[0]->accel->createCmdRingStatusSm();
  auto b = mods[0]->accel->createCmdRingStatusSm();
  EXPECT_NE(a.ptr(), b.ptr());
  EXPECT_EQ(a->cmdRingConfig(), b->cmdRingConfig());
  EXPECT_EQ(a->cmdRingStatus(), mods[0]->accel->cmdRingStatus());
  EXPECT_NE(mods[0]->accel->getSchanErrorHelper(), nullptr);
}

// Five batches go onto one ring but only two carry a handler, so two results are expected, in
// queueing order.
TEST_F(AccelTest, FinishedBatchesReachTheirOwnHook) {
  std::vector<std::string> log;
  Qit::Ptr<WaitingSm> sm = new WaitingSm(&log);
  // A register-read batch is a MAC command batch, yet its own hook runs: with the module set, or 64.
  auto reg = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  reg->cmdsRespHandlingSmIs(sm);
  reg->modIdIs(KeldaCentral::ModId(1));
  auto regNoMod = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  regNoMod->cmdsRespHandlingSmIs(sm);
  auto noHandler = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  mods[1]->accel->cmdBatchEnqIs(reg);
  mods[1]->accel->cmdBatchEnqIs(regNoMod);
  mods[1]->accel->cmdBatchEnqIs(noHandler);
  mods[1]->accel->cmdBatchEnqIs(KeldaL2::keldaL2SchanCmdsFactory(5));
  mods[1]->accel->cmdBatchEnqIs(KeldaL2::keldaL2SchanCmdsBaseFactory());
  // Queueing must not call the handler on the spot; results come only once run() lets the ring
  // work.
  EXPECT_TRUE(log.empty());
  run();
  EXPECT_EQ(log, (std::vector<std::string>{"result 1", "result 64"}));
  // Batches without a handler are still completed and counted: 2 with one plus 3 without make 5.
  EXPECT_EQ(mods[1]->accel->cmdRingStatus()->totalBatches(), 5u);
}

TEST_F(AccelTest, BatchReferencesAndReleaseOrder) {
  std::vector<std::string> log;
  Qit::Ptr<WaitingSm> sm = new WaitingSm(&log);
  auto reg = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  EXPECT_EQ(reg->transactionId(), 0u);
  EXPECT_EQ(reg->modId(), KeldaCentral::ModId());
  reg->cmdsRespHandlingSmIs(sm);
  // Counted after the first set, so setting the same handler again must neither leak a reference
  // nor drop one.
  std::uint32_t const refs = sm->references();
  reg->cmdsRespHandlingSmIs(sm);
  EXPECT_EQ(sm->references(), refs);
  reg->cmdEnq(new NoteCmd(&log));
  // Gives up the test's own reference, leaving the batch as sole owner; otherwise clearing the
  // batch below would not log "sm gone".
  sm = nullptr;
  reg = nullptr;  // the batch held the last reference to its handler: it goes first, then the commands
  EXPECT_EQ(log, (std::vector<std::string>{"sm gone", "cmd gone"}));

  auto batch = KeldaL2::keldaL2SchanCmdsFactory(42);
  Qit::Ptr<Ozo::IndirectAccessMacCmd> cmd = KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdAddUnicast, Ozo::MacEntryKey(mac(1), Bridging::VlanId(10)), "Ethernet1",
      Bridging::learnedDynamicMac, -1, 42, 0, KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 1),
      KeldaCentral::KeldaLag(), {});
  batch->macCmdIs(cmd);
  // Includes the reference the batch holds: setting the same command again keeps the count, and
  // setting null gives back exactly one.
  std::uint32_t const cmdRefs = cmd->references();
  batch->macCmdIs(cmd);
  EXPECT_EQ(cmd->references(), cmdRefs);
  batch->macCmdIs(nullptr);
  EXPECT_EQ(cmd->references(), cmdRefs - 1);
  EXPECT_EQ(batch->transactionId(), 42u);
  EXPECT_FALSE(batch->bulkOp());
  EXPECT_FALSE(batch->awaitingResp());
  EXPECT_EQ(batch->scheduledTime(), 0.0);
}

// A MAC command batch that waits for a batch it spawned, or that was spawned by another, is reported
// through the chip library's batch report like any other batch: it waits for its child, and tells its
// parent once it is reported.
TEST_F(AccelTest, AMacCommandBatchWithASpawnedOrParentBatchWaitsAndTellsAsAnyBatch) {
  auto const& accel = mods[0]->accel;
  auto parent = KeldaL2::keldaL2SchanCmdsFactory(7);
  // The child count is raised before queueing because it is what holds the report back; the batch
  // still counts in totalBatches while it waits.
  parent->numChildCmdBatchInc(1);
  accel->cmdBatchEnqIs(parent);
  run();
  EXPECT_TRUE(parent->reportWaiting());
  EXPECT_EQ(accel->cmdRingStatus()->totalBatches(), 1u);

  auto child = KeldaL2::keldaL2SchanCmdsFactory(8);
  child->parentCmdBatchIs(parent);
  accel->cmdBatchEnqIs(child);
  run();
  EXPECT_EQ(accel->cmdRingStatus()->totalBatches(), 2u);
  // Reporting the child also cuts its link to the parent, takes the parent's count from 1 to 0 and
  // so ends the parent's wait.
  EXPECT_EQ(child->parentCmdBatch(), nullptr);
  EXPECT_EQ(parent->numChildCmdBatch(), 0u);
  EXPECT_FALSE(parent->reportWaiting());
}

// Starts from a command with every field given, so that each accessor can be matched to its
// factory argument, then works through the bitmaps and the ownership of the list.
TEST(MacAddrCmdTest, BitmapsAndFailureBitmap) {
  auto cmd = KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdFlushPort, Ozo::MacEntryKey(mac(1), Bridging::VlanId(10)), "Ethernet3",
      Bridging::configuredStaticMac, 7, 99, 5, KeldaL2::PortType::trunkPort, KeldaCentral::KeldaPortId(2, 3),
      KeldaCentral::KeldaLag(4), KeldaL2::VxlanInfo(6, 7));
  EXPECT_EQ(cmd->op(), Ozo::macCmdFlushPort);
  EXPECT_EQ(cmd->transactionId(), 99u);
  EXPECT_EQ(cmd->groupIndex(), 7);
  EXPECT_EQ(cmd->classId(), 5u);
  EXPECT_EQ(cmd->lag(), 4);
  EXPECT_EQ(cmd->vxlInfo(), KeldaL2::VxlanInfo(6, 7));
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  EXPECT_FALSE(cmd->failureLogged());
  EXPECT_EQ(cmd->flushSvpList(), nullptr);

  // Bit 63 is the highest module a 64-bit map can hold, so a shift done in 32 bits would show.
  std::uint64_t const top = std::uint64_t(1) << 63;
  cmd->reqBitmapIs(top | 1);
  cmd->successBitmapIs(top | 2);
  cmd->genericErrBitmapIs(1 | top);
  cmd->parityErrorBitmapIs(1);
  cmd->tblFullBitmapIs(top);
  // The union of the three error maps: generic {0, 63}, parity {0} and table full {63} give {0,
  // 63}. Bit 1, set only in the success map, stays out.
  EXPECT_EQ(cmd->failureBitmap(), top | 1);
  // Clears bit 63 in each error map: generic keeps bit 0, table full becomes empty, parity is
  // unchanged. The request and success maps keep their bit 63.
  cmd->clearFailureBitmapForModule(63);
  EXPECT_EQ(cmd->genericErrBitmap(), 1u);
  EXPECT_EQ(cmd->tblFullBitmap(), 0u);
  EXPECT_EQ(cmd->parityErrorBitmap(), 1u);
  EXPECT_EQ(cmd->reqBitmap(), top | 1);
  EXPECT_EQ(cmd->successBitmap(), top | 2);
  // An id that names no module (the null module id 64, or one above it) clears nothing, least of all the
  // bit of the module it would wrap around to.
  for (std::uint16_t const none :
       {std::uint16_t(64), std::uint16_t(65), std::uint16_t(127), std::uint16_t(0xffff)}) {
    // For 64, a shift taken modulo 64 would hit bit 0, which is still set in both the generic and
    // parity maps.
    cmd->clearFailureBitmapForModule(none);
    EXPECT_EQ(cmd->genericErrBitmap(), 1u) << none;
    EXPECT_EQ(cmd->parityErrorBitmap(), 1u) << none;
  }
  cmd->clearFailureBitmapForModule(0);
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  // Sets bit 3 again, as the maps are empty by now and clearing them all would otherwise prove
  // nothing.
  cmd->genericErrBitmapIs(8);
  cmd->clearAllFailureBitmaps();
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  EXPECT_EQ(cmd->reqBitmap(), top | 1);

  auto list = KeldaL2::vxlanSvpListFactory();
  list->svpListIs(12, true);
  cmd->flushSvpListIs(list);
  // Taken while the command holds the list, so this count less one is what remains whenever the
  // command lets go, by a null set or by its own end.
  std::uint32_t const refs = list->references();
  cmd->flushSvpListIs(list);
  EXPECT_EQ(list->references(), refs);
  cmd->flushSvpListIs(nullptr);
  EXPECT_EQ(list->references(), refs - 1);
  EXPECT_EQ(cmd->flushSvpList(), nullptr);

  // Each command holds its own list, and lets it go when it goes.
  cmd->flushSvpListIs(list);
  auto other = KeldaL2::vxlanSvpListFactory();
  auto second = KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdFlushLag, Ozo::MacEntryKey(mac(2), Bridging::VlanId(10)), "Port-Channel4",
      Bridging::configuredStaticMac, -1, 100, 0, KeldaL2::PortType::trunkPort, KeldaCentral::KeldaPortId(),
      KeldaCentral::KeldaLag(4), KeldaL2::VxlanInfo());
  EXPECT_EQ(second->flushSvpList(), nullptr);
  second->flushSvpListIs(other);
  EXPECT_EQ(second->flushSvpList(), other);
  EXPECT_EQ(cmd->flushSvpList(), list);
  std::uint32_t const otherRefs = other->references();
  // Destroying the second command releases only its own list; the first command's list stays in
  // place.
  second = nullptr;
  EXPECT_EQ(other->references(), otherRefs - 1);
  EXPECT_EQ(cmd->flushSvpList(), list);
  cmd = nullptr;
  EXPECT_EQ(list->references(), refs - 1);
}

}  // namespace

namespace {

// The machines can be looked up as types by their full names, but creating one by name throws.
TEST(SchanTypesTest, MachinesAreRegisteredByName) {
  for (char const* name : {"KeldaL2::KeldaL2SchanAccelSm", "KeldaL2::KeldaL2CmdRingStatusSm",
                           "KeldaL2::KeldaL2EventQueueSm", "KeldaL2::L2CallbackSm"}) {
    Qit::QitType const* t = Qit::QitType::type(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_THROW(t->newEntity("x", nullptr), Qit::InternalException) << name;
  }
}

}  // namespace
