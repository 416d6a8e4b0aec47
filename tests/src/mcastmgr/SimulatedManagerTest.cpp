// The simulated group manager over simulated chips: its writes and clears are recorded in the modules'
// engines and sent nowhere, the test's injected completions go through the modules' completion boxes to
// the reactor and so drive the group logic (success, failed, timed out), the warm-restart trigger, its
// construction by type name; and the simulated group operations (create, destroy) a driver runs on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ChipsWorld.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastPseudoCompletion.h"
#include "mcast/KeldaL2McastPseudoOp.h"
#include "support/ExpectAssert.h"

namespace mcastmgr {
namespace {

class Simulated : public ChipsWorld {
 protected:
  Simulated() : ChipsWorld(1024, true) {}

  Qit::U32 writes() const { return helper->totalNumSchanWriteCmds(); }
  PseudoMcastHelper* pseudo() const { return static_cast<PseudoMcastHelper*>(helper.ptr()); }
  Qit::Ptr<MulticastSchanSm> engine(std::uint16_t m) const {
    return helper->mcastChipProgrammer(KeldaCentral::ModId(m))->mcastSchanSm();
  }
  Qit::Ptr<SchanMulticastOperation> recorded(std::uint16_t m, Qit::U64 tid) const {
    auto op = engine(m)->request(tid);
    return Qit::Ptr<SchanMulticastOperation>(dynamic_cast<SchanMulticastOperation*>(op.ptr()));
  }
  // The transaction id of the write of group `id` that module `m` has outstanding.
  Qit::U64 pendingTid(McastId const& id, std::uint16_t m) const {
    return helper->pendingMcastGroup(id)->pendingOperation(KeldaCentral::ModId(m)).transactionId();
  }
  // Module `m`'s injector with its own record.
  void injectorFor(std::uint16_t m) {
    records[m] = pseudoCompletedTransactionFactory();
    injectors[m] = pseudoSchanReqCompletionSmFactory(KeldaCentral::ModId(m), records[m]);
    injectors[m]->mcastHelperIs(pseudo());
  }
  // Modules 0 and 1, each with its injector.
  void twoModules() {
    for (std::uint16_t m : {0, 1}) {
      insert(m);
      injectorFor(m);
    }
  }
  // Completes request `tid` of module `m` with `status`, then lets the reactor handle it.
  void inject(std::uint16_t m, Qit::U64 tid, SchanNonUnicastCompletionStatus status = success) {
    records[m]->statusIs(status);
    records[m]->completedTransactionIdIs(tid);
    pump();
  }
  // A hardware group of these chips on ports 1 and 2 of module 0 and port 3 of module 1, its id taken.
  Qit::Ptr<HardwareL2McastBitmap> chipGroup() {
    auto b = ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1},
                    {*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 2},
                    {*mapper->unitIdToBmpIndex(KeldaCentral::ModId(1)), 3}});
    auto g = hardwareL2McastBitmapFactory(b, helper.ptr());
    g->createL2MulticastEntry();
    return g;
  }
  std::size_t traceCount(std::string const& text) const {
    auto const all = traces();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
  }

  std::map<std::uint16_t, Qit::Ptr<PseudoCompletedTransaction>> records;
  std::map<std::uint16_t, Qit::Ptr<PseudoSchanReqCompletionSm>> injectors;
};

