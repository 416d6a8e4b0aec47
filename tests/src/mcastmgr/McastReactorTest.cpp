// The multicast reactor machine over simulated chips: a group written once per module and programmed when
// both acknowledge (index bit, MAC entries with their class id), a timed-out write sent again under the
// next transaction id, a failed one retried and then logged, a group freed while pending dropped, the
// staging's bulk reads (one per module; a failed one retried, then the module up from its zeroed shadow),
// the flood group (flood ports and CPU minus MLAG ports, one recomputation for two requests), module
// removal, the flow port groups (shared and counted; a request with no id left), and the frame (mirrored
// reactors, marking for deletion, the reactor attributes by name).
#include <gtest/gtest.h>

#include "ChipsWorld.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace mcastmgr {
namespace {

class Reactor : public ChipsWorld {
 protected:
  std::uint32_t indexOf(std::uint16_t m) const { return *mapper->unitIdToBmpIndex(KeldaCentral::ModId(m)); }
  Qit::Ptr<McastChipProgrammer> programmer(std::uint16_t m) const {
    return helper->mcastChipProgrammer(KeldaCentral::ModId(m));
  }
  // A finished request of module `m` handed to its completion box, as its engine would store it.
  void complete(std::uint16_t m, Qit::U64 tid, long long group, SchanNonUnicastCompletionStatus status,
                SchanNonUnicastOperationType type = SchanNonUnicastOperationType::schanWrite) {
    auto op = schanMulticastOperationFactory(tid, nullptr, group);
    op->opTypeIs(type);
    op->completedIs(status);
    programmer(m)->schanReqCompletion()->operationIs(op);
  }
  std::size_t count(std::string const& text) const {
    std::size_t n = 0;
    for (auto const& t : traces()) n += t == text;
    return n;
  }
};

struct ClassIdCase {
  bool cpu;
  Qit::U32 classId;
};

TEST_F(Reactor, aGroupIsWrittenOncePerModuleAndProgrammedWhenBothAcknowledge) {
  insert(0);
  insert(1);
  for (ClassIdCase c : {ClassIdCase{false, 0}, ClassIdCase{true, 6}}) {
    OzoTypes::Bitmap b = ports({{indexOf(0), 1}, {indexOf(1), 2}});
    if (c.cpu) b.bitSet({0, 0, false});
    auto g = group(b);
    McastId const id(g->groupIndex());
    Qit::U32 const w0 = programmer(0)->numSchanWriteCmds();
    Qit::U32 const w1 = programmer(1)->numSchanWriteCmds();
    helper->writeGroupToHardware(g);
    helper->updateMacTableEntry(entry(1, macKey(c.cpu ? 2 : 1), g));
    ASSERT_TRUE(helper->pendingMcastGroup(id));
    EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 2u);
    EXPECT_EQ(reactor->pendingMcastGroupSize(), 1u);  // the mirrored reactor of the record
    pump();
    EXPECT_EQ(programmer(0)->numSchanWriteCmds() - w0, 1u);
    EXPECT_EQ(programmer(1)->numSchanWriteCmds() - w1, 1u);
    EXPECT_FALSE(helper->pendingMcastGroup(id));
    EXPECT_EQ(reactor->pendingMcastGroupSize(), 0u);
    EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
    EXPECT_TRUE(helper->l2mcIndexIsInHwShadow(id));
    EXPECT_EQ(table->mcastMacAddr(macKey(c.cpu ? 2 : 1)).mcastId(), id.value());
    EXPECT_EQ(table->mcastMacAddr(macKey(c.cpu ? 2 : 1)).classId(), c.classId);
    EXPECT_TRUE(programmer(1)->readL2mcEntryFromHwShadow(id));  // confirmed: the entry is valid
  }
}

