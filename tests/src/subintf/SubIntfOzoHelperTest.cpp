// The sub-interface helper: each parent kind's translations and bookkeeping on chips with and without VFI
// forwarding, the answers from the managers' status records, and the verification of what an add left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "src/subintf/helpers/SubIntfWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using namespace SubIntfTest;
using KeldaCentral::PortVlanKey;
using KeldaL2::PortVlanXlateConfig;
using KeldaL2::PortVlanXlateStatus;
using OzoTypes::TableAddStatus;

// A row adds the mapping between tag 100 and internal VLAN 1006 under one parent and reads back
// both directions. The ingress record is keyed by the tag and yields 1006; the egress record is
// keyed by the internal VLAN and yields 100. A member port without VFI forwarding therefore reads
// 0 and 100: no ingress record of its own, but an egress one.
TEST(SubIntfOzoHelper, eachParentKindGetsItsTranslationsAndBookkeeping) {
  struct Row {
    char const* what;
    bool vfi;
    Nexo::IntfId intf;
    bool member;
    Qit::U16 in, out;  // the translations written on `intf` (0: none)
    // Whether the parent gets a reference entry and a place in the VT port list. The two go
    // together, so one flag covers both checks; the port-channel rows expect neither.
    bool bookkeeping;
  };
  Row const rows[] = {
      {"port", false, eth3, false, 1006, 100, true},
      {"port, VFI forwarding", true, eth3, false, 1006, 100, true},
      {"member", false, eth3, true, 0, 100, true},
      {"member, VFI forwarding", true, eth3, true, 0, 0, true},
      {"port-channel", false, po1, false, 1006, 0, false},
      {"port-channel, VFI forwarding", true, po1, false, 1006, 100, false},
      {"port-channel passed as a member", false, po1, true, 1006, 0, false},
      {"port-channel passed as a member, VFI forwarding", true, po1, true, 1006, 0, false},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    // The constructor sets the chip's VFI forwarding attribute, so a new world gives the row its
    // chip kind as well as empty records.
    World w(r.vfi);
    // The fourth argument marks a member port, the fifth a port-channel. The rows that pass
    // Port-Channel1 as a member leave the fifth false, and with VFI forwarding that costs them the
    // egress record.
    EXPECT_EQ(w.helper->addTagToVlanMap(r.intf, 1006, 100, r.member, !r.member && r.intf == po1),
              OzoTypes::tableAddSuccess);
    EXPECT_EQ(w.in(r.intf, 100), r.in);
    EXPECT_EQ(w.out(r.intf, 1006), r.out);
    EXPECT_EQ(w.refs(r.intf), r.bookkeeping ? 1 : -1);
    EXPECT_EQ(w.listed(r.intf), r.bookkeeping);
    // Verification reports through an assertion, so returning normally is the check. It has to run
    // between the add and the delete, while the records exist.
    w.helper->handleVerify(r.intf, 1006, 100, r.member, false);
    // The two flags come in the opposite order to the add: port-channel fourth, member fifth. Both
    // are bool, so a swap would compile unnoticed.
    w.helper->deleteTagToVlanMap(r.intf, 1006, 100, false, r.member);
    EXPECT_EQ(w.in(r.intf, 100), 0);
    EXPECT_EQ(w.out(r.intf, 1006), 0);
    EXPECT_EQ(w.refs(r.intf), -1);
    // The size covers the whole list, so an entry left under a parent other than the row's own
    // would show too.
    EXPECT_EQ(w.vt->portListSize(), 0u);
  }
}

