// The MAC address state machine's operations by name: each with its parameters' names in order, refusing a
// missing, a wrong-typed and a surplus argument before anything runs; a few run by name as they do directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeldaCentral/KeldaPortTypes.h"
#include "MacSmWorld.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/QitType.h"
#include "mac/read/KeldaL2L2TableReadReq.h"
#include "mcast/KeldaL2McastHelper.h"
#include "support/NamedOpRefusals.h"

using namespace MacSmTest;

namespace {

using MacSmByNameTest = MacSmWorld;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

// Drives the state machine through its generic interface, where an operation is named by a string
// and its arguments are boxed values, and compares the answers with fixed expectations. v() does
// the boxing for the whole test. A table gives each operation a well-typed argument list, from
// which the refusals are provoked and compared with those built from the parameter names. Checks
// of operations without arguments, of positional ones, of the type records and of the construction
// arguments follow. Calls that need a port and a module come last, after these have been set up.
Qit::Ptr<Qit::GenericIf> v(auto const& x) { return Qit::genericIfValue(x); }

TEST_F(MacSmByNameTest, EveryOperationWithArgumentsNamesThemInOrder) {
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(sm);
  // These boxed values are shared by many rows. Default-made events, port lists and trunk ids are
  // enough, because a refusal is decided before the operation looks at what a value contains.
  auto const pair = v(key(1));
  auto const intf = v(Nexo::IntfId("Ethernet5"));
  auto const event = v(KeldaL2::MacEvent());
  auto const ports = v(KeldaCentral::KeldaPortList());
  auto const lag = v(KeldaCentral::KeldaLag());
  struct Row {
    char const* op;
    // Names in the order of the parameters; `good` holds one value of the right type for each, in
    // the same order, so the two lists must have equal lengths.
    std::vector<std::string> params;
    Items good;
  };
  // The boxed type counts, not just the number: mcId is given Qit::I64(5), because a bare 5 would
  // be boxed as an int. A null Qit::Ptr still carries the type it points to, const included, so it
  // is a well-typed argument without an object behind it.
  Row const rows[] = {
      {"addMcastHost", {"key", "mcId", "classId"}, {pair, v(Qit::I64(5)), v(Qit::U32(0))}},
      {"doRemoveHost", {"key", "entryType"}, {pair, v(Bridging::EntryType())}},
      {"handleModule",
       {"modInfo", "cop", "inserted"},
       {v(KeldaCentral::ModuleInfo()), v(SchanAccel::Coprocessor()), v(true)}},
      {"handleModuleDeletion", {"modId"}, {v(Qit::U64(3))}},
      {"handleLagTransition",
       {"intf", "oldLag", "oldPortList", "lag", "portList"},
       {intf, lag, ports, lag, ports}},
      {"newMacEventIs", {"unit", "event"}, {v(KeldaCentral::ModId(3)), event}},
      {"handleLearningEvent", {"event"}, {event}},
      {"handleAgingEvent", {"event"}, {event}},
      {"reconcileMacTable",
       {"bridgingConfig", "mlagHostTable", "vxlanConfigDir", "macTable", "mcastMacAddrStatus",
        "vfiMcastMacAddrStatus"},
       {v(Qit::Ptr<Bridging::Config const>()), v(Qit::Ptr<Qit::Entity const>()),
        v(Qit::Ptr<Qit::Entity const>()), v(Qit::Ptr<Qit::Entity>()),
        v(Qit::Ptr<KeldaL2::McastMacAddrStatus const>()), v(Qit::Ptr<KeldaL2::McastMacAddrStatus const>())}},
      {"intfExist", {"intf"}, {intf}},
      {"keldaMacAddrCleanupCmdIs", {"key", "intf"}, {pair, intf}},
      {"keldaMacAddrCmdIs",
       {"type", "key", "intf", "entryType", "groupIndex", "classId", "reqBitmap", "vxlInfo"},
       {v(Ozo::IndirectAccessMacCmdType(1)), v(Ozo::MacEntryKey()), intf, v(Bridging::EntryType()),
        v(Qit::I64(0)), v(Qit::U32(0)), v(Qit::U64(0)), v(KeldaL2::VxlanInfo())}},
      {"showMacTableMissingOrDifferent",
       {"fd", "text", "mcastHelper", "reqType"},
       {v(Qit::U32(1)), v(Qit::String8("0")), v(Qit::Ptr<KeldaL2::KeldaL2McastHelper>()),
        v(KeldaL2::L2TableReadReq::L2TableReadReqType())}},
      {"showL2Status", {"fd", "detail"}, {v(Qit::U32(1)), v(false)}},
      {"syncMacTbl", {"reqBitmap", "forceResync"}, {v(Qit::U64(0)), v(false)}},
      // The forwarding library's hooks whose arguments are named.
      {"addHost",
       {"key", "intf", "tunnelId", "movedToLocal", "entryType"},
       {pair, intf, v(Qit::U16(0)), v(false), v(Bridging::EntryType())}},
      {"removeHost", {"key", "entryType"}, {pair, v(Bridging::EntryType())}},
      {"addRemoteHost",
       {"key", "intf", "nextHopId", "tunnelId", "movedToRemote", "entrytype", "isUpdate"},
       {pair, intf, v(Qit::U32(0)), v(Qit::U16(0)), v(false), v(Bridging::EntryType()), v(false)}},
      {"flushVlanPort", {"vlan", "intf"}, {v(Qit::I32(-1)), intf}},
      {"flushVlan", {"vlan"}, {v(Qit::U16(10))}},
      {"flushVlanLag", {"vlan", "lagIntf"}, {v(Qit::I32(-1)), intf}},
      {"removeLag", {"lag"}, {intf}},
      {"configureAgingTime", {"agingTime"}, {v(300)}},
      {"enableLearning", {"intf", "enable"}, {intf, v(true)}},
      {"verifyRemoteHost", {"key", "nextHopId"}, {pair, v(Qit::U32(0))}},
      {"verifyNumRemoteHost", {"numRemoteHost"}, {v(Qit::U16(0))}},
      {"handleParityEvent", {"key"}, {v(Ozo::ParityEvent::Key())}},
      // The helper's own.
      {"showMacTableHw",
       {"fd", "modId", "mcastHelper"},
       {v(Qit::U32(1)), v(Qit::U32(0)), v(Qit::Ptr<KeldaL2::KeldaL2McastHelper>())}},
      {"learningEnabled", {"intf"}, {intf}},
      {"showMacTableAll", {"fd"}, {v(Qit::U32(1))}},
      {"showMacTableCount", {"fd"}, {v(Qit::U32(1))}},
      {"getFlushSvpList", {"vlanId", "intf"}, {v(Qit::I32(-1)), intf}},
      {"isVxlanStaticRouterMac", {"mac", "vlan", "intf"}, {v(mac(1)), v(Qit::U32(10)), intf}},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.op);
    // Whole results are compared, so a renamed parameter or two swapped ones fail here even when
    // the number of arguments is right.
    EXPECT_EQ(TestSupport::namedOpRefusals(g, r.op, r.good), TestSupport::namedOpRefusalsOf(r.op, r.params));
  }
  // The operations without arguments take none; the hooks whose arguments have no names take them by
  // position, a wrong one refused under the operation's name.
  for (char const* op : {"processModuleComplete", "hwInit", "handleLinkStateAtInit", "flushAll",
                         "handleVerify", "getMaxRemoteMacs"})
    EXPECT_EQ(TestSupport::callByName(g, op, {v(true)}), std::string("unexpected argument for ") + op);
  // The empty list is itself the wrong argument list for these, and the answer names the operation
  // because there is no parameter name to give.
  for (char const* op : {"addLearntLocalAndRemoveRemoteHost", "enableLearningOnVlan", "handleVlanDelete",
                         "showL2TableAll", "verifyLearning", "verifyLearningOnVlan", "returnAssertIs"})
    EXPECT_EQ(TestSupport::callByName(g, op, {}), std::string("type mismatch: ") + op);
  // The answer "value" tells only that a result came back; what the result is remains unchecked
  // here. An operation that returns nothing answers "done", as syncMacTbl does below.
  EXPECT_EQ(TestSupport::callByName(g, "getMaxRemoteMacs", {}), "value");
  EXPECT_EQ(TestSupport::callByName(g, "handleLinkStateAtInit", {}), "value");

