// By-name access to the MAC S-channel records: members by kind, their errors, calls that reach the most
// derived override, and construction from a list of arguments.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Reference.h"
#include "mcast/KeldaL2McastSchanBatches.h"
#include "mlag/KeldaL2EgrMaskSchanCmds.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2ReadMemBulkSchanCmd.h"
#include "schan/KeldaL2SchanCmds.h"

namespace {

using Qit::GenericIf;
using Op = GenericIf::AttributeOp;

// The default argument gives an empty list, which is not the same as a null pointer: an operation
// takes an empty list as "no arguments" but refuses null with a type error naming the list type.
Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
  return new GenericIf::List(std::move(items));
}
// The C++ type of the argument becomes the type the value carries, and members check it exactly. A
// plain val(4) carries an int and is refused where a std::uint32_t is wanted, which is why so many
// calls below spell out the template argument.
template <class T>
Qit::Ptr<GenericIf> val(T const& v) {
  return Qit::genericIfValue(v);
}

// The framework error a statement raises, and the name it carries.
template <class E>
std::string failure(std::function<void()> const& f) {
  // Just E is caught here. An exception of an unrelated type leaves this function and fails the
  // test, so a matching name also proves the kind of error.
  try {
    f();
  } catch (E const& e) {
    return e.detail();
  }
  // Reached when the statement raised nothing. The text matches no expected name, so a statement
  // that wrongly succeeds shows up as a plain mismatch.
  return "<no error>";
}

// Builds a new request on each call, so a test can change it without affecting the others. The 9
// is the class id that RequestMembersByKind reads back.
Qit::Ptr<KeldaL2::KeldaMacAddrCmd> request() {
  return KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdAddUnicast, Ozo::MacEntryKey(Nexo::EthAddr(0, 1, 2, 3, 4, 5), Bridging::VlanId(10)),
      "Ethernet1", Bridging::learnedDynamicMac, -1, 5, 9, KeldaL2::PortType::fpPort,
      KeldaCentral::KeldaPortId(1, 2), KeldaCentral::KeldaLag(), {});
}

class ReflectTest : public ::testing::Test {
 protected:
  // Fields and operations share the read operation; the last argument tells them apart. Pass null
  // to read a field and a list, even an empty one, to call an operation. The null in the middle is
  // the index, which none of the members used here takes.
  Qit::Ptr<GenericIf> call(Qit::Ptr<GenericIf> const& g, char const* name, Qit::Ptr<GenericIf> const& args) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, args);
  }
  // The new value travels in the slot that call() uses for the argument list. A null value is
  // passed on as it is, and the member decides whether that clears it or is an error.
  Qit::Ptr<GenericIf> set(Qit::Ptr<GenericIf> const& g, char const* name, Qit::Ptr<GenericIf> const& v) {
    return g->attributeOp(Op(g->attributeId(name), Op::set), nullptr, v);
  }
};

// The steps share one request and build on each other: the bitmaps set first are what the later
// refusals must leave alone and the clearing calls must remove.
TEST_F(ReflectTest, RequestMembersByKind) {
  auto cmd = request();
  auto g = Qit::genericIf(cmd);
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaMacAddrCmd");
  set(g, "genericErrBitmap", val<std::uint64_t>(1));
  set(g, "parityErrorBitmap", val<std::uint64_t>(4));
  set(g, "tblFullBitmap", val<std::uint64_t>(2));
  // The result combines the three bitmaps just set: 1 | 4 | 2 = 7. Each holds a different bit, so
  // leaving one out would change the sum. An empty list is passed because failureBitmap is an
  // operation and not a stored field.
  EXPECT_EQ(call(g, "failureBitmap", list())->valueAs<std::uint64_t>(), 7u);
  // A computed member has nothing to store into, so setting it is refused and the error carries
  // the member's name.
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(g, "failureBitmap", val<std::uint64_t>(0)); }),
            "failureBitmap");
  // An argument too many is reported under the operation's name, since no parameter exists to
  // name.
  EXPECT_EQ(failure<Qit::UnknownArgException>([&] { call(g, "failureBitmap", list({val(1)})); }),
            "failureBitmap");
  // Null in place of a list is a type error about the list itself, raised before any parameter is
  // looked at.
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(g, "failureBitmap", nullptr); }), "Qit::GenericIf::List_");
  // Constructor members are read-only.
  EXPECT_EQ(call(g, "classId", nullptr)->valueAs<std::uint32_t>(), 9u);
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(g, "classId", val<std::uint32_t>(1)); }),
            "classId");
  // Read through the C++ accessor and not by name, to show that the refused set left the stored
  // value at 9.
  EXPECT_EQ(cmd->classId(), 9u);
  // The index is passed directly to attributeOp because call() always sends a null one. reqBitmap
  // is a single value, so a non-null index is an error even for a read.
  EXPECT_EQ(failure<Qit::BadIndexAttrException>(
                [&] { g->attributeOp(Op(g->attributeId("reqBitmap"), Op::read), val(1), nullptr); }),
            "reqBitmap");
  // Operations: argument lists checked before anything changes.
  EXPECT_EQ(failure<Qit::UnknownArgException>([&] { call(g, "clearAllFailureBitmaps", list({val(1)})); }),
            "clearAllFailureBitmaps");
  // Still 7: the call with a surplus argument was refused before it cleared anything.
  EXPECT_EQ(cmd->failureBitmap(), 7u);
  // A missing argument is named by its parameter, modId, where a surplus one is named by the
  // operation.
  EXPECT_EQ(failure<Qit::TypeException>([&] { call(g, "clearFailureBitmapForModule", list()); }), "modId");
  call(g, "clearFailureBitmapForModule", list({val<std::uint16_t>(2)}));
  // Clearing bit 2 from 7 leaves 7 - 4 = 3. The parity bitmap alone held that bit, so the other
  // two bitmaps keep their 1 and 2.
  EXPECT_EQ(cmd->failureBitmap(), 3u);  // module 2 is bit value 4
  call(g, "clearAllFailureBitmaps", list());
  EXPECT_EQ(cmd->failureBitmap(), 0u);
  // A read-only interface refuses every change.
  auto ro = Qit::genericIf(cmd, true);
  // The same object is still writable through g. Being read-only belongs to the interface, so both
  // field sets and changing operations must be refused here.
  EXPECT_THROW(set(ro, "reqBitmap", val<std::uint64_t>(1)), Qit::ConstException);
  EXPECT_THROW(call(ro, "clearAllFailureBitmaps", list()), Qit::ConstException);
}

