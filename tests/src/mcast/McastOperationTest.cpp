// The L2MC request records, the completion box and its notifications, the two enumerations' text forms,
// and the registration of the records, batches and engines by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "mcast/KeldaL2McastOperation.h"
#include "mcast/KeldaL2McastSchanBatches.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace {

using namespace KeldaL2;

// Turns both outcomes of f into one string: the message of a RangeException, or "(accepted)" when
// nothing is thrown. An exception of another type passes through and fails the calling test.
template <class F>
std::string rangeError(F f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(accepted)";
}

// Reads one attribute by its text name, as operation 0 with neither key nor value. The result is
// still wrapped, so the caller unwraps it with valueAs and the attribute's exact type.
Qit::Ptr<Qit::GenericIf> read(Qit::Ptr<Qit::GenericIf> const& g, char const* name) {
  return g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(name), 0), nullptr, nullptr);
}

// Records, at each notification, the id and whether the box holds an operation under it at that
// moment. The second list is what tells an insertion or replacement from a removal. Clearing keys
// alone, as the test below does, puts the two lists out of step.
class Watcher : public SchanReqCompletion::NotifieeConst {
 public:
  explicit Watcher(Qit::Ptr<SchanReqCompletion const> const& box) { notifierIs(box); }
  void onOperation(Qit::U64 id) override {
    keys.push_back(id);
    found.push_back(notifier()->operation(id) != nullptr);
  }
  std::vector<Qit::U64> keys;
  std::vector<bool> found;
};

// A new record already reads as failed and not as some pending state, so code that looks at
// completed before anything has set it sees a failure.
TEST(McastOperation, newRecordsStartFailedWithNothingSet) {
  auto base = schanNonUnicastOperationFactory(5);
  EXPECT_EQ(base->transactionId(), 5u);
  EXPECT_EQ(base->completed(), failed);
  EXPECT_EQ(base->elapsedTime(), 0.0);
  EXPECT_EQ(base->opType(), schanWrite);
  EXPECT_FALSE(base->overTimeLimit());

  auto op = schanMulticastOperationFactory(6, nullptr, 42);
  EXPECT_EQ(op->singleChipBitmap(), nullptr);
  EXPECT_EQ(op->groupIndex(), 42);
  EXPECT_EQ(op->bulkSize(), 0u);
  EXPECT_EQ(op->entryWordSize(), 0u);
  EXPECT_EQ(op->dmaBaseAddr(), 0u);
  EXPECT_EQ(op->reqId(), 0u);
  EXPECT_EQ(op->rawBmp(), nullptr);
  EXPECT_EQ(op->completed(), failed);

  auto lag = schanLagBlockMaskOperationFactory(7, nullptr, 99);
  EXPECT_EQ(lag->hashIndex(), 99);
}

TEST(McastOperation, theBoxNotifiesOncePerChangeAfterTheChange) {
  auto box = schanReqCompletionFactory(KeldaCentral::ModId(3));
  Qit::Ptr<Watcher> w = new Watcher(box);
  auto a = schanMulticastOperationFactory(1, nullptr, 10);
  box->operationIs(a);
  box->operationIs(a);  // the very object: nothing
  EXPECT_EQ(w->keys, (std::vector<Qit::U64>{1}));
  auto b = schanMulticastOperationFactory(1, nullptr, 11);
  box->operationIs(b);  // another object under the same id: replaced, told again
  EXPECT_EQ(box->operation(1), b);
  EXPECT_EQ(w->keys, (std::vector<Qit::U64>{1, 1}));

  EXPECT_EQ(box->operationDel(9), nullptr);  // absent: nobody told
  EXPECT_EQ(w->keys.size(), 2u);
  EXPECT_EQ(box->operationDel(1), b);
  // The three calls so far are the insertion, the replacement and the removal. The replacement
  // gives a single call that finds the new object, not a removal followed by an insertion.
  EXPECT_EQ(w->found, (std::vector<bool>{true, true, false}));  // a removal is seen after the change

  for (Qit::U64 id : {4, 5, 6}) box->operationIs(schanMulticastOperationFactory(id, nullptr, 0));
  w->keys.clear();
  box->operationDelAll();
  // One call for each of 4, 5 and 6. Only the number of calls is checked, which leaves the order
  // of removal open.
  EXPECT_EQ(w->keys.size(), 3u);
  EXPECT_EQ(box->operationSize(), 0u);
  w->keys.clear();
  box->operationDelAll();
  EXPECT_TRUE(w->keys.empty());

  // A null pointer has no transaction id to be filed under, so it is refused with an exception and
  // no watcher is called. The message is compared whole, including the double quote at its end.
  EXPECT_EQ(rangeError([&] { box->operationIs(SchanReqCompletion::OperationPtr()); }),
            "null _operation parameter to mutator for KeldaL2::SchanReqCompletion::operation not allowed\"");
  EXPECT_TRUE(w->keys.empty());

  // Two modules' boxes keep the same transaction id apart.
  auto other = schanReqCompletionFactory(KeldaCentral::ModId(4));
  box->operationIs(schanMulticastOperationFactory(1, nullptr, 0));
  other->operationIs(schanMulticastOperationFactory(1, nullptr, 1));
  EXPECT_NE(box->operation(1), other->operation(1));
}

