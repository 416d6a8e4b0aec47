// Type records: a record's base, member table and list constructor, for a value type, an entity with
// by-name access, an object without it and an enumeration; the errors of a list that does not fit.
#include <gtest/gtest.h>

#include "Qit/Entity.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace Tr {

// The default of high is 7, not 0, so a value built from its defaults can be told from one that
// was merely zeroed.
class Pair : public Qit::Value {
 public:
// The order of the entries matters twice: it gives the member ids the tests expect (low 2, high 3)
// and the order in which the list constructor takes its items.
#define TR_PAIR_ATTRS(A)           \
  A(SCALAR, low, Low, Qit::U32, 0) \
  A(SCALAR, high, High, Qit::U64, 7)
  QIT_VALUE(Pair, Qit::Value, "Tr::Pair", TR_PAIR_ATTRS)
};

// A value derived from another: its own attribute only is a constructor parameter.
class Triple : public Pair {
 public:
// The numbering goes on from the base: after low 2 and high 3, tag is member 4.
#define TR_TRIPLE_ATTRS(A) A(SCALAR, tag, Tag, bool, false)
  QIT_VALUE(Triple, Pair, "Tr::Triple", TR_TRIPLE_ATTRS)
};

class Table : public Qit::Entity {
 public:
// An operation takes its place in the member table beside the attributes: size is 258 and flush
// 259, so the order here fixes both ids.
#define TR_TABLE_ATTRS(A)            \
  A(SCALAR, size, Size, Qit::U32, 0) \
  A(OPERATION, flush, Flush)
  QIT_DECLARE(Table, Qit::Entity, "Tr::Table", TR_TABLE_ATTRS)
  QIT_TYPE_RECORD()
  explicit Table(Qit::Name const& n) : Qit::Entity(n) {}
  // Sets size to 0, which gives a call made by name an effect that a test can read back.
  void flush() { sizeIs(0); }
  // Made from its name and, optionally, a size.
  static Qit::Ptr<Table> qitConstruct(Qit::GenericIf::List const& args) {
    // The 2 is the most items the list may hold. A third one is refused with an
    // UnknownArgException that carries "Table".
    Qit::Reflect::ListArgs const a(args, "Table", 2);
    // No default is given here, so an empty list ends in a TypeException naming "name". The new
    // object goes straight into a Ptr, which keeps it owned if reading the size throws.
    Qit::Ptr<Table> t = new Table(a.at<Qit::Name>(0, "name"));
    // The 0 is the fallback for a list that holds only the name.
    t->sizeIs(a.at<Qit::U32>(1, "size", 0));
    return t;
  }
};

// An object without by-name access, made from no argument.
class Token : public Qit::PtrInterface {
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<Token> qitConstruct(Qit::GenericIf::List const& args) {
    // With a limit of 0 the check is the whole use of the arguments: one item of any type is
    // refused as "unknown Token".
    Qit::Reflect::ListArgs const a(args, "Token", 0);
    return new Token;
  }
};

// A type whose record cannot build it from a list.
class Opaque : public Qit::PtrInterface {
  // There is no qitConstruct in this class, and its record answers false to listConstructible.
  QIT_PLAIN_TYPE_RECORD()
};

// The underlying type is fixed because the test reads the enumeration's value back as a Qit::U32.
enum class Colour : Qit::U32 { red = 0, green = 1 };

}  // namespace Tr

// The last argument is the base name that the record reports. It is empty for Pair although the
// class derives from Qit::Value, while Triple names Tr::Pair.
QIT_DEFINE_VALUE_TYPE(Tr::Pair, "Tr::Pair", "")
QIT_DEFINE_VALUE_TYPE(Tr::Triple, "Tr::Triple", "Tr::Pair")
QIT_DEFINE_TYPE_OF(Tr::Table, "Tr::Table", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Tr::Table)
QIT_DEFINE_PLAIN_TYPE(Tr::Token, "Tr::Token", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Tr::Opaque, "Tr::Opaque", "Qit::PtrInterface")
QIT_DEFINE_ENUM_TYPE(Tr::Colour, "Tr::Colour", "")