// Null has two meanings depending on the member: it empties a member that holds a reference, and
// it is a type error for one that holds a plain value.
TEST_F(ReflectTest, ReferenceMembersEmptyOnAnAbsentValue) {
  auto cmd = request();
  auto g = Qit::genericIf(cmd);
  auto svps = KeldaL2::vxlanSvpListFactory();
  set(g, "flushSvpList", Qit::genericIf(svps));
  EXPECT_EQ(cmd->flushSvpList(), svps);
  // Reading a reference member gives an interface to the very object that was set, so the
  // comparison is of addresses and not of contents.
  EXPECT_EQ(call(g, "flushSvpList", nullptr)->obj(), svps.ptr());
  // Taken while the command holds its reference and after the temporary interfaces of the
  // statements above are gone. Keeping one of those interfaces in a variable across the next set
  // would risk upsetting the count.
  std::uint32_t const refs = svps->references();
  set(g, "flushSvpList", nullptr);
  EXPECT_EQ(cmd->flushSvpList(), nullptr);
  // Emptying the member must release exactly the one reference it held; a leak would leave the
  // count at refs.
  EXPECT_EQ(svps->references(), refs - 1);
  // An empty reference reads back as a null interface and not as an interface to a null object.
  EXPECT_EQ(call(g, "flushSvpList", nullptr), nullptr);

  // An empty derived machine is enough here, because the test looks at who holds the reference and
  // never runs the machine.
  struct Sm : KeldaL2::KeldaL2BaseSm {};
  auto reg = KeldaL2::keldaL2SchanRegReadCmdsFactory();
  auto rg = Qit::genericIf(reg);
  // This local reference keeps the machine alive after the member is emptied below.
  Qit::Ptr<Sm> sm = new Sm;
  set(rg, "cmdsRespHandlingSm", Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2BaseSm>(sm)));
  EXPECT_EQ(reg->cmdsRespHandlingSm(), sm);
  set(rg, "cmdsRespHandlingSm", nullptr);
  EXPECT_EQ(reg->cmdsRespHandlingSm(), nullptr);
  // modId holds a value, so null cannot empty it. The same null was accepted by cmdsRespHandlingSm
  // just above.
  EXPECT_EQ(failure<Qit::TypeException>([&] { set(rg, "modId", nullptr); }), "modId");
  set(rg, "modId", val(KeldaCentral::ModId(3)));
  EXPECT_EQ(reg->modId(), KeldaCentral::ModId(3));
  // Members of the parent types are reached through the child's interface.
  set(rg, "bulkOp", val(true));
  EXPECT_TRUE(reg->bulkOp());
  // A command that has not been given a transaction id reads as 0.
  EXPECT_EQ(call(rg, "transactionId", nullptr)->valueAs<std::uint64_t>(), 0u);
  auto batch = KeldaL2::keldaL2SchanCmdsFactory(8);
  batch->macCmdIs(cmd);
  // The returned interface reports the type of the object referred to, which shows that the member
  // led to the MAC command and not to a copy of the batch's own interface.
  EXPECT_EQ(call(Qit::genericIf(batch), "macCmd", nullptr)->typeName(), "KeldaL2::KeldaMacAddrCmd");
}

// Stands in for the machine that receives table read results. It records the ids in order of
// arrival and ignores the flag, so a test can see both whether it was called and how often.
class Reader : public KeldaL2::L2TableReadSmIf {
 public:
  void handleSchanResult(std::uint64_t const& id, bool) override { ids.push_back(id); }
  std::vector<std::uint64_t> ids;
};

// Two checks that by-name calls dispatch virtually: first from a base class pointer to a batch,
// then on an insert command whose operations change its state.
TEST_F(ReflectTest, ACallReachesTheMostDerivedOverride) {
  // Declared before the batch, which is handed its address, so it is destroyed after the batch.
  Reader reader;
  // Held through the base type on purpose. The interface is then made from a base pointer, and the
  // call must still find the table read's own handler.
  Qit::Ptr<KeldaL2::KeldaL2SchanCmdsBase> batch = KeldaL2::keldaL2SchanTblReadCmdsFactory(77, &reader, 2);
  call(Qit::genericIf(batch), "handleCmdsResult", list());
  // Exactly one entry, 77, means the override ran once and passed on the batch's transaction id.
  EXPECT_EQ(reader.ids, (std::vector<std::uint64_t>{77}));

  auto add = KeldaL2::keldaMacAddSchanCmdFactory(4, Nexo::EthAddr(0, 0, 0, 0, 0, 1), 10,
                                                 Bridging::learnedDynamicMac, -1, 3, SchanAccel::Fapmask(1),
                                                 KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 1),
                                                 KeldaCentral::KeldaLag(), KeldaL2::l2Entry, {});
  auto ag = Qit::genericIf(add);
  // Constructor members refuse a set even when the value has the right type.
  EXPECT_EQ(failure<Qit::OpNotSupportedException>([&] { set(ag, "macaddr", val(Nexo::EthAddr())); }),
            "macaddr");
  // For the insert a failed address of 5 counts as valid; the bulk read in the field table below
  // answers False to the same question for address 0.
  EXPECT_TRUE(call(ag, "isFailedAddrValid", list({val<std::uint32_t>(5)}))->valueAs<bool>());
  call(ag, "handleCmdError", list({val<std::uint32_t>(5)}));
  // Handling the error by name marked the command as skipped, as seen through the C++ accessor.
  // The field table repeats this and also resets the flag.
  EXPECT_TRUE(add->cmdSkipped());
  EXPECT_EQ(call(ag, "fapmask", list())->valueAs<SchanAccel::Fapmask>(), SchanAccel::Fapmask(1));
}