TEST_F(Reactor, aTimedOutWriteIsSentAgainUnderTheNextTransactionId) {
  insert(0);
  insert(1);
  auto g = group(ports({{indexOf(0), 1}, {indexOf(1), 2}}));
  McastId const id(g->groupIndex());
  modules[1].chip->faults().loseCompletionsIs(1);
  helper->writeGroupToHardware(g);
  pump();
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  Qit::U64 const lost =
      helper->pendingMcastGroup(id)->pendingOperation(KeldaCentral::ModId(1)).transactionId();
  complete(1, lost, id.value(), SchanNonUnicastCompletionStatus::timedOut);
  Qit::U64 const again =
      helper->pendingMcastGroup(id)->pendingOperation(KeldaCentral::ModId(1)).transactionId();
  EXPECT_EQ(again, programmer(1)->mcastSchanSm()->nextTransactionId());
  EXPECT_GT(again, lost);
  EXPECT_TRUE(traced("handleWriteOperation programming group with mcastId " + std::to_string(id.value()) +
                     " to modId 1 incomplete, retry now"));
  // The late completion of the lost request no longer matches.
  complete(1, lost, id.value(), SchanNonUnicastCompletionStatus::success);
  EXPECT_TRUE(helper->pendingMcastGroup(id));
  pump();
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_TRUE(helper->hwMcastGrpEntry(id));
  EXPECT_EQ(chipEntry(1, id.value()).word(0), 1u << 2);
}

TEST_F(Reactor, aFailedWriteIsRetriedThenLoggedAndGivenUp) {
  Qit::CapturingLogSink logs;
  insert(0);
  insert(1);
  auto g = group(ports({{indexOf(0), 1}, {indexOf(1), 3}}));
  McastId const id(g->groupIndex());
  modules[1].chip->faults().errorAtIs(modules[1].chip->memory("l2Mc")->startAddr +
                                      static_cast<std::uint32_t>(id.value()));
  helper->writeGroupToHardware(g);
  pump();
  EXPECT_EQ(programmer(1)->numSchanWriteCmds(), 4u);  // the write and three retries
  EXPECT_EQ(count("handleWriteOperation programming failed fatally for mcastId " +
                  std::to_string(id.value()) + " to modId 1"),
            4u);
  std::size_t gaveUp = 0;
  for (auto const& r : logs.records) gaveUp += r.name == "KELDAL2_MCAST_WRITE_FAILED";
  EXPECT_EQ(gaveUp, 1u);
  EXPECT_TRUE(helper->hwMcastGrpEntry(id));  // programmed on the module that took it
}

TEST_F(Reactor, aGroupFreedWhilePendingIsDroppedNotProgrammed) {
  insert(0);
  insert(1);
  auto g = group(ports({{indexOf(0), 1}, {indexOf(1), 3}}));
  McastId const id(g->groupIndex());
  modules[1].chip->faults().loseCompletionsIs(1);
  helper->writeGroupToHardware(g);
  helper->updateMacTableEntry(entry(1, macKey(1), g));
  pump();
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  helper->destroyGroupInHardware(id);
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_FALSE(helper->hwMcastGrpEntry(id));
  EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(id));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  EXPECT_EQ(helper->pendingMcastMacAddrSize(), 0u);
  EXPECT_FALSE(helper->mcastMacAddrPendingQueue(id));
  EXPECT_EQ(reactor->pendingMcastGroupSize(), 0u);
}

TEST_F(Reactor, stagingStartsOneBulkReadPerModuleAndEachComesUpInitialized) {
  auto g = group(ports({{0, 1}}));  // written before any module: programmed at once
  helper->writeGroupToHardware(g);
  auto p0 = insert(0, true);
  auto p1 = insert(1, true);
  EXPECT_TRUE(p0->bulkReadInProgress());
  EXPECT_EQ(p0->numSchanBulkReadCmds(), 1u);
  EXPECT_EQ(p1->numSchanBulkReadCmds(), 1u);
  EXPECT_EQ(p0->numSchanWriteCmds(), 0u);  // the resync waits for the read
  EXPECT_EQ(staging->stagedModId(KeldaCentral::ModId(0)).stage(), StagedModId::unknown);
  pump();
  for (auto const& p : {p0, p1}) {
    EXPECT_FALSE(p->bulkReadInProgress());
    EXPECT_EQ(staging->stagedModId(p->modId()).stage(), StagedModId::initialized);
    EXPECT_EQ(p->numSchanBulkReadCmds(), 1u);
  }
  EXPECT_EQ(stagingStatus->l2mcShadowRecoveringModIdSize(), 0u);
  EXPECT_TRUE(traced("finished bulk Reading of L2MC table for modId 1"));
}

