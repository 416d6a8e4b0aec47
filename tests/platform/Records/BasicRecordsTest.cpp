/*
 * Checks the small value types that serve as keys and names: VLAN ids, MAC and IP addresses, MAC
 * and VLAN pairs, entry types and interface names. Most tests run a table of inputs through a
 * constructor or a parser and compare the value, its order, its hash or its text. Refused input
 * goes through rangeText, which turns the expected exception into a string that can be compared.
 * The last test sends these types through the generic text form and back, so it relies on the
 * parsing and range rules checked before it.
 */
#include <gtest/gtest.h>

#include <compare>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace {

// Runs the callable and returns the message of a RangeException, or a fixed text if nothing was
// thrown. Another kind of exception passes through and fails the test.
std::string rangeText(auto&& f) {
  try {
    f();
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(VlanId, AcceptsOneTo4094AndRejectsTheRestWithTheLibraryText) {
  // A VlanId made from nothing is 1, a valid id, unlike the 0 in a default pair below.
  EXPECT_EQ(Bridging::VlanId().value(), 1);
  for (unsigned v : {1u, 2u, 100u, 4093u, 4094u}) EXPECT_EQ(Bridging::VlanId(v).value(), v);
  // 65536 + 10 would become the valid id 10 if it were cut to 16 bits before the check, so the
  // range must be tested on the full number.
  for (unsigned v : {0u, 4095u, 4096u, 65535u, 65536u + 10u, 0xffffffffu}) {
    // The braces matter: with parentheses the statement would declare a new variable v and not
    // convert the captured one.
    EXPECT_EQ(rangeText([&] { Bridging::VlanId{v}; }), "VlanId::value < 1 or > 4094 not allowed") << v;
  }
  EXPECT_EQ(Bridging::VlanId::fromString("4094"), Bridging::VlanId(4094));
  EXPECT_EQ(rangeText([] { Bridging::VlanId::fromString("0"); }), "VlanId::value < 1 or > 4094 not allowed");
  // Asks only that trailing junk is refused, without fixing the text of the error.
  EXPECT_NE(rangeText([] { Bridging::VlanId::fromString("12a"); }), "(no error)");
}

TEST(MacVlanPair, DefaultsToTheAllZeroKeyAndComparesAndHashesByContent) {
  Bridging::MacVlanPair zero;
  EXPECT_TRUE(zero.macAddr().isZero());
  // The default pair holds VLAN 0, which the checked VlanId constructor refuses. It serves as the
  // empty key.
  EXPECT_EQ(zero.vlanId().value(), 0);
  Nexo::EthAddr m(0x00, 0x1c, 0x73, 0x00, 0x00, 0x01);
  // b repeats a, c differs only in the VLAN, and d only in the address.
  Bridging::MacVlanPair a(m, 10), b(m, 10), c(m, 11), d(Nexo::EthAddr::fromU64(m.toU64() + 1), 10);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  // With equal addresses the VLAN decides the order.
  EXPECT_LT(a, c);
  // A key differs from another in any one of its eight bytes: each is told apart (both VLAN bytes too).
  for (int bit = 0; bit < 64; bit += 4) {
    // Bits 0 to 47 fall in the address and 48 to 63 in the VLAN, and one bit is flipped in each
    // round. Steps of 4 give 16 rounds, two for each byte.
    std::uint64_t const mac = m.toU64() ^ (bit < 48 ? std::uint64_t(1) << bit : 0);
    // For bit 52 this gives 0x0a0a ^ 0x10 = 0x0a1a. The condition also keeps the shift count from
    // going negative for the address bits.
    std::uint16_t const vlan = std::uint16_t(0x0a0a ^ (bit >= 48 ? 1u << (bit - 48) : 0u));
    // Unchecked, because some flipped VLANs leave the valid range: bit 60 gives 0x1a0a, which is
    // 6666. The pair must still keep and compare them exactly.
    Bridging::MacVlanPair const base(m, Bridging::VlanId::unchecked(0x0a0a));
    Bridging::MacVlanPair const other(Nexo::EthAddr::fromU64(mac), Bridging::VlanId::unchecked(vlan));
    EXPECT_NE(base, other) << bit;
    EXPECT_EQ(other.macAddr().toU64(), mac) << bit;
    EXPECT_EQ(other.vlanId().value(), vlan) << bit;
    // Taking the key apart and building it again must lose nothing, including a VLAN that is out
    // of range.
    EXPECT_EQ(other, Bridging::MacVlanPair(other.macAddr(), other.vlanId())) << bit;
    EXPECT_EQ(Bridging::MacVlanPair::fromNumbers(mac, vlan), other) << bit;
  }
  // From numbers: bits above the 48 of the address are not part of it; the VLAN is taken as it is.
  EXPECT_EQ(Bridging::MacVlanPair::fromNumbers(0xffff000000000000ull | m.toU64(), 0),
            Bridging::MacVlanPair(m, Bridging::VlanId::unchecked(0)));
  EXPECT_EQ(Bridging::MacVlanPair::fromNumbers(0, 0), zero);
  // 0xffff is far above 4094 and comes back unchanged: fromNumbers does not check the VLAN.
  EXPECT_EQ(Bridging::MacVlanPair::fromNumbers(0xffffffffffffull, 0xffff).vlanId().value(), 0xffff);
  EXPECT_TRUE(Bridging::MacVlanPair::fromNumbers(0xffffffffffffull, 0xffff).macAddr().isBroadcast());
  // Five keys go in and four remain, since a and b are equal and must therefore hash alike.
  std::unordered_set<Bridging::MacVlanPair> set{a, b, c, d, zero};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(a.stringValue(), "00:1c:73:00:00:01/10");
}

TEST(EntryType, PredicatesByNumber) {
  using namespace Bridging;
  // Each row is a type number and the answer expected from each of the five predicates. Numbers 0
  // to 12 have at least one row each, and the rows from 13 on must answer false throughout. 32 and
  // 0xffffffff matter to a predicate that shifts a 32-bit mask, because such a shift is undefined
  // from 32 on.
  struct Case {
    std::uint32_t type;
    bool dynamic, configured, remote, peer, controller;
  } cases[] = {
      {0, true, false, false, false, false},
      {1, true, false, false, false, false},
      {2, false, false, false, false, false},
      {3, false, false, false, true, false},
      {4, false, true, false, false, false},
      {5, true, false, false, true, false},
      {6, false, true, false, false, false},
      {7, false, true, false, true, false},
      {8, true, false, true, false, false},
      {9, false, true, true, false, false},
      {10, false, false, true, false, true},
      {11, true, false, true, true, false},
      {12, false, true, true, true, false},
      {13, false, false, false, false, false},
      {31, false, false, false, false, false},
      {32, false, false, false, false, false},
      {0xffffffff, false, false, false, false, false},
  };
  for (auto const& c : cases) {
    // The cast lets the loop pass numbers that have no named entry type.
    auto t = static_cast<EntryType>(c.type);
    EXPECT_EQ(isEntryTypeDynamic(t), c.dynamic) << c.type;
    EXPECT_EQ(isEntryTypeConfigured(t), c.configured) << c.type;
    EXPECT_EQ(isEntryTypeRemote(t), c.remote) << c.type;
    EXPECT_EQ(isEntryTypePeer(t), c.peer) << c.type;
    EXPECT_EQ(isEntryTypeController(t), c.controller) << c.type;
  }
  // The static entry types are those whose number with bit 1 cleared is 4.
  for (std::uint32_t t = 0; t < 13; ++t) {
    // Configured but neither remote nor peer: in the table above that leaves 4 and 6.
    bool localStatic = isEntryTypeConfigured(static_cast<EntryType>(t)) &&
                       !isEntryTypeRemote(static_cast<EntryType>(t)) &&
                       !isEntryTypePeer(static_cast<EntryType>(t));
    // Bit 1 is worth 2, so 6 & ~2 is 4 and 4 stays 4. For example, 5 stays 5, and 7 becomes 5, so
    // neither matches.
    EXPECT_EQ(localStatic, (t & ~2u) == 4) << t;
  }
  EXPECT_EQ(stringValue(configuredStaticMac), "configuredStaticMac");
  // A number without a name is written with its digits, so the text still tells which one it was.
  EXPECT_EQ(stringValue(static_cast<EntryType>(40)), "EntryType(40)");
  // The lookup accepts a name or a number, and an unknown name is refused with only the type's
  // name as message.
  EXPECT_EQ(EntryTypeInstance("learnedRemoteMac"), learnedRemoteMac);
  EXPECT_EQ(EntryTypeInstance(9u), configuredRemoteMac);
  EXPECT_EQ(rangeText([] { EntryTypeInstance("nosuch"); }), "EntryType");
}

TEST(IntfId, KindTestsAndShortNames) {
  // Each row is a name, its short form and the kinds it must be taken for. A recirculation channel
  // counts as a port channel too, while the peer forms do not count as their plain kinds. A name
  // with no number or with a stray tail, such as "Ethernet1/", is of no kind and keeps its full
  // text. Vlan10 is shortened although none of the tests claims it, so having a short form does
  // not imply a kind.
  struct Case {
    char const* name;
    char const* shortName;
    bool eth, portChannel, recirc, vxlan, fabric, cpu, peerEth, peerPortChannel;
  } cases[] = {
      {"Ethernet1", "Et1", true, false, false, false, false, false, false, false},
      {"Ethernet3/1", "Et3/1", true, false, false, false, false, false, false, false},
      {"Port-Channel10", "Po10", false, true, false, false, false, false, false, false},
      {"Recirc-Channel1", "Rc1", false, true, true, false, false, false, false, false},
      {"Vxlan1", "Vx1", false, false, false, true, false, false, false, false},
      {"Fabric2", "Fa2", false, false, false, false, true, false, false, false},
      {"Cpu", "Cpu", false, false, false, false, false, true, false, false},
      {"PeerEthernet4", "PeEt4", false, false, false, false, false, false, true, false},
      {"PeerPort-Channel5", "PePo5", false, false, false, false, false, false, false, true},
      {"", "", false, false, false, false, false, false, false, false},
      {"Ethernet", "Ethernet", false, false, false, false, false, false, false, false},
      {"Ethernet1/", "Ethernet1/", false, false, false, false, false, false, false, false},
      {"Ethernet1x", "Ethernet1x", false, false, false, false, false, false, false, false},
      {"Vxlan", "Vxlan", false, false, false, false, false, false, false, false},
      {"Vlan10", "Vl10", false, false, false, false, false, false, false, false},
      {"Fab1", "Fab1", false, false, false, false, false, false, false, false},
  };
  for (auto const& c : cases) {
    Nexo::IntfId i(c.name);
    EXPECT_EQ(i.shortName(), c.shortName) << c.name;
    EXPECT_EQ(Nexo::EthIntfId::isEthIntfId(i), c.eth) << c.name;
    EXPECT_EQ(Nexo::PortChannelIntfId::isPortChannelIntfId(i), c.portChannel) << c.name;
    EXPECT_EQ(Nexo::PortChannelIntfId::isRecirc(i), c.recirc) << c.name;
    EXPECT_EQ(Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(i), c.vxlan) << c.name;
    EXPECT_EQ(Nexo::FabricIntfId::isFabricIntfId(i), c.fabric) << c.name;
    EXPECT_EQ(Nexo::CpuIntfId::isCpuIntfId(i), c.cpu) << c.name;
    EXPECT_EQ(Nexo::PeerEthIntfId::isPeerEthIntfId(i), c.peerEth) << c.name;
    EXPECT_EQ(Nexo::PeerPortChannelIntfId::isPeerPortChannelIntfId(i), c.peerPortChannel) << c.name;
    // The full name is kept as given, whatever was made of it for the short form.
    EXPECT_EQ(i.stringValue(), c.name);
  }
  EXPECT_TRUE(Nexo::IntfId().empty());
  EXPECT_EQ(Nexo::IntfId("Ethernet1"), Nexo::IntfId(std::string("Ethernet1")));
}

TEST(IntfId, EqualityIsTheNamesAtEveryLengthAndEveryDifferingPlace) {
  // Names of every length up to 24 (a string's own buffer holds 15), equal and differing in each one place;
  // one side made from a copy of the name with its own storage.
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string name;
    // Builds the letters from a on, ending at x for length 24. No capital occurs, so the Z put in
    // below differs from the letter it replaces at each place.
    for (std::size_t i = 0; i < n; ++i) name += char('a' + i);
    Nexo::IntfId const a(name);
    Nexo::IntfId const same{std::string(name.data(), name.size())};
    EXPECT_TRUE(a == same) << n;
    EXPECT_FALSE(a != same) << n;
    EXPECT_FALSE(a == Nexo::IntfId(name + "x")) << n;
    // For n = 0 the subtraction would wrap to the largest size, substr would return the empty name
    // again, and the ids would be equal.
    if (n > 0) {
      EXPECT_FALSE(a == Nexo::IntfId(name.substr(0, n - 1))) << n;
    }
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = name;
      other[at] = 'Z';
      // Compared both ways round, so that equality does not depend on which side holds the changed
      // name.
      EXPECT_FALSE(a == Nexo::IntfId(other)) << n << " at " << at;
      EXPECT_FALSE(Nexo::IntfId(other) == a) << n << " at " << at;
    }
  }
  // An embedded zero is a character like any other.
  EXPECT_FALSE(Nexo::IntfId(std::string("Eth\0rnet1", 9)) == Nexo::IntfId(std::string("Eth\0rnet2", 9)));
  // The length is passed explicitly, because a string made from the pointer alone would end at the
  // zero.
  EXPECT_TRUE(Nexo::IntfId(std::string("Eth\0", 4)) == Nexo::IntfId(std::string("Eth\0", 4)));
}