// What a by-name statement gives: the text of the value it returns ("= 5"; a pointer's is its type's
// mangled name, having no text form), the type of the object whose interface it returns ("-> type"),
// "none", or the text of the framework error it raises.
std::string outcome(std::function<Qit::Ptr<GenericIf>()> const& f) {
  // The order of the tests matters: null must go first because the other two dereference the
  // result, and an object must be told apart before asking for text.
  try {
    Qit::Ptr<GenericIf> const r = f();
    // Covers two cases that look alike from outside: a set or operation that returns nothing, and
    // a read of an empty reference.
    if (!r) return "none";
    if (r->obj() != nullptr) return "-> " + r->typeName();
    return "= " + r->strRep();
  } catch (Qit::Exception const& e) {
    // This is the full message, where failure() returns only the name inside it. The base class is
    // caught, so a table row checks the kind of error through its wording.
    return e.message();
  }
}

// Every S-channel command's members by name (the MAC insert and delete, the bulk reads, the egress mask
// writes): each field read (and a read/write one set and read again), each
// operation called, and the errors of each kind of member, on a command built in code and on one made from a
// list of its constructor's arguments.
TEST_F(ReflectTest, TheSchanCommandsFieldsByName) {
  // Both buffers are declared ahead of the commands that are given their addresses, so they
  // outlive them. The first is the bulk read's destination pointer and the second is a zero-filled
  // response for readRespFromBuf.
  std::array<std::uint8_t, 64> image{};
  std::array<std::uint8_t, 64> answer{};
  Qit::Ptr<GenericIf> const none;
  // A null pointer still needs its type: val() records the static type, so each kind of pointer
  // gets its own typed constant. The value is not null itself, it is a value that holds a null
  // pointer.
  KeldaCentral::SchanAccelSmBase* const noAccel = nullptr;
  KeldaL2::KeldaSchanMacProgrammerIf* const noProgrammer = nullptr;
  // The fields are given distinct values so that a member wired to its neighbour would read
  // wrongly. The mask 5 is binary 101, which prints as the set {0,2}.
  auto const addCmd =
      KeldaL2::keldaMacAddSchanCmdFactory(4,
                                          KeldaL2::L2EntryFields{.mac = Nexo::EthAddr(0, 1, 2, 3, 4, 5),
                                                                 .vlanId = 10,
                                                                 .entryType = Bridging::configuredStaticMac,
                                                                 .mcId = 9,
                                                                 .classId = 3,
                                                                 .portType = KeldaL2::PortType::trunkPort,
                                                                 .sp = KeldaCentral::KeldaPortId(1, 2),
                                                                 .lag = KeldaCentral::KeldaLag(6),
                                                                 .vxlInfo = KeldaL2::VxlanInfo(7, 8)},
                                          SchanAccel::Fapmask(std::uint64_t(5)), KeldaL2::l2Entry);
  auto const add = Qit::genericIf(addCmd);

  auto const del = Qit::genericIf(KeldaL2::keldaMacDelSchanCmdFactory(
      4, Nexo::EthAddr(0, 0, 0, 0, 0, 9), 20, Bridging::learnedDynamicMac,
      SchanAccel::Fapmask(std::uint64_t(2)), KeldaL2::l2Entry, KeldaL2::VxlanInfo(1, 2)));
  // Shared by the bulk read and the table read, so both must report the same count of 8. The mask
  // 4 is bit 2 and prints as {2}; 0x1000 prints as 4096.
  KeldaL2::BulkReadFields const bulkFields{.cmdmask = SchanAccel::Fapmask(std::uint64_t(4)),
                                           .dmaAddr = 0x1000,
                                           .pos = 4,
                                           .count = 8,
                                           .chipModel = 7,
                                           .memId = KeldaL2::l2Entry,
                                           .modId = KeldaCentral::ModId(2),
                                           .dmabuf = image.data(),
                                           .schanAccelSm = nullptr};
  // Kept in a variable of its own so that one command can be viewed through both a writable and a
  // const interface.
  auto const bulkCmd = KeldaL2::readMemBulkSchanCmdFactory(bulkFields);
  auto const bulk = Qit::genericIf(bulkCmd);
  auto const tblRead = Qit::genericIf(KeldaL2::keldaMacTblReadSchanCmdFactory(4, bulkFields, nullptr));
  // The arguments are matched by position, in constructor order, and each must have the exact
  // parameter type. The signed -1 for mcId is therefore a std::int64_t while its neighbours are
  // std::uint32_t.
  auto const made = Qit::QitType::newInstance(
      "KeldaL2::KeldaMacAddSchanCmd",
      GenericIf::List({val<std::uint32_t>(4), val(Nexo::EthAddr(0, 0, 0, 0, 0, 1)), val<std::uint32_t>(30),
                       val(Bridging::learnedDynamicMac), val<std::int64_t>(-1), val<std::uint32_t>(0),
                       val(SchanAccel::Fapmask(std::uint64_t(1))), val(KeldaL2::PortType::cpuPort),
                       val(KeldaCentral::KeldaPortId(3, 4)), val(KeldaCentral::KeldaLag()),
                       val(KeldaL2::l2Entry), val(KeldaL2::VxlanInfo())}));
  auto const madeTblRead = Qit::QitType::newInstance(
      "KeldaL2::KeldaMacTblReadSchanCmd",
      GenericIf::List({val<std::uint32_t>(4), val(SchanAccel::Fapmask(std::uint64_t(8))),
                       val<std::uint32_t>(0x2000), val<std::uint32_t>(0), val<std::uint32_t>(16),
                       val<std::uint32_t>(7), val(KeldaL2::l2Entry), val(KeldaCentral::ModId(1)),
                       val(image.data()), val(noAccel), val(noProgrammer)}));
  KeldaL2::McastChipProgrammerSchanIf* const noMcastProgrammer = nullptr;
  // The same arguments as for the table read above except for the last, whose pointer type belongs
  // to the multicast programmer.
  auto const mcastRead = Qit::QitType::newInstance(
      "KeldaL2::MulticastBulkReadSchanCmd",
      GenericIf::List({val<std::uint32_t>(4), val(SchanAccel::Fapmask(std::uint64_t(8))),
                       val<std::uint32_t>(0x2000), val<std::uint32_t>(0), val<std::uint32_t>(16),
                       val<std::uint32_t>(7), val(KeldaL2::l2Entry), val(KeldaCentral::ModId(1)),
                       val(image.data()), val(noAccel), val(noMcastProgrammer)}));
  // The mask 2 is bit 1 and reads as {1}. The helper is a typed null pointer, accepted by the
  // constructor and later read back as an empty reference.
  auto const egrMask = Qit::QitType::newInstance(
      "KeldaL2::EgrMaskSchanCmd",
      GenericIf::List({val<std::uint32_t>(0), val<std::uint32_t>(2), val(KeldaCentral::ModId(1)),
                       val<std::uint32_t>(7), val<std::uint32_t>(263), val(SchanAccel::Fapmask(2)),
                       val(static_cast<KeldaL2::MlagHelper*>(nullptr))}));
  auto const egrMaskBulk = Qit::QitType::newInstance(
      "KeldaL2::EgrMaskBulkWriteSchanCmd",
      GenericIf::List({val<std::uint32_t>(0), val<std::uint32_t>(2), val(SchanAccel::Fapmask(8)),
                       val<std::uint32_t>(2048), val<std::uint32_t>(0x1000), val<std::uint32_t>(512)}));
  // A second view of the same insert command and not a copy, so it sees the changes that earlier
  // rows make through the writable one.
  auto const constAdd = Qit::genericIf(addCmd, true);
  auto const constBulk = Qit::genericIf(bulkCmd, true);

  // Picks which slot of attributeOp the row's value goes into: the index for read, the new value
  // for write, the argument list for callWith.
  enum Act { read, write, callWith };
  struct Case {
    // A reference to one of the interfaces above. Rows that name the same interface work on the
    // same command, so what one row writes a later row reads.
    Qit::Ptr<GenericIf> const& g;
    char const* member;
    Act act;
    // For a read it is the index instead, so it is null except in the rows that expect a bad
    // index.
    Qit::Ptr<GenericIf> value;  // the value set, or the argument list
    char const* expected;
  };
  // Row order matters: transactionId is set to 77 before it is read, and cmdSkipped goes False,
  // True, False around handleCmdError. A type mismatch names the member or parameter when the
  // value is null or missing, but the type supplied when a value has the wrong type: a
  // std::uint32_t gives j and an int gives i, their mangled names. Pointer members print a mangled
  // name for the same reason, the P standing for a pointer.
  Case const cases[] = {
      // The insert's constructor members, its computed members and the base command's members through it.
      {add, "macaddr", read, none, "= '00:01:02:03:04:05'"},
      {add, "vlanId", read, none, "= 10"},
      {add, "entryType", read, none, "= 'configuredStaticMac'"},
      {add, "mcId", read, none, "= 9"},
      {add, "classId", read, none, "= 3"},
      {add, "cmdmask", read, none, "= {0,2}"},
      {add, "portType", read, none, "= 'trunkPort'"},
      {add, "sp", read, none, "= Value('KeldaCentral::KeldaPortId', ** {'module': 1, 'port': 2})"},
      {add, "lag", read, none, "= 6"},
      {add, "memId", read, none, "= 'l2Entry'"},
      {add, "vxlInfo", read, none, "= Value('KeldaL2::VxlanInfo', ** {'vfi': 7, 'vp': 8})"},
      {add, "macaddr", write, val(Nexo::EthAddr()), "operation 128 not supported by attribute macaddr"},
      {add, "vlanId", read, val<std::uint32_t>(1), "bad index for attribute vlanId"},
      {add, "fapmask", callWith, list(), "= {0,2}"},
      {add, "fapmask", callWith, list({val(1)}), "unexpected argument for fapmask"},
      {add, "dwc_read", read, none, "type mismatch: Qit::GenericIf::List_"},
      {add, "dwc_write", write, val<std::uint32_t>(1), "operation 128 not supported by attribute dwc_write"},
      {add, "cmdType", read, none, "= 'macCmdAddUnicast'"},
      {add, "transactionId", write, val<std::uint64_t>(77), "none"},
      {add, "transactionId", read, none, "= 77"},
      {add, "transactionId", write, none, "type mismatch: transactionId"},
      {add, "transactionId", write, val<std::uint32_t>(77), "type mismatch: j"},
      {add, "respType", write, val(4), "none"},
      {add, "respType", read, none, "= 4"},
      {add, "tblIndex", write, val<std::uint32_t>(12), "none"},
      {add, "tblIndex", read, none, "= 12"},
      {add, "errInfo", write, val(2), "none"},
      {add, "errInfo", read, none, "= 2"},
      {add, "cmdStatus", write, val(Ozo::macProgramSuccess), "none"},
      {add, "cmdStatus", read, none, "= 'macProgramSuccess'"},
      {add, "modId", write, val<std::uint64_t>(3), "none"},
      {add, "modId", read, none, "= 3"},
      {add, "programmer", read, none, "= PN7KeldaL225KeldaSchanMacProgrammerIfE"},
      {add, "programmer", write, val(noProgrammer), "none"},
      {add, "isFailedAddrValid", callWith, list({val<std::uint32_t>(5)}), "= True"},
      {add, "isFailedAddrValid", callWith, list({val<std::uint32_t>(5), val(1)}),
       "unexpected argument for isFailedAddrValid"},
      {add, "isFailedAddrValid", callWith, list({val(5)}), "type mismatch: i"},
      {add, "cmdSkipped", read, none, "= False"},
      {add, "handleCmdError", callWith, list(), "type mismatch: failedAddr"},
      {add, "handleCmdError", callWith, list({val<std::uint32_t>(5)}), "none"},
      {add, "cmdSkipped", read, none, "= True"},
      {add, "cmdSkipped", write, val(false), "none"},
      {add, "cmdSkipped", read, none, "= False"},
      {add, "readRespFromBuf", callWith, list({val(answer.data())}), "none"},
      // A const interface reads and calls what changes nothing, and refuses the rest after the arguments.
      {constAdd, "vlanId", read, none, "= 10"},
      {constAdd, "isFailedAddrValid", callWith, list({val<std::uint32_t>(5)}), "= True"},
      {constAdd, "fillCmdIntoBuf", callWith, list(), "type mismatch: buf"},
      {constAdd, "readRespFromBuf", callWith, list(), "type mismatch: buf"},
      {constAdd, "readRespFromBuf", callWith, list({val(answer.data())}),
       "attempting to modify a const instance"},
      {constAdd, "handleCmdError", callWith, list({val<std::uint32_t>(5)}),
       "attempting to modify a const instance"},
      {constAdd, "modId", write, val<std::uint64_t>(3), "attempting to modify a const instance"},
      // The delete's.
      {del, "macaddr", read, none, "= '00:00:00:00:00:09'"},
      {del, "vlanId", read, none, "= 20"},
      {del, "entryType", read, none, "= 'learnedDynamicMac'"},
      {del, "cmdmask", read, none, "= {1}"},
      {del, "memId", read, none, "= 'l2Entry'"},
      {del, "vxlInfo", read, none, "= Value('KeldaL2::VxlanInfo', ** {'vfi': 1, 'vp': 2})"},
      {del, "cmdType", read, none, "= 'macCmdDelete'"},
      {del, "vxlInfo", write, val(KeldaL2::VxlanInfo()), "operation 128 not supported by attribute vxlInfo"},
      // The bulk read's and the L2 table read's.
      {bulk, "dwc_write", callWith, list(), "= 5"},
      {bulk, "dwc_read", callWith, list(), "= 0"},
      {bulk, "fapmask", callWith, list(), "= {2}"},
      {bulk, "cmdmask", read, none, "= {2}"},
      {bulk, "dmaAddr", read, none, "= 4096"},
      {bulk, "pos", read, none, "= 4"},
      {bulk, "count", read, none, "= 8"},
      {bulk, "chipModel", read, none, "= 7"},
      {bulk, "memId", read, none, "= 'l2Entry'"},
      {bulk, "modId", read, none, "= 2"},
      {bulk, "schanAccelSm", read, none, "none"},  // a reference to no machine
      {bulk, "count", write, val<std::uint32_t>(1), "operation 128 not supported by attribute count"},
      {bulk, "count", read, val<std::uint32_t>(1), "bad index for attribute count"},
      {bulk, "isFailedAddrValid", callWith, list({val<std::uint32_t>(0)}), "= False"},
      {bulk, "clearReadMemBulkError", callWith, list({val<std::uint32_t>(5)}), "none"},
      {bulk, "enqueueSpawnedCmds", callWith, list({none}), "type mismatch: spawnedCmds"},
      {bulk, "enqueueSpawnedCmds", callWith, list({add}), "type mismatch: spawnedCmds"},
      {constBulk, "clearReadMemBulkError", callWith, list({val<std::uint32_t>(5)}),
       "attempting to modify a const instance"},
      {constBulk, "isFailedAddrValid", callWith, list({val<std::uint32_t>(0)}), "= False"},
      {tblRead, "programmer", read, none, "= PN7KeldaL225KeldaSchanMacProgrammerIfE"},
      {tblRead, "count", read, none, "= 8"},
      {tblRead, "getReadMemBulkSchanCmd", callWith,
       list({val<std::uint32_t>(0x1010), val<std::uint32_t>(5), val<std::uint32_t>(2)}),
       "-> KeldaL2::ReadMemBulkSchanCmd"},
      {tblRead, "getReadMemBulkSchanCmd", callWith, list({val<std::uint32_t>(0x1010), val<std::uint32_t>(5)}),
       "type mismatch: count"},
      {tblRead, "programmer", write, val(noProgrammer),
       "operation 128 not supported by attribute programmer"},
      // Commands made from a list hold what the list gave.
      {made, "macaddr", read, none, "= '00:00:00:00:00:01'"},
      {made, "vlanId", read, none, "= 30"},
      {made, "mcId", read, none, "= -1"},
      {made, "cmdmask", read, none, "= {0}"},
      {made, "portType", read, none, "= 'cpuPort'"},
      {made, "sp", read, none, "= Value('KeldaCentral::KeldaPortId', ** {'module': 3, 'port': 4})"},
      {made, "vxlInfo", read, none, "= Value('KeldaL2::VxlanInfo', ** {'vfi': 0, 'vp': 0})"},
      {madeTblRead, "cmdmask", read, none, "= {3}"},
      {madeTblRead, "dmaAddr", read, none, "= 8192"},
      {madeTblRead, "count", read, none, "= 16"},
      {madeTblRead, "modId", read, none, "= 1"},
      {madeTblRead, "programmer", read, none, "= PN7KeldaL225KeldaSchanMacProgrammerIfE"},
      {mcastRead, "programmer", read, none, "= PN7KeldaL226McastChipProgrammerSchanIfE"},
      {mcastRead, "dmaAddr", read, none, "= 8192"},
      {mcastRead, "programmer", write, val(noMcastProgrammer),
       "operation 128 not supported by attribute programmer"},
      {egrMask, "dwc_write", callWith, list(), "= 6"},
      {egrMask, "chipModel", read, none, "= 2"},
      {egrMask, "modId", read, none, "= 1"},
      {egrMask, "transactionId", read, none, "= 7"},
      {egrMask, "index", read, none, "= 263"},
      {egrMask, "cmdmask", read, none, "= {1}"},
      {egrMask, "mlagHelper", read, none, "none"},  // a reference to no helper
      {egrMask, "index", write, val<std::uint32_t>(1), "operation 128 not supported by attribute index"},
      {egrMask, "bitmap", write, none, "type mismatch: bitmap"},
      {egrMaskBulk, "dwc_write", callWith, list(), "= 5"},
      {egrMaskBulk, "dwc_read", callWith, list(), "= 0"},
      {egrMaskBulk, "fapmask", callWith, list({val(1)}), "unexpected argument for fapmask"},
      {egrMaskBulk, "chipModel", read, none, "= 2"},
      {egrMaskBulk, "cmdmask", read, none, "= {3}"},
      {egrMaskBulk, "pos", read, none, "= 2048"},
      {egrMaskBulk, "dmaAddr", read, none, "= 4096"},
      {egrMaskBulk, "count", read, none, "= 512"},
  };
  // Runs in table order on shared commands, so rows cannot be shuffled or dropped without checking
  // what later rows rely on.
  for (Case const& c : cases) {
    std::string const got = outcome([&] {
      switch (c.act) {
        case read:
          // Written out instead of using call(), which has no way to pass an index. For example,
          // reading vlanId with the value 1 here asks for element 1 of a single field and gives
          // the bad index message.
          return c.g->attributeOp(Op(c.g->attributeId(c.member), Op::read), c.value, nullptr);
        case write:
          return set(c.g, c.member, c.value);
        default:
          // Handles callWith. The value is passed on unchanged, so the row decides between an
          // empty list and one with arguments.
          return call(c.g, c.member, c.value);
      }
    });
    // The expected text is a char pointer and got is a std::string, so contents are compared. The
    // type and member are printed because a failure inside the loop would otherwise not tell which
    // row it was.
    EXPECT_EQ(got, c.expected) << c.g->typeName() << " " << c.member;
  }
}

