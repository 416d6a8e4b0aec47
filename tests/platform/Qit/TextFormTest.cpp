// Value types and enumerations: text forms that read back, the parser's exact error texts, equality,
// ordering and hashing attribute by attribute.
#include <gtest/gtest.h>

#include <limits>

#include "Kest/PerUnitBitmap.h"
#include "Qit/Enum.h"
#include "Qit/Strep.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"

namespace Vt {

// The list macro gives each enumerator's name and number once; QIT_ENUM supplies the E that
// expands it. These names are also the text form, so renaming one changes the strings the tests
// below expect.
#define TEST_PORT_KINDS(E) E(fpPort, 0) E(trunkPort, 1) E(cpuPort, 2)
QIT_ENUM(PortType, Qit::U32, "PortType", TEST_PORT_KINDS)

class StagedModId : public Qit::Value {
 public:
// Stage has to be declared ahead of the attribute list, which uses it as an attribute type and
// takes one of its enumerators as a default. The numbers run from 0 to 2, so the tests use 3 and 7
// as values without a name.
#define TEST_STAGES(E) E(uninitialized, 0) E(initialized, 1) E(unknown, 2)
  QIT_NESTED_ENUM(Stage, Qit::U32, "StagedModId::Stage", TEST_STAGES)
#define TEST_STAGED_ATTRS(A)            \
  A(SCALAR, modId, ModId, Qit::U16, 64) \
  A(SCALAR, stage, Stage, Stage, uninitialized)
  QIT_VALUE(StagedModId, Qit::Value, "Vt::StagedModId", TEST_STAGED_ATTRS)
};

// Attributes of differing kinds, among them an enumeration and a nested value, so that one round
// trip covers them together. Text lists attributes in the order declared here, so moving a row
// changes the expected string.
class Every : public Qit::Value {
 public:
#define TEST_EVERY_ATTRS(A)               \
  A(SCALAR, flag, Flag, bool, false)      \
  A(SCALAR, u8, U8, Qit::U8, 0)           \
  A(SCALAR, i32, I32, Qit::I32, 0)        \
  A(SCALAR, u64, U64, Qit::U64, 0)        \
  A(SCALAR, i64, I64, Qit::I64, 0)        \
  A(SCALAR, real, Real, double, 0.0)      \
  A(SCALAR, text, Text, Qit::String8)     \
  A(SCALAR, port, Port, PortType, fpPort) \
  A(SCALAR, staged, Staged, StagedModId)
  QIT_VALUE(Every, Qit::Value, "Vt::Every", TEST_EVERY_ATTRS)
};

// Attribute ids and printed attributes continue those of the base: modId is 2, stage is 3 and
// extra is 4. Adding an attribute to StagedModId would therefore shift the id of extra.
class Derived : public StagedModId {
 public:
#define TEST_DERIVED_ATTRS(A) A(SCALAR, extra, Extra, Qit::U32, 5)
  QIT_VALUE(Derived, StagedModId, "Vt::Derived", TEST_DERIVED_ATTRS)
};

// The three kinds of Qit/ValueKinds.h that differ from a SCALAR: an attribute that is no constructor
// argument, one read from text by its low bits, and one that is the whole text.
class Late : public Qit::Value {
 public:
// The NOARG row sits between constructor arguments on purpose: a constructor that wrongly counted
// it would take the second argument for later. As it is, the arguments are first, wrapped and
// last.
#define TEST_LATE_ATTRS(A)              \
  A(SCALAR, first, First, Qit::U8, 0)   \
  A(NOARG, later, Later, Qit::U8, 5)    \
  A(WRAP, wrapped, Wrapped, Qit::I8, 0) \
  A(SCALAR, last, Last, bool, false)
  QIT_VALUE(Late, Qit::Value, "Vt::Late", TEST_LATE_ATTRS)
};

class Socket : public Qit::Value {
 public:
// The single attribute stands for the whole text, so a Socket holding 7 prints as 7, with neither
// type name nor attribute name.
#define TEST_SOCKET_ATTRS(A) A(BARE, fd, Fd, Qit::U32, 0)
  QIT_VALUE(Socket, Qit::Value, "Vt::Socket", TEST_SOCKET_ATTRS)
};

}  // namespace Vt

namespace {

using Vt::Every;
using Vt::StagedModId;

// Returns the message of the range error that f throws, or a marker text when it throws nothing.
// Only RangeException is caught; another exception leaves the helper and fails the test.
std::string rangeError(std::function<void()> f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.what();
  }
  // Callers compare with this exact marker to tell success from refusal, so it must not equal a
  // real error text.
  return "<no range error>";
}

