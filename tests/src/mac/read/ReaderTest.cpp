// The table-read request value, the reader's queue and pacing, its time-outs, and the comparison reports of
// "MACT_DIFF" and "MACT_MISSING" over a socket pair.
#include <sstream>

#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "ReadWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

using namespace ReadTest;
using KeldaL2::L2TableReadReq;
using KeldaL2::L2TableReadSm;

namespace {

// A request must survive the trip to its text form and back. Malformed text is refused with a
// RangeException rather than filled in with defaults.
TEST(L2TableReadReq, TextFormRoundTripsAndUnknownKindsAreNamedByNumber) {
  L2TableReadReq const def;
  // The default request carries module 64, the first id past the 0 to 63 that a 64-bit module
  // bitmap can hold. The tests below also use 64 for the request that ends a command.
  EXPECT_EQ(def, L2TableReadReq(L2TableReadReq::readReqInvalid, 64, 0));
  L2TableReadReq r(L2TableReadReq::recoverFromHw, 5, 1);
  EXPECT_EQ(
      Qit::valueToStrep(r),
      "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'recoverFromHw', 'modId': 5, 'id': 1, 'socket': 0})");
  // Only the socket differs between r and s, so the inequality shows that the socket takes part in
  // comparison. The round trip after it shows that the text carries the socket too.
  L2TableReadReq s = r;
  s.socketIs(9);
  EXPECT_NE(r, s);
  EXPECT_EQ(Qit::strepToValue<L2TableReadReq>(Qit::valueToStrep(s)), s);
  // Attributes left out of the text take their default values, so an empty attribute list gives
  // the default request.
  EXPECT_EQ(Qit::strepToValue<L2TableReadReq>("Value('KeldaL2::L2TableReadReq', ** {})"), def);
  std::ostringstream os;
  os << L2TableReadReq::recoverFromHw;
  EXPECT_EQ(os.str(), "recoverFromHw");
  // A kind outside the enumeration still gets a printable text, the type name with its number,
  // instead of an error. Making a kind from a number is stricter: 4 is the last one accepted and 5
  // throws.
  EXPECT_EQ(stringValue(static_cast<L2TableReadReq::L2TableReadReqType>(7)),
            "L2TableReadReq::L2TableReadReqType(7)");
  EXPECT_EQ(L2TableReadReq::L2TableReadReqTypeInstance(4u), L2TableReadReq::showMacTblHwAll);
  EXPECT_THROW(L2TableReadReq::L2TableReadReqTypeInstance(5u), Qit::RangeException);
  // The three bad texts are one cut off before its closing brackets, one with an attribute the
  // request does not have, and one with a kind name that does not exist.
  for (char const* bad :
       {"Value('KeldaL2::L2TableReadReq', ** {", "Value('KeldaL2::L2TableReadReq', ** {'port': 1})",
        "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'readAll'})"})
    EXPECT_THROW(Qit::strepToValue<L2TableReadReq>(bad), Qit::RangeException) << bad;
}

// By name a request is made of its kind, module and transaction id (socket 0), all or nothing; its four
// attributes are read, and only the socket is set.
TEST(L2TableReadReq, ByNameIsMadeFromItsThreeInputsAndOnlyItsSocketIsSet) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  // Turns a Qit exception into its message, so that accepted and refused calls can share one table
  // of expected strings. Exceptions of other types pass through and fail the test.
  auto outcome = [](auto const& f) -> std::string {
    try {
      return f();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  // Builds the request through the type registry by its full name, then returns its text form, so
  // one string comparison covers all four attributes.
  auto make = [&](Items items) {
    return outcome([&] {
      Qit::Ptr<Qit::GenericIf> const g =
          Qit::QitType::newInstance("KeldaL2::L2TableReadReq", Qit::GenericIf::List(std::move(items)));
      return std::string(Qit::valueToStrep(g->valueAs<L2TableReadReq>()));
    });
  };
  Qit::Ptr<Qit::GenericIf> const kind = v(L2TableReadReq::showMacTblDiff);
  Qit::Ptr<Qit::GenericIf> const mod = v(KeldaCentral::ModId(5));
  Qit::Ptr<Qit::GenericIf> const id = v(Qit::U64(77));
  // Either no argument or exactly three are accepted. With one or two, the error names the first
  // input that is missing: a kind alone fails on modId, a kind and module fail on id. A fourth
  // argument is refused even though the request does have a socket, because the socket cannot be
  // given at construction.
  struct Made {
    Items args;
    std::string result;
  } const made[] = {
      {{},
       "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'readReqInvalid', 'modId': 64, 'id': 0, 'socket': "
       "0})"},
      {{kind, mod, id},
       "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'showMacTblDiff', 'modId': 5, 'id': 77, 'socket': "
       "0})"},
      {{kind}, "type mismatch: modId"},
      {{kind, mod}, "type mismatch: id"},
      {{kind, mod, id, v(Qit::U32(9))}, "unexpected argument for L2TableReadReq"},
  };
  for (Made const& m : made) EXPECT_EQ(make(m.args), m.result) << m.args.size() << " arguments";
  // Tools name the request and its kind by their short names too.
  for (char const* name : {"L2TableReadReq", "L2TableReadReqType"})
    EXPECT_NE(Qit::QitType::type(name), nullptr) << name;
  EXPECT_EQ(
      Qit::valueToStrep(Qit::QitType::newInstance("L2TableReadReq", Qit::GenericIf::List({kind, mod, id}))
                            ->valueAs<L2TableReadReq>()),
      "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'showMacTblDiff', 'modId': 5, 'id': 77, 'socket': "
      "0})");

  // All the accesses below work on this one object, so a socket written by one row is seen by the
  // rows after it.
  Qit::Ptr<Qit::GenericIf> const g =
      Qit::genericIfValue(L2TableReadReq(L2TableReadReq::showMacTblDiff, 5, 77));
  // An operation that returns nothing, as a set does, is reported as "done". A read gives the
  // value's own representation, which is why the kind appears in quotes and the numbers do not.
  auto op = [&](char const* name, unsigned o, Qit::Ptr<Qit::GenericIf> const& value) {
    return outcome([&] {
      Qit::Ptr<Qit::GenericIf> const r = g->attributeOp(Op(g->attributeId(name), o), nullptr, value);
      return r ? std::string(r->strRep()) : std::string("done");
    });
  };
  // The order of the rows matters: the socket reads 0, is set to 9, then reads 9. The refused sets
  // show that the kind, module and id are fixed once the request exists.
  struct Access {
    char const* name;
    unsigned op;
    Qit::Ptr<Qit::GenericIf> value;
    std::string result;
  } const accesses[] = {
      {"reqType", Op::read, nullptr, "'showMacTblDiff'"},
      {"modId", Op::read, nullptr, "5"},
      {"id", Op::read, nullptr, "77"},
      {"socket", Op::read, nullptr, "0"},
      {"socket", Op::set, v(Qit::U32(9)), "done"},
      {"socket", Op::read, nullptr, "9"},
      {"reqType", Op::set, kind, "operation 128 not supported by attribute reqType"},
      {"modId", Op::set, mod, "operation 128 not supported by attribute modId"},
      {"id", Op::set, id, "operation 128 not supported by attribute id"},
  };
  for (Access const& a : accesses) EXPECT_EQ(op(a.name, a.op, a.value), a.result) << a.name << " " << a.op;
}

class ReaderTest : public ReadWorld {
 protected:
  // Each call takes a fresh transaction id from the reader, even if the request is never queued.
  // The socket stays 0 for requests that write no report, such as recoveries.
  L2TableReadReq req(L2TableReadReq::L2TableReadReqType t, std::uint32_t modId, std::uint32_t socket = 0) {
    L2TableReadReq r(t, modId, reader().createTransactionId());
    r.socketIs(socket);
    return r;
  }
};

// Timer state is the evidence here: a minimum time of infinity means that no review is pending, so
// an idle reader costs no wake-ups.
TEST_F(ReaderTest, AnIdleReaderArmsNothingAndAClosingRequestAnswersAtOnce) {
  EXPECT_EQ(reader().state(), L2TableReadSm::l2TableReadSmIdle);
  EXPECT_EQ(reader().l2TableReadTimer()->timeMin(), Qit::infinity);
  // Ids start at 1, which leaves 0 as the value of a transaction id that has not been written yet.
  // Writing 0 again is therefore no change and must not arm the timer.
  EXPECT_EQ(reader().createTransactionId(), 1u);
  EXPECT_EQ(reader().createTransactionId(), 2u);
  // The stored value requests nothing; a new one a review 10 ms later.
  reader().readTransactionIdIs(0);
  EXPECT_EQ(reader().l2TableReadTimer()->timeMin(), Qit::infinity);
  // This value differs from the stored one, so it schedules a review, unlike the write before it.
  reader().doneTransactionIdIs(1);
  EXPECT_DOUBLE_EQ(reader().l2TableReadTimer()->timeMin(), Qit::now() + 0.01);
  run(0.1);
  EXPECT_EQ(reader().l2TableReadTimer()->timeMin(), Qit::infinity);  // stopped again

  Pair p;
  // With no module request before it, the closing request has no rows to report and writes just
  // the opening and closing brackets.
  reader().newReqIs(req(L2TableReadReq::showMacTblDiff, 64, p.near()));
  run(0.02);
  // readAll blocks until end of file, so it can only return once the reader has closed the near
  // end. Call it only after the clock has run far enough for the closing request to be handled.
  EXPECT_EQ(p.readAll(), "[\n]\n");  // the reader closed its end
  EXPECT_EQ(reader().state(), L2TableReadSm::l2TableReadSmIdle);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
}

// The queue is served one request at a time, so a read that never completes would hold up
// everything behind it. The time-out has to free the head without disturbing the recovery that
// waits.
TEST_F(ReaderTest, ADebugReadThatNeverCompletesIsDroppedAfterMoreThanThirtySecondsWhileARecoveryWaits) {
  Module& a = insert(1, 2);
  put(a, 4, {.mac = 1, .module = 1, .port = 5});
  Pair p;
  // Exactly one completion is lost, so the debug read hangs while the recovery's own batches
  // complete normally afterwards.
  a.chip.faults().loseCompletionsIs(1);  // the debug read's batch never completes
  reader().newReqIs(req(L2TableReadReq::showMacTblMissing, 1, p.near()));
  reader().newReqIs(req(L2TableReadReq::recoverFromHw, 1));
  run(0.05);
  EXPECT_EQ(reader().state(), L2TableReadSm::l2TableReadSmReading);
  // The 30 s are counted from the moment the reader entered the reading state, not from when the
  // request was queued, so the limits below are taken from that time.
  double const sent = reader().enterStateTime();
  // The limit is strict: at sent + 30.0 both requests are still queued, and by sent + 30.02 the
  // first has gone. Advancing to absolute times keeps the two checks on either side of the
  // boundary.
  Qit::activityManager()->advanceTo(sent + 30.0);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 2u);  // at exactly 30 s not yet
  Qit::activityManager()->advanceTo(sent + 30.02);
  // An assertion rather than an expectation, because the next line reads the head of the queue and
  // needs one to be there.
  ASSERT_EQ(reader().l2TableReadReqQueueSize(), 1u);  // dropped; the recovery is being read
  EXPECT_EQ(reader().l2TableReadReqQueueHead().reqType(), L2TableReadReq::recoverFromHw);
  run(0.5);
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
  EXPECT_EQ(stage(1), KeldaL2::StagedModId::initialized);
  EXPECT_EQ(shadowEntry(1).port(), 5);
  // Nothing was written to the dropped request's socket.
  char c;
  // MSG_DONTWAIT keeps the test from hanging. The result -1 means no data and no end of file
  // either: a closed near end would give 0.
  EXPECT_EQ(::recv(p.fds[1], &c, 1, MSG_DONTWAIT), -1);
}

TEST_F(ReaderTest, RemovingAModuleDropsItsReadAndTheNextRequestGoesOn) {
  insert(1, 2);
  Module& b = insert(2, 2);
  // Only module 2 holds the MAC, so its appearance in the shadow can come from no other read than
  // module 2's.
  put(b, 4, {.mac = 1, .module = 2, .port = 5});
  reader().newReqIs(req(L2TableReadReq::recoverFromHw, 1));
  reader().newReqIs(req(L2TableReadReq::recoverFromHw, 2));
  // Just past the 10 ms review delay: module 1's read has been sent but has not completed, which
  // is the state in which the removal must work.
  run(0.011);
  ASSERT_EQ(reader().state(), L2TableReadSm::l2TableReadSmReading);
  remove(1);
  reader().handleL2TableReadReq();  // as the helper does after removing a module
  run(0.5);
  EXPECT_EQ(stage(2), KeldaL2::StagedModId::initialized);
  EXPECT_EQ(shadowEntry(1).bitmap(), bit(2));  // module 2 became the reference
}

TEST_F(ReaderTest, ComparisonReportsGiveOneRowPerKeyOverAllModulesAndCloseTheSocket) {
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  auto tbl = helper->macTblShadow()->tbl();
  // Writes one software entry into the shadow, giving it the interface name that the port map
  // below gives for the same port, so that the interface agrees whenever port and module do.
  auto sw = [&](std::uint64_t n, std::uint8_t port, std::uint8_t module, bool isStatic = false) {
    KeldaL2::MacEntry e(HelperTest::key(n));
    e.validIs(1);
    e.intfIdIs(Nexo::IntfId("Ethernet" + std::to_string(port)));
    e.portIs(port);
    e.modIdIs(module);
    e.staticEntryIs(isStatic ? 1 : 0);
    e.entryTypeIs(Bridging::EntryType(isStatic ? 4 : 0));
    e.staleIs(1);  // software bookkeeping: never a difference
    e.bitmapIs(bit(1) | bit(2));
    tbl->macEntryIs(e);
  };
  // A chip entry holds only a port and a module, while a software entry also names an interface.
  // The map covers every port of module 1 that the entries below use.
  for (std::uint16_t port : {1, 5, 6, 7, 8, 9})
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, port),
                                     Nexo::IntfId("Ethernet" + std::to_string(port)));
  // MAC 1 is the same everywhere and belongs in neither report. MAC 2 differs on both modules, and
  // MAC 3 is in software alone.
  sw(1, 5, 1);
  sw(2, 6, 1, true);
  sw(3, 7, 1);
  // The same MAC sits at the same slots on both modules here, but the expected rows name no slot:
  // they are keyed by VLAN and MAC.
  put(a, 10, {.mac = 1, .module = 1, .port = 5});
  put(a, 11, {.mac = 2, .module = 1, .port = 9, .isStatic = true});  // differs on A
  put(a, 12, {.mac = 4, .module = 1, .port = 1});                    // only on A
  put(b, 10, {.mac = 1, .module = 1, .port = 5});
  put(b, 11, {.mac = 2, .module = 1, .port = 8, .isStatic = true, .classId = 3});  // differs on B
  // 3 is on neither module; 4 is on A only.

  auto command = [&](L2TableReadReq::L2TableReadReqType t) {
    Pair p;
    // The requests of one command share a socket. The module requests collect their findings in
    // the mismatch table, and the request for module 64 must come last, because it writes the
    // report and closes the socket.
    for (std::uint32_t m : {1u, 2u}) reader().newReqIs(req(t, m, p.near()));
    reader().newReqIs(req(t, 64, p.near()));
    run(1.0);
    // The table must be empty after each command, or the rows of the first report would leak into
    // the second one.
    EXPECT_EQ(reader().mismatchEntryTableSize(), 0u);
    return p.readAll();
  };
  std::string const diff = command(L2TableReadReq::showMacTblDiff);
  // MAC 2 gives a single row: software has port 6, chip1 has port 9, and chip2 has port 8 with
  // class id 3. MAC 3, which no chip holds, and MAC 4, which software lacks, give no row, since a
  // difference needs the key on both sides.
  EXPECT_EQ(
      diff,
      "[\n{\n'vlan':10,'mac':'" + mac(2).displayString() +
          "','swentry':' static port=6 mod=1','hwentries':'chip1 :  static port=9 mod=1,chip2 :  static "
          "port=8 mod=1 classId=3,'},\n]\n");
  std::string const missing = command(L2TableReadReq::showMacTblMissing);
  // For a key that software has, 'modules' lists the modules that lack it. MAC 3 is on neither, so
  // both are named.
  EXPECT_NE(missing.find("{\n'vlan':10,'mac':'" + mac(3).displayString() +
                         "','inSw':'Y','modules':'chip1,chip2,'},\n"),
            std::string::npos)
      << missing;
  // For a key that software lacks, the list has the opposite sense: it names the modules that do
  // hold it. MAC 4 is on module 1 only, so the row says chip1 and not chip2.
  EXPECT_NE(
      missing.find("{\n'vlan':10,'mac':'" + mac(4).displayString() + "','inSw':'N','modules':'chip1,'},\n"),
      std::string::npos)
      << missing;
  EXPECT_EQ(missing.find(mac(1).displayString()), std::string::npos);
}