// The list constructors of the S-channel commands: the first missing or ill-typed argument named, one too
// many refused with the type's short name.
TEST_F(ReflectTest, TheSchanCommandsFromArgumentLists) {
  std::array<std::uint8_t, 16> image{};
  KeldaCentral::SchanAccelSmBase* const noAccel = nullptr;
  KeldaL2::KeldaSchanMacProgrammerIf* const noProgrammer = nullptr;
  using Items = std::vector<Qit::Ptr<GenericIf>>;
  // Twelve arguments, numbered 0 to 11 in constructor order; the rows below refer to these
  // positions. For example, 6 is cmdmask, 8 is sp and 11 is vxlInfo.
  Items const addItems = {val<std::uint32_t>(4),
                          val(Nexo::EthAddr(0, 0, 0, 0, 0, 1)),
                          val<std::uint32_t>(30),
                          val(Bridging::learnedDynamicMac),
                          val<std::int64_t>(-1),
                          val<std::uint32_t>(0),
                          val(SchanAccel::Fapmask(std::uint64_t(1))),
                          val(KeldaL2::PortType::cpuPort),
                          val(KeldaCentral::KeldaPortId(3, 4)),
                          val(KeldaCentral::KeldaLag()),
                          val(KeldaL2::l2Entry),
                          val(KeldaL2::VxlanInfo())};
  // Nine arguments starting at cmdmask, with no leading hver, so position 7 is dmabuf and 8 is
  // schanAccelSm.
  Items const bulkItems = {val(SchanAccel::Fapmask(std::uint64_t(8))),
                           val<std::uint32_t>(0x2000),
                           val<std::uint32_t>(0),
                           val<std::uint32_t>(16),
                           val<std::uint32_t>(7),
                           val(KeldaL2::l2Entry),
                           val(KeldaCentral::ModId(1)),
                           val(image.data()),
                           val(noAccel)};
  // `items` with item i replaced (or cut at i, or one more at the end).
  auto const with = [](Items items, std::size_t i, Qit::Ptr<GenericIf> v) {
    // The list is taken by value, so the shared lists stay intact from row to row. at() throws for
    // a position outside the list, which stops a wrong row from quietly testing something else.
    items.at(i) = std::move(v);
    return items;
  };
  auto const cut = [](Items items, std::size_t n) {
    // Keeps arguments 0 to n - 1, so the first one missing is argument n. Cutting the insert's
    // list to 11 drops vxlInfo and nothing else.
    items.resize(n);
    return items;
  };
  auto const more = [](Items items) {
    // Every argument before it is valid, so the refusal can only be about the length of the list.
    items.push_back(val(1));
    return items;
  };
  // The table read takes the bulk read's arguments with hver in front and the programmer behind,
  // eleven in all. The front insertion moves each bulk position up by one: cmdmask goes from 0 to
  // 1 and count from 3 to 4.
  Items tblReadItems = bulkItems;
  tblReadItems.insert(tblReadItems.begin(), val<std::uint32_t>(4));
  tblReadItems.push_back(val(noProgrammer));
  // Seven arguments; unlike the insert there is no mcId, classId, port or lag, so cmdmask is at 4
  // and memId at 5.
  Items const delItems = {val<std::uint32_t>(4),
                          val(Nexo::EthAddr(0, 0, 0, 0, 0, 9)),
                          val<std::uint32_t>(20),
                          val(Bridging::learnedDynamicMac),
                          val(SchanAccel::Fapmask(std::uint64_t(2))),
                          val(KeldaL2::l2Entry),
                          val(KeldaL2::VxlanInfo(1, 2))};
  KeldaL2::McastChipProgrammerSchanIf* const noMcastProgrammer = nullptr;
  // Differs from the table read's list in the last argument alone. That is why giving the
  // unchanged table read list to the multicast command fails at programmer and not earlier, though
  // both pointers are null.
  Items mcastReadItems = tblReadItems;
  mcastReadItems.back() = val(noMcastProgrammer);
  // Seven arguments with modId at position 2 and the helper at 6. The helper must be present even
  // when null: cutting the list to six is a type mismatch on mlagHelper.
  Items const egrMaskItems = {val<std::uint32_t>(0),
                              val<std::uint32_t>(2),
                              val(KeldaCentral::ModId(1)),
                              val<std::uint32_t>(7),
                              val<std::uint32_t>(263),
                              val(SchanAccel::Fapmask(2)),
                              val(static_cast<KeldaL2::MlagHelper*>(nullptr))};
  // Six arguments. This list uses a count of 2048 where the field table builds the same type with
  // 512, and both are accepted.
  Items const egrMaskBulkItems = {val<std::uint32_t>(0),       val<std::uint32_t>(2),
                                  val(SchanAccel::Fapmask(8)), val<std::uint32_t>(2048),
                                  val<std::uint32_t>(0x1000),  val<std::uint32_t>(2048)};
  struct Case {
    char const* type;
    Items items;
    char const* expected;
  };
  // Arguments are checked from left to right and the first bad one is reported: with positions 9
  // and 6 both wrong, the message names cmdmask (6) and not lag (9). A null interface, a value of
  // another type and a list that is too short all give the same type mismatch.
  Case const cases[] = {
      {"KeldaL2::KeldaMacSchanCmd", {val<std::uint32_t>(4)}, "made"},
      {"KeldaL2::KeldaMacSchanCmd", {}, "type mismatch: hver"},
      {"KeldaL2::KeldaMacSchanCmd", {val<std::uint64_t>(4)}, "type mismatch: hver"},
      {"KeldaL2::KeldaMacSchanCmd",
       {val<std::uint32_t>(4), val(1)},
       "unexpected argument for KeldaMacSchanCmd"},
      {"KeldaL2::KeldaMacAddSchanCmd", addItems, "made"},
      {"KeldaL2::KeldaMacAddSchanCmd", cut(addItems, 11), "type mismatch: vxlInfo"},
      {"KeldaL2::KeldaMacAddSchanCmd", with(with(addItems, 9, val(1)), 6, val(1)), "type mismatch: cmdmask"},
      {"KeldaL2::KeldaMacAddSchanCmd", with(addItems, 1, nullptr), "type mismatch: macaddr"},
      {"KeldaL2::KeldaMacAddSchanCmd", with(addItems, 8, val(1)), "type mismatch: sp"},
      {"KeldaL2::KeldaMacAddSchanCmd", more(addItems), "unexpected argument for KeldaMacAddSchanCmd"},
      {"KeldaL2::KeldaMacDelSchanCmd", delItems, "made"},
      {"KeldaL2::KeldaMacDelSchanCmd", with(delItems, 0, val(4)), "type mismatch: hver"},
      {"KeldaL2::KeldaMacDelSchanCmd", cut(delItems, 5), "type mismatch: memId"},
      {"KeldaL2::KeldaMacDelSchanCmd", more(delItems), "unexpected argument for KeldaMacDelSchanCmd"},
      {"KeldaL2::ReadMemBulkSchanCmd", bulkItems, "made"},
      {"KeldaL2::ReadMemBulkSchanCmd", with(bulkItems, 7, val(1)), "type mismatch: dmabuf"},
      {"KeldaL2::ReadMemBulkSchanCmd", cut(bulkItems, 8), "type mismatch: schanAccelSm"},
      {"KeldaL2::ReadMemBulkSchanCmd", more(bulkItems), "unexpected argument for ReadMemBulkSchanCmd"},
      {"KeldaL2::KeldaMacTblReadSchanCmd", tblReadItems, "made"},
      {"KeldaL2::KeldaMacTblReadSchanCmd", with(tblReadItems, 1, val(1)), "type mismatch: cmdmask"},
      {"KeldaL2::KeldaMacTblReadSchanCmd", cut(tblReadItems, 10), "type mismatch: programmer"},
      {"KeldaL2::KeldaMacTblReadSchanCmd", more(tblReadItems),
       "unexpected argument for KeldaMacTblReadSchanCmd"},
      {"KeldaL2::MulticastBulkReadSchanCmd", mcastReadItems, "made"},
      {"KeldaL2::MulticastBulkReadSchanCmd", tblReadItems, "type mismatch: programmer"},
      {"KeldaL2::MulticastBulkReadSchanCmd", with(mcastReadItems, 4, val(1)), "type mismatch: count"},
      {"KeldaL2::MulticastBulkReadSchanCmd", more(mcastReadItems),
       "unexpected argument for MulticastBulkReadSchanCmd"},
      {"KeldaL2::EgrMaskSchanCmd", egrMaskItems, "made"},
      {"KeldaL2::EgrMaskSchanCmd", with(egrMaskItems, 2, val(1)), "type mismatch: modId"},
      {"KeldaL2::EgrMaskSchanCmd", cut(egrMaskItems, 6), "type mismatch: mlagHelper"},
      {"KeldaL2::EgrMaskSchanCmd", more(egrMaskItems), "unexpected argument for EgrMaskSchanCmd"},
      {"KeldaL2::EgrMaskBulkWriteSchanCmd", egrMaskBulkItems, "made"},
      {"KeldaL2::EgrMaskBulkWriteSchanCmd", with(egrMaskBulkItems, 1, val(2)), "type mismatch: chipModel"},
      {"KeldaL2::EgrMaskBulkWriteSchanCmd", more(egrMaskBulkItems),
       "unexpected argument for EgrMaskBulkWriteSchanCmd"},
  };
  for (Case const& c : cases) {
    // Stands unless an exception replaces it, so a successful construction needs no step of its
    // own. The object made is dropped at once, since this test is about which lists are accepted.
    std::string got = "made";
    try {
      Qit::QitType::newInstance(c.type, GenericIf::List(c.items));
    } catch (Qit::Exception const& e) {
      got = e.message();
    }
    // The list length helps tell apart the rows of one type, such as a cut list from one with an
    // extra argument.
    EXPECT_EQ(got, c.expected) << c.type << " " << c.items.size();
  }
}