TEST_F(Simulated, startsWithoutTimeOutAndIsMadeByTypeName) {
  EXPECT_EQ(pseudo()->requestTimeout(), 0.0);
  EXPECT_EQ(pseudo()->scmd(), nullptr);
  EXPECT_EQ(pseudo()->recoverMcastGroupOpId(), 0u);

  Qit::Ptr<OzoTypes::IntfToBitmapPosition> const m = mapper;
  Qit::Ptr<Ozo::MulticastPlatformHelper> const ph = new Ozo::MulticastPlatformHelper;
  Qit::Ptr<Ozo::MulticastDataFactory> const df;
  Qit::GenericIf::List args({Qit::genericIfValue(Qit::Name("other")), Qit::genericIfValue(m),
                             Qit::genericIfValue(ph), Qit::genericIfValue(df)});
  auto made = Qit::QitType::newInstance("KeldaL2::PseudoMcastHelper", args);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->typeName(), "KeldaL2::PseudoMcastHelper");
  auto* other = dynamic_cast<PseudoMcastHelper*>(made->obj());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->platformHelper(), ph);
  EXPECT_EQ(other->requestTimeout(), 0.0);

  Qit::GenericIf::List wrong({Qit::genericIfValue(Qit::Name("other")), Qit::genericIfValue(m),
                              Qit::genericIfValue(m), Qit::genericIfValue(df)});
  try {
    Qit::QitType::newInstance("KeldaL2::PseudoMcastHelper", wrong);
    ADD_FAILURE() << "a mapper taken as the platform helper";
  } catch (Qit::TypeException const& e) {
    EXPECT_EQ(e.detail(), "platformHelper");
  }
}

// Watches the simulated manager only as a group manager.
class TimeoutWatcher : public KeldaL2McastHelper::NotifieeConst {
 public:
  explicit TimeoutWatcher(Qit::Ptr<KeldaL2McastHelper> const& h) { notifierIs(h); }
  void onRequestTimeout() override { ++heard; }
  int heard = 0;
};

TEST_F(Simulated, itsOwnRequestTimeoutIsReachedThroughTheGroupManagerAndByName) {
  Qit::Ptr<TimeoutWatcher> const w = new TimeoutWatcher(helper);
  KeldaL2McastHelper& asManager = *helper;
  auto gi = Qit::genericIf(Qit::Ptr<PseudoMcastHelper>(pseudo()));
  Qit::AttributeId const timeout = gi->attributeId("requestTimeout");
  EXPECT_EQ(timeout, Qit::AttributeId(KeldaL2McastHelper::AttrId::requestTimeout));
  EXPECT_EQ(gi->attributeOp({timeout, 0}, nullptr, nullptr)->valueAs<double>(), 0.0);

  // Set by name before a module arrives: the new module's engine gets it; the group manager's own value
  // (10.0) is kept apart and never read.
  gi->attributeOp({timeout, 128}, nullptr, Qit::genericIfValue(5.0));
  EXPECT_EQ(asManager.requestTimeout(), 5.0);
  EXPECT_EQ(asManager.KeldaL2McastHelper::requestTimeout(), 10.0);
  EXPECT_EQ(w->heard, 1);
  asManager.requestTimeoutIs(5.0);
  EXPECT_EQ(w->heard, 1);
  insert(0);
  EXPECT_EQ(engine(0)->requestTimeout(), 5.0);
  // Set after the engine exists: that engine keeps its time-out.
  asManager.requestTimeoutIs(2.0);
  EXPECT_EQ(w->heard, 2);
  EXPECT_EQ(engine(0)->requestTimeout(), 5.0);
  EXPECT_EQ(asManager.KeldaL2McastHelper::requestTimeout(), 10.0);

  // Names: the three of its own, the group manager's for the rest, none for an id nobody declared.
  EXPECT_EQ(pseudo()->attributeString(PseudoMcastHelper::AttrId::scmd), "scmd");
  EXPECT_EQ(pseudo()->attributeString(PseudoMcastHelper::AttrId::recoverMcastGroupOpId),
            "recoverMcastGroupOpId");
  EXPECT_EQ(pseudo()->attributeString(PseudoMcastHelper::AttrId::handleRecoverMcastGroupOpId),
            "handleRecoverMcastGroupOpId");
  EXPECT_EQ(pseudo()->attributeString(KeldaL2McastHelper::AttrId::requestTimeout), "requestTimeout");
  EXPECT_EQ(pseudo()->attributeString(KeldaL2McastHelper::AttrId::mcastChipProgrammer),
            "mcastChipProgrammer");
  EXPECT_EQ(pseudo()->attributeString(PseudoMcastHelper::qitAttrEnd), "");
  for (char const* name : {"scmd", "recoverMcastGroupOpId", "handleRecoverMcastGroupOpId", "requestTimeout"})
    EXPECT_EQ(pseudo()->attributeString(gi->attributeId(name)), name);
}