namespace {

using Qit::GenericIf;
using Qit::Member;
using Qit::QitType;

// The static type of the argument becomes the type of the item, so callers spell it out:
// v(Qit::U32(3)) and v(Qit::U64(3)) are different items to a list constructor.
Qit::Ptr<GenericIf> v(auto const& x) { return Qit::genericIfValue(x); }

Qit::Ptr<GenericIf> make(char const* type, std::vector<Qit::Ptr<GenericIf>> items) {
  return QitType::newInstance(type, GenericIf::List(std::move(items)));
}

// The exception's class and the name it carries, or what happened instead.
std::string refusal(char const* type, std::vector<Qit::Ptr<GenericIf>> items) {
  // Handlers are tried from the top, so the two specific classes stand before the general one,
  // whose text is returned without a prefix.
  try {
    make(type, std::move(items));
  } catch (Qit::TypeException const& e) {
    return "type " + e.detail();
  } catch (Qit::UnknownArgException const& e) {
    return "unknown " + e.detail();
  } catch (Qit::Exception const& e) {
    return e.what();
  }
  // Reached only when nothing was thrown, so a list that is wrongly accepted shows up as "made" in
  // the failed comparison.
  return "made";
}

TEST(TypeRecord, recordsCarryBaseAndMemberTable) {
  struct Case {
    char const* type;
    char const* base;
    std::vector<Member> members;
  };
  // Ids run on through the base: Triple lists low 2 and high 3 from Pair before its own tag 4. A
  // type without members is expected to have an empty table.
  Case const cases[] = {
      {"Tr::Pair", "", {{"low", 2}, {"high", 3}}},
      {"Tr::Triple", "Tr::Pair", {{"low", 2}, {"high", 3}, {"tag", 4}}},
      {"Tr::Table", "Qit::Entity", {{"size", 258}, {"flush", 259}}},
      {"Tr::Token", "Qit::PtrInterface", {}},
      {"Tr::Colour", "", {{"value", 2}}},
  };
  for (Case const& c : cases) {
    QitType const* t = QitType::type(c.type);
    // A fatal check, because the next lines dereference the pointer.
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->baseName(), c.base) << c.type;
    EXPECT_EQ(t->members(), c.members) << c.type;
  }
  // Compares addresses: the class's own accessor and the lookup by name must lead to one and the
  // same record.
  EXPECT_EQ(&Tr::Table::_fwkType(), QitType::type("Tr::Table"));
}

TEST(TypeRecord, valuesFromNoArgumentOrAllTheirOwnAttributes) {
  EXPECT_EQ(make("Tr::Pair", {})->valueAs<Tr::Pair>(), Tr::Pair());
  // Pins the default itself. The comparison above would also hold if both sides lacked the 7.
  EXPECT_EQ(make("Tr::Pair", {})->valueAs<Tr::Pair>().high(), 7u);
  Tr::Pair const p = make("Tr::Pair", {v(Qit::U32(3)), v(Qit::U64(9))})->valueAs<Tr::Pair>();
  EXPECT_EQ(p.low(), 3u);
  EXPECT_EQ(p.high(), 9u);
  // Only tag is passed. The inherited high keeps its default, as the check for 7 below shows.
  Tr::Triple const t = make("Tr::Triple", {v(true)})->valueAs<Tr::Triple>();
  EXPECT_TRUE(t.tag());
  EXPECT_EQ(t.high(), 7u);

  // All or nothing: with one of two items given, high is refused and does not fall back to its
  // default of 7.
  EXPECT_EQ(refusal("Tr::Pair", {v(Qit::U32(3))}), "type high");
  // The number 3 would fit a U32, but the item holds a U64 and is not converted. The first item
  // that does not fit is the one named.
  EXPECT_EQ(refusal("Tr::Pair", {v(Qit::U64(3)), v(Qit::U64(9))}), "type low");
  // A null item is refused like one of the wrong type, under the attribute's name.
  EXPECT_EQ(refusal("Tr::Pair", {v(Qit::U32(3)), nullptr}), "type high");
  EXPECT_EQ(refusal("Tr::Pair", {v(Qit::U32(3)), v(Qit::U64(9)), v(Qit::U64(1))}), "unknown Pair");
  // Two items would fit the attributes inherited from Pair, but Triple takes one item at most, so
  // the count refuses them before any type matters.
  EXPECT_EQ(refusal("Tr::Triple", {v(Qit::U32(3)), v(Qit::U64(9))}), "unknown Triple");
}

