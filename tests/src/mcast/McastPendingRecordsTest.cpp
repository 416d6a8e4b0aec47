// The records of groups being written to and read back from the chip modules: their notification contract
// (changes only, removal before the reactors run, an exception kept to its reactor) and their values' text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "mcast/KeldaL2McastReadPendingGroup.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;
using KeldaCentral::ModId;

// Gives each test a group count of 4096. The count is process-wide, so it is cleared both before
// and after a test, and no test depends on what ran earlier.
class McastPendingRecords : public ::testing::Test {
 protected:
  // Removes the group count, whether or not one is set: the deletion asserts when there is none,
  // and that failure is swallowed. SIMULATION_VMID is present just for the deletion and is then
  // removed, not put back to an earlier value.
  static void clearCount() {
    setenv("SIMULATION_VMID", "1", 1);
    try {
      MaxL2MulticastGroupsAllDel();
    } catch (Qit::AssertionFailure const&) {
      // not set
    }
    unsetenv("SIMULATION_VMID");
  }
  void SetUp() override {
    clearCount();
    MaxL2MulticastGroupsAllIs(4096);
  }
  void TearDown() override { clearCount(); }
};

template <class F>
std::string rangeError(F f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(no error)";
}

// Writes a line for each reaction into a log shared between watchers, so the log also shows the
// order in which they are called. The log is held by reference and must outlive the watcher; the
// test declares it first for that reason.
class ReadWatcher : public ReadPendingMcastGroup::NotifieeConst {
 public:
  ReadWatcher(std::string tag, Qit::Ptr<ReadPendingMcastGroup const> const& r, std::vector<std::string>& log)
      : tag_(std::move(tag)), record_(r), log_(log) {
    notifierIs(r);
  }
  void onRawUnitBmp(ModId m) override { log_.push_back(tag_ + " raw " + m.stringValue()); }
  // The sizes are read from the record during the call, which shows whether the change was already
  // made when the reactors ran.
  void onPendingOperation(ModId m) override {
    log_.push_back(tag_ + " op " + m.stringValue() + " left " +
                   std::to_string(record_->pendingOperationSize()) + " raw " +
                   std::to_string(record_->rawUnitBmpSize()));
    // Thrown after the line is logged, so a failing reaction still leaves its trace before the
    // exception line.
    if (throws) throw std::runtime_error("reactor failed");
  }
  void onNotificationException(Qit::AttributeId id) override {
    log_.push_back(tag_ + " exception " + std::to_string(id));
  }
  bool throws = false;

 private:
  std::string tag_;
  Qit::Ptr<ReadPendingMcastGroup const> record_;
  std::vector<std::string>& log_;
};

TEST_F(McastPendingRecords, readRecordKeepsRawBitmapsInModuleOrderAndNotifiesChangesOnly) {
  auto r = readPendingMcastGroupFactory(McastId(40));
  std::vector<std::string> log;
  Qit::Ptr<ReadWatcher> a = new ReadWatcher("a", r, log);
  Qit::Ptr<ReadWatcher> b = new ReadWatcher("b", r, log);
  a->throws = true;

  auto raw5 = r->rawUnitBmpIs(ModId(5), 72);
  EXPECT_EQ(raw5->modId(), ModId(5));
  EXPECT_EQ(raw5->maxPorts(), 72u);
  EXPECT_TRUE(raw5->data().empty());
  // The second call asks for 160 ports but gets the object made with 72. A caller can't change the
  // port count this way, and the watchers hear nothing.
  EXPECT_EQ(r->rawUnitBmpIs(ModId(5), 160), raw5);  // kept, whatever the port count
  r->rawUnitBmpIs(ModId(1), 72);
  r->rawUnitBmpIs(ModId(3), 72);
  std::vector<int> order;
  for (auto it = r->rawUnitBmpIteratorConst(); it; ++it) order.push_back(it.key().value());
  // Inserted as 5, 1, 3 and walked as 1, 3, 5: the order is by module number, not by insertion.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(r->rawUnitBmpDel(ModId(9)));

  SchanReadPendingOperation const op(ModId(5), 17, raw5);
  r->pendingOperationIs(op);
  r->pendingOperationIs(op);  // equal: nothing
  // Removing an absent module is no error. It returns a value with module 64, transaction 0 and no
  // bitmap, so the caller has to look at the result to learn that nothing was removed.
  SchanReadPendingOperation const none = r->pendingOperationDel(ModId(4));
  EXPECT_EQ(none.modId(), ModId(64));
  EXPECT_EQ(none.transactionId(), 0u);
  EXPECT_FALSE(none.rawBmp());
  EXPECT_EQ(r->pendingOperationDel(ModId(5)).rawBmp(), raw5);
  // Setting the equal operation again and removing the absent module 4 add no lines. The insertion
  // shows "left 1" and the removal "left 0", so the entry is gone before the reactors run. Each
  // time a throws, it gets its own exception call with attribute 132, and b is still called
  // afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"a raw 5", "b raw 5", "a raw 1", "b raw 1", "a raw 3", "b raw 3",
                                           "a op 5 left 1 raw 3", "a exception 132", "b op 5 left 1 raw 3",
                                           "a op 5 left 0 raw 3", "a exception 132", "b op 5 left 0 raw 3"}));
  EXPECT_EQ(r->mcastId(), McastId(40));
}