// A chip entry holds only whether its type is configured (its static bit): a software entry of any type
// that the chip holds as written answers no row, a real difference of the chip's entry still does.
TEST_F(ReaderTest, TheDifferenceReportComparesTheEntryTypeAsTheChipHoldsIt) {
  Module& a = insert(1, 2);
  // Every entry in this test uses port 5 of module 1, so a row can only come from the static bit
  // or the class id.
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, 5), Nexo::IntfId("Ethernet5"));
  // Cases 1 to 5 cover configured and learned types whose static bit agrees with the chip, though
  // several types share one bit value. Case 6 is configured in software but not static on the
  // chip, and case 7 agrees on the static bit but has class id 4 instead of 0.
  struct Case {
    std::uint64_t mac;
    Bridging::EntryType type;  // software's
    HwEntry chip;              // what the chip holds
    bool row;
  } const cases[] = {
      {1, Bridging::configuredRemoteMac, {.mac = 1, .module = 1, .port = 5, .isStatic = true}, false},
      {2, Bridging::configuredSecureMac, {.mac = 2, .module = 1, .port = 5, .isStatic = true}, false},
      {3, Bridging::learnedRemoteMac, {.mac = 3, .module = 1, .port = 5}, false},
      {4, Bridging::learnedDynamicMac, {.mac = 4, .module = 1, .port = 5}, false},
      {5, Bridging::configuredStaticMac, {.mac = 5, .module = 1, .port = 5, .isStatic = true}, false},
      // Changed behind the agent: the static bit lost, another class id.
      {6, Bridging::configuredRemoteMac, {.mac = 6, .module = 1, .port = 5}, true},
      {7,
       Bridging::configuredRemoteMac,
       {.mac = 7, .module = 1, .port = 5, .isStatic = true, .classId = 4},
       true},
  };
  auto tbl = helper->macTblShadow()->tbl();
  std::uint32_t slot = 10;
  for (auto const& c : cases) {
    KeldaL2::MacEntry e(HelperTest::key(c.mac));
    e.validIs(1);
    e.intfIdIs(Nexo::IntfId("Ethernet5"));
    e.portIs(5);
    e.modIdIs(1);
    e.entryTypeIs(c.type);
    // The static flag follows from the type: 1 for configured types and 0 for learned ones. This
    // is the one part of the type that put() can write to the chip as well.
    e.staticEntryIs(Bridging::isEntryTypeConfigured(c.type) ? 1 : 0);
    e.bitmapIs(bit(1));
    tbl->macEntryIs(e);
    put(a, slot++, c.chip);
  }
  Pair p;
  reader().newReqIs(req(L2TableReadReq::showMacTblDiff, 1, p.near()));
  reader().newReqIs(req(L2TableReadReq::showMacTblDiff, 64, p.near()));
  run(1.0);
  std::string const diff = p.readAll();
  for (auto const& c : cases) {
    // The quotes and field name are part of the search text, so a MAC is found only as the key of
    // a row.
    std::string const row = "'mac':'" + mac(c.mac).displayString() + "'";
    EXPECT_EQ(diff.find(row) != std::string::npos, c.row) << c.mac << "\n" << diff;
  }
  // Case 6 spelled out: both sides have port 5 and module 1, and the missing word "static" on the
  // chip's side is the whole difference.
  EXPECT_NE(diff.find("'swentry':' static port=5 mod=1','hwentries':'chip1 :  port=5 mod=1,'"),
            std::string::npos)
      << diff;
}