TEST(IntfId, IdsOfOneNameAgreeWhereverTheyAreMadeAndOrderAndHashAreTheNames) {
  // Every way to make the empty id gives one id.
  Nexo::IntfId const none;
  // A null pointer is accepted as an empty name. The cast selects the constructor that takes
  // characters.
  for (Nexo::IntfId const& e :
       {Nexo::IntfId(""), Nexo::IntfId(std::string()), Nexo::IntfId(static_cast<char const*>(nullptr)),
        Nexo::IntfId::fromString("")}) {
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e, none);
    EXPECT_EQ(e.stringValue(), "");
  }
  // A single space is a name, so nothing is trimmed.
  EXPECT_FALSE(Nexo::IntfId(" ").empty());
  // Ids of the same names made on several threads at once are the ids made here, and copies stay equal.
  std::vector<std::string> names;
  // The part after the slash makes all 200 names distinct, while the part before it repeats every
  // 50.
  for (int i = 0; i < 200; ++i)
    names.push_back("Ethernet" + std::to_string(i % 50) + "/" + std::to_string(i));
  // Sized before the threads start, because each thread keeps a reference to its own element and
  // growing the outer vector would invalidate it.
  std::vector<std::vector<Nexo::IntfId>> made(4);
  {
    std::vector<std::thread> threads;
    for (auto& ids : made)
      threads.emplace_back([&names, &ids] {
        // Each thread fills only its own vector and just reads the names, so the test needs no
        // lock. What the threads have in common is the making of ids for the same names at the
        // same time.
        for (std::string const& n : names) ids.push_back(Nexo::IntfId(n));
      });
    // All threads must have finished before their vectors are read below.
    for (auto& t : threads) t.join();
  }
  for (auto const& ids : made) {
    ASSERT_EQ(ids.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Made on this thread after the others are done, from a character pointer and not from the
      // string they used.
      Nexo::IntfId const here(names[i].c_str());
      Nexo::IntfId const copy = ids[i];
      EXPECT_EQ(ids[i], here) << names[i];
      EXPECT_EQ(copy, here) << names[i];
      EXPECT_EQ(ids[i].stringValue(), names[i]);
      // Ties the hash to the text: it must equal the standard library's hash of the same string.
      EXPECT_EQ(ids[i].hash(), std::hash<std::string>()(names[i]));
    }
  }
  // Order is the names' order, whatever order the names were first seen in.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    // The later name is built first, to vary the order of creation. The order is that of text, not
    // of numbers: "Ethernet10/10" comes before "Ethernet9/9" because 1 sorts before 9.
    Nexo::IntfId const a(names[i + 1]), b(names[i]);
    EXPECT_TRUE((a <=> b) == (names[i + 1] <=> names[i])) << names[i];
    EXPECT_EQ(a < b, names[i + 1] < names[i]) << names[i];
  }
  EXPECT_TRUE(Nexo::IntfId() < Nexo::IntfId("A"));
}

