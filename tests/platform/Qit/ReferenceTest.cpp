// References to framework objects in text: printed once, read back to the same live object, and every
// refusal (another type, a gone object, a malformed or overlong text).
#include <gtest/gtest.h>

#include "Qit/Attributes.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Reference.h"

namespace Rf {

class Base : public Qit::PtrInterface {
 public:
  static constexpr char const* qitTypeName() noexcept { return "Rf::Base"; }
};
class Derived : public Base {};
class Other : public Qit::PtrInterface {
 public:
  static constexpr char const* qitTypeName() noexcept { return "Rf::Other"; }
};

// A read-only member beside a plain one.
class Keyed : public Qit::PtrInterface {
 public:
#define RF_KEYED_ATTRS(A)      \
  A(RO, key, Key, Qit::U32, 7) \
  A(SCALAR, note, Note, Qit::U32, 0)
  QIT_DECLARE(Keyed, Qit::PtrInterface, "Rf::Keyed", RF_KEYED_ATTRS)
  void rekey(Qit::U32 k) { keyIs(k); }
};

}  // namespace Rf

namespace {

TEST(Reference, readsBackTheSameLiveObject) {
  Qit::Ptr<Rf::Base> b = new Rf::Derived;
  Qit::String8 const text = Qit::referenceToStrep(b);
  EXPECT_EQ(text.rfind("Ref('Rf::Base', ", 0), 0u) << text;
  EXPECT_EQ(Qit::referenceToStrep(b), text);  // one number per object
  EXPECT_EQ(Qit::strepToReference<Rf::Base>(text), b);
  EXPECT_EQ(Qit::strepToReference<Rf::Derived>(" " + text), b);  // an object of a derived class
  EXPECT_EQ(Qit::strepToReference<Rf::Base>("None"), nullptr);
  EXPECT_EQ(Qit::referenceToStrep(Qit::Ptr<Rf::Base>()), "None");
  // The table keeps no reference.
  EXPECT_EQ(b->references(), 1u);
}

TEST(Reference, refusals) {
  Qit::Ptr<Rf::Base> b = new Rf::Base;
  Qit::Ptr<Rf::Other> o = new Rf::Other;
  Qit::String8 const text = Qit::referenceToStrep(b);
  try {
    Qit::strepToReference<Rf::Other>(text);
    ADD_FAILURE() << "another type was taken";
  } catch (Qit::CannotConvertException const& e) {
    EXPECT_EQ(e.detail(), "Rf::Other");
    EXPECT_STREQ(e.what(), "cannot convert Rf::Base to Rf::Other");
  }
  try {
    Qit::strepToReference<Rf::Base>(text + "x");
    ADD_FAILURE() << "junk was taken";
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "junk at column " + std::to_string(text.size()) + " deserializing " + text + "x");
  }
  // The same number under another type name names nothing; nor does a text of another form.
  Qit::String8 renamed = text;
  renamed.replace(5, 8, "Rf::Other");
  EXPECT_THROW(Qit::strepToReference<Rf::Other>(renamed), Qit::RangeException);
  EXPECT_THROW(Qit::strepToReference<Rf::Base>("Ref(1)"), Qit::RangeException);
  EXPECT_THROW(Qit::strepToReference<Rf::Base>("Ref('Rf::Base', -1)"), Qit::RangeException);
  // A reference to an object that went names nothing, even when the address is used again.
  b = nullptr;
  Qit::Ptr<Rf::Base> again = new Rf::Base;
  EXPECT_THROW(Qit::strepToReference<Rf::Base>(text), Qit::RangeException);
  EXPECT_NE(Qit::referenceToStrep(again), text);
}

TEST(ReadOnlyAttribute, readByNameOnlyAndSetByItsOwner) {
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<Rf::Keyed> k = new Rf::Keyed;
  auto g = Qit::genericIf(k);
  Qit::AttributeId const id = g->attributeId("key");
  EXPECT_EQ(id, Rf::Keyed::AttrId::key);
  EXPECT_EQ(g->attributeOp(Op(id, Op::read), nullptr, nullptr)->valueAs<Qit::U32>(), 7u);
  try {
    g->attributeOp(Op(id, Op::set), nullptr, Qit::genericIfValue(Qit::U32(9)));
    ADD_FAILURE() << "a read-only member was written";
  } catch (Qit::OpNotSupportedException const& e) {
    EXPECT_EQ(e.detail(), "key");
  }
  EXPECT_THROW(g->attributeOp(Op(id, Op::read), Qit::genericIfValue(1), nullptr), Qit::BadIndexAttrException);
  k->rekey(9);
  EXPECT_EQ(k->key(), 9u);
  std::vector<Qit::Member> members;
  Rf::Keyed::qitMembers(members);
  EXPECT_EQ(members, (std::vector<Qit::Member>{{"key", 130}, {"note", 131}}));
}

}  // namespace