// The shadow is sized by the first module's (larger) table; a second module of a smaller table is read
// to its own end only, and the comparisons never see the first module's entries that lie past it in the
// read cache.
TEST_F(ReaderTest, AModuleOfASmallerTableIsComparedOnItsOwnEntriesOnly) {
  // The larger model has to go in first, because insert() creates the shadow from the first
  // module's model and the second one then shares it.
  Module& big = insert(1, 5);
  Module& small = insert(2, 8);
  auto const smallRec = KeldaL2::L2MemRegInfo::memRegParam(8, KeldaL2::l2Entry);
  // The smaller table's last slot is maxEntries - 1, so this slot lies 64 past its first missing
  // one. The assertion after it makes sure the slot still exists in the larger table.
  std::uint32_t const past = smallRec->maxEntries() + 64;
  ASSERT_LT(past, tableSize());
  for (std::uint16_t port : {5, 6})
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, port),
                                     Nexo::IntfId("Ethernet" + std::to_string(port)));
  auto tbl = helper->macTblShadow()->tbl();
  // MAC 1 is on port 5 and marked as held by both modules, MAC 2 is on port 6 and marked as held
  // by module 1 only.
  for (std::uint64_t n : {1u, 2u}) {
    KeldaL2::MacEntry e(HelperTest::key(n));
    e.validIs(1);
    e.intfIdIs(Nexo::IntfId(n == 1 ? "Ethernet5" : "Ethernet6"));
    e.portIs(static_cast<std::uint8_t>(n == 1 ? 5 : 6));
    e.modIdIs(1);
    e.bitmapIs(bit(1) | (n == 1 ? bit(2) : 0));
    tbl->macEntryIs(e);
  }
  // Both of module 1's entries lie past the end of module 2's table. Module 1 is read first, so
  // they are still in the read cache when module 2's shorter read is compared.
  put(big, past, {.mac = 1, .module = 1, .port = 5});
  put(big, past + 1, {.mac = 2, .module = 1, .port = 6});  // on the big module only
  put(small, 10, {.mac = 1, .module = 1, .port = 5});

  auto command = [&](L2TableReadReq::L2TableReadReqType t) {
    Pair p;
    for (std::uint32_t m : {1u, 2u}) reader().newReqIs(req(t, m, p.near()));
    reader().newReqIs(req(t, 64, p.near()));
    run(1.0);
    return p.readAll();
  };
  // MAC 1 agrees on both modules although it sits at different slots, and MAC 2 agrees on the one
  // module that has it, so no difference is reported.
  EXPECT_EQ(command(L2TableReadReq::showMacTblDiff), "[\n]\n");
  // This row would vanish if the comparison ran on to module 1's leftover entries, as MAC 2 would
  // then seem present on chip2. It also shows that a module is named even when the software
  // entry's bitmap does not include it.
  EXPECT_EQ(command(L2TableReadReq::showMacTblMissing),
            "[\n{\n'vlan':10,'mac':'" + mac(2).displayString() + "','inSw':'Y','modules':'chip2,'},\n]\n");
}

