// By-name access: attribute ids from names, reads, writes, collection members, children, operations,
// values held by copy, and the errors of each refusal.
#include <gtest/gtest.h>

#include "Qit/Entity.h"
#include "Qit/GenericIf.h"
#include "Qit/Value.h"

namespace Bn {

// A value type, so Response holds one by copy and a read by name yields a separate instance. Its
// ids are numbered apart from an entity's: pendingCmds, listed second, is 3.
class Counters : public Qit::Value {
 public:
#define BN_COUNTERS_ATTRS(A)                   \
  A(SCALAR, totalCmds, TotalCmds, Qit::U64, 0) \
  A(SCALAR, pendingCmds, PendingCmds, Qit::U64, 0)
  QIT_VALUE(Counters, Qit::Value, "Bn::Counters", BN_COUNTERS_ATTRS)
};

class Child : public Qit::Entity {
 public:
#define BN_CHILD_ATTRS(A) A(SCALAR, pending, Pending, Qit::U64, 0)
  QIT_DECLARE(Child, Qit::Entity, "Bn::Child", BN_CHILD_ATTRS)
  explicit Child(Qit::Name const& n) : Qit::Entity(n) {}
};

class Response : public Qit::Entity {
 public:
// List order fixes the ids the tests write as plain numbers: id is 258, numCmdRings 259, counters
// 260, prgm 261, port 262 and rebootRequest 263. Inserting or reordering an entry shifts every
// later id and breaks those tests.
#define BN_RESPONSE_ATTRS(A)                        \
  A(SCALAR, id, Id, Qit::U64, 0)                    \
  A(SCALAR, numCmdRings, NumCmdRings, Qit::U32, 0)  \
  A(SCALAR, counters, Counters, Counters)           \
  A(CHILD, prgm, Prgm, Child)                       \
  A(COLL, port, Port, Qit::HashMap, Qit::U32, bool) \
  A(OPERATION, rebootRequest, RebootRequest, Qit::String8)
  QIT_DECLARE(Response, Qit::Entity, "Bn::Response", BN_RESPONSE_ATTRS)
  explicit Response(Qit::Name const& n) : Qit::Entity(n) {}
  // Keeps its argument so that a test can see the call by name arrived with it.
  void rebootRequest(Qit::String8 const& reason) { lastReason = reason; }
  Qit::String8 lastReason;
};

}  // namespace Bn

namespace {

using Op = Qit::GenericIf::AttributeOp;
using Qit::genericIfValue;

// Runs f and turns the outcome into text, so one string comparison checks both the exception's
// type and its message. Another standard exception comes back prefixed "other: ", and a normal
// return gives a marker, so neither can pass for the expected message.
template <class E, class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (E const& e) {
    return e.what();
  } catch (std::exception const& e) {
    return std::string("other: ") + e.what();
  }
  return "<nothing raised>";
}

// Op takes an attribute id and an operation code: 0 reads or calls, 128 writes, 129 deletes. The
// two arguments after it are the index, null where there is none, and the value.
TEST(ByName, idsReadsAndWrites) {
  Qit::Ptr<Bn::Response> r = new Bn::Response("r");
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(r);
  EXPECT_EQ(g->attributeId("id"), 258);
  EXPECT_EQ(g->attributeId("numCmdRings"), 259);
  EXPECT_EQ(g->attributeId("rebootRequest"), 263);
  EXPECT_EQ(failure<Qit::AttributeNotFoundException>([&] { g->attributeId("nope"); }),
            "no such attribute: nope");

  EXPECT_EQ(g->attributeOp(Op(259, 128), nullptr, genericIfValue(Qit::U32(4))), nullptr);
  EXPECT_EQ(r->numCmdRings(), 4u);
  EXPECT_EQ(g->attributeOp(Op(259, 0), nullptr, nullptr)->valueAs<Qit::U32>(), 4u);
  EXPECT_EQ(g->attributeOp(Op(259, 0), nullptr, nullptr)->strRep(), "4");

  // A value read is a copy: writing into it leaves the record alone; writing it back changes it.
  Qit::Ptr<Qit::GenericIf> c = g->attributeOp(Op(260, 0), nullptr, nullptr);
  // The id is looked up on c itself, because the copy numbers its attributes by its own type, not
  // by Response's.
  c->attributeOp(Op(c->attributeId("totalCmds"), 128), nullptr, genericIfValue(Qit::U64(9)));
  EXPECT_EQ(r->counters().totalCmds(), 0u);
  g->attributeOp(Op(260, 128), nullptr, c);
  EXPECT_EQ(r->counters().totalCmds(), 9u);
  EXPECT_EQ(c->attributeId("pendingCmds"), 3);
  // Equality is operation 100 on id 0, with the operand passed as the index. It compares contents:
  // a fresh copy with totalCmds 9 equals c, while a default Counters with 0 does not.
  Qit::Ptr<Qit::GenericIf> same = genericIfValue(r->counters());
  EXPECT_TRUE(c->attributeOp(Op(0, 100), same, nullptr)->valueAs<bool>());
  EXPECT_FALSE(c->attributeOp(Op(0, 100), genericIfValue(Bn::Counters()), nullptr)->valueAs<bool>());

  // For a collection the index is the member's key, here 7. Deleting hands back the removed
  // member, so the result is true and the collection is left empty.
  g->attributeOp(Op(262, 128), genericIfValue(Qit::U32(7)), genericIfValue(true));
  EXPECT_TRUE(r->port(7));
  EXPECT_TRUE(g->attributeOp(Op(262, 129), genericIfValue(Qit::U32(7)), nullptr)->valueAs<bool>());
  EXPECT_EQ(r->portSize(), 0u);

  // Call arguments travel as a list, one item per parameter; a call to a void operation returns
  // null.
  Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List;
  args->itemIs(genericIfValue(Qit::String8("parity")));
  EXPECT_EQ(g->attributeOp(Op(263, 0), nullptr, args), nullptr);
  EXPECT_EQ(r->lastReason, "parity");
}

