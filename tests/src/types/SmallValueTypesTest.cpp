// Bitmap64, VxlanInfo, PortType and L2ModCounters: operations, comparisons, text forms and parse errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "types/KeldaL2Types.h"

namespace {

using namespace KeldaL2;
using Qit::strepToValue;

// T appears in no parameter, so callers have to name it. Success is turned into a marker string
// that no expected message equals.
template <class T>
std::string parseError(std::string const& text) {
  try {
    (void)strepToValue<T>(text);
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(parsed)";
}

// Gives the text written by operator<<, to be compared with the valueToStrep form.
template <class T>
std::string streamed(T const& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

TEST(Bitmap64, setClearAndTest) {
  Bitmap64 b;
  EXPECT_TRUE(b.isClear());
  for (unsigned n = 0; n < 64; ++n) EXPECT_FALSE(b.isSet(std::uint8_t(n)));
  b.set(0);
  b.set(2);
  // Positions 0 and 2 contribute 1 and 4.
  EXPECT_EQ(b.value(), 5u);
  EXPECT_FALSE(b.isClear());
  // Setting a set bit, and further down clearing a clear one, must leave the number alone; a
  // toggle would fail here.
  b.set(2);
  EXPECT_EQ(b.value(), 5u);
  b.clear(2);
  EXPECT_EQ(b.value(), 1u);
  b.clear(2);
  EXPECT_EQ(b.value(), 1u);
  b.set(63);
  EXPECT_TRUE(b.isSet(63));
  // Bit 0 is still set from the start of the test. The 64-bit operand matters, as shifting a plain
  // int by 63 is undefined.
  EXPECT_EQ(b.value(), (std::uint64_t{1} << 63) | 1u);
}

TEST(Bitmap64, aPositionOf64OrMoreNamesNoModule) {
  // The positions are picked to expose a shift that wraps modulo 64: 64 would hit bit 0, 65 bit 1,
  // 127 and 255 bit 63, and 200 bit 8. Starting with bits 0 and 63 set, a wrapped set(65) would
  // add a bit, a wrapped isSet(127) would answer true and a wrapped clear(64) would drop bit 0.
  for (unsigned pos : {64u, 65u, 127u, 200u, 255u}) {
    Bitmap64 b(0x8000000000000001ull);
    b.set(std::uint8_t(pos));
    EXPECT_EQ(b.value(), 0x8000000000000001ull) << pos;
    EXPECT_FALSE(b.isSet(std::uint8_t(pos))) << pos;
    b.clear(std::uint8_t(pos));
    EXPECT_EQ(b.value(), 0x8000000000000001ull) << pos;
  }
}

TEST(Bitmap64, ordersAsAnUnsigned64BitNumber) {
  // Read as a signed number, bit 63 alone would be negative and would sort below the other value,
  // which has all lower bits set.
  Bitmap64 const module63(std::uint64_t{1} << 63);
  Bitmap64 const modules0To62((std::uint64_t{1} << 63) - 1);
  EXPECT_GT(module63, modules0To62);
  EXPECT_GE(module63, modules0To62);
  EXPECT_LT(modules0To62, module63);
  EXPECT_LE(modules0To62, modules0To62);
  EXPECT_NE(module63, modules0To62);
  EXPECT_EQ(Bitmap64(7), Bitmap64(7));
}

TEST(Bitmap64, textIsTheBareNumberAndReadsBack) {
  // The list straddles the signed limit: 0x8000000000000000 and above would print with a minus
  // sign if handled as signed.
  for (std::uint64_t v : {0ull, 5ull, 0x7fffffffffffffffull, 0x8000000000000000ull, 0xffffffffffffffffull}) {
    Bitmap64 const b(v);
    EXPECT_EQ(valueToStrep(b), std::to_string(v));
    EXPECT_EQ(streamed(b), std::to_string(v));
    EXPECT_EQ(strepToValue<Bitmap64>(valueToStrep(b)), b) << v;
  }
  // Leading blanks are skipped. In the next case the digits take columns 0 and 1, so the leftover
  // x is at column 2.
  EXPECT_EQ(strepToValue<Bitmap64>("  12"), Bitmap64(12));
  EXPECT_EQ(parseError<Bitmap64>("12x"), "junk at column 2 deserializing 12x");
  EXPECT_EQ(parseError<Bitmap64>("x").rfind("value: ", 0), 0u);
  // This is 2 to the power 64, one more than the largest value in the round trip above, so it must
  // be refused and not wrap to 0.
  EXPECT_EQ(parseError<Bitmap64>("18446744073709551616").rfind("value: ", 0), 0u);
}

TEST(VxlanInfo, comparesBothAttributes) {
  EXPECT_EQ(VxlanInfo(0, 0), VxlanInfo());
  // The same two numbers swapped, so a comparison that mixed up the attributes would be noticed.
  EXPECT_NE(VxlanInfo(1, 2), VxlanInfo(2, 1));
  EXPECT_EQ(VxlanInfo(1, 2), VxlanInfo(1, 2));
}

TEST(VxlanInfo, textFormRoundTrips) {
  VxlanInfo const v(4096, 17);
  std::string const text = valueToStrep(v);
  EXPECT_EQ(text, "Value('KeldaL2::VxlanInfo', ** {'vfi': 4096, 'vp': 17})");
  EXPECT_EQ(streamed(v), text);
  EXPECT_EQ(strepToValue<VxlanInfo>(text), v);
  EXPECT_EQ(strepToValue<VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {'vp': 17, 'vfi': 4096})"), v);
  // Blanks are allowed between tokens and at both ends, and the omitted vfi stays 0.
  EXPECT_EQ(strepToValue<VxlanInfo>(" Value ( 'KeldaL2::VxlanInfo' , ** { 'vp' : 17 } ) "), VxlanInfo(0, 17));
  // A repeated attribute is no error; the last entry counts.
  EXPECT_EQ(strepToValue<VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {'vp': 1, 'vp': 2})"), VxlanInfo(0, 2));
  EXPECT_EQ(strepToValue<VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {})"), VxlanInfo());
}

TEST(VxlanInfo, parseErrors) {
  // In the junk case the closing parenthesis is at column 50, counted from 0, and the x follows
  // directly at 51.
  struct Case {
    char const* text;
    char const* error;
  } const cases[] = {
      {"Value('KeldaL2::VxlanInfo', ** {'vni': 1})", "VxlanInfo has no such attribute: vni"},
      {"Value('KeldaL2::VxlanInfo', ** {'vfi': 1", "premature end of value type VxlanInfo"},
      {"Value('KeldaL2::VxlanInfo', ** {'vfi': 1, 'vp': 2})x",
       "junk at column 51 deserializing Value('KeldaL2::VxlanInfo', ** {'vfi': 1, 'vp': 2})x"},
  };
  for (Case const& c : cases) EXPECT_EQ(parseError<VxlanInfo>(c.text), c.error) << c.text;
  // 65536 is one past the 16-bit range. Only the start of the message is compared, which names the
  // attribute at fault.
  EXPECT_EQ(parseError<VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {'vfi': 65536})").rfind("vfi: ", 0), 0u);
  EXPECT_EQ(parseError<VxlanInfo>("Value('KeldaL2::VxlanInfo', ** {'vp': x})").rfind("vp: ", 0), 0u);
}

TEST(PortType, namesAndNumbers) {
  struct Case {
    unsigned number;
    char const* name;
  } const cases[] = {{0, "fpPort"},   {1, "trunkPort"},  {2, "cpuPort"},   {3, "vxlanPort"},
                     {4, "dropPort"}, {5, "recircPort"}, {6, "fabricPort"}};
  // Each number must lead to its name and each name back to the same value, so the table fixes the
  // numbering as well as the spelling.
  for (Case const& c : cases) {
    PortType const t = PortTypeInstance(c.number);
    EXPECT_EQ(stringValue(t), c.name);
    EXPECT_EQ(streamed(t), c.name);
    // The strep form puts the name in quotes; the streamed form is bare.
    EXPECT_EQ(valueToStrep(t), std::string("'") + c.name + "'");
    EXPECT_EQ(PortTypeInstance(Qit::String8(c.name)), t);
    EXPECT_EQ(strepToValue<PortType>(valueToStrep(t)), t);
  }
  EXPECT_EQ(PortType(), PortType::fpPort);
}

TEST(PortType, aValueWithoutANameNeitherNamesNorParses) {
  // The cast yields a value one past the last named number, 6, which PortTypeInstance refuses to
  // make.
  PortType const seven = static_cast<PortType>(7);
  EXPECT_EQ(streamed(seven), "PortType(7)");
  EXPECT_EQ(valueToStrep(seven), "'PortType(7)'");
  // Unlike MacEvent's eventType, an unnamed port type prints as a number but does not read back.
  // The message is just the type's name.
  EXPECT_EQ(parseError<PortType>(valueToStrep(seven)), "PortType");
  EXPECT_THROW(PortTypeInstance(7u), Qit::RangeException);
  EXPECT_EQ(parseError<PortType>("'FpPort'"), "PortType");
  // The quoted name fills columns 0 to 7, so the column reported is that of the blank at 8, not of
  // the x at 9.
  EXPECT_EQ(parseError<PortType>("'fpPort' x"), "junk at column 8 deserializing 'fpPort' x");
}

TEST(L2ModCounters, textFormRoundTrips) {
  EXPECT_EQ(valueToStrep(L2ModCounters()),
            "Value('KeldaL2::L2ModCounters', ** {'totalEvents': 0, 'learnEvents': 0, 'relearnEvents': 0, "
            "'ageEvents': 0, 'flushEvents': 0, 'nonLagEvents': 0, 'swLagEvents': 0, 'lagEvents': 0, "
            "'mcEvents': 0, 'discardEvents': 0, 'unexpectedEvents': 0})");
  // Every counter has a different value, so two swapped attributes would show; the last is at the
  // 32-bit maximum for the wrap below.
  L2ModCounters const c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xffffffffu);
  EXPECT_EQ(strepToValue<L2ModCounters>(valueToStrep(c)), c);
  EXPECT_EQ(streamed(c), valueToStrep(c));
  L2ModCounters d = c;
  // Incrementing the copy takes it from 0xffffffff to 0, and c must keep its own value.
  d.unexpectedEventsInc();
  EXPECT_EQ(d.unexpectedEvents(), 0u);  // wraps
  EXPECT_NE(d, c);
  // lagEvents is the eighth constructor argument and ends at 4, since the second entry replaces
  // the first.
  EXPECT_EQ(
      strepToValue<L2ModCounters>("Value('KeldaL2::L2ModCounters', ** {'lagEvents': 3, 'lagEvents': 4})"),
      L2ModCounters(0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0));
  EXPECT_EQ(parseError<L2ModCounters>("Value('KeldaL2::L2ModCounters', ** {'events': 3})"),
            "L2ModCounters has no such attribute: events");
  EXPECT_EQ(parseError<L2ModCounters>("Value('KeldaL2::L2ModCounters', ** {'lagEvents': 3"),
            "premature end of value type L2ModCounters");
}

}  // namespace