// A read that keeps failing is made again after growing delays, then the module comes up from its zeroed
// shadow (logged once); the table is read again a minute later and at once when the coprocessor attaches,
// and then the shadow holds what the chip holds.
TEST_F(Reactor, aFailedBulkReadIsRetriedThenTheModuleComesUpFromItsZeroedShadowAndIsReadAgainLater) {
  Qit::ManualClockScope clock;
  Qit::CapturingLogSink logs;
  auto g = group(ports({{0, 1}}));
  helper->writeGroupToHardware(g);
  McastId const id(g->groupIndex());
  // The module's coprocessor is detached: every request fails at once.
  modules[0].chip =
      std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(0, chipModel, 0), ChipSim::hostDma());
  modules[0].chip->entryIs("l2Mc", static_cast<std::uint32_t>(id.value()), {1u << 1});
  modules[0].chip->detachedIs(true);
  auto p = insert(0, true);
  std::string const failed = "handleBulkReadOperation bulk reading failed fatally for modId 0";
  auto const loggedCount = [&] {
    std::size_t n = 0;
    for (auto const& r : logs.records) n += r.name == "KELDAL2_MCAST_BULK_READ_FAILED";
    return n;
  };
  // Sent again at once, then after 0.05 s doubling: 6.35 s in all.
  EXPECT_EQ(count(failed), 2u);
  EXPECT_TRUE(p->bulkReadInProgress());
  Qit::activityManager()->runFor(6.3);
  EXPECT_EQ(count(failed), MulticastHelperSm::maxBulkReadRetries + 0u);
  EXPECT_EQ(loggedCount(), 0u);
  Qit::activityManager()->runFor(0.1);
  EXPECT_EQ(count(failed), 1u + MulticastHelperSm::maxBulkReadRetries);
  EXPECT_EQ(loggedCount(), 1u);
  EXPECT_FALSE(p->bulkReadInProgress());
  EXPECT_EQ(p->bulkReadTransactionId(), 0u);  // reads still answering later no longer match
  EXPECT_EQ(staging->stagedModId(KeldaCentral::ModId(0)).stage(), StagedModId::initialized);
  EXPECT_EQ(stagingStatus->l2mcShadowRecoveringModIdSize(), 0u);
  // A minute later, still detached: read again once, not logged again.
  Qit::activityManager()->runFor(60.0);
  EXPECT_EQ(count(failed), 2u + MulticastHelperSm::maxBulkReadRetries);
  EXPECT_EQ(loggedCount(), 1u);
  EXPECT_FALSE(p->bulkReadInProgress());
  // Attached, the table is read at once and the shadow holds what the chip holds.
  modules[0].chip->detachedIs(false);
  helper->moduleAttached(0);
  pump();
  EXPECT_FALSE(p->bulkReadInProgress());
  EXPECT_TRUE(p->readL2mcEntryFromHwShadow(id));
}

