// By-name access to the MAC value types: attribute ids in declaration order, reads, writes, read-only
// attributes and operations with their argument rules.
#include <gtest/gtest.h>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "support/NamedOpRefusals.h"
#include "types/KeldaL2Types.h"

namespace {

using Op = Qit::GenericIf::AttributeOp;
using KeldaL2::Bitmap64;
using KeldaL2::MacEntry;
using KeldaL2::MacEvent;

// The handle carries the exact static type of x, so callers spell out casts such as
// std::uint8_t(9); a plain 9 would be wrapped as an int.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}
// Packs several arguments into one handle, for operations called with an argument list instead of
// a single bare value.
Qit::Ptr<Qit::GenericIf> args(std::vector<Qit::Ptr<Qit::GenericIf>> items) {
  return new Qit::GenericIf::List(items);
}

// Resolves the name first, so an unknown name throws before anything is attempted. The middle
// argument of attributeOp is the collection key, which these value types do not need. The value
// slot carries the new value for a set, and the argument or argument list for an operation, which
// is called with Op::read.
Qit::Ptr<Qit::GenericIf> op(Qit::Ptr<Qit::GenericIf> const& g, char const* name, unsigned o,
                            Qit::Ptr<Qit::GenericIf> const& value = nullptr) {
  return g->attributeOp(Op(g->attributeId(name), o), nullptr, value);
}

Bridging::MacVlanPair const key(Nexo::EthAddr(0, 0x1c, 0x73, 0, 0, 1), Bridging::VlanId(10));

TEST(Reflection, macEntryAttributesAndTheKeysParts) {
  Qit::Ptr<Qit::GenericIf> g = v(MacEntry(key));
  // Ids start at 2 and follow the member order, so flag, the twelfth member, has id 2 + 11 = 13.
  // Inserting a member shifts all ids after it.
  EXPECT_EQ(g->attributeId("key"), 2);
  EXPECT_EQ(g->attributeId("flag"), 13);
  EXPECT_EQ(g->attributeId("valid"), 14);
  EXPECT_EQ(g->attributeId("markedForDeletion"), 21);
  EXPECT_EQ(g->attributeId("learningBitmap"), 23);
  EXPECT_THROW(g->attributeId("noSuch"), Qit::AttributeNotFoundException);

  op(g, "port", Op::set, v(std::uint8_t(9)));
  // stale is written and read as a uint8_t, not as a bool, and is kept as a bit of flag.
  op(g, "stale", Op::set, v(std::uint8_t(1)));
  op(g, "bitmap", Op::set, v(std::uint64_t(6)));
  MacEntry const& e = g->valueAs<MacEntry>();
  EXPECT_EQ(e.port(), 9);
  // Nothing else has touched flag, so the stale bit 0x20 must be its entire value.
  EXPECT_EQ(e.flag(), 0x20);
  EXPECT_EQ(op(g, "stale", Op::read)->valueAs<std::uint8_t>(), 1);
  // macaddr and vlanId are views of the key the entry was built with, not separate state.
  EXPECT_EQ(op(g, "macaddr", Op::read)->valueAs<Nexo::EthAddr>(), key.macAddr());
  EXPECT_EQ(op(g, "vlanId", Op::read)->valueAs<Bridging::VlanId>(), key.vlanId());
  EXPECT_EQ(op(g, "key", Op::read)->valueAs<Bridging::MacVlanPair>(), key);
  // For "key" the offered value has the right type, so the refusal must come from the attribute
  // being read-only. The other two report the same error even though the type would not fit them
  // either.
  for (char const* readOnly : {"key", "macaddr", "vlanId"}) {
    EXPECT_THROW(op(g, readOnly, Op::set, v(key)), Qit::OpNotSupportedException) << readOnly;
  }
  // The number 9 would fit in eight bits, but types must match exactly; there is no narrowing.
  EXPECT_THROW(op(g, "port", Op::set, v(std::uint32_t(9))), Qit::TypeException);

  EXPECT_THROW(op(g, "maskOutMetaData", Op::read, v(std::uint8_t(1))), Qit::UnknownArgException);
  // An operation runs through Op::read even when it changes the value: this one clears flag and
  // bitmap and leaves port at 9.
  op(g, "maskOutMetaData", Op::read);
  EXPECT_EQ(g->valueAs<MacEntry>().flag(), 0);
  EXPECT_EQ(g->valueAs<MacEntry>().bitmap(), 0u);
  EXPECT_EQ(g->valueAs<MacEntry>().port(), 9);
  EXPECT_EQ(g->strRep(), KeldaL2::valueToStrep(g->valueAs<MacEntry>()));

  // The second argument makes the handle const. Writing port, which succeeded above with the same
  // type, is now refused because of the handle.
  Qit::Ptr<Qit::GenericIf> constant = Qit::genericIfValue(MacEntry(key), true);
  try {
    op(constant, "port", Op::set, v(std::uint8_t(1)));
    // Reached when the write does not throw. A try block is used in place of EXPECT_THROW because
    // the message is compared as well.
    FAIL();
  } catch (Qit::ConstException const& ex) {
    EXPECT_EQ(ex.message(), "attempting to modify a const instance");
  }
}

TEST(Reflection, bitmapOperationsTakeExactlyTheirArguments) {
  Qit::Ptr<Qit::GenericIf> g = v(Bitmap64());
  EXPECT_TRUE(op(g, "isClear", Op::read)->valueAs<bool>());
  // A lone argument may be passed bare or, as in the next call, inside a list. Bits 2 and 0 give 4
  // + 1 = 5.
  op(g, "set", Op::read, v(std::uint8_t(2)));
  op(g, "set", Op::read, args({v(std::uint8_t(0))}));
  EXPECT_EQ(op(g, "value", Op::read)->valueAs<std::uint64_t>(), 5u);
  EXPECT_TRUE(op(g, "isSet", Op::read, v(std::uint8_t(2)))->valueAs<bool>());
  op(g, "clear", Op::read, v(std::uint8_t(2)));
  EXPECT_EQ(g->valueAs<Bitmap64>(), Bitmap64(1));
  // A missing argument counts as a type error, whereas a surplus one is reported as an unknown
  // argument.
  EXPECT_THROW(op(g, "set", Op::read), Qit::TypeException);
  EXPECT_THROW(op(g, "set", Op::read, args({v(std::uint8_t(1)), v(std::uint8_t(2))})),
               Qit::UnknownArgException);
  EXPECT_THROW(op(g, "isClear", Op::read, v(std::uint8_t(1))), Qit::UnknownArgException);
  for (char const* name : {"set", "clear", "isSet"})
    EXPECT_EQ(TestSupport::namedOpRefusals(g, name, {v(std::uint8_t(1))}),
              TestSupport::namedOpRefusalsOf(name, {"pos"}));
  // The value has the right type, so this shows that the number can be changed through set and
  // clear but not assigned by name.
  EXPECT_THROW(op(g, "value", Op::set, v(std::uint64_t(3))), Qit::OpNotSupportedException);

  Qit::Ptr<Qit::GenericIf> vx = v(KeldaL2::VxlanInfo(1, 2));
  EXPECT_EQ(op(vx, "vp", Op::read)->valueAs<std::uint16_t>(), 2);
  EXPECT_THROW(op(vx, "vfi", Op::set, v(std::uint16_t(3))), Qit::OpNotSupportedException);
}

TEST(Reflection, macEventAttributesAndDecodeOperations) {
  Qit::Ptr<Qit::GenericIf> g = v(MacEvent());
  EXPECT_EQ(g->attributeId("eventType"), 2);
  EXPECT_EQ(g->attributeId("unit"), 10);
  EXPECT_EQ(g->attributeId("vfi"), 30);
  // The operation's argument and its result are both uint32_t; a literal of another type would not
  // be the same request.
  EXPECT_EQ(op(g, "fifoEntryBytes", Op::read, v(std::uint32_t(7)))->valueAs<std::uint32_t>(), 40u);
  op(g, "confirmed", Op::set, v(true));
  EXPECT_TRUE(g->valueAs<MacEvent>().confirmed());

  // Checks that the two operation names resolve; neither operation is called here.
  EXPECT_GE(g->attributeId("convertFromL2Mod"), 0);
  EXPECT_GE(g->attributeId("parseL2xEntry"), 0);

  Qit::Ptr<Qit::GenericIf> counters = v(KeldaL2::L2ModCounters());
  // The eleventh counter, hence 2 + 10 = 12.
  EXPECT_EQ(counters->attributeId("unexpectedEvents"), 12);
  op(counters, "lagEvents", Op::set, v(std::uint32_t(4)));
  EXPECT_EQ(counters->valueAs<KeldaL2::L2ModCounters>().lagEvents(), 4u);
}

}  // namespace