TEST_F(Simulated, writesAreRecordedPerModuleAndSentNowhereUntilEachIsCompleted) {
  twoModules();
  auto g = chipGroup();
  McastId const id(g->groupIndex());
  helper->writeGroupToHardware(g);
  Qit::Ptr<TestEntry> e = entry(2, macKey(2), nullptr);
  e->hwL2MulticastBitmapIs(g);
  helper->updateMacTableEntry(e);

  // One write per module, under the id that module's engine issued, with its one-chip bitmap.
  for (std::uint16_t m : {0, 1}) {
    Qit::U64 const tid = pendingTid(id, m);
    EXPECT_EQ(tid, engine(m)->nextTransactionId());
    auto op = recorded(m, tid);
    ASSERT_TRUE(op) << m;
    EXPECT_EQ(op->opType(), SchanNonUnicastOperationType::schanWrite);
    EXPECT_EQ(op->completed(), SchanNonUnicastCompletionStatus::failed);
    EXPECT_EQ(op->groupIndex(), id.value());
    EXPECT_EQ(op->singleChipBitmap()->bmp(),
              helper->createSingleChipBitmapForModule(KeldaCentral::ModId(m), g)->bmp());
  }
  pump();
  EXPECT_EQ(writes(), 0u);
  EXPECT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);

  inject(0, pendingTid(id, 0));
  EXPECT_FALSE(engine(0)->request(1));
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 1u);

  inject(1, pendingTid(id, 1));
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
  EXPECT_EQ(table->mcastMacAddr(macKey(2)).mcastId(), id.value());
  for (std::uint16_t m : {0, 1}) {
    EXPECT_TRUE(helper->mcastChipProgrammer(KeldaCentral::ModId(m))->readL2mcEntryFromHwShadow(id)) << m;
    EXPECT_TRUE(chipEntry(m, id.value()).empty()) << m;  // the chips never saw a command
    EXPECT_EQ(engine(m)->requestSize(), 0u) << m;
  }

  // Nothing differs any more: programmed at once, nothing recorded.
  helper->writeGroupToHardware(g);
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_EQ(engine(0)->requestSize() + engine(1)->requestSize(), 0u);
}

TEST_F(Simulated, injectedOutcomesDriveTheReactorAsTheChipsAnswersDo) {
  struct Case {
    SchanNonUnicastCompletionStatus status;
    bool rewritten;  // a new write of the group under the engine's next id
  };
  for (Case const c : {Case{success, false}, Case{failed, true}, Case{timedOut, true}}) {
    SCOPED_TRACE(stringValue(c.status));
    if (modules.empty()) twoModules();
    auto g = chipGroup();
    McastId const id(g->groupIndex());
    helper->writeGroupToHardware(g);
    Qit::U64 const tid = pendingTid(id, 0);
    inject(0, tid, c.status);
    EXPECT_FALSE(engine(0)->request(tid));
    ASSERT_TRUE(helper->pendingMcastGroup(id));
    if (c.rewritten) {
      Qit::U64 const again = pendingTid(id, 0);
      EXPECT_EQ(again, tid + 1);
      ASSERT_TRUE(recorded(0, again));
      EXPECT_EQ(recorded(0, again)->groupIndex(), id.value());
      inject(0, again);
    }
    EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 1u);  // module 1 still owes its answer
    inject(1, pendingTid(id, 1));
    EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
  }
}