TEST(TextForm, valueTextFormAndIds) {
  StagedModId v(3, StagedModId::unknown);
  EXPECT_EQ(Qit::valueToStrep(v), "Value('Vt::StagedModId', ** {'modId': 3, 'stage': 'unknown'})");
  EXPECT_EQ(StagedModId::AttrId::modId, 2);
  EXPECT_EQ(StagedModId::AttrId::stage, 3);
  EXPECT_EQ(Vt::Derived::AttrId::extra, 4);
  EXPECT_EQ(StagedModId().modId(), 64);
  std::ostringstream os;
  // Stage(3) lies past the last enumerator, so it prints as the type name with the number in
  // parentheses. Streaming leaves enumerators unquoted, while valueToStrep puts them in quotes.
  os << v << " " << StagedModId::Stage(3) << " " << Vt::trunkPort;
  EXPECT_EQ(os.str(),
            "Value('Vt::StagedModId', ** {'modId': 3, 'stage': 'unknown'}) StagedModId::Stage(3) trunkPort");
  EXPECT_EQ(Qit::valueToStrep(Vt::PortType(9)), "'PortType(9)'");
  Vt::Derived d;
  d.extraIs(7);
  // The text carries the derived type's name, then the base attributes with their defaults, then
  // its own.
  EXPECT_EQ(Qit::valueToStrep(d),
            "Value('Vt::Derived', ** {'modId': 64, 'stage': 'uninitialized', 'extra': 7})");
}

TEST(TextForm, everyBuiltinKindReadsBack) {
  Every e;
  e.flagIs(true);
  e.u8Is(255);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
  // literal would not be an int expression.
  e.i32Is(-2147483647 - 1);
  e.u64Is(std::numeric_limits<Qit::U64>::max());
  e.i64Is(std::numeric_limits<Qit::I64>::min());
  e.realIs(0.1);
  // Holds both characters that need escaping: the quote that would end the string and the
  // backslash that starts an escape. Each gains a backslash in the expected text.
  e.textIs("it's a \\ test");
  e.portIs(Vt::cpuPort);
  e.stagedIs(StagedModId(7, StagedModId::initialized));
  Qit::String8 text = Qit::valueToStrep(e);
  EXPECT_EQ(
      text,
      "Value('Vt::Every', ** {'flag': True, 'u8': 255, 'i32': -2147483648, 'u64': 18446744073709551615, "
      "'i64': -9223372036854775808, 'real': 0.1, 'text': 'it\\'s a \\\\ test', 'port': 'cpuPort', "
      "'staged': Value('Vt::StagedModId', ** {'modId': 7, 'stage': 'initialized'})})");
  EXPECT_EQ(Qit::strepToValue<Every>(text), e);
  EXPECT_EQ(Qit::strepToValue<Every>(Qit::valueToStrep(Every())), Every());
  EXPECT_EQ(Qit::strepToValue<Vt::PortType>("'trunkPort'"), Vt::trunkPort);
  EXPECT_EQ(Qit::strepToValue<Qit::U32>("42"), 42u);
  EXPECT_EQ(Qit::strepToValue<bool>("False"), false);
  EXPECT_EQ(Qit::strepToValue<double>("-2.5e3"), -2500.0);
  EXPECT_EQ(Qit::strepToValue<Qit::String8>("'x'"), "x");
}

TEST(TextForm, parsingIsLenientAboutBlanksOrderAndSubsets) {
  EXPECT_EQ(Qit::strepToValue<StagedModId>("Value('Vt::StagedModId', ** {})"), StagedModId());
  // An attribute left out keeps its default, here 64 for modId. Blanks are accepted around each
  // token and after the closing parenthesis.
  EXPECT_EQ(Qit::strepToValue<StagedModId>("  Value ( 'Vt::StagedModId' , ** { 'stage' : 'unknown' } ) "),
            StagedModId(64, StagedModId::unknown));
  // A repeated attribute is no error; the last one wins, so modId is 2 and not 1.
  EXPECT_EQ(Qit::strepToValue<StagedModId>("Value('Vt::StagedModId', ** {'stage': 'unknown', 'modId': 1, "
                                           "'modId': 2})"),
            StagedModId(2, StagedModId::unknown));
  // Base attributes are accepted in a derived value's text, even after the derived type's own.
  Vt::Derived d = Qit::strepToValue<Vt::Derived>("Value('Vt::Derived', ** {'extra': 9, 'modId': 1})");
  EXPECT_EQ(d.extra(), 9u);
  EXPECT_EQ(d.modId(), 1);
}