TEST_F(Reactor, floodGroupIsFloodPortsAndCpuMinusMlagPortsAndTwoRequestsRecomputeOnce) {
  insert(0);
  insert(1);
  OzoTypes::Bitmap mlag;
  mlag.bitSet({indexOf(1), 4, false});
  helper->mlagIntfBitmapIs(mlag);  // requests the flood group
  reactor->scheduleUpdateNonMlagPortFloodEntry(false);
  EXPECT_EQ(count("scheduleUpdateNonMlagPortFloodEntry immediate 0"), 1u);
  EXPECT_EQ(count("updateNonMlagPortFloodEntry"), 0u);
  pump();
  EXPECT_EQ(count("updateNonMlagPortFloodEntry"), 1u);
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap const> const flood = helper->hwMcastGrpEntry(McastId(1));
  ASSERT_TRUE(flood);
  OzoTypes::Bitmap want;
  for (std::uint16_t m : {0, 1})
    for (std::uint32_t port = 1; port <= 8; ++port)
      if (!(m == 1 && port == 4)) want.bitSet({indexOf(m), port, false});
  want.bitSet({0, 0, false});
  EXPECT_EQ(flood->bitmap(), want);
  EXPECT_FALSE(reactor->updateNonMlagPortFloodEntryScheduled());
  // Group 1 exists now: removing a module recomputes it at once, without the module's ports.
  remove(1);
  EXPECT_EQ(count("scheduleUpdateNonMlagPortFloodEntry immediate 1"), 1u);
  EXPECT_EQ(count("updateNonMlagPortFloodEntry"), 2u);
  EXPECT_EQ(helper->hwMcastGrpEntry(McastId(1))->bitmap().unit(indexOf(1)).empty(), true);
}

TEST_F(Reactor, moduleRemovalUnregistersAndReportsUninitialized) {
  insert(0);
  auto p = insert(3);
  EXPECT_TRUE(helper->switchModId(KeldaCentral::ModId(3)));
  EXPECT_EQ(p->hwShadowGenId(), 7u);
  EXPECT_EQ(p->mcastSchanSm()->requestTimeout(), helper->requestTimeout());
  EXPECT_EQ(reactor->mcastChipProgrammer(KeldaCentral::ModId(3)), p);
  remove(3);
  EXPECT_FALSE(helper->switchModId(KeldaCentral::ModId(3)));
  EXPECT_EQ(staging->stagedModId(KeldaCentral::ModId(3)).stage(), StagedModId::uninitialized);
  EXPECT_EQ(p->hwShadowGenId(), 0u);
  EXPECT_FALSE(reactor->mcastChipProgrammer(KeldaCentral::ModId(3)));
  EXPECT_EQ(reactor->mcastChipProgrammerSize(), 1u);
  EXPECT_QIT_ASSERT(reactor->handleMcastChipProgrammer(KeldaCentral::ModId(9)),
                    "mcastChipProgrammer( modId )");
}

TEST_F(Reactor, aReactorBuiltLaterMirrorsWhatTheGroupManagerHoldsWithoutRunningHandlers) {
  insert(0);
  insert(1);
  modules[1].chip->faults().loseCompletionsIs(1);
  auto g = group(ports({{indexOf(0), 1}, {indexOf(1), 3}}));
  helper->writeGroupToHardware(g);
  pump();
  std::size_t const before = traces().size();
  auto second = multicastHelperSmFactory(nullptr, helper, wheel);
  EXPECT_EQ(second->mcastChipProgrammerSize(), 2u);
  EXPECT_EQ(second->pendingMcastGroupSize(), 1u);
  for (std::size_t i = before; i < traces().size(); ++i)
    EXPECT_EQ(traces()[i].find("handleMcastChipProgrammer"), std::string::npos) << traces()[i];
  // Marked for deletion, it runs no handler: the module's removal is handled by the first machine only.
  second->qitDoZombieReactors(true);
  remove(1);
  EXPECT_EQ(count("handleMcastChipProgrammer modId 1 removed"), 1u);
  EXPECT_FALSE(helper->pendingMcastGroup(McastId(g->groupIndex())));
}