TEST_F(ReaderTest, AHardwareListingReadsNoTableAndWritesEachModulesListingThenCloses) {
  // The module information is entered in the shared data as each module is inserted. The listing
  // titles below carry the chip names from it.
  for (std::uint32_t m : {1u, 2u}) fcsd->modInfoCacheIs(KeldaCentral::ModId(m), insert(m, 2).info);
  // The entry goes into the shadow only and nothing is put in either chip's table, so the rows
  // found below must come from software.
  KeldaL2::MacEntry e(HelperTest::key(1));
  e.validIs(1);
  e.staticEntryIs(1);
  helper->macTblShadow()->tbl()->macEntryIs(e);
  Pair p;
  for (std::uint32_t m : {1u, 2u}) reader().newReqIs(req(L2TableReadReq::showMacTblHwAll, m, p.near()));
  reader().newReqIs(req(L2TableReadReq::showMacTblHwAll, 64, p.near()));
  run(1.0);
  std::string const out = p.readAll();
  std::string::size_type const first = out.find("Switch chip1 Mac Table");
  std::string::size_type const second = out.find("Switch chip2 Mac Table");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  // The listings appear in the order in which the requests were queued.
  EXPECT_LT(first, second);
  std::string const row = "   10  " + HelperTest::key(1).macAddr().stringValue() + "   STATIC";
  EXPECT_NE(out.find(row, first), std::string::npos) << out;
  EXPECT_NE(out.find(row, second), std::string::npos) << out;
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 0u);
}

