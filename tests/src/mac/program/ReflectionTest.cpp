// By-name access to the MAC table programmers and the queue manager, and the hardware state's text forms.
#include <gtest/gtest.h>

#include <cstring>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "helpers/MacWorld.h"

using namespace MacWorldTest;
using Qit::GenericIf;
using Op = GenericIf::AttributeOp;

namespace {

// Drives MacWorld's table programmers and queue manager through Qit's generic interface,
// addressing members by string and passing wrapped values. A name is resolved with attributeId and
// the operation then runs on the real object, so what was changed by name can be checked with
// direct C++ calls. Refusals arrive as Qit exceptions whose text names the parameter at fault. The
// case tables compare that text exactly, so renaming a parameter or rewording a message breaks
// them.
class ReflectionTest : public MacWorld {
 protected:
  static Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
    return new GenericIf::List(std::move(items));
  }
  // A method call is a read operation whose third argument is the argument list. A method without
  // parameters still gets an empty list(), where read() passes null.
  static Qit::Ptr<GenericIf> call(Qit::Ptr<GenericIf> const& g, char const* name,
                                  Qit::Ptr<GenericIf> const& args) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, args);
  }
  static Qit::Ptr<GenericIf> read(Qit::Ptr<GenericIf> const& g, char const* name) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
  }
  static void set(Qit::Ptr<GenericIf> const& g, char const* name, Qit::Ptr<GenericIf> const& v) {
    g->attributeOp(Op(g->attributeId(name), Op::set), nullptr, v);
  }
};