// Here the type is known at compile time, so qitConstruct returns a typed pointer and the
// accessors can be used directly, where newInstance above finds the type by its name. The argument
// rules are the same.
TEST_F(ReflectTest, ConstructionFromAnArgumentList) {
  auto batch = KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List({val<std::uint64_t>(12)}));
  EXPECT_EQ(batch->transactionId(), 12u);
  // With an empty list the first parameter is the one reported missing.
  EXPECT_EQ(failure<Qit::TypeException>([] { KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List()); }),
            "transactionId");
  // Text is not converted: a string holding digits is refused like any other wrong type.
  EXPECT_EQ(failure<Qit::TypeException>(
                [] { KeldaL2::KeldaL2SchanCmds::qitConstruct(GenericIf::List({val(std::string("12"))})); }),
            "transactionId");
  // Both arguments have a valid type, so the second is refused purely as surplus, under the type's
  // name without its namespace.
  EXPECT_EQ(failure<Qit::UnknownArgException>([] {
              KeldaL2::KeldaL2SchanCmds::qitConstruct(
                  GenericIf::List({val<std::uint64_t>(1), val<std::uint64_t>(2)}));
            }),
            "KeldaL2SchanCmds");

  // The interface name must be wrapped as a Nexo::IntfId explicitly. The factory in request() can
  // take a string literal there because C++ converts it, but a listed value has to carry the
  // parameter's exact type.
  auto cmd = KeldaL2::KeldaMacAddrCmd::qitConstruct(GenericIf::List(
      {val(Ozo::macCmdDelete), val(Ozo::MacEntryKey(Nexo::EthAddr(0, 0, 0, 0, 0, 9), Bridging::VlanId(3))),
       val(Nexo::IntfId("Ethernet4")), val(Bridging::configuredStaticMac), val<std::int64_t>(-1),
       val<std::uint64_t>(31), val<std::uint32_t>(2), val(KeldaL2::PortType::trunkPort),
       val(KeldaCentral::KeldaPortId(1, 1)), val(KeldaCentral::KeldaLag(6)), val(KeldaL2::VxlanInfo(1, 2))}));
  // These four come from the start, middle and end of the list, so arguments shifted by a position
  // would be noticed.
  EXPECT_EQ(cmd->op(), Ozo::macCmdDelete);
  EXPECT_EQ(cmd->transactionId(), 31u);
  EXPECT_EQ(cmd->lag(), 6);
  EXPECT_EQ(cmd->portType(), KeldaL2::PortType::trunkPort);
}