TEST_F(Simulated, anInjectionNeedsANewIdOfItsOwnModule) {
  insert(0);
  insert(1);
  auto g = chipGroup();
  McastId const id(g->groupIndex());
  // An injector made on a record that already names a request completes nothing until the id changes.
  records[0] = pseudoCompletedTransactionFactory();
  records[0]->completedTransactionIdIs(engine(0)->nextTransactionId() + 1);  // the write below gets this id
  injectors[0] = pseudoSchanReqCompletionSmFactory(KeldaCentral::ModId(0), records[0]);
  injectors[0]->mcastHelperIs(pseudo());
  injectorFor(1);
  helper->writeGroupToHardware(g);
  Qit::U64 const tid0 = pendingTid(id, 0);
  EXPECT_TRUE(engine(0)->request(tid0));

  records[0]->statusIs(failed);  // the outcome alone injects nothing
  EXPECT_TRUE(engine(0)->request(tid0));

  // An id pending only in module 0's engine is not module 1's to complete.
  Qit::U64 const tid1 = pendingTid(id, 1);
  engine(1)->requestDel(tid1);
  records[1]->statusIs(success);
  EXPECT_QIT_ASSERT(records[1]->completedTransactionIdIs(tid0), "mcastSchanSm->request( transactionId )");
  EXPECT_TRUE(engine(0)->request(tid0));

  // The same id again injects nothing; a destroyed injector completes nothing.
  records[1]->completedTransactionIdIs(tid0);
  injectors[0] = nullptr;
  records[0]->completedTransactionIdIs(tid0 + 100);
  records[0]->completedTransactionIdIs(tid0);
  EXPECT_TRUE(engine(0)->request(tid0));

  // Bound to another record, the injector completes that record's request at once.
  injectorFor(0);
  auto record = pseudoCompletedTransactionFactory();
  record->completedTransactionIdIs(tid0);
  injectors[0]->completedTransactionIs(record);
  EXPECT_FALSE(engine(0)->request(tid0));
  pump();
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 1u);  // module 1's answer never came
  EXPECT_TRUE(helper->mcastChipProgrammer(KeldaCentral::ModId(0))->readL2mcEntryFromHwShadow(id));
}

TEST_F(Simulated, aClearIsRecordedWithoutBitmapAndReadsKeepTheirRoad) {
  insert(0);
  Qit::U64 const tid = engine(0)->createTransactionId();
  helper->addClearPendingOperation(KeldaCentral::ModId(0), tid, 17);
  auto op = recorded(0, tid);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->opType(), SchanNonUnicastOperationType::schanClear);
  EXPECT_EQ(op->groupIndex(), 17);
  EXPECT_FALSE(op->singleChipBitmap());
  EXPECT_EQ(helper->totalNumSchanClearCmds(), 0u);

  // A read-back takes the group manager's own hook: it is sent, answered by the chip and completed.
  Qit::U64 const rtid = engine(0)->createTransactionId();
  helper->addReadPendingOperation(KeldaCentral::ModId(0), rtid, McastId(17),
                                  rawUnitBitmapFactory(KeldaCentral::ModId(0), 72));
  pump();
  EXPECT_FALSE(engine(0)->request(rtid));

  EXPECT_QIT_ASSERT(helper->addPendingOperation(KeldaCentral::ModId(5), 1, McastId(17), nullptr),
                    "mcastChipProgrammer");
}

class RecoveryWatcher : public PseudoMcastHelper::NotifieeConst {
 public:
  explicit RecoveryWatcher(Qit::Ptr<PseudoMcastHelper> const& h) { notifierIs(h); }
  void onRecoverMcastGroupOpId() override { seen.push_back(notifier()->recoveredMcastGroupSize()); }
  std::vector<std::size_t> seen;
};