TEST_F(Reactor, flowsWithTheSamePortListShareOneCountedGroup) {
  insert(0);
  insert(1);
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1"), Nexo::IntfId("Ethernet101")};
  Qit::I64 const id = reactor->createOrUpdateFlowL2Mcast("flowA", list, false, false);
  ASSERT_TRUE(reactor->flowL2McastIds(list));
  EXPECT_EQ(reactor->flowL2McastIds(list)->refCount(), 1);  // a new record starts at 1 whatever was asked
  EXPECT_EQ(reactor->createOrUpdateFlowL2Mcast("flowB", list, false, true), id);
  EXPECT_EQ(reactor->flowL2McastIds(list)->refCount(), 2);
  pump();
  ASSERT_TRUE(helper->hwMcastGrpEntry(McastId(id)));
  EXPECT_EQ(helper->hwMcastGrpEntry(McastId(id))->bitmap(), ports({{indexOf(0), 1}, {indexOf(1), 1}}));

  // An update rebuilds the bitmap from the interfaces' positions of now and keeps the id and the count.
  mapper->place("Ethernet101", indexOf(1), 7);
  EXPECT_EQ(reactor->createOrUpdateFlowL2Mcast("flowB", list, true, false), id);
  EXPECT_EQ(reactor->flowL2McastIds(list)->refCount(), 2);
  pump();
  EXPECT_EQ(helper->hwMcastGrpEntry(McastId(id))->bitmap(), ports({{indexOf(0), 1}, {indexOf(1), 7}}));
  EXPECT_EQ(chipEntry(1, id).word(0), 1u << 7);

  reactor->deleteOrUpdateFlowL2Mcast("flowA", list);
  EXPECT_EQ(reactor->flowL2McastIds(list)->refCount(), 1);
  EXPECT_FALSE(helper->recycledMcastIdIteratorConst().isMemberOf(id));
  reactor->deleteOrUpdateFlowL2Mcast("flowB", list);
  EXPECT_FALSE(reactor->flowL2McastIds(list));
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(id));
  reactor->deleteFlowL2Mcast("flowB", id);  // already free: not freed twice
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(id));
}