// The module is inserted with hwInit off, so the programmer is still uninitialized for the first
// checks and the test can start the hardware read itself, by name.
TEST_F(ReflectionTest, ProgrammerMembersByName) {
  Module& m = insert(4, 2, false, false);
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaT2SchanMacProgrammer>(
      dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(m.programmer.ptr())));
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaT2SchanMacProgrammer");
  EXPECT_EQ(read(g, "hwState")->valueAs<KeldaL2::HwState>(), KeldaL2::uninitialized);
  EXPECT_EQ(call(g, "modId", list())->valueAs<KeldaCentral::ModId>(), KeldaCentral::ModId(4));
  set(g, "cmdTimeout", Qit::genericIfValue(2.5));
  EXPECT_EQ(m.programmer->cmdTimeout(), 2.5);
  // The family's count, written through its setter; the clearing still ends at its memory's last word.
  set(g, "numHitBitsPerHitSa", Qit::genericIfValue(std::uint8_t(2)));
  call(g, "clearHitSABits", list());
  EXPECT_EQ(m.programmer->cmdQueue().first()->value()->cmdCount(), 108u);
  call(g, "hwInit", list());
  EXPECT_EQ(m.programmer->hwState(), KeldaL2::reading);
  EXPECT_THROW(call(g, "readBulkControlReg", list()), Qit::TypeException);
  // The insert of a MAC command, made by name; a missing command is refused as a wrong argument.
  auto const mask = Qit::genericIfValue(SchanAccel::Fapmask(std::uint64_t(1) << 4));
  // The mask has bit 4 set for module 4, that is 0x10, and the command asks for VLAN 5. Both
  // values have to come back out of the built insert, which shows that each argument reached its
  // own parameter.
  auto const insert =
      call(g, "getMacAddSchanCmd", list({Qit::genericIf(addCmd(9, mac(9), 5, bit(4))), mask}));
  EXPECT_EQ(read(insert, "vlanId")->valueAs<std::uint32_t>(), 5u);
  EXPECT_EQ(read(insert, "cmdmask")->valueAs<SchanAccel::Fapmask>(),
            SchanAccel::Fapmask(std::uint64_t(1) << 4));
  EXPECT_THROW(call(g, "getMacAddSchanCmd", list({nullptr, mask})), Qit::TypeException);
  EXPECT_THROW(call(g, "getMacDelSchanCmd", list({nullptr, mask})), Qit::TypeException);
  // A replaced entry's report takes its table index and entry under their names.
  auto refusal = [&](std::vector<Qit::Ptr<GenericIf>> args) -> std::string {
    try {
      call(g, "handleReplacedEntry", list(std::move(args)));
      return "done";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto const index = Qit::genericIfValue(std::int32_t(3));
  auto const entry = Qit::genericIfValue(KeldaL2::MacEntry());
  // Arguments are checked from the left and the first failure is named: an index alone lacks the
  // entry, two entries already fail at tblIndex, and two indexes fail at replacedEntry. With both
  // in order, a third argument is reported as surplus.
  EXPECT_EQ(refusal({index}), "type mismatch: replacedEntry");
  EXPECT_EQ(refusal({entry, entry}), "type mismatch: tblIndex");
  EXPECT_EQ(refusal({index, index}), "type mismatch: replacedEntry");
  EXPECT_EQ(refusal({index, entry, entry}), "unexpected argument for handleReplacedEntry");
}

// Entry images by name are lists of byte values of the module's entry length.
TEST_F(ReflectionTest, EntryImageOperationsByName) {
  // Must be set before insert, which looks at it to decide whether the module gets a bulk engine
  // and source hits. The hit-bit address is set early too, because insert runs hwInit and the
  // initial read before it returns.
  bulkEngine = true;
  helper.hitbitDmaAddr_ = dma.alloc(8192);
  Module& m = insert(3, 2);
  fifo.pendingDel(3);
  auto g = Qit::genericIf(m.programmer);
  std::uint32_t const entryBytes = 4 * m.chip.memory("l2Entry")->entryWords;
  std::uint32_t const imageBytes = 16;  // of each bulk image a chip of type 0 (model 2) is sent 16 bytes
  auto bytes = [](std::vector<std::uint8_t> const& b) {
    std::vector<Qit::Ptr<GenericIf>> items;
    for (std::uint8_t x : b) items.push_back(Qit::genericIfValue(x));
    return list(std::move(items));
  };
  // An 8-bit value is the usual wrong type in the cases below. Even where a wider integer is
  // expected, as for version, len and reg, it is refused and not widened.
  auto u8 = Qit::genericIfValue(std::uint8_t(1));
  auto i32 = [](std::int32_t x) { return Qit::genericIfValue(x); };
  auto const portType = Qit::genericIfValue(KeldaL2::PortType::fpPort);
  auto const sp = Qit::genericIfValue(KeldaCentral::KeldaPortId(3, 7));
  auto const lag = Qit::genericIfValue(KeldaCentral::KeldaLag());
  std::vector<std::uint8_t> image(entryBytes, 0);
  image[0] = 0x5a;  // a byte the operation does not touch
  auto const entry = bytes(image);
  std::vector<std::uint8_t> const zeros(imageBytes, 0);
  auto const reg = Qit::genericIfValue(std::uint32_t(0x03));
  auto const fapmask = Qit::genericIfValue(m.cop.fapmask());
  auto const txn = Qit::genericIfValue(std::uint64_t(100));
  auto cmd =
      addCmd(100, Nexo::EthAddr(), 20, bit(3), KeldaL2::PortType::fpPort, {3, 7}, 0, Ozo::macCmdFlushPort);
  auto const macCmd = Qit::genericIf(cmd);
  auto const z = bytes(zeros);
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<GenericIf>> args;
    std::string want;
  };
  // The first rows of each method supply one more argument each time, so the message moves along
  // the parameter list: none given names version, one given names l2x. The later rows spoil one
  // position of a full list. The replace images go together: both may be empty lists, as in the
  // accepted call further down, but one without the other is refused.
  std::vector<Case> const cases = {
      {"setEntryCommonFields", {}, "type mismatch: version"},
      {"setEntryCommonFields", {i32(1)}, "type mismatch: l2x"},
      {"setEntryCommonFields", {i32(1), entry}, "type mismatch: len"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes)}, "type mismatch: portType"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes), portType}, "type mismatch: sp"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes), portType, sp}, "type mismatch: lag"},
      {"setEntryCommonFields", {u8, entry, i32(entryBytes), portType, sp, lag}, "type mismatch: version"},
      {"setEntryCommonFields", {i32(1), u8, i32(entryBytes), portType, sp, lag}, "type mismatch: l2x"},
      // An image one byte short, one byte over, or holding a value no byte holds.
      {"setEntryCommonFields",
       {i32(1), bytes(std::vector<std::uint8_t>(entryBytes - 1)), i32(entryBytes), portType, sp, lag},
       "type mismatch: l2x"},
      {"setEntryCommonFields",
       {i32(1), bytes(std::vector<std::uint8_t>(entryBytes + 1)), i32(entryBytes), portType, sp, lag},
       "type mismatch: l2x"},
      {"setEntryCommonFields",
       {i32(1), list({Qit::genericIfValue(std::uint32_t(256))}), i32(entryBytes), portType, sp, lag},
       "type mismatch: l2x"},
      {"setEntryCommonFields", {i32(1), entry, u8, portType, sp, lag}, "type mismatch: len"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes + 4), portType, sp, lag}, "type mismatch: len"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes), u8, sp, lag}, "type mismatch: portType"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes), portType, u8, lag}, "type mismatch: sp"},
      {"setEntryCommonFields", {i32(1), entry, i32(entryBytes), portType, sp, u8}, "type mismatch: lag"},
      {"setEntryCommonFields",
       {i32(1), entry, i32(entryBytes), portType, sp, lag, lag},
       "unexpected argument for setEntryCommonFields"},
      {"doBulkOperation", {}, "type mismatch: reg"},
      {"doBulkOperation", {reg}, "type mismatch: matchData"},
      {"doBulkOperation", {reg, z}, "type mismatch: matchMask"},
      {"doBulkOperation", {reg, z, z}, "type mismatch: replaceData"},
      {"doBulkOperation", {reg, z, z, z}, "type mismatch: replaceMask"},
      {"doBulkOperation", {reg, z, z, z, z}, "type mismatch: fapmask"},
      {"doBulkOperation", {reg, z, z, z, z, fapmask}, "type mismatch: transactionId"},
      {"doBulkOperation", {reg, z, z, z, z, fapmask, txn}, "type mismatch: macCmd"},
      {"doBulkOperation", {u8, z, z, z, z, fapmask, txn, macCmd}, "type mismatch: reg"},
      {"doBulkOperation",
       {reg, bytes(std::vector<std::uint8_t>(imageBytes - 1)), z, z, z, fapmask, txn, macCmd},
       "type mismatch: matchData"},
      {"doBulkOperation", {reg, z, u8, z, z, fapmask, txn, macCmd}, "type mismatch: matchMask"},
      {"doBulkOperation", {reg, z, z, u8, z, fapmask, txn, macCmd}, "type mismatch: replaceData"},
      {"doBulkOperation", {reg, z, z, z, list(), fapmask, txn, macCmd}, "type mismatch: replaceMask"},
      // No replace images: a replace mask alone is refused.
      {"doBulkOperation", {reg, z, z, list(), z, fapmask, txn, macCmd}, "type mismatch: replaceMask"},
      {"doBulkOperation", {reg, z, z, z, z, u8, txn, macCmd}, "type mismatch: fapmask"},
      {"doBulkOperation", {reg, z, z, z, z, fapmask, u8, macCmd}, "type mismatch: transactionId"},
      {"doBulkOperation", {reg, z, z, z, z, fapmask, txn, u8}, "type mismatch: macCmd"},
      {"doBulkOperation", {reg, z, z, z, z, fapmask, txn, nullptr}, "type mismatch: macCmd"},
      {"doBulkOperation",
       {reg, z, z, z, z, fapmask, txn, macCmd, macCmd},
       "unexpected argument for doBulkOperation"},
  };
  std::size_t const queued = m.programmer->cmdQueueSize();
  for (auto const& c : cases) {
    // Every row expects a refusal, so a call that throws nothing leaves "done" here and fails the
    // comparison.
    std::string got = "done";
    try {
      call(g, c.op, list(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " with " << c.args.size() << " arguments";
  }
  EXPECT_EQ(m.programmer->cmdQueueSize(), queued);  // nothing refused reached the queue

  // The answer is the image with this module's fields set: an entry on one of its ports gets the local-SA
  // bit (bit 107), and nothing else changes.
  auto const answer =
      call(g, "setEntryCommonFields", list({i32(1), entry, i32(entryBytes), portType, sp, lag}));
  ASSERT_TRUE(answer);
  auto const& items = answer->valueAs<GenericIf::List>().items();
  std::vector<std::uint8_t> got;
  for (auto const& item : items) got.push_back(item->valueAs<std::uint8_t>());
  std::vector<std::uint8_t> want = image;
  // Bit 107 is bit 3 of byte 13, since 107 / 8 is 13 and 107 % 8 is 3, so that byte is or-ed with
  // 0x08. Comparing whole images also catches a change to byte 0, which holds 0x5a.
  want[107 / 8] |= std::uint8_t(1u << (107 % 8));
  EXPECT_EQ(got, want);
  // Another module's port sets nothing.
  auto const other = call(g, "setEntryCommonFields",
                          list({i32(1), entry, i32(entryBytes), portType,
                                Qit::genericIfValue(KeldaCentral::KeldaPortId(5, 7)), lag}));
  // The port number is 7 as before and only the module differs, 5 instead of 3, so it is the
  // module that decides whether the bit is set.
  EXPECT_EQ(other->strRep(), entry->strRep());

  // A delete walk started by name runs on the chip as the flush's: the valid entry of VLAN 20, port 7 of
  // module 3 goes, one of port 8 stays, and the command hears the result.
  auto putEntry = [&](std::uint32_t slot, std::uint8_t port) {
    // The view writes through to w, so the fields set on e are in the words handed to entryIs. The
    // vector has to outlive the view and must not be resized while the view is in use.
    std::vector<std::uint32_t> w(m.chip.memory("l2Entry")->entryWords, 0);
    auto e = viewOf(w, m);
    e.validIs(1);
    e.vlanIdIs(20);
    e.macAddrIs(mac(slot));
    e.portNumIs(port);
    e.moduleIdIs(3);
    e.confirmedIs(1);
    m.chip.entryIs("l2Entry", slot, w);
  };
  putEntry(10, 7);
  putEntry(11, 8);
  // Four words each, 16 / 4, all zero. Only bits set in the mask are compared, so fields left
  // alone, such as the MAC address, match anything: slot 10 is deleted although the data image
  // holds no address.
  std::vector<std::uint32_t> dw(imageBytes / 4, 0), mw(imageBytes / 4, 0);
  auto data = viewOf(dw, m);
  auto mask = viewOf(mw, m);
  data.validIs(1);
  mask.validIs(1);
  data.vlanIdIs(20);
  mask.vlanIdIs(0xfff);
  data.portNumIs(7);
  // Slots 10 and 11 agree in VLAN and module, so the port is what separates them: 7 matches and 8
  // does not.
  mask.portNumIs(0x7f);
  data.moduleIdIs(3);
  mask.moduleIdIs(0xff);
  auto asBytes = [](std::vector<std::uint32_t> const& w) {
    std::vector<std::uint8_t> b(w.size() * 4);
    std::memcpy(b.data(), w.data(), b.size());
    return b;
  };
  // The command did not come through the queue manager's own queue, so the test makes it the
  // operation in progress by hand before the walk starts. The result for transaction 100 then has
  // a command to land on.
  helper.queueMgr->inProgMacOpIs(cmd);
  cmd->statusIs(Ozo::macProgramInProgress);
  // The match mask memory takes `matchData` and the match data memory `matchMask`, as the flush passes them.
  EXPECT_EQ(call(g, "doBulkOperation",
                 list({reg, bytes(asBytes(mw)), bytes(asBytes(dw)), list(), list(), fapmask, txn, macCmd})),
            nullptr);
  EXPECT_EQ(m.programmer->cmdQueueSize(), queued + 1);
  run(0.3);
  EXPECT_EQ(m.engine->completed(), 2u);  // the new-entry read, then this walk
  // Bit 1 of the first word is clear in the entry that went and still set in the one that stays.
  EXPECT_EQ(m.chip.entry("l2Entry", 10)[0] & 2, 0u);
  EXPECT_NE(m.chip.entry("l2Entry", 11)[0] & 2, 0u);
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
}

// No module is inserted here. The command asks for module 2 alone, bit(2) being 4, so one answer
// from that module is enough to finish it.
TEST_F(ReflectionTest, QueueManagerOperationsByName) {
  auto cmd = addCmd(7, mac(7), 5, bit(2));
  helper.queueMgr->inProgMacOpIs(cmd);
  auto g = Qit::genericIf(helper.queueMgr);
  EXPECT_EQ(g->typeName(), "KeldaL2::KeldaL2MacQueueMgr");
  call(g, "handleModCmdResponse",
       list({Qit::genericIfValue(std::uint64_t(7)), Qit::genericIfValue(KeldaCentral::ModId(2)),
             Qit::genericIfValue(std::uint32_t(11)), Qit::genericIfValue(Ozo::macProgramSuccess)}));
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  EXPECT_EQ(cmd->tblIndex(), 11u);
  call(g, "handleFlushOpCompleted", list());
  // The world's clock is manual and nothing runs between the call and this check, so the wake-up
  // time can be compared with now exactly: a finished flush makes the pending addresses due at
  // once.
  EXPECT_EQ(helper.queueMgr->updatePendingAddressClock()->timeMin(), Qit::now());
}

// Needs no world, hence a plain TEST. A value without a name prints as its number, and the string
// representation puts single quotes round the name. Parsing takes the exact spelling: "Reading" is
// refused with a range error although reading is a state.
TEST(HwStateText, NamesNumbersAndParsing) {
  EXPECT_EQ(KeldaL2::stringValue(KeldaL2::readComplete), "readComplete");
  EXPECT_EQ(KeldaL2::stringValue(static_cast<KeldaL2::HwState>(6)), "HwState(6)");
  EXPECT_EQ(Qit::valueToStrep(KeldaL2::readComplete), "'readComplete'");
  EXPECT_EQ(KeldaL2::HwStateInstance(Qit::String8("downloading")), KeldaL2::downloading);
  EXPECT_THROW(KeldaL2::HwStateInstance(Qit::String8("Reading")), Qit::RangeException);
}

}  // namespace