TEST_F(ReaderTest, EntryTextsOfTheRows) {
  KeldaL2::MacEntry e(HelperTest::key(1));
  // An entry that is not valid gives this text alone, whatever else it holds.
  EXPECT_EQ(KeldaL2::macEntryToString(e), " Invalid Entry");
  e.validIs(1);
  e.portIs(3);
  e.modIdIs(64);
  EXPECT_EQ(KeldaL2::macEntryToString(e), " port=3 mod=64");
  // A discard takes the place of the destination: port 3 and module 64 are still set but no longer
  // appear, while the class id is added after it.
  e.dstDiscardIs(1);
  e.classIdIs(2);
  EXPECT_EQ(KeldaL2::macEntryToString(e), " dstDiscard classId=2");
  // The lowest bit of the first octet, 0x01, makes this a multicast address. Its text then gives
  // the multicast id, and the discard flag set below does not show.
  KeldaL2::MacEntry m(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x010000000001ull), Bridging::VlanId(5)));
  m.validIs(1);
  m.dstDiscardIs(1);
  m.mcIdIs(7);
  // The word "static" comes from the entry type here, since the static flag itself is never set on
  // this entry.
  m.entryTypeIs(Bridging::EntryType(4));
  EXPECT_EQ(KeldaL2::macEntryToString(m), " static mcastId=7");
  KeldaL2::MacEntry t(HelperTest::key(2));
  t.validIs(1);
  // For a trunk entry the trunk id replaces the port and module.
  t.trunkPortIs(1);
  t.trunkIdIs(12);
  EXPECT_EQ(KeldaL2::macEntryToString(t), " trunkId=12");
}