TEST_F(Simulated, eachNewRecoveryIdRunsOneWarmRestartRecoveryBeforeTheReactorsHear) {
  insert(0);
  injectorFor(0);
  auto flood = group(OzoTypes::Bitmap());
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  auto g = group(ports({{0, 4}}));
  for (auto const& written : {Qit::Ptr<TestGroup>(flood), g}) {
    helper->writeGroupToHardware(written);
    inject(0, pendingTid(McastId(written->groupIndex()), 0));
  }
  ASSERT_TRUE(helper->hwMcastGrpEntry(McastId(g->groupIndex())));
  Qit::Ptr<RecoveryWatcher> w = new RecoveryWatcher(pseudo());
  std::string const ran = "recoverMcastGroupFromHwShadow";
  pseudo()->recoverMcastGroupOpIdIs(0);
  EXPECT_EQ(traceCount(ran), 0u);
  pseudo()->recoverMcastGroupOpIdIs(1);
  EXPECT_EQ(traceCount(ran), 1u);
  pseudo()->recoverMcastGroupOpIdIs(1);
  EXPECT_EQ(traceCount(ran), 1u);
  pseudo()->recoverMcastGroupOpIdIs(2);
  EXPECT_EQ(traceCount(ran), 2u);
  ASSERT_EQ(w->seen.size(), 2u);
  EXPECT_EQ(w->seen[0], 1u);  // the programmed group, rebuilt from the shadows before the reactor heard

  // By name: the handler runs with no argument and refuses one.
  auto gi = Qit::genericIf(Qit::Ptr<PseudoMcastHelper>(pseudo()));
  Qit::AttributeId const handler = gi->attributeId("handleRecoverMcastGroupOpId");
  gi->attributeOp({handler, 0}, nullptr, new Qit::GenericIf::List());
  EXPECT_EQ(traceCount(ran), 3u);
  EXPECT_THROW(gi->attributeOp({handler, 0}, nullptr, Qit::genericIfValue(Qit::U32(1))), Qit::Exception);
  gi->attributeOp({gi->attributeId("recoverMcastGroupOpId"), 128}, nullptr, Qit::genericIfValue(Qit::U32(9)));
  EXPECT_EQ(traceCount(ran), 4u);
  auto ro = Qit::genericIf(Qit::Ptr<PseudoMcastHelper const>(pseudo()));
  EXPECT_THROW(ro->attributeOp({ro->attributeId("recoverMcastGroupOpId"), 128}, nullptr,
                               Qit::genericIfValue(Qit::U32(10))),
               Qit::ConstException);
}

// ---- the simulated group operations ----

class Operations : public Simulated {
 protected:
  Operations() {
    twoModules();
    group = chipGroup();
    request = pseudoOperationFactory();
    request->hwBitmapIs(group);
    programmer = pseudoMcastProgrammerFactory(request);
    programmer->mcastHelperIs(pseudo());
  }
  McastId id() const { return McastId(group->groupIndex()); }
  Qit::U32 recordedWrites() const { return engine(0)->requestSize() + engine(1)->requestSize(); }

  Qit::Ptr<HardwareL2McastBitmap> group;
  Qit::Ptr<PseudoOperation> request;
  Qit::Ptr<PseudoMcastProgrammer> programmer;
};

TEST_F(Operations, createProgramsTheGroupOnEveryModuleAndReturnsTheRequestToNoOp) {
  request->hwBitmapIs(nullptr);
  request->hwBitmapIs(group);  // the group alone starts nothing
  request->pseudoOpTypeIs(noOp);
  EXPECT_EQ(recordedWrites(), 0u);

  request->pseudoOpTypeIs(create);
  EXPECT_EQ(request->pseudoOpType(), noOp);
  EXPECT_EQ(recordedWrites(), 2u);
  inject(0, pendingTid(id(), 0));
  inject(1, pendingTid(id(), 1));
  EXPECT_EQ(helper->hwMcastGrpEntry(id()), group);

  // Again: the shadows now match, so the group is programmed without a write.
  request->pseudoOpTypeIs(create);
  EXPECT_EQ(request->pseudoOpType(), noOp);
  EXPECT_EQ(recordedWrites(), 0u);
  EXPECT_FALSE(helper->pendingMcastGroup(id()));
}