TEST(SubIntfOzoHelper, theReferenceCountFollowsTheInternalVlansOfAParent) {
  World w(false);
  Qit::CapturingTraceSink sink;
  // The level is set by a static call and would outlast this test, so it is switched off below
  // before the messages are compared. The checks in between are EXPECTs, which carry on after a
  // failure and still reach that line.
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, true);
  EXPECT_EQ(w.helper->addTagToVlanMap(eth3, 1006, 100, false, false), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.in(eth3, 100), 1006);
  EXPECT_EQ(w.out(eth3, 1006), 100);
  EXPECT_EQ(w.refs(eth3), 1);
  EXPECT_TRUE(w.vt->portList(eth3));
  EXPECT_EQ(w.helper->addTagToVlanMap(eth3, 1007, 200, false, false), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.refs(eth3), 2);
  // The same mapping again: the records are rewritten unchanged (no manager runs) and the count stays.
  int const writes = w.m.ingressWrites;
  EXPECT_EQ(w.helper->addTagToVlanMap(eth3, 1007, 200, false, false), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.m.ingressWrites, writes);
  EXPECT_EQ(w.refs(eth3), 2);
  w.helper->deleteTagToVlanMap(eth3, 1006, 100, false, false);
  EXPECT_EQ(w.refs(eth3), 1);
  EXPECT_TRUE(w.listed(eth3));
  // Removing the last VLAN takes the whole entry away: the count goes 2, 1, then reads -1 (no
  // entry) rather than 0, and the parent leaves the list at the same moment.
  w.helper->deleteTagToVlanMap(eth3, 1007, 200, false, false);
  EXPECT_EQ(w.refs(eth3), -1);
  EXPECT_FALSE(w.listed(eth3));
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, false);
  // The slice is signalled at the two edges of the count, on the first add and on the last delete.
  // The second add traces its count alone, and the last delete traces the signal instead of a
  // count of 0.
  std::vector<std::string> const expected = {
      "addTagToVlanMap signal parent intf to slice Ethernet3",
      "addTagToVlanMap parent intf refCountInc Ethernet3 count: 1",
      "addTagToVlanMap parent intf refCountInc Ethernet3 count: 2",
      "addTagToVlanMap mapping already present for this vlan. 1007 intfId: Ethernet3",
      "deleteTagToVlanMap parent intf refCountDec Ethernet3 count: 1",
      "deleteTagToVlanMap signal parent intf del to slice Ethernet3",
  };
  std::vector<std::string> seen;
  // Lines that match no expected text are dropped, so other traces at this level do no harm. A
  // missing, repeated or reordered expected line still makes the vectors differ.
  for (std::string const& line : sink.messages("KeldaL2SubIntfSm")) {
    for (std::string const& e : expected) {
      if (line == e) seen.push_back(line);
    }
  }
  EXPECT_EQ(seen, expected);
}

// The add works in steps: parent ready, ingress written and its status read, then egress written
// and its status read. The expected records show where it stopped: 0 and 0 before the first write,
// 1006 and 0 after the ingress, 1006 and 100 after the egress. An add that fails does not undo the
// earlier steps.
TEST(SubIntfOzoHelper, theAnswerComesFromTheStatusRecords) {
  struct Row {
    char const* what;
    Nexo::IntfId intf;
    bool notPlaced;
    // Ignored when the add stops before the egress step. The row cast from 7 shows that a status
    // outside the handled ones answers not ready, not hardware failure.
    KeldaL2::hwProgramStatusType egr;
    // The manager leaves no status during the write. The two directions answer differently: a
    // missing ingress status is a hardware failure, a missing egress status is not ready.
    bool lateIngress, lateEgress;
    TableAddStatus answer;
    Qit::U16 in, out;
  };
  Row const rows[] = {
      {"parent's module absent: nothing written", eth9, false, KeldaL2::vlanXlateSuccess_, false, false,
       OzoTypes::tableAddNotReady, 0, 0},
      {"ingress not placed: no egress", eth4, true, KeldaL2::vlanXlateSuccess_, false, false,
       OzoTypes::tableAddHwFailure, 1006, 0},
      {"egress failed: the ingress stays", eth4, false, KeldaL2::vlanXlateFailure_, false, false,
       OzoTypes::tableAddHwFailure, 1006, 100},
      {"no egress port group", eth4, false, KeldaL2::vlanXlateEgrPortToPgIdfull_, false, false,
       OzoTypes::tableAddPortGroupFull, 1006, 100},
      {"unknown egress status", eth4, false, KeldaL2::hwProgramStatusType(7), false, false,
       OzoTypes::tableAddNotReady, 1006, 100},
      {"no ingress status inside the write", eth4, false, KeldaL2::vlanXlateSuccess_, true, false,
       OzoTypes::tableAddHwFailure, 1006, 0},
      {"no egress status inside the write", eth4, false, KeldaL2::vlanXlateSuccess_, false, true,
       OzoTypes::tableAddNotReady, 1006, 100},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    World w(false);
    // Keyed by the tag, because the ingress double looks up the VLAN of the key, while the two
    // sets below are keyed by interface name.
    if (r.notPlaced) w.m.notPlaced.insert(100);
    if (r.lateIngress) w.m.late.insert(r.intf.stringValue());
    if (r.lateEgress) w.m.egrLate.insert(r.intf.stringValue());
    w.m.egrResult = r.egr;
    EXPECT_EQ(w.helper->addTagToVlanMap(r.intf, 1006, 100, false, false), r.answer);
    EXPECT_EQ(w.in(r.intf, 100), r.in);
    EXPECT_EQ(w.out(r.intf, 1006), r.out);
    EXPECT_EQ(w.refs(r.intf), -1) << "a failed add leaves no bookkeeping";
    EXPECT_FALSE(w.listed(r.intf));
    // The delete of a mapping whose add never completed removes the translations and nothing else.
    w.helper->deleteTagToVlanMap(r.intf, 1006, 100, false, false);
    EXPECT_EQ(w.in(r.intf, 100), 0);
    EXPECT_EQ(w.out(r.intf, 1006), 0);
  }
}