TEST(EthAddr, BothTextFormsRoundTripAndBadTextIsRefused) {
  // The highest of the 48 bits are the first byte of the address, so 0x001c73abcdef starts with
  // 00:1c.
  Nexo::EthAddr m = Nexo::EthAddr::fromU64(0x001c73abcdefull);
  EXPECT_EQ(m.stringValue(), "00:1c:73:ab:cd:ef");
  EXPECT_EQ(m.displayString(), "001c.73ab.cdef");
  EXPECT_EQ(Nexo::EthAddr::fromString("00:1c:73:ab:cd:ef"), m);
  EXPECT_EQ(Nexo::EthAddr::fromString("001c.73AB.cdef"), m);
  // A group in the colon form may have a single digit. Three digits, an empty group or a wrong
  // number of groups are refused in the list below.
  EXPECT_EQ(Nexo::EthAddr::fromString("0:1c:73:ab:cd:ef"), m);
  EXPECT_EQ(m.toU64(), 0x001c73abcdefull);
  for (char const* bad : {"", "00:1c:73:ab:cd", "00:1c:73:ab:cd:ef:01", "00:1c:73:ab:cd:eg",
                          "001:c:73:ab:cd:ef", "001c.73ab.cde", "001c-73ab-cdef", "00::73:ab:cd:ef"}) {
    // Requires an error but leaves its wording open.
    EXPECT_NE(rangeText([&] { Nexo::EthAddr::fromString(bad); }), "(no error)") << bad;
  }
  // The lowest bit of the first byte marks a multicast address: it is clear in 00 and set in the
  // 01 of the next address.
  EXPECT_FALSE(m.isMulticast());
  EXPECT_TRUE(Nexo::EthAddr::fromU64(0x01005e000001ull).isMulticast());
  EXPECT_TRUE(Nexo::EthAddr::fromU64(0xffffffffffffull).isBroadcast());
  EXPECT_NE(m.hash(), Nexo::EthAddr::fromU64(0x001c73abcdeeull).hash());
}