TEST(TypeRecord, objectsComeBackBehindTheirInterface) {
  Qit::Ptr<GenericIf> g = make("Tr::Table", {v(Qit::Name("t1")), v(Qit::U32(5))});
  EXPECT_EQ(g->typeName(), "Tr::Table");
  // The attribute is looked up by name first, and the operation then works on the id. The same
  // code 0 reads size here and runs flush below.
  EXPECT_EQ(g->attributeOp(GenericIf::AttributeOp(g->attributeId("size"), 0), nullptr, nullptr)
                ->valueAs<Qit::U32>(),
            5u);
  g->attributeOp(GenericIf::AttributeOp(g->attributeId("flush"), 0), nullptr, nullptr);
  // Proves that the call by name reached the object: size was 5 and flush has set it to 0.
  EXPECT_EQ(g->valueAs<Tr::Table>().size(), 0u);
  EXPECT_EQ(refusal("Tr::Table", {}), "type name");
  EXPECT_EQ(refusal("Tr::Table", {v(Qit::Name("t")), v(Qit::U32(1)), v(true)}), "unknown Table");

  Qit::Ptr<GenericIf> token = make("Tr::Token", {});
  EXPECT_EQ(token->typeName(), "Tr::Token");
  // Token has no by-name access, so the object behind the interface is checked by its dynamic
  // type.
  EXPECT_NE(dynamic_cast<Tr::Token*>(token->obj()), nullptr);
  EXPECT_EQ(refusal("Tr::Token", {v(true)}), "unknown Token");

  EXPECT_FALSE(QitType::type("Tr::Opaque")->listConstructible());
  EXPECT_EQ(refusal("Tr::Opaque", {}), "type Tr::Opaque cannot be made from an argument list");
  EXPECT_EQ(refusal("Tr::NoSuchType", {}), "unknown type Tr::NoSuchType");
}

TEST(TypeRecord, enumerationsFromNoArgumentOrOneValue) {
  EXPECT_EQ(make("Tr::Colour", {})->valueAs<Tr::Colour>(), Tr::Colour::red);
  EXPECT_EQ(make("Tr::Colour", {v(Tr::Colour::green)})->valueAs<Tr::Colour>(), Tr::Colour::green);
  Qit::Ptr<GenericIf> const g = make("Tr::Colour", {v(Tr::Colour::green)});
  EXPECT_EQ(g->attributeId("value"), 2);
  EXPECT_EQ(g->attributeOp(GenericIf::AttributeOp(2, 0), nullptr, nullptr)->valueAs<Qit::U32>(), 1u);
  // The same member with code 128 and an argument throws: the value of an enumeration can be read
  // this way but not set.
  EXPECT_THROW(g->attributeOp(GenericIf::AttributeOp(2, 128), nullptr, v(Qit::U32(0))),
               Qit::OpNotSupportedException);
  // The number 1 is the value of green, yet a plain U32 is not taken for a Colour.
  EXPECT_EQ(refusal("Tr::Colour", {v(Qit::U32(1))}), "type value");
  EXPECT_EQ(refusal("Tr::Colour", {v(Tr::Colour::red), v(Tr::Colour::red)}), "unknown Colour");
}

}  // namespace