TEST(SubIntfOzoHelper, verificationChecksWhatTheAddLeft) {
  World w(false);
  ASSERT_EQ(w.helper->addTagToVlanMap(eth3, 1006, 100, false, false), OzoTypes::tableAddSuccess);
  w.helper->handleVerify(eth3, 1006, 100, false, false);
  // A record whose new VLAN differs passes: only presence and the hardware result count.
  w.m.config->portVlanXlateConfigIs(PortVlanXlateConfig(PortVlanKey(eth3, 100), 1999, false));
  // The write above ran the ingress double, which stored a new status with 1999 marked as placed,
  // so record and result are both present here.
  w.helper->handleVerify(eth3, 1006, 100, false, false);

  // Written straight into the status directory, past the double: the configuration stays while its
  // hardware result turns false.
  w.m.status->portVlanXlateStatusIs(PortVlanXlateStatus(PortVlanKey(eth3, 100), false, 1006, 0));
  EXPECT_QIT_ASSERT(w.helper->handleVerify(eth3, 1006, 100, false, false), "pvxStatus.hwProgramStatus()");
  // The egress double drops the status along with the configuration, so neither egress record is
  // left.
  w.m.egrConfig->egrPortVlanXlateConfigDel(PortVlanKey(eth3, 1006));
  // Called directly because the ingress status above is still false and handleVerify covers that
  // direction too. The VLAN that keys the record comes first: internal then tag here, tag then
  // internal in the ingress call below.
  EXPECT_QIT_ASSERT(w.helper->verifyEgressVlanMapping(eth3, false, 1006, 100, false),
                    "egrPvxConfigDir->egrPortVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
  // A member port carries no ingress record.
  w.m.config->portVlanXlateConfigIs(PortVlanXlateConfig(PortVlanKey(eth4, 100), 1006, false));
  // The true flag turns the presence check into an absence check. The record was planted by hand,
  // since an add for a member writes none.
  EXPECT_QIT_ASSERT(w.helper->verifyIngressVlanMapping(eth4, true, 100, 1006, false),
                    "!pvxConfigDir->portVlanXlateConfigIteratorConst().isMemberOf( pvKey )");

  // A parent that is not ready skips the record checks, not the bookkeeping.
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 9, true);
  // Capturing starts before the call because the failure text, with the expression and the
  // interface, goes to stderr; reading it back ends the capture.
  testing::internal::CaptureStderr();
  EXPECT_QIT_ASSERT(w.helper->handleVerify(eth9, 1006, 100, false, false), "intf2IntVlanMap( intfId )");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed(intf2IntVlanMap( intfId )) Ethernet9\n");
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 9, false);
  auto const lines = sink.messages("KeldaL2SubIntfSm");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "verifyIngressVlanMapping Port not ready skipping verification: Ethernet9"),
            lines.end());
}

TEST(SubIntfOzoHelper, aBrokenBookkeepingStopsTheAgent) {
  World w(false);
  w.vt->portListIs(eth3, true);  // listed without an entry
  testing::internal::CaptureStderr();
  // With no reference entry for Ethernet3 the add takes itself for the first one, and a first add
  // requires that the parent is not listed yet.
  EXPECT_QIT_ASSERT(w.helper->addTagToVlanMap(eth3, 1006, 100, false, false),
                    "!vtPortStatus->portList( intfId )");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed(!vtPortStatus->portList( intfId )) Ethernet3\n");
}