TEST(EthAddr, OrdersAndComparesByItsBytesTheFirstMostSignificant) {
  // Evaluated while compiling, so both conversions must stay usable in constant expressions.
  static_assert(Nexo::EthAddr::fromU64(0x001c73abcdefull).toU64() == 0x001c73abcdefull);
  EXPECT_EQ(Nexo::EthAddr(0x00, 0x1c, 0x73, 0x01, 0x02, 0x03), Nexo::EthAddr::fromU64(0x001c73010203ull));
  // In each row low must sort before high. The first two rows would come out reversed if the last
  // byte weighed most, and the fourth, with 7f against 80 in the first byte, if bytes were
  // compared as signed numbers.
  struct {
    std::uint64_t low, high;
  } const cases[] = {{0x000000000001ull, 0x010000000000ull},
                     {0x00ffffffffffull, 0x010000000000ull},
                     {0x001c73000000ull, 0x001c73000001ull},
                     {0x7fffffffffffull, 0x800000000000ull},
                     {0xfffffffffffeull, 0xffffffffffffull}};
  for (auto const& c : cases) {
    Nexo::EthAddr const a = Nexo::EthAddr::fromU64(c.low), b = Nexo::EthAddr::fromU64(c.high);
    EXPECT_LT(a, b) << a.stringValue() << " " << b.stringValue();
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    // Compares with a second object made from the same number, so that equality comes from the
    // content.
    EXPECT_EQ(a <=> Nexo::EthAddr::fromU64(c.low), std::strong_ordering::equal);
  }
}