TEST_F(McastPendingRecords, readOperationTextFormParsesBackAndNamesItsErrors) {
  auto raw = rawUnitBitmapFactory(ModId(2), 72);
  // The transaction id is the largest 64-bit value, so a conversion through a signed or narrower
  // type would show in the text.
  SchanReadPendingOperation const op(ModId(2), 18446744073709551615ull, raw);
  std::string const text = Qit::valueToStrep(op);
  // The expected text stops at the opening of the bitmap's reference, because what follows belongs
  // to the particular object and can't be written down here.
  std::string const prefix =
      "Value('KeldaL2::SchanReadPendingOperation', ** {'modId': 2, 'transactionId': 18446744073709551615, "
      "'rawBmp': Ref(";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_EQ(Qit::strepToValue<SchanReadPendingOperation>(text), op);
  EXPECT_EQ(
      Qit::strepToValue<SchanReadPendingOperation>("Value('KeldaL2::SchanReadPendingOperation', ** {})"),
      SchanReadPendingOperation());
  struct Case {
    std::string text;
    std::string error;
  };
  // The three errors are a text that ends too early, an unknown attribute, and text left over
  // after a complete value. Columns count from zero, so an x appended to a text of n characters is
  // junk at column n.
  std::vector<Case> const cases = {
      {"Value('KeldaL2::SchanReadPendingOperation', ** {",
       "premature end of value type SchanReadPendingOperation"},
      {"Value('KeldaL2::SchanReadPendingOperation', ** {'foo': 1})",
       "SchanReadPendingOperation has no such attribute: foo"},
      {text + "x", "junk at column " + std::to_string(text.size()) + " deserializing " + text + "x"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(rangeError([&] { Qit::strepToValue<SchanReadPendingOperation>(c.text); }), c.error) << c.text;
}

}  // namespace

namespace {

using namespace KeldaL2;

// Two operations are equal only if they share the same bitmap object. A second bitmap with the
// same empty content makes them differ, so a caller can't rebuild a bitmap and expect a match.
TEST_F(McastPendingRecords, writeOperationComparesBitmapsByIdentityAndParsesBack) {
  auto bmp = singleChipBitmapFactory(Kest::PerUnitBitmap());
  SchanMcastGroupPendingOperation const op(KeldaCentral::ModId(3), SchanMcastGroupPendingOperation::notSent,
                                           bmp);
  // Writing the number out pins notSent to the value with all 64 bits set, so no real transaction
  // should use that id.
  EXPECT_EQ(op, SchanMcastGroupPendingOperation(KeldaCentral::ModId(3), ~0ull, bmp));
  EXPECT_NE(op, SchanMcastGroupPendingOperation(KeldaCentral::ModId(3), ~0ull,
                                                singleChipBitmapFactory(Kest::PerUnitBitmap())));
  EXPECT_EQ(SchanMcastGroupPendingOperation().modId(), KeldaCentral::ModId(64));
  std::string const text = Qit::valueToStrep(op);
  EXPECT_EQ(Qit::strepToValue<SchanMcastGroupPendingOperation>(text), op);
  // None reads as a null bitmap, and the attributes left out keep their defaults, so the result
  // equals a default-constructed operation.
  EXPECT_EQ(Qit::strepToValue<SchanMcastGroupPendingOperation>(
                "Value('KeldaL2::SchanMcastGroupPendingOperation', ** {'singleChipBmp': None})"),
            SchanMcastGroupPendingOperation());
  EXPECT_EQ(rangeError([] {
              Qit::strepToValue<SchanMcastGroupPendingOperation>(
                  "Value('KeldaL2::SchanMcastGroupPendingOperation', ** {");
            }),
            "premature end of value type SchanMcastGroupPendingOperation");
  EXPECT_EQ(rangeError([] {
              Qit::strepToValue<SchanMcastGroupPendingOperation>(
                  "Value('KeldaL2::SchanMcastGroupPendingOperation', ** {'foo': 1})");
            }),
            "SchanMcastGroupPendingOperation has no such attribute: foo");
}

}  // namespace
