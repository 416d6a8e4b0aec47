// The SVP index set a port or LAG flush carries: set semantics over every 16-bit index, and its creation
// and use by type name.
#include <gtest/gtest.h>

#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "types/KeldaL2VxlanSvpList.h"

namespace {

using Op = Qit::GenericIf::AttributeOp;

// The wrapped type follows the argument, so indexes are passed as std::uint16_t and flags as bool.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}
// Without an argument this is the empty list needed to create an object that takes no constructor
// arguments.
Qit::Ptr<Qit::GenericIf::List> list(std::vector<Qit::Ptr<Qit::GenericIf>> items = {}) {
  return new Qit::GenericIf::List(std::move(items));
}

TEST(VxlanSvpList, IsASetOfAnySixteenBitIndex) {
  Qit::Ptr<KeldaL2::VxlanSvpList> s = KeldaL2::vxlanSvpListFactory();
  EXPECT_EQ(s->svpListSize(), 0u);
  EXPECT_FALSE(s->svpList(7));
  s->svpListIs(7, true);
  // Adding an index again must not count it twice.
  s->svpListIs(7, true);
  EXPECT_EQ(s->svpListSize(), 1u);
  // The result tells whether the index was present: 8 was never added and gives false, while 7
  // gives true below.
  EXPECT_FALSE(s->svpListDel(8));
  EXPECT_EQ(s->svpListSize(), 1u);
  EXPECT_TRUE(s->svpListDel(7));
  // Takes in both ends of the 16-bit range, added out of order.
  for (std::uint16_t i : {0, 65535, 12}) s->svpListIs(i, true);
  EXPECT_TRUE(s->svpListIteratorConst().isMemberOf(0));
  EXPECT_TRUE(s->svpListIteratorConst().isMemberOf(65535));
  s->svpListDelAll();
  EXPECT_EQ(s->svpListSize(), 0u);
  // Clearing a set that is already empty is allowed.
  s->svpListDelAll();
  EXPECT_EQ(s->svpListSize(), 0u);
}

TEST(VxlanSvpList, IsMadeAndChangedByNameAndAConstHandleRefusesChanges) {
  Qit::Ptr<Qit::GenericIf> made = Qit::QitType::newInstance("KeldaL2::VxlanSvpList", *list());
  ASSERT_TRUE(made && made->obj());
  // A plain pointer to the object behind the handle, used to see the effect of by-name changes
  // directly. made has to outlive its use.
  auto* set = dynamic_cast<KeldaL2::VxlanSvpList*>(made->obj());
  ASSERT_TRUE(set);
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::VxlanSvpList", *list({v(1u)})), Qit::UnknownArgException);
  Qit::AttributeId const id = made->attributeId("svpList");
  // For a collection the second argument of attributeOp is the key and the third the value, so
  // setting index 9 to true adds it. The del that follows needs a key and no value.
  made->attributeOp(Op(id, Op::set), v(std::uint16_t(9)), v(true));
  EXPECT_TRUE(set->svpList(9));
  made->attributeOp(Op(id, Op::del), v(std::uint16_t(9)), nullptr);
  EXPECT_EQ(set->svpListSize(), 0u);

  // A const handle to the same set: the write of index 9 that worked through made is refused here.
  Qit::Ptr<Qit::GenericIf> c = Qit::genericIf(Qit::Ptr<KeldaL2::VxlanSvpList const>(set), true);
  try {
    c->attributeOp(Op(c->attributeId("svpList"), Op::set), v(std::uint16_t(9)), v(true));
    FAIL();
  } catch (Qit::ConstException const& ex) {
    EXPECT_EQ(ex.message(), "attempting to modify a const instance");
  }
}

}  // namespace