TEST(SubIntfOzoHelper, theHolderAndTheHelperAreReachableByName) {
  World w(false);
  EXPECT_TRUE(w.holder->initialized());
  EXPECT_EQ(w.holder->subIntfVTPortStatus(), w.vt);
  auto holder = Qit::genericIf(Qit::Ptr<KeldaL2::SubIntfPortVTSm>(w.holder));
  for (char const* name : {"subIntfVTPortStatus", "initialized", "handleInitialized"})
    EXPECT_GE(holder->attributeId(name), 0) << name;

  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::SubIntfOzoHelper>(w.helper));
  // Arguments are matched by position and type, hence VlanId values and not plain integers. The
  // reference count below proves that the call reached this helper.
  g->attributeOp(
      Qit::GenericIf::AttributeOp(g->attributeId("addTagToVlanMap"), 0), nullptr,
      new Qit::GenericIf::List({Qit::genericIfValue(eth3), Qit::genericIfValue(Bridging::VlanId(1006)),
                                Qit::genericIfValue(Bridging::VlanId(100)), Qit::genericIfValue(false),
                                Qit::genericIfValue(false)}));
  EXPECT_EQ(w.refs(eth3), 1);
  for (char const* name : {"fcsd",
                           "agent",
                           "portVlanXlateConfigDir",
                           "egrPortVlanXlateConfigDir",
                           "portVlanXlateInverseConfigDir",
                           "portVlanXlateStatusDir",
                           "egrPortVlanXlateStatusDir",
                           "subIntfPortVTSm",
                           "intf2IntVlanMap",
                           "isPortReady",
                           "isLagEgressExpansionRequired",
                           "doAddIngressVlanMapping",
                           "doDelIngressVlanMapping",
                           "doAddEgressVlanMapping",
                           "doDelEgressVlanMapping",
                           "verifyIngressVlanMapping",
                           "verifyEgressVlanMapping",
                           "deleteTagToVlanMap",
                           "handleVerify",
                           "updateHwStatus"})
    EXPECT_GE(g->attributeId(name), 0) << name;
  // Each argument under its own name: the first missing or mistyped one is named, one too many names the
  // operation.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Bridging::VlanId const tag(100);
  Bridging::VlanId const internal(1006);
  // A value of the right type in the wrong place is accepted: handleVerify given Ethernet3 and the
  // tag takes the tag as its internal VLAN and complains about the third argument.
  // doDelIngressVlanMapping given the same two stops at the second, where it wants a bool.
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"isPortReady", {v(eth3)}, "value"},
      {"isPortReady", {}, "type mismatch: intf"},
      {"doAddIngressVlanMapping", {v(eth3), v(false), v(tag), v(internal)}, "type mismatch: xlateUntagged"},
      {"doDelIngressVlanMapping", {v(eth3), v(tag)}, "type mismatch: inLag"},
      {"doAddEgressVlanMapping", {v(eth3), v(false), v(internal)}, "type mismatch: newVlanId"},
      {"doDelEgressVlanMapping", {v(eth3), v(false)}, "type mismatch: vlanId"},
      {"verifyIngressVlanMapping", {v(tag)}, "type mismatch: intf"},
      {"verifyEgressVlanMapping", {v(eth3), v(false), v(tag)}, "type mismatch: newVlanId"},
      {"addTagToVlanMap", {v(eth3), v(internal), v(tag), v(false)}, "type mismatch: isLag"},
      {"deleteTagToVlanMap", {v(eth3), v(internal), v(tag)}, "type mismatch: isLag"},
      {"deleteTagToVlanMap", {v(eth3), v(internal), v(tag), v(false)}, "type mismatch: isLagMember"},
      {"handleVerify", {v(eth3), v(tag)}, "type mismatch: vlanTag"},
      {"handleVerify",
       {v(eth3), v(internal), v(tag), v(false), v(false), v(false)},
       "unexpected argument for handleVerify"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(g, c.op, c.args), c.want) << c.op << " of " << c.args.size();
  // A refused delete that ran all the same would remove the sole entry, and this would read -1.
  EXPECT_EQ(w.refs(eth3), 1) << "no refused call changed the map";
}

}  // namespace
