// The platform helper's hardware verification of one multicast MAC entry over
// simulated chips: each module's L2MC shadow is compared with the flood group's
// bitmap and then with the entry's group's; a valid entry that differs is
// traced and reported (in simulation it stops the agent), an entry not yet
// valid asks for another verification; the entry without a MAC table entry, the
// group in the flood entry, no verification record, the flood group without an
// id; creation and calls by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ChipsWorld.h"
#include "Ozo/OzoVerify.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2McastPlatformHelper.h"
#include "support/ExpectAssert.h"

namespace mcastmgr {
namespace {

// The tests spoil one condition at a time and run the helper's handleVerify on a single multicast
// entry. Most start from `programmed`, which leaves every shadow matching; `corrupt` and
// `invalidate` then need the groups it wrote. The outcome is read from separate places: the base
// class's traces, the CLI lines and request counter of `record`, and, with SIMULATION_VMID set, an
// assertion plus a stored output. The return value alone tells little, as the checked calls expect
// true even after a mismatch. The flood group reaches the helper through the MulticastOverflow
// singleton, so it must be installed there before a verification.
class Verify : public ChipsWorld {
 protected:
  // The variable decides how a mismatch is reported, so a value inherited from the shell would
  // turn the CLI line checks into assertions.
  Verify() {
    ::unsetenv("SIMULATION_VMID");
    record = new Ozo::VerifyData;
    fcsd->verifyDataIs(record);
    ph = multicastPlatformHelperFactory("MPH", fcsd);
  }
  // The environment belongs to the whole process: a test that sets the variable would otherwise
  // change the tests run after it.
  ~Verify() override { ::unsetenv("SIMULATION_VMID"); }