TEST(IpAddr, HoldsNetworkOrderAndParsesDottedQuads) {
  Nexo::IpAddr a = Nexo::IpAddr::fromString("10.1.2.3");
  EXPECT_EQ(a.hostOrder(), 0x0a010203u);
  // Looks at the object's own memory, so this fixes the layout as well as the value: the address
  // must start at offset 0.
  auto const* bytes = reinterpret_cast<std::uint8_t const*>(&a);
  EXPECT_EQ(bytes[0], 10);  // network byte order in memory
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(a.stringValue(), "10.1.2.3");
  // The constructor takes the same form that value() returns, so the pair makes a round trip
  // without swapping bytes.
  EXPECT_EQ(Nexo::IpAddr(a.value()), a);
  EXPECT_TRUE(Nexo::IpAddr::fromString("239.1.1.1").isMulticast());
  // Both addresses are multicast, but only one in the 224.0.0 block counts as reserved.
  EXPECT_FALSE(Nexo::IpAddr::fromString("239.1.1.1").isReservedMulticast());
  EXPECT_TRUE(Nexo::IpAddr::fromString("224.0.0.5").isReservedMulticast());
  EXPECT_TRUE(Nexo::IpAddr().isZero());
  // Includes a trailing space and a last part of four digits: "0004" is refused although its value
  // would be 4.
  for (char const* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "1.2.3.4 ", "1.2.3.0004"}) {
    EXPECT_NE(rangeText([&] { Nexo::IpAddr::fromString(bad); }), "(no error)") << bad;
  }
}