// Takes one reference member through its whole life by name: empty at first, set, read back, then
// emptied again.
TEST_F(ReflectTest, TheMachineBaseNamesItsActivityConfiguration) {
  struct Sm : KeldaL2::KeldaL2BaseSm {};
  Qit::Ptr<Sm> sm = new Sm;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2BaseSm>(sm));
  // A new machine has no configuration, and the empty reference reads as null.
  EXPECT_EQ(call(g, "qitFwkActivity", nullptr), nullptr);
  // The configuration is wrapped below as a value that holds the pointer, not as an interface to
  // the object. The member accepts that form, and the read still leads to the object itself.
  Qit::Ptr<Qit::ActivityConfig> config = new Qit::ActivityConfig(nullptr);
  set(g, "qitFwkActivity", Qit::genericIfValue(config));
  EXPECT_EQ(sm->qitFwkActivity(), config);
  EXPECT_EQ(call(g, "qitFwkActivity", nullptr)->obj(), config.ptr());
  set(g, "qitFwkActivity", nullptr);
  EXPECT_EQ(sm->qitFwkActivity(), nullptr);
  // This is an operation and not a field, so the flag goes inside an argument list instead of
  // through set().
  call(g, "hasNotificationActiveIs", list({val(false)}));
  EXPECT_FALSE(sm->hasNotificationActive());
}