  // Modules 0 to n-1, the flood group and a group with port 1 of every module,
  // all programmed.
  void programmed(std::uint16_t n) {
    // Modules come first because the bitmap index below is dereferenced without a check, so each
    // module needs one by then.
    for (std::uint16_t m = 0; m < n; ++m) insert(m);
    flood = group(OzoTypes::Bitmap());
    Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
    OzoTypes::Bitmap b;
    for (std::uint16_t m = 0; m < n; ++m)
      b.bitSet({*mapper->unitIdToBmpIndex(KeldaCentral::ModId(m)), 1, false});
    g = group(b);
    // The writes only take effect in the shadows once `pump` has run the pending work, so both
    // groups are written and then pumped together.
    helper->writeGroupToHardware(flood);
    helper->writeGroupToHardware(g);
    pump();
    e = entry(1, macKey(1), g);
    // Without this mark handleVerify leaves out the check of the entry's own group and only the
    // flood group is compared.
    e->macTableEntryCreatedIs(true);
  }
  // Module `m`'s shadow entry of `id` made valid with port 9 only.
  void corrupt(std::uint16_t m, long long id) {
    // Port 9 is in neither the empty flood group nor the port 1 group, so the same bitmap is a
    // mismatch for both.
    Kest::PerUnitBitmap b;
    b.bitSet(9);
    auto p = helper->mcastChipProgrammer(KeldaCentral::ModId(m));
    auto other = singleChipBitmapFactory(b);
    // After these two writes the entry counts as valid, so verification compares it and does not
    // ask for another pass as it does after `invalidate`.
    p->writeL2mcEntryToHwShadow(McastId(id), other, false);
    p->writeL2mcEntryToHwShadow(McastId(id), other, true);
  }
  // Only the shadow of one module changes; the group keeps its id, so verification still looks it
  // up and finds an entry waiting to be programmed.
  void invalidate(std::uint16_t m, long long id) {
    helper->mcastChipProgrammer(KeldaCentral::ModId(m))->invalidateL2mcEntryInHwShadow(McastId(id));
  }
  // The entry is wrapped under its base type, not as a TestEntry, for the call by name.
  Qit::Ptr<Qit::GenericIf> entryIf() const {
    return Qit::genericIfValue(Qit::Ptr<Ozo::HardwareL2MulticastEntry>(e));
  }
  bool verify() { return ph->handleVerify(nullptr, 1, e, OzoTypes::Bitmap()); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto const& l : record->cliVerifyOutput()) out.push_back(l.message);
    return out;
  }
  // rfind with position 0 can only match at the start, so this is a "starts with" test; it suits
  // traces that end in a printed bitmap.
  bool tracedPrefix(std::string const& prefix) const {
    for (auto const& m : traces())
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // The fixture holds its own reference, so the record can still be read after fcsd has been given
  // a null one.
  Qit::Ptr<Ozo::VerifyData> record;
  Qit::Ptr<MulticastPlatformHelper> ph;
  Qit::Ptr<TestGroup> flood;
  Qit::Ptr<TestGroup> g;
  Qit::Ptr<TestEntry> e;
};

TEST_F(Verify, matchingShadowsPassAndEveryMismatchIsReportedInModuleOrder) {
  programmed(3);
  EXPECT_TRUE(verify());
  EXPECT_TRUE(traced("handleVerify done"));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(record->verifyRequests(), 0u);

  // The flood group is spoiled last and on the middle module, so neither the order of spoiling nor
  // a module by module walk over both groups would give the expected lines.
  corrupt(0, g->groupIndex());
  corrupt(2, g->groupIndex());
  corrupt(1, flood->groupIndex());
  EXPECT_TRUE(verify());
  // The flood line comes first although module 0 has a group mismatch: the flood group is compared
  // on all modules before the entry's group is. Checking both per module would give mcast, flood,
  // mcast.
  std::vector<std::string> const want = {"flood entry does not match the one in the shadow",
                                         "mcast entry does not match the one in the shadow",
                                         "mcast entry does not match the one in the shadow"};
  EXPECT_EQ(lines(), want);
  for (auto const& l : record->cliVerifyOutput())
    EXPECT_EQ(l.function,
              "virtual bool KeldaL2::MulticastPlatformHelper::handleVerify(const "
              "Ptr&, const S64&, const Ptr&, "
              "const OzoTypes::Bitmap&)");
  std::string const id = std::to_string(g->groupIndex());
  EXPECT_TRUE(tracedPrefix("bmp for mcastId " + id + " for modId 0 is: "));
  EXPECT_TRUE(tracedPrefix("bmp for mcastId " + id + " for modId 2 is: "));
  EXPECT_FALSE(tracedPrefix("bmp for mcastId " + id + " for modId 1 is: "));
  EXPECT_TRUE(tracedPrefix("flood bmp for modId 1 is: "));
  // Outside simulation the mismatches go to the CLI list only; the other list is filled when the
  // variable is set.
  EXPECT_TRUE(record->verifyOutput().empty());
}

TEST_F(Verify, anEntryNotYetValidAsksForAnotherVerificationOnlyWhenSwitchedOn) {
  programmed(3);
  std::string const id = std::to_string(g->groupIndex());
  invalidate(1, g->groupIndex());
  // The entry is invalidated once for both rounds, since verifying neither programs it nor marks
  // it valid.
  for (bool required : {false, true}) {
    SCOPED_TRACE(required);
    record->verifyRequiredIs(required);
    // The counter adds up over the calls, so each round looks at the difference.
    Qit::U32 const before = record->verifyRequests();
    // Traces pile up as well; without clearing, the second round could pass on the first round's
    // message.
    sink.records.clear();
    EXPECT_TRUE(verify());
    EXPECT_TRUE(traced("mcast entry with index " + id +
                       " for modId 1 enqueued for programming, rescheduling verification"));
    EXPECT_FALSE(tracedPrefix("mcast entry with index " + id + " for modId 0"));
    EXPECT_FALSE(tracedPrefix("mcast entry with index " + id + " for modId 2"));
    // The trace appears in both rounds, but the request is counted only when verification is
    // required.
    EXPECT_EQ(record->verifyRequests() - before, required ? 1u : 0u);
    EXPECT_TRUE(lines().empty());
  }
  invalidate(0, flood->groupIndex());
  sink.records.clear();
  verify();
  EXPECT_TRUE(
      traced("flood entry for modId 0 enqueued for programming, "
             "rescheduling verification"));
}

TEST_F(Verify, theGroupCheckIsSkippedWithoutMacTableEntryOrInTheFloodEntry) {
  programmed(2);
  // Group and flood are spoiled on different modules, so the messages show which of the two checks
  // ran.
  corrupt(0, g->groupIndex());
  corrupt(1, flood->groupIndex());
  e->macTableEntryCreatedIs(false);
  EXPECT_TRUE(verify());
  EXPECT_TRUE(traced("This entry has no mac table entry created"));
  EXPECT_EQ(lines(), std::vector<std::string>{"flood entry does not match the one in the shadow"});

  e->macTableEntryCreatedIs(true);
  e->hwL2MulticastBitmapIs(flood);
  EXPECT_TRUE(verify());
  EXPECT_TRUE(traced("This group uses the flood entry due to l2mc overflow"));
  EXPECT_EQ(lines().size(), 2u);  // the flood mismatch once more, no group check
  // The sink was not cleared in between, so this covers both calls: each ended early, before the
  // closing trace.
  EXPECT_FALSE(traced("handleVerify done"));
}

TEST_F(Verify, withoutModulesOrRecordNothingIsReported) {
  flood = group(OzoTypes::Bitmap());
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  g = group(ports({{0, 1}}));
  e = entry(1, macKey(1), g);
  e->macTableEntryCreatedIs(true);
  // No module is inserted yet, so there is no shadow to compare and the call runs straight to its
  // end.
  EXPECT_TRUE(verify());
  EXPECT_TRUE(traced("handleVerify done"));

  insert(0);
  helper->writeGroupToHardware(flood);
  helper->writeGroupToHardware(g);
  pump();
  // One mismatch and one entry not yet valid are set up together, so both a report and a request
  // would be due if there were a record.
  corrupt(0, g->groupIndex());
  invalidate(0, flood->groupIndex());
  fcsd->verifyDataIs(nullptr);
  ::setenv("SIMULATION_VMID", "1", 1);
  // The simulation variable is set here, yet the mismatch does not assert: without a record it is
  // only traced.
  EXPECT_TRUE(verify());
  EXPECT_TRUE(tracedPrefix("bmp for mcastId "));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(record->verifyRequests(), 0u);
}

TEST_F(Verify, inSimulationTheFirstMismatchIsStoredAndStopsTheAgent) {
  programmed(2);
  corrupt(0, g->groupIndex());
  corrupt(1, g->groupIndex());
  ::setenv("SIMULATION_VMID", "7", 1);
  EXPECT_QIT_ASSERT(verify(), "mcast entry does not match the one in the shadow");
  // The output is stored before the assertion ends the call, so it can be read afterwards; module
  // 1's mismatch adds no second one.
  ASSERT_EQ(record->verifyOutput().size(), 1u);
  Ozo::VerifyOutput const& out = record->verifyOutput()[0];
  EXPECT_EQ(out.message, "mcast entry does not match the one in the shadow");
  // Here the plain function name is stored, while the CLI lines carry the full signature.
  EXPECT_EQ(out.function, "handleVerify");
  EXPECT_EQ(out.code, 3u);
  EXPECT_NE(out.fileName.find("KeldaL2McastPlatformHelper.cpp"), std::string::npos);
  EXPECT_GT(out.line, 0u);
  EXPECT_FALSE(tracedPrefix("bmp for mcastId " + std::to_string(g->groupIndex()) + " for modId 1"));
  EXPECT_TRUE(lines().empty());
}

TEST_F(Verify, aFloodGroupWithoutIdEndsTheVerificationWithTheRangeError) {
  programmed(1);
  // This group is built directly and never written to hardware, so its id is still -1, below
  // McastId::min, and turning it into a McastId throws.
  Ozo::MulticastOverflow::instance().floodBitmapIs(new TestGroup(OzoTypes::Bitmap(), helper.ptr()));
  try {
    verify();
    ADD_FAILURE() << "flood group -1 verified";
  } catch (Qit::RangeException const& err) {
    EXPECT_EQ(err.message(), "McastId::value < McastId::min or > McastId::max not allowed");
  }
  // The error comes before any module's flood shadow is looked at, so neither flood trace appears.
  EXPECT_FALSE(tracedPrefix("flood entry for modId"));
  EXPECT_FALSE(tracedPrefix("flood bmp for modId"));
}

TEST_F(Verify, madeAndCalledByName) {
  programmed(1);
  auto made = Qit::QitType::newInstance(
      "KeldaL2::MulticastPlatformHelper",
      Qit::GenericIf::List({Qit::genericIfValue(Qit::Name("MPH")), Qit::genericIfValue(fcsd)}));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->typeName(), "KeldaL2::MulticastPlatformHelper");
  try {
    Qit::QitType::newInstance(
        "KeldaL2::MulticastPlatformHelper",
        Qit::GenericIf::List({Qit::genericIfValue(Qit::Name("MPH")), Qit::genericIfValue(1)}));
    ADD_FAILURE() << "a number taken as fcsd";
  } catch (Qit::TypeException const& err) {
    EXPECT_EQ(err.detail(), "fcsd");
  }