TEST_F(ReaderTest, ByNameARequestIsQueuedAndAWrittenIdWakesTheReader) {
  Qit::Ptr<Qit::GenericIf> gi = Qit::genericIf(helper->l2TableReadSm());
  Pair p;
  Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List();
  // A closing request with a real socket, so that the output read near the end proves that this
  // request was the one queued and served.
  args->itemIs(Qit::genericIfValue(req(L2TableReadReq::showMacTblMissing, 64, p.near())));
  gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("newReqIs"), 0), nullptr,
                  Qit::Ptr<Qit::GenericIf>(args.ptr()));
  // The clock has not run since the call, so the request is still waiting.
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 1u);
  // A missing or mistyped argument names it; nothing is queued.
  auto refusal = [&](char const* name, std::vector<Qit::Ptr<Qit::GenericIf>> args) -> std::string {
    try {
      gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId(name), 0), nullptr,
                      new Qit::GenericIf::List(std::move(args)));
      return "accepted";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const key =
      v(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(1), Bridging::VlanId(10)));
  Qit::Ptr<Qit::GenericIf> const entry = v(KeldaL2::MacEntry());
  // Making this request uses up a transaction id but queues nothing.
  Qit::Ptr<Qit::GenericIf> const readReq = v(req(L2TableReadReq::showMacTblDiff, 64));
  // Arguments are checked in order and the first unfit one is named, with a missing argument
  // reported like a mistyped one. The updateMismatchEntryDiff rows show the order key, modId,
  // swEntry, hwEntry: with one entry given, the error is about hwEntry. Some calls take the module
  // as a plain U32, while buildL2xHardwareShadow refuses one.
  struct Refused {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    char const* error;
  } const refused[] = {
      {"enterState", {}, "type mismatch: state"},
      {"enterState", {v(true)}, "type mismatch: state"},
      {"insertSchanReadReq", {}, "type mismatch: req"},
      {"insertSchanReadReq", {v(Qit::U32(1))}, "type mismatch: req"},
      {"handleL2TableReadResult", {v(true)}, "type mismatch: req"},
      {"handleL2TableReadResult", {readReq, v(true)}, "unexpected argument for handleL2TableReadResult"},
      {"newReqIs", {}, "type mismatch: req"},
      {"newReqIs", {v(Qit::U32(1))}, "type mismatch: req"},
      {"updateMismatchEntryMissing", {key, v(true)}, "type mismatch: modId"},
      {"updateMismatchEntryMissing", {key, v(Qit::U32(1)), v(Qit::U32(1))}, "type mismatch: inSw"},
      {"updateMismatchEntryMissing", {v(true)}, "type mismatch: key"},
      {"updateMismatchEntryDiff", {key, v(Qit::U32(1)), entry}, "type mismatch: hwEntry"},
      {"updateMismatchEntryDiff", {key, v(Qit::U32(1)), v(true), entry}, "type mismatch: swEntry"},
      {"updateMismatchEntryDiff", {key, v(true)}, "type mismatch: modId"},
      {"handleSchanResult", {}, "type mismatch: id"},
      {"handleSchanResult", {v(true)}, "type mismatch: id"},
      {"handleSchanResult", {v(Qit::U64(1)), v(true)}, "unexpected argument for handleSchanResult"},
      {"scheduleReview", {v(true)}, "type mismatch: t"},
      {"scheduleReview", {v(1.0), v(1.0)}, "unexpected argument for scheduleReview"},
      {"buildIndex", {v(true)}, "type mismatch: modId"},
      {"analyzeMacTableDiff", {v(Qit::U32(9))}, "type mismatch: modId"},
      {"analyzeMacTableMissing", {v(true), v(Qit::U32(1))}, "type mismatch: socket"},
      {"buildL2xHardwareShadow", {}, "type mismatch: modId"},
      {"buildL2xHardwareShadow", {v(Qit::U32(1))}, "type mismatch: modId"},
  };
  for (Refused const& r : refused)
    EXPECT_EQ(refusal(r.op, r.args), r.error) << r.op << " of " << r.args.size();
  // The references read as the objects; only the multicast helper is replaced, and only by one.
  using Op = Qit::GenericIf::AttributeOp;
  // Tells apart a reference to an object, a plain value and no result, because the objects
  // themselves have no text worth comparing. A null reference reads as "none", and so does a set
  // that succeeds.
  auto access = [&](char const* name, unsigned op, Qit::Ptr<Qit::GenericIf> const& value) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const r = gi->attributeOp(Op(gi->attributeId(name), op), nullptr, value);
      return r ? std::string(r->obj() ? "object" : "value") : std::string("none");
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  // The multicast helper can be set, but only to a helper or to null. Passing gi checks that an
  // object of another type is refused, not just a plain value.
  struct Access {
    char const* name;
    unsigned op;
    Qit::Ptr<Qit::GenericIf> value;
    char const* result;
  } const accesses[] = {
      {"macHelper", Op::read, nullptr, "object"},
      {"macHelper", Op::set, nullptr, "operation 128 not supported by attribute macHelper"},
      {"timerWheel", Op::read, nullptr, "object"},
      {"timerWheel", Op::set, nullptr, "operation 128 not supported by attribute timerWheel"},
      {"l2TableReadTimer", Op::read, nullptr, "object"},
      {"l2TableReadTimer", Op::set, nullptr, "operation 128 not supported by attribute l2TableReadTimer"},
      {"buf", Op::read, nullptr, "value"},
      {"buf", Op::set, v(Qit::U64(0)), "operation 128 not supported by attribute buf"},
      {"mcastHelper", Op::read, nullptr, "none"},
      {"mcastHelper", Op::set, v(true), "type mismatch: mcastHelper"},
      {"mcastHelper", Op::set, gi, "type mismatch: mcastHelper"},
      {"mcastHelper", Op::set, nullptr, "none"},
  };
  for (Access const& a : accesses)
    EXPECT_EQ(access(a.name, a.op, a.value), a.result) << a.name << " " << a.op;
  EXPECT_EQ(reader().mcastHelper(), nullptr);
  // Called without an argument, scheduleReview falls back to the 10 ms delay checked on the next
  // line.
  EXPECT_EQ(TestSupport::callByName(gi, "scheduleReview", {}), "done");
  EXPECT_DOUBLE_EQ(reader().l2TableReadTimer()->timeMin(), Qit::now() + 0.01);
  // Still only the request from the start of the test: none of the refused calls above queued
  // anything.
  EXPECT_EQ(reader().l2TableReadReqQueueSize(), 1u);
  run(0.02);
  EXPECT_EQ(p.readAll(), "[\n]\n");
  // Operation 128 is the set operation, as the refusals above show for Op::set. The value 9 is new
  // to the reader, so the write arms the timer; rewriting the stored value would not.
  gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("doneTransactionId"), 128), nullptr,
                  Qit::genericIfValue(Qit::U64(9)));
  EXPECT_EQ(reader().doneTransactionId(), 9u);
  EXPECT_DOUBLE_EQ(reader().l2TableReadTimer()->timeMin(), Qit::now() + 0.01);
}

TEST_F(ReaderTest, AnInvalidRequestKindStopsTheAgent) {
  // The request goes straight to the result handler, past the queue, so the assertion tested is
  // the handler's own check of the request kind.
  EXPECT_QIT_ASSERT(reader().handleL2TableReadResult(L2TableReadReq(L2TableReadReq::readReqInvalid, 1, 3)),
                    "unknown L2Table read request");
}

}  // namespace