TEST(BasicRecords, TextFormsRoundTrip) {
  Nexo::EthAddr m = Nexo::EthAddr::fromU64(0x001c73000001ull);
  Bridging::MacVlanPair key(m, 10);
  // The pair is written with its type name and its attributes by name, the address as quoted text
  // and the VLAN as a bare number.
  EXPECT_EQ(Qit::textOf(key),
            "Value('Bridging::MacVlanPair', ** {'macAddr': '00:1c:73:00:00:01', 'vlanId': 10})");
  EXPECT_EQ(Qit::strepToValue<Bridging::MacVlanPair>(Qit::textOf(key)), key);
  // The default key has VLAN 0, which is refused when a VlanId is read alone, so reading a pair
  // must let it through.
  EXPECT_EQ(Qit::strepToValue<Bridging::MacVlanPair>(Qit::textOf(Bridging::MacVlanPair())),
            Bridging::MacVlanPair())
      << "the all-zero key reads back";
  // An attribute missing from the text keeps its default, here the zero address.
  EXPECT_EQ(Qit::strepToValue<Bridging::MacVlanPair>("Value('Bridging::MacVlanPair', ** {'vlanId': 7})"),
            Bridging::MacVlanPair(Nexo::EthAddr(), 7));
  EXPECT_EQ(Qit::textOf(Nexo::IntfId("Ethernet1")), "'Ethernet1'");
  EXPECT_EQ(Qit::strepToValue<Nexo::IntfId>("'Port-Channel5'"), Nexo::IntfId("Port-Channel5"));
  EXPECT_EQ(Qit::strepToValue<Nexo::EthAddr>(Qit::textOf(m)), m);
  EXPECT_EQ(Qit::strepToValue<Nexo::IpAddr>("'10.0.0.1'"), Nexo::IpAddr::fromString("10.0.0.1"));
  EXPECT_EQ(Qit::textOf(Bridging::VlanId(4094)), "4094");
  EXPECT_EQ(Qit::strepToValue<Bridging::VlanId>("12"), Bridging::VlanId(12));
  EXPECT_EQ(Qit::textOf(Bridging::configuredStaticMac), "'configuredStaticMac'");
  // A number without a name is still written as text, in the same form that stringValue gives.
  EXPECT_EQ(Qit::textOf(static_cast<Bridging::EntryType>(40)), "'EntryType(40)'");
  EXPECT_EQ(Qit::strepToValue<Bridging::EntryType>("'peerDynamicMac'"), Bridging::peerDynamicMac);

  // Each case holds a call that must fail and the exact message expected. std::function lets
  // lambdas of different types share one array.
  struct Bad {
    std::function<void()> read;
    char const* text;
  } bad[] = {
      {[] { Qit::strepToValue<Bridging::VlanId>("0"); }, "VlanId::value < 1 or > 4094 not allowed"},
      {[] { Qit::strepToValue<Bridging::VlanId>("4095"); }, "VlanId::value < 1 or > 4094 not allowed"},
      {[] { Qit::strepToValue<Bridging::VlanId>("12 x"); }, "junk at column 2 deserializing 12 x"},
      {[] { Qit::strepToValue<Bridging::MacVlanPair>("Value('Bridging::MacVlanPair', ** {'vlanId': 7"); },
       "premature end of value type MacVlanPair"},
      {[] { Qit::strepToValue<Bridging::MacVlanPair>("Value('Bridging::MacVlanPair', ** {'port': 7})"); },
       "MacVlanPair has no such attribute: port"},
      {[] {
         Qit::strepToValue<Bridging::MacVlanPair>("Value('Bridging::MacVlanPair', ** {'vlanId': 70000})");
       },
       "vlanId: VlanId::value < 1 or > 4094 not allowed"},
      {[] { Qit::strepToValue<Bridging::EntryType>("'nosuch'"); }, "EntryType"},
  };
  // Compares the whole message. An error inside a pair is prefixed with the attribute's name, as
  // in "vlanId: VlanId::value", while a VLAN read alone has no prefix.
  for (auto const& b : bad) EXPECT_EQ(rangeText(b.read), b.text);
}

}  // namespace