TEST(TextForm, parseErrorsCarryTheirExactTexts) {
  // Messages name the type without its namespace, although the text itself must carry it. A bad
  // enumerator gives the attribute name, then the bare enumeration name. Columns count from zero
  // and blanks after a value are skipped: its closing parenthesis is at 30, the blank at 31 and
  // the junk x at 32.
  struct Case {
    char const* text;
    char const* error;
  } cases[] = {
      {"Value('Vt::StagedModId', ** {", "premature end of value type StagedModId"},
      {"Value('Vt::StagedModId', ** {'modId': 3", "premature end of value type StagedModId"},
      {"Value('Vt::StagedModId', ** {'slot': 3})", "StagedModId has no such attribute: slot"},
      {"Value('Vt::StagedModId', ** {'stage': 'Unknown'})", "stage: Stage"},
      {"Value('Vt::StagedModId', ** {}) x",
       "junk at column 32 deserializing Value('Vt::StagedModId', ** {}) x"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(rangeError([&] { Qit::strepToValue<StagedModId>(c.text); }), c.error) << c.text;
  // Unlike a framed value, a plain number does not take a trailing blank: the digits fill columns
  // 0 and 1, so the blank at 2 is the junk.
  EXPECT_EQ(rangeError([] { Qit::strepToValue<Qit::U32>("12 "); }), "junk at column 2 deserializing 12 ");
  // Looking up by number reports the qualified enumeration name, while looking up by text, as
  // below, reports the bare one. Names are matched with regard to case, so Initialized is refused.
  EXPECT_EQ(rangeError([] { StagedModId::StageInstance(3u); }), "StagedModId::Stage");
  EXPECT_EQ(rangeError([] { StagedModId::StageInstance(Qit::String8("Initialized")); }), "Stage");
  EXPECT_EQ(StagedModId::StageInstance(Qit::String8("initialized")), StagedModId::initialized);
  EXPECT_EQ(rangeError([] { Vt::PortTypeInstance(7u); }), "PortType");
  // Only the refusal is checked here; the wording for a misspelt frame is left open.
  EXPECT_NE(rangeError([] { Qit::strepToValue<StagedModId>("Valu('Vt::StagedModId', ** {})"); }),
            "<no range error>");
}

TEST(TextForm, equalityOrderAndHashGoAttributeByAttribute) {
  StagedModId a(1, StagedModId::unknown), b(1, StagedModId::unknown), c(1, StagedModId::initialized);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  EXPECT_EQ(a.qitHash(), b.qitHash());
  EXPECT_NE(a.qitHash(), c.qitHash());
  // modId is 1 on both sides, so stage decides: unknown is 2 and initialized is 1.
  EXPECT_GT(a.qitCompare(c), 0);
  // The first attribute that differs settles the order: modId 0 is below 1, although the stage on
  // the left is the greater.
  EXPECT_LT(StagedModId(0, StagedModId::unknown).qitCompare(c), 0);
  Vt::Derived d1, d2;
  d2.extraIs(6);
  EXPECT_FALSE(d1 == d2);
  // Puts extra back to its default of 5, so that the base attribute set next is the only
  // difference left.
  d2.extraIs(5);
  d2.modIdIs(1);
  EXPECT_FALSE(d1 == d2);  // base attributes count too
}

// Reads `text` as a T: its value in decimal, or the range error's text.
template <class T>
std::string readNumber(char const* text) {
  // Filled only when the read succeeds, since a throw skips the assignment.
  std::string out;
  std::string err = rangeError([&] {
    T const v = Qit::strepToValue<T>(text);
    // Widening to 64 bits gives both branches a to_string overload of the right signedness and
    // makes 8-bit values print as numbers, not characters.
    out = std::is_signed_v<T> ? std::to_string(static_cast<long long>(v))
                              : std::to_string(static_cast<unsigned long long>(v));
  });
  return err == "<no range error>" ? out : err;
}

TEST(TextForm, aNumberItsTypeCannotHoldIsARangeError) {
  struct Case {
    // Each instantiation of readNumber has this same signature, which lets one table cover all the
    // integer types.
    std::string (*read)(char const*);
    char const* text;
    char const* result;  // the value read, or the error
  } const cases[] = {
      {readNumber<Qit::U8>, "255", "255"},
      {readNumber<Qit::U8>, "256", "number out of range: 256 is not within 0..255"},
      {readNumber<Qit::U8>, "-1", "number out of range: -1 is not within 0..255"},
      {readNumber<Qit::I8>, "-128", "-128"},
      {readNumber<Qit::I8>, "127", "127"},
      {readNumber<Qit::I8>, "128", "number out of range: 128 is not within -128..127"},
      {readNumber<Qit::I8>, "-129", "number out of range: -129 is not within -128..127"},
      {readNumber<Qit::U16>, "65535", "65535"},
      {readNumber<Qit::U16>, "65536", "number out of range: 65536 is not within 0..65535"},
      {readNumber<Qit::I16>, "-32769", "number out of range: -32769 is not within -32768..32767"},
      {readNumber<Qit::U32>, "4294967295", "4294967295"},
      {readNumber<Qit::U32>, "4294967296", "number out of range: 4294967296 is not within 0..4294967295"},
      {readNumber<Qit::U32>, "-1", "number out of range: -1 is not within 0..4294967295"},
      {readNumber<Qit::U32>, "-0", "0"},
      {readNumber<Qit::I32>, "-2147483648", "-2147483648"},
      {readNumber<Qit::I32>, "2147483648",
       "number out of range: 2147483648 is not within -2147483648..2147483647"},
      {readNumber<Qit::U64>, "18446744073709551615", "18446744073709551615"},
      {readNumber<Qit::U64>, "18446744073709551616",
       "number out of range: a number above 18446744073709551615 is not within 0..18446744073709551615"},
      {readNumber<Qit::U64>, "-1", "number out of range: -1 is not within 0..18446744073709551615"},
      {readNumber<Qit::I64>, "-9223372036854775808", "-9223372036854775808"},
      {readNumber<Qit::I64>, "9223372036854775808",
       "number out of range: 9223372036854775808 is not within -9223372036854775808..9223372036854775807"},
      {readNumber<Qit::I64>, "-9223372036854775809",
       "number out of range: -9223372036854775809 is not within -9223372036854775808..9223372036854775807"},
      {readNumber<Qit::I64>, "18446744073709551615",
       "number out of range: 18446744073709551615 is not within -9223372036854775808..9223372036854775807"},
      {readNumber<Qit::I64>, "99999999999999999999999",
       "number out of range: a number above 18446744073709551615 is not within "
       "-9223372036854775808..9223372036854775807"},
      {readNumber<Qit::U32>, "-", "expected a number"},
      {readNumber<Qit::U32>, "x", "expected a number"},
  };
  // Each type is tried at or just past a limit. A minus sign alone does not rule out an unsigned
  // type: -0 reads as 0. A number whose digits exceed 64 bits cannot be quoted back, so the
  // message says it is above 18446744073709551615; -9223372036854775809 still can, as its
  // magnitude fits.
  for (Case const& c : cases) EXPECT_EQ(c.read(c.text), c.result) << c.text;
}

TEST(TextForm, aNumberOutOfRangeInsideAValueNamesItsAttribute) {
  EXPECT_EQ(
      rangeError([] {
        // 4294967297 is 2^32 + 1, which would turn into 1 if cut to 32 bits. The attribute name
        // goes in front of the same message a plain number gives.
        Qit::strepToValue<Kest::PerUnitBitmap>("Value('Kest::PerUnitBitmap', ** {'word0': 4294967297})");
      }),
      "word0: number out of range: 4294967297 is not within 0..4294967295");
  EXPECT_EQ(rangeError([] { Qit::strepToValue<Every>("Value('Vt::Every', ** {'i32': -2147483649})"); }),
            "i32: number out of range: -2147483649 is not within -2147483648..2147483647");
  EXPECT_EQ(
      rangeError([] { Qit::strepToValue<StagedModId>("Value('Vt::StagedModId', ** {'modId': 65536})"); }),
      "modId: number out of range: 65536 is not within 0..65535");
}

TEST(TextForm, anEnumeratorWithoutANameReadsBackAsItsNumber) {
  EXPECT_EQ(Qit::strepToValue<Vt::PortType>(Qit::valueToStrep(Vt::PortType(9))), Vt::PortType(9));
  // The same holds inside a value, where the nested enumeration prints with its qualified name and
  // the number 7.
  StagedModId v(3, StagedModId::Stage(7));
  EXPECT_EQ(Qit::strepToValue<StagedModId>(Qit::valueToStrep(v)), v);
  // The number in parentheses must be complete, unsigned and within U32, and the name must be that
  // of the type. Each failure gives just the enumeration name, without the range message a plain
  // number would get.
  for (char const* text : {"'PortType(4294967296)'", "'PortType(-1)'", "'PortType()'", "'PortType(1x)'",
                           "'Other(1)'", "'PortType(1'"})
    EXPECT_EQ(rangeError([&] { Qit::strepToValue<Vt::PortType>(text); }), "PortType") << text;
}

TEST(ValueKinds, aLateAttributeIsNoArgumentAWrappedOneKeepsItsLowBitsABareOneIsTheText) {
  using List = Qit::GenericIf::List;
  // NOARG: neither constructor takes it; it is printed, read, compared and set like any other.
  Vt::Late v(1, -2, true);
  // The three arguments went to first, wrapped and last, so later still has its default.
  EXPECT_EQ(v.later(), 5);
  v.laterIs(6);
  EXPECT_EQ(Qit::valueToStrep(v),
            "Value('Vt::Late', ** {'first': 1, 'later': 6, 'wrapped': -2, 'last': True})");
  EXPECT_EQ(Qit::strepToValue<Vt::Late>(Qit::valueToStrep(v)), v);
  // The values differ only in later, 6 against 5, which shows that it takes part in equality.
  EXPECT_NE(v, Vt::Late(1, -2, true));
  Vt::Late const listed = Vt::Late::qitConstruct(
      List({Qit::genericIfValue(Qit::U8(1)), Qit::genericIfValue(Qit::I8(-2)), Qit::genericIfValue(true)}));
  EXPECT_EQ(listed, Vt::Late(1, -2, true));
  // The list has one entry more than the three constructor arguments; the extra one is refused,
  // not stored in later.
  EXPECT_THROW(Vt::Late::qitConstruct(List({Qit::genericIfValue(Qit::U8(1)), Qit::genericIfValue(Qit::I8(-2)),
                                            Qit::genericIfValue(true), Qit::genericIfValue(true)})),
               Qit::UnknownArgException);
  try {
    Vt::Late::qitConstruct(List({Qit::genericIfValue(Qit::U8(1))}));
    ADD_FAILURE();
  } catch (Qit::TypeException const& e) {
    // With one argument given, the next one wanted is wrapped, not later, which stands between
    // them in the declaration.
    EXPECT_EQ(e.detail(), "wrapped");
  }
  // WRAP: the low bits of a 64-bit number, with no range check of their own.
  struct Wrap {
    char const* text;
    int read;
  } const wraps[] = {{"255", -1}, {"-1", -1}, {"128", -128}, {"256", 0}, {"-129", 127}};
  // Eight bits are kept and read as signed: 255 is 0xFF and gives -1, 128 is 0x80 and gives -128,
  // 256 leaves 0, and -129 ends in 0x7F, which gives 127.
  for (Wrap const& w : wraps) {
    EXPECT_EQ(Qit::strepToValue<Vt::Late>(std::string("Value('Vt::Late', ** {'wrapped': ") + w.text + "})")
                  .wrapped(),
              w.read)
        << w.text;
  }
  // 2^64 does not fit the 64-bit number that the low bits are taken from, so even a wrapped
  // attribute refuses it. Searching backwards from position 0 can match only at the start, so this
  // checks the prefix alone.
  EXPECT_EQ(rangeError([] {
              Qit::strepToValue<Vt::Late>("Value('Vt::Late', ** {'wrapped': 18446744073709551616})");
            }).rfind("wrapped: ", 0),
            0u);
  // A SCALAR beside the wrapped attribute keeps its range check: 256 is refused for first, where
  // wrapped would read 0.
  EXPECT_EQ(rangeError([] {
              Qit::strepToValue<Vt::Late>("Value('Vt::Late', ** {'first': 256})");
            }).rfind("first: ", 0),
            0u);
  // BARE: the attribute's own text, printed and read without the frame.
  Vt::Socket const s(7);
  EXPECT_EQ(s.qitStrep(), "7");
  EXPECT_EQ(Qit::valueToStrep(s), "7");
  EXPECT_EQ(Qit::strepToValue<Vt::Socket>(" 7"), s);
  // The framed form is refused, as the reader expects the number itself.
  EXPECT_NE(rangeError([] { Qit::strepToValue<Vt::Socket>("Value('Vt::Socket', ** {'fd': 7})"); }),
            "<no range error>");
  // The bare number is still held to the range of U32.
  EXPECT_NE(rangeError([] { Qit::strepToValue<Vt::Socket>("-1"); }), "<no range error>");
}

}  // namespace