TEST_F(Reactor, itsReactorAttributesAreReachedByNameAsTheObjectsTheyWatch) {
  insert(0);
  modules[0].chip->faults().loseCompletionsIs(1);
  auto g = group(ports({{indexOf(0), 1}}));
  McastId const id(g->groupIndex());
  helper->writeGroupToHardware(g);
  pump();
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet2")};
  reactor->createOrUpdateFlowL2Mcast("flow", list, false, false);
  pump();

  auto gi = Qit::genericIf(reactor);
  auto read = [&](char const* name, Qit::Ptr<Qit::GenericIf> const& key = nullptr) {
    Qit::Ptr<Qit::GenericIf> const v = gi->attributeOp({gi->attributeId(name), 0}, key, nullptr);
    return v ? v->obj() : nullptr;
  };
  auto set = [&](char const* name, Qit::Ptr<Qit::GenericIf> const& key, Qit::Ptr<Qit::GenericIf> const& v) {
    gi->attributeOp({gi->attributeId(name), 128}, key, v);
  };
  auto modKey = [](std::uint16_t m) { return Qit::genericIfValue(KeldaCentral::ModId(m)); };
  EXPECT_EQ(read("mcastHelper"), helper.ptr());
  EXPECT_EQ(read("l2StagingStatus"), stagingStatus.ptr());
  EXPECT_EQ(read("acsd"), fcsd.ptr());
  for (char const* clock : {"updateNonMlagPortFloodEntryClock", "updateNonMlagPortUnknownMcastEntryClock",
                            "updateUnknownMcastEntryClock"})
    EXPECT_EQ(gi->attributeOp({gi->attributeId(clock), 0}, nullptr, nullptr)->obj(),
              static_cast<Qit::PtrInterface const*>(wheel.ptr()))
        << clock;
  EXPECT_FALSE(gi->attributeOp({gi->attributeId("reactScmd"), 0}, nullptr, nullptr));  // no common data here
  EXPECT_EQ(read("mcastChipProgrammer", modKey(0)), programmer(0).ptr());
  EXPECT_EQ(read("mcastChipProgrammer", modKey(5)), nullptr);
  EXPECT_EQ(read("pendingMcastGroup", Qit::genericIfValue(id)), helper->pendingMcastGroup(id).ptr());
  EXPECT_EQ(read("readPendingMcastGroup", Qit::genericIfValue(id)), nullptr);
  EXPECT_EQ(read("flowL2McastIds", Qit::genericIfValue(list)), reactor->flowL2McastIds(list).ptr());

  // Set by name: a reactor re-bound to another object, or dropped for none.
  Qit::Ptr<Ozo::OzoCommonSmData const> const other = new KeldaCentral::FeatureAgentCommonSmData("other");
  set("acsd", nullptr, Qit::genericIfValue(other));
  EXPECT_EQ(reactor->acsd(), other);
  EXPECT_EQ(reactor->acsdReactor()->notifier(), other);
  set("acsd", nullptr, Qit::genericIfValue(Qit::Ptr<Ozo::OzoCommonSmData const>()));
  EXPECT_FALSE(reactor->acsdReactor());
  // A mirrored reactor deleted and set again under its key; a record filed under another key is refused.
  Qit::Ptr<Qit::GenericIf> const idKey = Qit::genericIfValue(id);
  Qit::Ptr<PendingMcastGroup> const record = helper->pendingMcastGroup(id);
  gi->attributeOp({gi->attributeId("pendingMcastGroup"), 129}, idKey, nullptr);
  EXPECT_EQ(reactor->pendingMcastGroupSize(), 0u);
  set("pendingMcastGroup", idKey, Qit::genericIfValue(record));
  EXPECT_EQ(reactor->pendingMcastGroup(id), record);
  EXPECT_THROW(
      set("pendingMcastGroup", Qit::genericIfValue(McastId(id.value() + 1)), Qit::genericIfValue(record)),
      Qit::RangeException);
  EXPECT_THROW(set("mcastChipProgrammer", modKey(3), Qit::genericIfValue(programmer(0))),
               Qit::RangeException);
  EXPECT_EQ(reactor->mcastChipProgrammerSize(), 1u);
  auto ro = Qit::genericIf(Qit::Ptr<MulticastHelperSm const>(reactor));
  EXPECT_THROW(ro->attributeOp({ro->attributeId("acsd"), 128}, nullptr, Qit::genericIfValue(other)),
               Qit::ConstException);

  // The type's members, in declaration order.
  std::vector<std::string> names;
  for (Qit::Member const& m : Qit::QitType::type("KeldaL2::MulticastHelperSm")->members())
    names.push_back(m.name);
  std::vector<std::string> const expected{"scmd",
                                          "reactScmd",
                                          "mcastHelper",
                                          "timerWheel",
                                          "l2StagingStatus",
                                          "flowL2McastIds",
                                          "createOrUpdateFlowL2Mcast",
                                          "createFlowL2Mcast",
                                          "deleteOrUpdateFlowL2Mcast",
                                          "deleteFlowL2Mcast",
                                          "handleMcastChipProgrammer",
                                          "mcastChipProgrammer",
                                          "handlePendingMcastGroup",
                                          "pendingMcastGroup",
                                          "handleHwMcastGrpEntry",
                                          "handleReadPendingMcastGroup",
                                          "readPendingMcastGroup",
                                          "handleMlagIntfBitmap",
                                          "handleMrouterIntfBitmap",
                                          "updateNonMlagPortFloodEntryClock",
                                          "updateNonMlagPortFloodEntry",
                                          "scheduleUpdateNonMlagPortFloodEntry",
                                          "updateNonMlagPortFloodEntryScheduled",
                                          "updateNonMlagPortUnknownMcastEntryClock",
                                          "updateNonMlagPortUnknownMcastEntry",
                                          "scheduleUpdateNonMlagPortUnknownMcastEntry",
                                          "updateNonMlagPortUnknownMcastEntryScheduled",
                                          "updateUnknownMcastEntryClock",
                                          "updateUnknownMcastEntry",
                                          "scheduleUpdateUnknownMcastEntry",
                                          "updateUnknownMcastEntryScheduled",
                                          "acsd",
                                          "handleMrouterIntf",
                                          "handleProgramUnknownMcastEntries",
                                          "handleIgmpSnoopingEverEnabled",
                                          "hasNotificationActiveIs",
                                          "qitDoZombieReactors"};
  EXPECT_EQ(names, expected);
}

