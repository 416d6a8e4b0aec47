// By-name access to the MAC table programmers and the queue manager, and the hardware state's text forms.
#include <gtest/gtest.h>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "helpers/MacWorld.h"

using namespace MacWorldTest;
using Qit::GenericIf;
using Op = GenericIf::AttributeOp;

namespace {

class ReflectionTest : public MacWorld {
 protected:
  static Qit::Ptr<GenericIf> list(std::vector<Qit::Ptr<GenericIf>> items = {}) {
    return new GenericIf::List(std::move(items));
  }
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
  EXPECT_EQ(refusal({index}), "type mismatch: replacedEntry");
  EXPECT_EQ(refusal({entry, entry}), "type mismatch: tblIndex");
  EXPECT_EQ(refusal({index, index}), "type mismatch: replacedEntry");
  EXPECT_EQ(refusal({index, entry, entry}), "unexpected argument for handleReplacedEntry");
}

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
  EXPECT_EQ(helper.queueMgr->updatePendingAddressClock()->timeMin(), Qit::now());
}

TEST(HwStateText, NamesNumbersAndParsing) {
  EXPECT_EQ(KeldaL2::stringValue(KeldaL2::readComplete), "readComplete");
  EXPECT_EQ(KeldaL2::stringValue(static_cast<KeldaL2::HwState>(6)), "HwState(6)");
  EXPECT_EQ(Qit::valueToStrep(KeldaL2::readComplete), "'readComplete'");
  EXPECT_EQ(KeldaL2::HwStateInstance(Qit::String8("downloading")), KeldaL2::downloading);
  EXPECT_THROW(KeldaL2::HwStateInstance(Qit::String8("Reading")), Qit::RangeException);
}

}  // namespace