// A reference to a record read from its text: the whole text, the right type, or an empty reference.
TEST_F(ReflectTest, AReferenceIsReadFromItsText) {
  // The batch stays referenced for the whole test, so the text made from it keeps naming a live
  // object.
  auto batch = KeldaL2::keldaL2SchanCmdsFactory(8);
  Qit::String8 const text = Qit::referenceToStrep(batch);
  // rfind with position 0 can match just at the start, so this is a prefix check. What follows the
  // type name identifies the object and is left unchecked.
  EXPECT_EQ(text.rfind("Ref('KeldaL2::KeldaL2SchanCmds', ", 0), 0u) << text;
  // The text leads back to the existing batch; no second one is made.
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(text), batch);
  // Viewed as its framework parent, and reached by name from there.
  auto base = Qit::strepToReference<KeldaL2::KeldaL2SchanCmdsBase>(text);
  EXPECT_EQ(call(Qit::Reflect::objectIf(batch), "transactionId", nullptr)->valueAs<std::uint64_t>(), 8u);
  // Reading the text as the parent type gives the same address, so the object's actual type need
  // not equal the requested one as long as it derives from it.
  EXPECT_EQ(base.ptr(), batch.ptr());
  // The text None stands for an empty reference and is not an error.
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>("None"), nullptr);
  try {
    Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(text + " x");
    // Without this the test would pass silently if the trailing text were accepted, since the
    // check in the handler would never run.
    ADD_FAILURE() << "junk was taken";
  } catch (Qit::RangeException const& e) {
    // The column counts from zero, so text.size() points at the first character after the valid
    // reference, the space before x. The message then quotes the whole input.
    EXPECT_EQ(e.message(), "junk at column " + std::to_string(text.size()) + " deserializing " + text + " x");
  }
  // A MAC command where a batch is expected.
  auto cmd = request();
  // The text itself is well formed and names a live object, so the failure is one of type. The
  // error carries the type that was asked for, not the one found.
  EXPECT_EQ(failure<Qit::CannotConvertException>(
                [&] { Qit::strepToReference<KeldaL2::KeldaL2SchanCmds>(Qit::referenceToStrep(cmd)); }),
            "KeldaL2::KeldaL2SchanCmds");
  // The same command reads back without error under its own type, which shows that the refusal
  // above came from the requested type and not from the text.
  EXPECT_EQ(Qit::strepToReference<KeldaL2::KeldaMacAddrCmd>(Qit::referenceToStrep(cmd)), cmd);
}

}  // namespace
