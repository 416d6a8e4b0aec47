// The helper's programmers by module as the command road finds them (in place, through the helper and its
// interfaces), while modules come, go, come back and are given another programmer, directly and by name.
#include "Qit/GenericIf.h"
#include "ReadWorld.h"

using namespace ReadTest;

namespace {

class ProgrammersTest : public ReadWorld {
 protected:
  // Every module id's programmer, as each look-up finds it, is the one the collection holds.
  void expectLookUpsAgree() {
    KeldaL2::KeldaL2MacAddrSmHelperIf const& helperIf = helper->ifs();
    KeldaL2::MacEventSinkIf const& sink = helper->ifs();
    for (std::uint32_t m = 0; m <= KeldaCentral::ModId::null(); ++m) {
      KeldaCentral::ModId const id(m);
      KeldaL2::KeldaSchanMacProgrammer* const held = helper->macProgrammer(id).ptr();
      EXPECT_EQ(helper->macProgrammerPtr(id), held) << m;
      EXPECT_EQ(helperIf.macProgrammerPtr(id), held) << m;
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
  EXPECT_NE(found(3), nullptr);
  EXPECT_EQ(found(3), modules[3]->programmer.ptr());

  // Another programmer entered for a module that has one replaces it.
  Module& zero = *modules[0];
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> const other = KeldaL2::macProgrammerFactory(zero.model(), false)(
      wheel, zero.info, zero.cop, fcsd, helper->macTblShadow().ptr(), &helper->ifs());
  helper->macProgrammerIs(other);
  EXPECT_EQ(found(0), other.ptr());
  expectLookUpsAgree();
  zero.programmer->cleanup();
  zero.programmer = other;

  // By name: a removal.
  using Op = Qit::GenericIf::AttributeOp;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
  modules[63]->programmer->cleanup();
  g->attributeOp(Op(g->attributeId("macProgrammer"), Op::del), Qit::genericIfValue(KeldaCentral::ModId(63)),
                 nullptr);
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

}  // namespace