// The reactor's operations by name, each argument its own value under its own name: a missing or mistyped
// one names the argument, one too many the operation; a keyed handler also takes no argument (every key).
TEST_F(Reactor, operationsByNameTakeTheirNamedArguments) {
  insert(0);
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1")};
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::String8 const flow("flowA");
  auto const g = Qit::genericIf(reactor);
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"createOrUpdateFlowL2Mcast", {v(flow), v(list), v(false), v(true)}, "value"},
      {"createOrUpdateFlowL2Mcast", {v(list), v(flow), v(false), v(true)}, "type mismatch: name"},
      {"createOrUpdateFlowL2Mcast", {v(flow), v(list)}, "type mismatch: update"},
      {"createOrUpdateFlowL2Mcast", {v(flow), v(list), v(false)}, "type mismatch: refCount"},
      {"createOrUpdateFlowL2Mcast",
       {v(flow), v(list), v(false), v(true), v(true)},
       "unexpected argument for createOrUpdateFlowL2Mcast"},
      {"createFlowL2Mcast", {v(flow)}, "type mismatch: portList"},
      {"createFlowL2Mcast", {v(flow), v(list), v(Qit::U32(1))}, "type mismatch: update"},
      {"deleteOrUpdateFlowL2Mcast", {v(flow), v(list)}, "done"},
      {"deleteOrUpdateFlowL2Mcast", {v(flow)}, "type mismatch: portList"},
      {"deleteFlowL2Mcast", {v(flow)}, "type mismatch: l2McIndex"},
      {"deleteFlowL2Mcast", {v(flow), v(Qit::U32(4))}, "type mismatch: l2McIndex"},
      {"handleMcastChipProgrammer", {}, "done"},
      {"handleMcastChipProgrammer", {v(Qit::U32(0))}, "type mismatch: modId"},
      {"handlePendingMcastGroup", {}, "done"},
      {"handlePendingMcastGroup", {v(Qit::U64(5))}, "type mismatch: mcastId"},
      {"handleHwMcastGrpEntry", {}, "done"},
      {"handleReadPendingMcastGroup", {v(McastId(5))}, "done"},
      {"handleReadPendingMcastGroup", {v(true)}, "type mismatch: mcastId"},
      {"scheduleUpdateNonMlagPortFloodEntry", {}, "type mismatch: immediate"},
      {"scheduleUpdateNonMlagPortFloodEntry", {v(false)}, "done"},
      {"handleMrouterIntf", {}, "done"},
      {"handleMrouterIntf", {v(Qit::U32(1))}, "type mismatch: intf"},
      {"handleMrouterIntf",
       {v(Nexo::IntfId("Ethernet1")), v(true)},
       "unexpected argument for handleMrouterIntf"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.want) << c.op << " of " << c.args.size();
  // The one good create took a reference that the one good release gave back.
  EXPECT_FALSE(reactor->flowL2McastIds(list));
}

class SmallTable : public ChipsWorld {
 protected:
  SmallTable() : ChipsWorld(6) {}  // ids 4 and 5 only
};

TEST_F(SmallTable, aFlowGroupRequestWithNoIdLeftFailsAndItsReleaseIsANoOp) {
  insert(0);
  for (char const* intf : {"Ethernet1", "Ethernet2"})
    EXPECT_GE(reactor->createOrUpdateFlowL2Mcast(intf, Ozo::OzoPortList{Nexo::IntfId(intf)}, false, true), 4);
  Ozo::OzoPortList const third{Nexo::IntfId("Ethernet3")};
  EXPECT_THROW(reactor->createOrUpdateFlowL2Mcast("third", third, false, true), Qit::RangeException);
  EXPECT_FALSE(reactor->flowL2McastIds(third));
  EXPECT_EQ(reactor->flowL2McastIdsSize(), 2u);
  reactor->deleteOrUpdateFlowL2Mcast("third", third);
  EXPECT_EQ(reactor->flowL2McastIdsSize(), 2u);
}

}  // namespace
}  // namespace mcastmgr
