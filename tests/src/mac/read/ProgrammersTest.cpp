// The helper's programmers by module as the command road finds them (in place, through the helper and its
// interfaces), while modules come, go, come back and are given another programmer, directly and by name.
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "ReadWorld.h"

using namespace ReadTest;

namespace {

// Compares the ways of looking up a module's programmer in the MAC helper as its collection
// changes, and then makes and reads programmers by type name. The helper holds the programmers
// that the look-ups return, while the test's modules hold references of their own, so a
// replacement or removal has to be carried out on both sides.
class ProgrammersTest : public ReadWorld {
 protected:
  // Every module id's programmer, as each look-up finds it, is the one the collection holds.
  void expectLookUpsAgree() {
    KeldaL2::KeldaL2MacAddrSmHelperIf const& helperIf = helper->ifs();
    KeldaL2::MacEventSinkIf const& sink = helper->ifs();
    // The bound is inclusive, so the null id is looked up too. Ids without a programmer matter as
    // much as those with one: held is null there and every route has to give null as well.
    for (std::uint32_t m = 0; m <= KeldaCentral::ModId::null(); ++m) {
      KeldaCentral::ModId const id(m);
      KeldaL2::KeldaSchanMacProgrammer* const held = helper->macProgrammer(id).ptr();
      EXPECT_EQ(helper->macProgrammerPtr(id), held) << m;
      EXPECT_EQ(helperIf.macProgrammerPtr(id), held) << m;
      // The interface base may lie at another address than the object itself, so the pointer is
      // converted before the comparison. A null pointer stays null through the cast.
      EXPECT_EQ(sink.macProgrammerIf(id), static_cast<KeldaL2::KeldaSchanMacProgrammerIf*>(held)) << m;
    }
  }
  KeldaL2::KeldaSchanMacProgrammer* found(std::uint32_t m) {
    return helper->macProgrammerPtr(KeldaCentral::ModId(m));
  }
};

TEST_F(ProgrammersTest, EachModulesProgrammerIsFoundAsModulesComeGoAndChange) {
  expectLookUpsAgree();
  insert(0, 5);
  insert(3, 8);
  insert(63, 5);
  expectLookUpsAgree();
  EXPECT_EQ(found(3), modules[3]->programmer.ptr());
  EXPECT_EQ(found(1), nullptr);

  // A module goes, and comes back on another chip model: a new programmer.
  remove(3);
  EXPECT_EQ(found(3), nullptr);
  expectLookUpsAgree();
  insert(3, 5);
  // Checked first, because the equality on the next line would also hold if both sides were null.
  EXPECT_NE(found(3), nullptr);
  EXPECT_EQ(found(3), modules[3]->programmer.ptr());

  // Another programmer entered for a module that has one replaces it.
  Module& zero = *modules[0];
  // Built from module 0's own info and cop, so it belongs to the same module id. macProgrammerIs
  // gets no id beside it: which entry is replaced follows from the programmer itself.
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> const other = KeldaL2::macProgrammerFactory(zero.model(), false)(
      wheel, zero.info, zero.cop, fcsd, helper->macTblShadow().ptr(), &helper->ifs());
  helper->macProgrammerIs(other);
  EXPECT_EQ(found(0), other.ptr());
  expectLookUpsAgree();
  // The module still references the old programmer here, so it can be cleaned up after the helper
  // has let go of it. The assignment that follows makes the closing loop clean up the new
  // programmer, and not the old one a second time.
  zero.programmer->cleanup();
  zero.programmer = other;

  // By name: a removal.
  using Op = Qit::GenericIf::AttributeOp;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
  modules[63]->programmer->cleanup();
  g->attributeOp(Op(g->attributeId("macProgrammer"), Op::del), Qit::genericIfValue(KeldaCentral::ModId(63)),
                 nullptr);
  // Without this the closing loop would clean up module 63's programmer a second time.
  modules.erase(63);
  EXPECT_EQ(found(63), nullptr);
  expectLookUpsAgree();

  // All go.
  for (auto& [id, m] : modules) m->programmer->cleanup();
  helper->macProgrammerDelAll();
  modules.clear();
  expectLookUpsAgree();
  EXPECT_EQ(found(0), nullptr);
  EXPECT_EQ(found(3), nullptr);
}

// By name: each programmer type is made from its six inputs through its family's factory (a missing,
// mistyped or surplus input refused naming it), a simulated programmer's software table is read by key with
// its entries' attributes read only, and the queue manager names the state machine that owns it.
TEST_F(ProgrammersTest, ProgrammersAreMadeAndReadByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  auto outcome = [](auto const& f) -> std::string {
    try {
      return f();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  insert(0, 2);  // the shadow
  Qit::Ptr<Qit::GenericIf> const wheelArg = v(wheel);
  Qit::Ptr<Qit::GenericIf> const fcsdArg = v(fcsd);
  Qit::Ptr<Qit::GenericIf> const shadowArg = Qit::genericIf(helper->macTblShadow());
  Qit::Ptr<Qit::GenericIf> const helperArg =
      Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
  struct Made {
    char const* type;
    std::uint32_t model;
  } const made[] = {
      {"KeldaL2::KeldaSchanMacProgrammer", 2},    {"KeldaL2::KeldaT2SchanMacProgrammer", 2},
      {"KeldaL2::TorrentMacProgrammer", 8},       {"KeldaL2::PseudoT2SchanMacProgrammer", 2},
      {"KeldaL2::KeldaHx4SchanMacProgrammer", 7}, {"KeldaL2::PseudoHx4SchanMacProgrammer", 7},
  };
  std::uint32_t modId = 10;
  for (Made const& m : made) {
    SCOPED_TRACE(m.type);
    Module mod(modId, m.model);
    Items const args = {wheelArg, v(mod.info), v(mod.cop), fcsdArg, shadowArg, helperArg};
    Qit::Ptr<Qit::GenericIf> const g = Qit::QitType::newInstance(m.type, Qit::GenericIf::List(args));
    EXPECT_EQ(g->typeName(), m.type);
    auto* const programmer = dynamic_cast<KeldaL2::KeldaSchanMacProgrammer*>(g->obj());
    ASSERT_NE(programmer, nullptr);
    EXPECT_EQ(programmer->modId(), KeldaCentral::ModId(modId));
    EXPECT_EQ(programmer->macHelper(), &helper->ifs());
    EXPECT_EQ(programmer->macTblShadow().ptr(), helper->macTblShadow().ptr());
    Qit::Ptr<Qit::GenericIf> const model =
        g->attributeOp(Op(g->attributeId("chipModel"), Op::read), nullptr, new Qit::GenericIf::List(Items{}));
    EXPECT_EQ(model->valueAs<KeldaCentral::KeldaModel>(), m.model);
    // mod is destroyed at the end of each round, and the programmer was made from its info and
    // cop, so cleanup comes first.
    programmer->cleanup();
    ++modId;
  }
  Module mod(20, 2);
  auto make = [&](Items items) {
    return outcome([&] {
      Qit::QitType::newInstance("KeldaL2::KeldaT2SchanMacProgrammer", Qit::GenericIf::List(std::move(items)));
      return std::string("made");
    });
  };
  // Each row spoils one thing and keeps the rest valid: five inputs leave macHelper missing,
  // module info in the third place is refused as cop, and a seventh value is surplus. Some of the
  // wrong inputs would be right in another position, so the order of the six matters.
  struct Refused {
    Items args;
    std::string error;
  } const refused[] = {
      {{wheelArg, v(mod.info), v(mod.cop), fcsdArg, shadowArg}, "type mismatch: macHelper"},
      {{wheelArg, v(Qit::U32(20)), v(mod.cop), fcsdArg, shadowArg, helperArg}, "type mismatch: modInfo"},
      {{wheelArg, v(mod.info), v(mod.info), fcsdArg, shadowArg, helperArg}, "type mismatch: cop"},
      {{helperArg, v(mod.info), v(mod.cop), fcsdArg, shadowArg, helperArg}, "type mismatch: timerWheel"},
      {{wheelArg, v(mod.info), v(mod.cop), fcsdArg, shadowArg, helperArg, v(true)},
       "unexpected argument for KeldaT2SchanMacProgrammer"},
  };
  for (Refused const& r : refused) EXPECT_EQ(make(r.args), r.error) << r.error;

  // The software table of a simulated programmer, by key; its entry's attributes, read only.
  Module sim(21, 2);
  // The second factory argument asks for the simulated kind. This programmer is never entered in
  // the helper, so the test itself calls cleanup on it further down.
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> const pseudo = KeldaL2::macProgrammerFactory(2, true)(
      wheel, sim.info, sim.cop, fcsd, helper->macTblShadow().ptr(), &helper->ifs());
  Ozo::MacEntryKey const k(mac(5), Bridging::VlanId(30), Ozo::macHwKeyBridge());
  // The numbers 7, 0 and 3 come back below as groupIndex, tblIndex and classId. As they differ, a
  // swap of two of them would show.
  pseudo->pseudoMacTableIs(k, Nexo::IntfId("Ethernet4"), Bridging::EntryType(4), 7, 0, 3,
                           KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(21, 4),
                           KeldaCentral::KeldaLag());
  Qit::Ptr<Qit::GenericIf> const pg = Qit::genericIf(pseudo);
  Qit::Ptr<Qit::GenericIf> const e =
      pg->attributeOp(Op(pg->attributeId("pseudoMacTable"), Op::read), v(k), nullptr);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->typeName(), "KeldaL2::PseudoMacTableEntry");
  // Same VLAN, other address: a key that is not in the table gives an empty result, not an
  // exception.
  EXPECT_FALSE(pg->attributeOp(Op(pg->attributeId("pseudoMacTable"), Op::read),
                               v(Ozo::MacEntryKey(mac(6), Bridging::VlanId(30), Ozo::macHwKeyBridge())),
                               nullptr));
  auto read = [&](char const* name) {
    return outcome([&] {
      return std::string(e->attributeOp(Op(e->attributeId(name), Op::read), nullptr, nullptr)->strRep());
    });
  };
  // The rows stand in the order in which the type lists its members, since the names are compared
  // as a whole below: a missing, extra or moved member fails. macaddr and vlanId repeat what the
  // key holds, here mac(5) and 30.
  struct Attr {
    char const* name;
    std::string text;
  } const attrs[] = {
      {"key", Qit::genericIfValue(k)->strRep()},
      {"intf", Qit::genericIfValue(Nexo::IntfId("Ethernet4"))->strRep()},
      {"entryType", Qit::genericIfValue(Bridging::EntryType(4))->strRep()},
      {"groupIndex", "7"},
      {"tblIndex", "0"},
      {"classId", "3"},
      {"portType", Qit::genericIfValue(KeldaL2::PortType::fpPort)->strRep()},
      {"sp", Qit::genericIfValue(KeldaCentral::KeldaPortId(21, 4))->strRep()},
      {"lag", Qit::genericIfValue(KeldaCentral::KeldaLag())->strRep()},
      {"macaddr", Qit::genericIfValue(mac(5))->strRep()},
      {"vlanId", "30"},
  };
  std::vector<std::string> names;
  for (Qit::Member const& member : Qit::QitType::type("KeldaL2::PseudoMacTableEntry")->members())
    names.push_back(member.name);
  std::vector<std::string> expectedNames;
  for (Attr const& a : attrs) {
    EXPECT_EQ(read(a.name), a.text) << a.name;
    expectedNames.push_back(a.name);
  }
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(outcome([&] {
              e->attributeOp(Op(e->attributeId("classId"), Op::set), nullptr, v(Qit::U32(4)));
              return std::string("set");
            }),
            "operation 128 not supported by attribute classId");
  pseudo->cleanup();

  // The queue manager's state machine.
  Qit::Ptr<Qit::GenericIf> const q = Qit::genericIf(helper->macQueueMgr());
  Qit::Ptr<Qit::GenericIf> const owner =
      q->attributeOp(Op(q->attributeId("macHelper"), Op::read), nullptr, nullptr);
  ASSERT_TRUE(owner);
  // Both sides are compared as PtrInterface pointers, because one object can have a different
  // address through each of its bases.
  EXPECT_EQ(owner->obj(), static_cast<Qit::PtrInterface*>(helper.ptr()));
}

}  // namespace