// Writing a child attribute instantiates it from a list of constructor arguments. When the child
// already exists, the same request returns it instead of replacing it.
TEST(ByName, childrenAreInstantiatedAndDeleted) {
  Qit::Ptr<Bn::Response> r = new Bn::Response("r");
  Qit::Ptr<Qit::GenericIf> g = Qit::genericIf(r);
  Qit::Ptr<Qit::GenericIf::List> name = new Qit::GenericIf::List;
  name->itemIs(genericIfValue(Qit::Name("p")));
  Qit::Ptr<Qit::GenericIf> child = g->attributeOp(Op(261, 128), nullptr, name);
  ASSERT_TRUE(r->prgm());
  EXPECT_EQ(child->obj(), r->prgm().ptr());
  EXPECT_EQ(g->attributeOp(Op(261, 128), nullptr, name)->obj(), r->prgm().ptr());  // kept
  // Id 258 means pending here, since the interface is the child's; on the Response the same number
  // is id.
  child->attributeOp(Op(258, 128), nullptr, genericIfValue(Qit::U64(3)));
  EXPECT_EQ(r->prgm()->pending(), 3u);
  // A bare value is refused even though the child already exists: the argument must be a list.
  EXPECT_EQ(failure<Qit::TypeException>([&] { g->attributeOp(Op(261, 128), nullptr, genericIfValue(1)); }),
            "type mismatch: Qit::GenericIf::List_");
  EXPECT_EQ(g->attributeOp(Op(261, 129), nullptr, nullptr)->obj(), child->obj());
  EXPECT_FALSE(r->prgm());
  EXPECT_EQ(g->attributeOp(Op(261, 0), nullptr, nullptr), nullptr);
}

TEST(ByName, refusals) {
  Qit::Ptr<Bn::Response> r = new Bn::Response("r");
  // Constness comes from the pointer's type. Both interfaces reach the same record, so the final
  // check on r covers writes tried through either.
  Qit::Ptr<Qit::GenericIf> ro = Qit::genericIf(Qit::Ptr<Bn::Response const>(r));
  Qit::Ptr<Qit::GenericIf> rw = Qit::genericIf(r);
  // The lambdas capture the interfaces by reference and run only in the loop below, while these
  // are still in scope.
  struct Case {
    char const* what;
    std::function<std::string()> act;
    std::string expected;
  } cases[] = {
      {"write through a const interface",
       [&] {
         return failure<Qit::ConstException>(
             [&] { ro->attributeOp(Op(259, 128), nullptr, genericIfValue(1u)); });
       },
       "attempting to modify a const instance"},
      {"delete of an id the type lacks, through a const interface",
       [&] { return failure<Qit::ConstException>([&] { ro->attributeOp(Op(999, 129), nullptr, nullptr); }); },
       "attempting to modify a const instance"},
      {"an index on a scalar, even on a const interface",
       [&] {
         // The message's last word is the attribute's name, which happens to be "id". This is a
         // read, so constness does not come into it and the index is what gets refused.
         return failure<Qit::BadIndexAttrException>(
             [&] { ro->attributeOp(Op(258, 0), genericIfValue(Qit::U64(1)), nullptr); });
       },
       "bad index for attribute id"},
      {"an operation the scalar does not offer",
       [&] {
         return failure<Qit::OpNotSupportedException>(
             [&] { rw->attributeOp(Op(259, 129), nullptr, nullptr); });
       },
       "operation 129 not supported by attribute numCmdRings"},
      {"a write without a value",
       [&] { return failure<Qit::TypeException>([&] { rw->attributeOp(Op(259, 128), nullptr, nullptr); }); },
       "type mismatch: numCmdRings"},
      {"a value of the wrong type names the attribute",
       [&] {
         return failure<Qit::TypeException>(
             [&] { rw->attributeOp(Op(259, 128), nullptr, genericIfValue(Bn::Counters())); });
       },
       "type mismatch: numCmdRings"},
      {"a collection member without its key",
       [&] {
         return failure<Qit::BadIndexAttrException>([&] { rw->attributeOp(Op(262, 0), nullptr, nullptr); });
       },
       "bad index for attribute port"},
      {"an operation called with too many arguments",
       [&] {
         // rebootRequest takes one parameter, so the second item is the unexpected one.
         Qit::Ptr<Qit::GenericIf::List> two = new Qit::GenericIf::List;
         two->itemIs(genericIfValue(Qit::String8("a")));
         two->itemIs(genericIfValue(Qit::String8("b")));
         return failure<Qit::UnknownArgException>([&] { rw->attributeOp(Op(263, 0), nullptr, two); });
       },
       "unexpected argument for rebootRequest"},
      {"an equality test without an operand",
       [&] {
         Qit::Ptr<Qit::GenericIf> v = genericIfValue(Bn::Counters());
         return failure<Qit::TypeException>([&] { v->attributeOp(Op(0, 100), nullptr, nullptr); });
       },
       "type mismatch: qitOpArg"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.act(), c.expected) << c.what;
  // The refused writes to 259, including the 1 offered through the const interface, left the
  // default 0 in place.
  EXPECT_EQ(r->numCmdRings(), 0u);
}

}  // namespace
