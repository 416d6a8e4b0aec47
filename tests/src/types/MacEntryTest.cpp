// MacEntry: the flag word's views, maskOutMetaData, equality, and the text form with its parse errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "types/KeldaL2Types.h"

namespace {

using KeldaL2::MacEntry;
using Qit::strepToValue;

// Two tests spell this key out as text, '00:1c:73:00:00:01' with vlanId 10, so changing it here
// means changing those literals too.
Bridging::MacVlanPair const keyA(Nexo::EthAddr(0x00, 0x1c, 0x73, 0x00, 0x00, 0x01), Bridging::VlanId(10));

// Gives every attribute a value other than its default, so an attribute lost in a copy, a mask or
// a round trip shows up as an inequality. Several values are large on purpose: 70000 does not fit
// 16 bits, and port 255 is the last one the parser takes, since 256 is an error below.
MacEntry full() {
  MacEntry e(keyA);
  e.intfIdIs(Nexo::IntfId("Port-Channel7"));
  e.entryTypeIs(Bridging::configuredRemoteMac);
  e.classIdIs(0xffffffffu);
  e.vfiIs(70000);
  e.vpgIs(0x3fff);
  e.mcIdIs(12);
  e.trunkIdIs(1023);
  e.modIdIs(63);
  e.portIs(255);
  e.keyTypeIs(3);
  e.flagIs(0xabcd);
  e.bitmapIs(0x8000000000000001ull);
  e.learningBitmapIs(0xffffffffffffffffull);
  return e;
}

// Returns the parser's message, or a marker that equals no expected error when the text parses.
// Only RangeException is caught; an exception of another type escapes and fails the calling test.
std::string parseError(std::string const& text) {
  try {
    (void)strepToValue<MacEntry>(text);
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(parsed)";
}

TEST(MacEntry, anEntryBuiltFromItsKeyPrintsEveryAttributeAtItsDefault) {
  // The flag word is printed once as a number; its single-bit views do not appear in the text.
  EXPECT_EQ(
      KeldaL2::valueToStrep(MacEntry(keyA)),
      "Value('KeldaL2::MacEntry', ** {'key': Value('Bridging::MacVlanPair', ** {'macAddr': "
      "'00:1c:73:00:00:01', 'vlanId': 10}), 'intfId': '', 'entryType': 'learnedDynamicMac', 'classId': 0, "
      "'vfi': 0, 'vpg': 0, 'mcId': 0, 'trunkId': 0, 'modId': 0, 'port': 0, 'keyType': 0, 'flag': 0, "
      "'bitmap': 0, 'learningBitmap': 0})");
  EXPECT_EQ(MacEntry().key(), Bridging::MacVlanPair());
  EXPECT_EQ(MacEntry().key().vlanId().value(), 0);
}

TEST(MacEntry, flagBitsAreViewsOfTheFlagWord) {
  struct Bit {
    char const* name;
    std::uint16_t mask;
    std::function<std::uint8_t(MacEntry const&)> get;
    // Wrapping the member functions in std::function makes the entry the first argument, so one
    // loop can drive all the bits.
    std::function<void(MacEntry&, std::uint8_t)> set;
  };
  std::vector<Bit> const bits = {
      {"valid", 0x01, &MacEntry::valid, &MacEntry::validIs},
      {"srcDiscard", 0x02, &MacEntry::srcDiscard, &MacEntry::srcDiscardIs},
      {"dstDiscard", 0x04, &MacEntry::dstDiscard, &MacEntry::dstDiscardIs},
      {"staticEntry", 0x08, &MacEntry::staticEntry, &MacEntry::staticEntryIs},
      {"trunkPort", 0x10, &MacEntry::trunkPort, &MacEntry::trunkPortIs},
      {"stale", 0x20, &MacEntry::stale, &MacEntry::staleIs},
      {"pending", 0x40, &MacEntry::pending, &MacEntry::pendingIs},
      {"markedForDeletion", 0x80, &MacEntry::markedForDeletion, &MacEntry::markedForDeletionIs},
  };
  for (Bit const& b : bits) {
    MacEntry e(keyA);
    // The low byte is zero, so each view must start at 0, while the set bits in the high byte
    // reveal a setter that overwrites the whole word. For stale, 0x5a00 becomes 0x5a20.
    e.flagIs(0x5a00);
    EXPECT_EQ(b.get(e), 0) << b.name;
    b.set(e, 1);
    EXPECT_EQ(e.flag(), 0x5a00 | b.mask) << b.name;
    EXPECT_EQ(b.get(e), 1) << b.name;
    // The opposite direction: from all ones, clearing must remove just the one bit, so stale
    // leaves 0xffdf.
    e.flagIs(0xffff);
    b.set(e, 0);
    EXPECT_EQ(e.flag(), 0xffff & ~b.mask) << b.name;
  }
  MacEntry e(keyA);
  e.flagIs(0x0001);
  e.trunkPortIs(1);
  EXPECT_EQ(e.flag(), 0x0011);
  e.flagIs(0x0020);
  EXPECT_EQ(e.stale(), 1);
}

TEST(MacEntry, maskOutMetaDataClearsOnlyTheBookkeeping) {
  // The mask removes bits 5 to 7 (stale, pending, markedForDeletion), together 0xe0: 0xffff
  // becomes 0xff1f, and 0x1f has nothing to lose.
  for (auto [flag, masked] :
       {std::pair<std::uint16_t, std::uint16_t>{0xffff, 0xff1f}, {0x00e0, 0}, {0x1f, 0x1f}}) {
    MacEntry e = full();
    e.flagIs(flag);
    // Copied before the masking, so the comparison also proves that the key and the other
    // attributes survive it.
    MacEntry expected = e;
    expected.flagIs(masked);
    expected.bitmapIs(0);
    expected.learningBitmapIs(0);
    e.maskOutMetaData();
    EXPECT_EQ(e, expected) << KeldaL2::valueToStrep(e);
  }
}

TEST(MacEntry, bookkeepingCountsInEqualityUntilMaskedOut) {
  std::vector<std::pair<char const*, std::function<void(MacEntry&)>>> const meta = {
      {"stale", [](MacEntry& e) { e.staleIs(1); }},
      {"pending", [](MacEntry& e) { e.pendingIs(1); }},
      {"markedForDeletion", [](MacEntry& e) { e.markedForDeletionIs(1); }},
      {"bitmap", [](MacEntry& e) { e.bitmapIs(4); }},
      {"learningBitmap", [](MacEntry& e) { e.learningBitmapIs(4); }},
  };
  for (auto const& [name, change] : meta) {
    MacEntry a = full(), b = full();
    // Bits 5 to 7 must start clear here. The flag 0xabcd from full() already has pending and
    // markedForDeletion set, so setting them again would change nothing and the inequality below
    // would fail.
    a.flagIs(0x0f1f);
    b.flagIs(0x0f1f);
    change(b);
    EXPECT_NE(a, b) << name;
    a.maskOutMetaData();
    b.maskOutMetaData();
    EXPECT_EQ(a, b) << name;
  }
  MacEntry a = full(), b = full();
  // Flips bit 8, turning 0xabcd into 0xaacd; masking leaves 0xab0d against 0xaa0d, still
  // different.
  b.flagIs(b.flag() ^ 0x0100);
  a.maskOutMetaData();
  b.maskOutMetaData();
  EXPECT_NE(a, b) << "bits 8 to 15 are not meta data";
}

TEST(MacEntry, equalityCoversEveryStoredAttribute) {
  // Each change moves one attribute away from its value in a fresh entry. The key is changed by
  // assigning a whole new entry. A new stored attribute needs its own line here, or equality could
  // ignore it unnoticed.
  std::vector<std::function<void(MacEntry&)>> const changes = {
      [](MacEntry& e) { e = MacEntry(Bridging::MacVlanPair(e.key().macAddr(), Bridging::VlanId(11))); },
      [](MacEntry& e) { e.intfIdIs(Nexo::IntfId("Ethernet1")); },
      [](MacEntry& e) { e.entryTypeIs(Bridging::configuredStaticMac); },
      [](MacEntry& e) { e.classIdIs(1); },
      [](MacEntry& e) { e.vfiIs(1); },
      [](MacEntry& e) { e.vpgIs(1); },
      [](MacEntry& e) { e.mcIdIs(1); },
      [](MacEntry& e) { e.trunkIdIs(1); },
      [](MacEntry& e) { e.modIdIs(1); },
      [](MacEntry& e) { e.portIs(1); },
      [](MacEntry& e) { e.keyTypeIs(1); },
      [](MacEntry& e) { e.flagIs(0x8000); },
      [](MacEntry& e) { e.bitmapIs(1); },
      [](MacEntry& e) { e.learningBitmapIs(1); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    MacEntry e(keyA);
    changes[i](e);
    EXPECT_NE(e, MacEntry(keyA)) << i;
    // Checked besides EXPECT_NE because that macro uses operator!= and this line operator==, and
    // the two must agree.
    EXPECT_FALSE(e == MacEntry(keyA)) << i;
  }
}

TEST(MacEntry, textFormRoundTrips) {
  // Covers the default key, a real key with defaults, and an entry with every attribute set.
  for (MacEntry const& e : {MacEntry(), MacEntry(keyA), full()}) {
    EXPECT_EQ(strepToValue<MacEntry>(KeldaL2::valueToStrep(e)), e) << KeldaL2::valueToStrep(e);
  }
  std::ostringstream os;
  os << full();
  EXPECT_EQ(os.str(), KeldaL2::valueToStrep(full()));
}

TEST(MacEntry, parseTakesAnyOrderDefaultsAndTheLastRepeat) {
  MacEntry expected(keyA);
  expected.portIs(9);
  expected.flagIs(3);
  std::string const key = "Value('Bridging::MacVlanPair', ** {'macAddr': '00:1c:73:00:00:01', 'vlanId': 10})";
  EXPECT_EQ(
      strepToValue<MacEntry>("Value('KeldaL2::MacEntry', ** {'key': " + key + ", 'port': 9, 'flag': 3})"),
      expected);
  EXPECT_EQ(
      strepToValue<MacEntry>("Value('KeldaL2::MacEntry', ** {'flag': 3, 'port': 9, 'key': " + key + "})"),
      expected);
  // Port appears twice, first 1 and then 9; the later one must win without an error.
  EXPECT_EQ(strepToValue<MacEntry>("Value('KeldaL2::MacEntry', ** {'key': " + key +
                                   ", 'port': 1, 'flag': 3, 'port': 9})"),
            expected);
  // With no attributes at all, even the key may be left out and takes its default.
  EXPECT_EQ(strepToValue<MacEntry>("Value('KeldaL2::MacEntry', ** {})"), MacEntry());
  // An entry type can also be written as its number inside the type name, and 13 comes back
  // unchanged.
  EXPECT_EQ(
      strepToValue<MacEntry>("Value('KeldaL2::MacEntry', ** {'entryType': 'EntryType(13)'})").entryType(),
      Bridging::EntryType(13));
}

// Flag views such as valid and pending are not attributes of the text form, so naming them is an
// error, also after a good attribute. The junk column counts from zero: the well-formed value
// takes 33 characters, 0 to 32, so the stray x is at 33.
TEST(MacEntry, parseErrors) {
  struct Case {
    std::string text;
    std::string error;
  } const cases[] = {
      {"Value('KeldaL2::MacEntry', ** {'valid': 1})", "MacEntry has no such attribute: valid"},
      {"Value('KeldaL2::MacEntry', ** {'port': 1, 'pending': 1})", "MacEntry has no such attribute: pending"},
      {"Value('KeldaL2::MacEntry', ** {'port': 1", "premature end of value type MacEntry"},
      {"Value('KeldaL2::MacEntry', ** {", "premature end of value type MacEntry"},
      {"Value('KeldaL2::MacEntry', ** {})x",
       "junk at column 33 deserializing Value('KeldaL2::MacEntry', ** {})x"},
  };
  for (Case const& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
  // An error inside one attribute's value carries that attribute's name.
  EXPECT_EQ(parseError("Value('KeldaL2::MacEntry', ** {'port': 256})").rfind("port: ", 0), 0u);
  // Calling rfind with position 0 matches only at the start, so this tests the prefix and leaves
  // the rest of the message open.
  EXPECT_EQ(parseError("Value('KeldaL2::MacEntry', ** {'entryType': 'noSuchType'})").rfind("entryType: ", 0),
            0u);
  // Nested values stack their prefixes with the outermost first, so a bad MAC address inside the
  // key reads "key: macAddr: ".
  EXPECT_EQ(parseError("Value('KeldaL2::MacEntry', ** {'key': Value('Bridging::MacVlanPair', ** "
                       "{'macAddr': 'zz'})})")
                .rfind("key: macAddr: ", 0),
            0u);
}

}  // namespace