TEST_F(Operations, aRequestThatAlreadyHoldsCreateRunsOnlyWhenPointedAtOrCalled) {
  programmer->pseudoOperationDel();
  request->pseudoOpTypeIs(create);
  auto p = pseudoMcastProgrammerFactory(request);
  p->mcastHelperIs(pseudo());
  EXPECT_EQ(recordedWrites(), 0u);
  EXPECT_EQ(request->pseudoOpType(), create);

  auto gi = Qit::genericIf(p);
  Qit::AttributeId const handler = gi->attributeId("handlePseudoOperation");
  gi->attributeOp({handler, 0}, nullptr, new Qit::GenericIf::List());
  EXPECT_EQ(request->pseudoOpType(), noOp);
  EXPECT_EQ(recordedWrites(), 2u);
  try {
    gi->attributeOp({handler, 0}, nullptr, Qit::genericIfValue(Qit::U32(1)));
    ADD_FAILURE() << "an argument taken";
  } catch (Qit::UnknownArgException const& e) {
    EXPECT_EQ(e.detail(), "handlePseudoOperation");
  }

  // Pointed at another request that holds create: run at once.
  auto other = pseudoOperationFactory();
  auto g2 = hardwareL2McastBitmapFactory(ports({{0, 5}}), helper.ptr());
  g2->createL2MulticastEntry();
  other->hwBitmapIs(g2);
  other->pseudoOpTypeIs(create);
  p->pseudoOperationIs(other);
  EXPECT_EQ(other->pseudoOpType(), noOp);
  EXPECT_TRUE(helper->pendingMcastGroup(McastId(g2->groupIndex())));
  EXPECT_EQ(p->pseudoOperationDel(), other);
  EXPECT_EQ(p->pseudoOperation(), nullptr);
  other->pseudoOpTypeIs(destroy);  // no longer watched
  EXPECT_FALSE(helper->recycledMcastIdIteratorConst().isMemberOf(g2->groupIndex()));
}

TEST_F(Operations, destroyFreesTheIdAndLeavesTheGroupObjectAsItWas) {
  long long const index = group->groupIndex();
  request->pseudoOpTypeIs(destroy);  // never created: the id is freed all the same
  EXPECT_EQ(request->pseudoOpType(), noOp);
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(index));
  EXPECT_EQ(group->groupIndex(), index);
  EXPECT_EQ(recordedWrites(), 0u);

  // A group without an id: the range error, the request left at destroy, nothing freed.
  auto none = hardwareL2McastBitmapFactory(ports({{0, 6}}), helper.ptr());
  ASSERT_EQ(none->groupIndex(), -1);
  request->hwBitmapIs(none);
  std::size_t const freed = helper->recycledMcastIdSize();
  request->pseudoOpTypeIs(destroy);  // the error goes to the reactor's hook; the setter returns
  EXPECT_EQ(request->pseudoOpType(), destroy);
  EXPECT_EQ(helper->recycledMcastIdSize(), freed);
  try {
    programmer->handlePseudoOperation();
    ADD_FAILURE() << "destroy of group -1";
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "McastId::value < McastId::min or > McastId::max not allowed");
  }

  auto odd = pseudoOperationFactory();
  odd->hwBitmapIs(group);
  odd->pseudoOpTypeIs(PseudoOpType(7));
  auto p = pseudoMcastProgrammerFactory(odd);
  p->mcastHelperIs(pseudo());
  EXPECT_QIT_ASSERT(p->handlePseudoOperation(), "handlePseudoOperation unknown OpType");
}

TEST_F(Operations, madeByTypeNameWithItsRequest) {
  Qit::GenericIf::List args({Qit::genericIf(request)});
  auto made = Qit::QitType::newInstance("KeldaL2::PseudoMcastProgrammer", args);
  ASSERT_TRUE(made);
  auto* p = dynamic_cast<PseudoMcastProgrammer*>(made->obj());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pseudoOperation(), request);
  try {
    Qit::QitType::newInstance("KeldaL2::PseudoMcastProgrammer", Qit::GenericIf::List());
    ADD_FAILURE() << "made without its request";
  } catch (Qit::TypeException const& e) {
    EXPECT_EQ(e.detail(), "pseudoOperation");
  }
  auto const injector = Qit::QitType::newInstance(
      "KeldaL2::PseudoSchanReqCompletionSm",
      Qit::GenericIf::List({Qit::genericIfValue(KeldaCentral::ModId(1)), Qit::genericIf(records[1])}));
  ASSERT_TRUE(injector);
  EXPECT_EQ(
      Qit::QitType::newInstance("KeldaL2::PseudoCompletedTransaction", Qit::GenericIf::List())->typeName(),
      "KeldaL2::PseudoCompletedTransaction");
}

}  // namespace
}  // namespace mcastmgr