TEST(McastOperation, enumerationTextForms) {
  EXPECT_EQ(stringValue(schanBulkRead), "schanBulkRead");
  // A number outside the enumeration still prints, as the type's name with the number in brackets,
  // so a log line can show a bad value without an exception.
  EXPECT_EQ(stringValue(static_cast<SchanNonUnicastOperationType>(7)), "SchanNonUnicastOperationType(7)");
  EXPECT_EQ(stringValue(static_cast<SchanNonUnicastCompletionStatus>(3)),
            "SchanNonUnicastCompletionStatus(3)");
  EXPECT_EQ(valueToStrep(schanClear), "'schanClear'");
  EXPECT_EQ(valueToStrep(timedOut), "'timedOut'");
  EXPECT_EQ(Qit::strepToValue<SchanNonUnicastOperationType>("'schanRead'"), schanRead);
  // Only the capital S differs from the accepted text, so parsing is case-sensitive. The error's
  // message is the bare name of the type.
  EXPECT_EQ(rangeError([] { Qit::strepToValue<SchanNonUnicastOperationType>("'SchanRead'"); }),
            "SchanNonUnicastOperationType");
  // The number 3 is a valid operation type but lies outside the completion statuses, so each
  // conversion checks against its own enumeration.
  EXPECT_EQ(SchanNonUnicastOperationTypeInstance(3u), schanBulkRead);
  EXPECT_EQ(rangeError([] { SchanNonUnicastCompletionStatusInstance(3u); }),
            "SchanNonUnicastCompletionStatus");
  EXPECT_EQ(SchanNonUnicastCompletionStatusInstance(Qit::String8("timedOut")), timedOut);
}

TEST(McastOperation, registeredAndBuiltByName) {
  using Qit::QitType;
  struct Case {
    char const* name;
    char const* base;
  } const cases[] = {
      {"KeldaL2::SchanNonUnicastOperationType", ""},
      {"KeldaL2::SchanNonUnicastCompletionStatus", ""},
      {"KeldaL2::SchanNonUnicastOperation", "Qit::PtrInterface"},
      {"KeldaL2::SchanMulticastOperation", "KeldaL2::SchanNonUnicastOperation"},
      {"KeldaL2::SchanLagBlockMaskOperation", "KeldaL2::SchanNonUnicastOperation"},
      {"KeldaL2::SchanReqCompletion", "Qit::PtrInterface"},
      {"KeldaL2::NonUnicastSchanSm", "KeldaCentral::SchanAccelSmBase"},
      {"KeldaL2::MulticastSchanSm", "KeldaL2::NonUnicastSchanSm"},
      {"KeldaL2::NonUcastSchanCmds", "KeldaL2::KeldaL2SchanCmdsBase"},
      {"KeldaL2::MulticastTblReadSchanCmds", "KeldaL2::KeldaL2SchanCmdsBase"},
      {"KeldaL2::MulticastBulkReadSchanCmd", "KeldaL2::ReadMemBulkSchanCmd"},
  };
  // The trace names the failing row. ASSERT_NE leaves the test on an unknown name, because the
  // next line dereferences the type. An empty base name is what the enumerations report.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    QitType const* t = QitType::type(c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->baseName()), c.base);
  }

  // The list follows the order of the factory's parameters: transaction id, bitmap, group index.
  // Even the missing bitmap is passed as a null pointer of the right type.
  auto op =
      QitType::newInstance("KeldaL2::SchanMulticastOperation",
                           Qit::GenericIf::List({Qit::genericIfValue(Qit::U64(8)),
                                                 Qit::genericIfValue(Qit::Ptr<SingleChipBitmap const>()),
                                                 Qit::genericIfValue(Qit::I64(12))}));
  EXPECT_EQ(read(op, "transactionId")->valueAs<Qit::U64>(), 8u);
  EXPECT_EQ(read(op, "groupIndex")->valueAs<Qit::I64>(), 12);
  EXPECT_EQ(read(op, "completed")->valueAs<SchanNonUnicastCompletionStatus>(), failed);
  // Constructor arguments are read-only by name; the other fields can be set.
  EXPECT_THROW(op->attributeOp(Qit::GenericIf::AttributeOp(op->attributeId("transactionId"), 128), nullptr,
                               Qit::genericIfValue(Qit::U64(9))),
               Qit::Exception);
  // Operation 128 with a value sets the attribute. It is the same operation that was just refused
  // for transactionId, so the refusal depends on the attribute and not on the operation.
  op->attributeOp(Qit::GenericIf::AttributeOp(op->attributeId("bulkSize"), 128), nullptr,
                  Qit::genericIfValue(Qit::U32(5000)));
  EXPECT_EQ(read(op, "bulkSize")->valueAs<Qit::U32>(), 5000u);

  auto box = QitType::newInstance("KeldaL2::SchanReqCompletion",
                                  Qit::GenericIf::List({Qit::genericIfValue(KeldaCentral::ModId(2))}));
  EXPECT_EQ(read(box, "modId")->valueAs<KeldaCentral::ModId>(), KeldaCentral::ModId(2));
  EXPECT_THROW(QitType::newInstance("KeldaL2::SchanReqCompletion", Qit::GenericIf::List()), Qit::Exception);
}

}  // namespace