  auto gi = Qit::genericIf(ph);
  auto const verifyId = gi->attributeId("handleVerify");
  auto result =
      gi->attributeOp({verifyId, 0}, nullptr,
                      new Qit::GenericIf::List({nullptr, Qit::genericIfValue(std::int64_t(1)), entryIf(),
                                                Qit::genericIfValue(OzoTypes::Bitmap())}));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->valueAs<bool>());
  // One list has a null in the place of vg, the other stops one argument short; both errors name
  // the parameter. The null first argument is accepted, as in the good call above.
  for (auto const& [missing, list] : std::vector<std::pair<std::string, Qit::Ptr<Qit::GenericIf>>>{
           {"vg",
            new Qit::GenericIf::List({nullptr, nullptr, entryIf(), Qit::genericIfValue(OzoTypes::Bitmap())})},
           {"dhp", new Qit::GenericIf::List({nullptr, Qit::genericIfValue(std::int64_t(1)), entryIf()})}}) {
    try {
      gi->attributeOp({verifyId, 0}, nullptr, list);
      ADD_FAILURE() << missing;
    } catch (Qit::TypeException const& err) {
      EXPECT_EQ(err.detail(), missing);
    }
  }
  gi->attributeOp({gi->attributeId("hwInit"), 0}, nullptr, new Qit::GenericIf::List());
  auto fcsdRead = gi->attributeOp({gi->attributeId("acsd"), 0}, nullptr, nullptr);
  EXPECT_EQ(fcsdRead->obj(), fcsd.ptr());
  EXPECT_THROW(gi->attributeOp({gi->attributeId("fcsd"), 128}, nullptr, Qit::genericIfValue(fcsd)),
               Qit::OpNotSupportedException);

  auto ro = Qit::genericIf(Qit::Ptr<MulticastPlatformHelper const>(ph));
  for (char const* op : {"hwInit", "handleVerify"}) {
    try {
      // The argument list is empty, yet handleVerify reports the const instance and no missing
      // argument, so constness is checked before the arguments.
      ro->attributeOp({ro->attributeId(op), 0}, nullptr, new Qit::GenericIf::List());
      ADD_FAILURE() << op;
    } catch (Qit::ConstException const& err) {
      EXPECT_EQ(err.message(), "attempting to modify a const instance");
    }
  }
}

}  // namespace
}  // namespace mcastmgr