  // The two halves' type records, each over its base.
  EXPECT_EQ(Qit::QitType::type("KeldaL2::KeldaL2MacAddrSmHelper")->baseName(),
            "OzoHelper::OzoHelperMacAddrSm");
  // The base name is the direct base, so this and the check above together establish a chain of
  // three types.
  EXPECT_EQ(Qit::QitType::type("KeldaL2::MacAddrSm")->baseName(), "KeldaL2::KeldaL2MacAddrSmHelper");

  // The construction arguments are read by name, and never set.
  using Op = Qit::GenericIf::AttributeOp;
  // A read must go through without an exception and a set must throw, for every name in the list.
  for (char const* arg : {"timerWheel", "fcsd", "uftMode", "l2xStagingConfig", "l2StagingStatus",
                          "miscConfig", "bridgingConfig"}) {
    SCOPED_TRACE(arg);
    Qit::AttributeId const id = g->attributeId(arg);
    // Fatal, because the id is used to build both operations below. With an id that belongs to no
    // attribute, the expected exception could come from the lookup and not from the refusal to
    // set.
    ASSERT_GE(id, 0);
    EXPECT_NO_THROW(g->attributeOp(Op(id, Op::read), nullptr, nullptr));
    // The value offered is a U32, the type uftMode is read back as, so for that argument at least
    // the exception cannot be put down to a wrong type.
    EXPECT_THROW(g->attributeOp(Op(id, Op::set), nullptr, v(Qit::U32(0))), Qit::Exception);
  }
  // Compares the value read by name with the direct getter, which the loop above does not do for
  // any argument.
  EXPECT_EQ(
      g->attributeOp(Op(g->attributeId("uftMode"), Op::read), nullptr, nullptr)->valueAs<std::uint32_t>(),
      sm->uftMode());

  // Called by name, they do what they do directly.
  port("Ethernet5", 3, 5);
  // The calls below refer to this module: bit(3) in the sync request and the 3 given to
  // handleModuleDeletion.
  insert(3, 2);
  EXPECT_EQ(TestSupport::callByName(g, "learningEnabled", {intf}), "value");
  EXPECT_EQ(TestSupport::callByName(g, "syncMacTbl", {v(Qit::U64(bit(3))), v(false)}), "done");
  // Last, because it takes away the module that the sync request above addresses.
  EXPECT_EQ(TestSupport::callByName(g, "handleModuleDeletion", {v(Qit::U64(3))}), "done");
}

}  // namespace
