// The MAC request key: made from its fields or from a MAC/VLAN pair it is the same key, it gives back what
// it was made from, its hash is the pair's combined with the key type (the framework's hash maps order
// their members by it), and a difference in any byte of the address, in the VLAN or in the key type tells
// keys apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "Ozo/IndirectAccessMacCmd.h"

namespace {

struct Case {
  std::uint64_t mac;
  std::uint16_t vlan;
  std::uint8_t hwType;
};

Ozo::MacEntryKey fromFields(Case const& c) {
  return Ozo::MacEntryKey(Nexo::EthAddr::fromU64(c.mac), Bridging::VlanId::unchecked(c.vlan), c.hwType);
}

TEST(MacEntryKey, FieldAndPairFormsAreOneKeyWithThePairsHash) {
  Case const cases[] = {{0, 0, Ozo::macHwKeyBridge()},
                        {0x001c73000001ull, 10, Ozo::macHwKeyBridge()},
                        {0x001c73abcdefull, 4094, Ozo::macHwKeyVfi()},
                        {0xffffffffffffull, 4095, Ozo::macHwKeyBridgeDwide()},
                        {0x010203040506ull, 1, 255}};
  for (Case const& c : cases) {
    Bridging::MacVlanPair const pair(Nexo::EthAddr::fromU64(c.mac), Bridging::VlanId::unchecked(c.vlan));
    Ozo::MacEntryKey const a = fromFields(c);
    Ozo::MacEntryKey const b(pair, c.hwType);
    EXPECT_EQ(a, b) << c.mac;
    EXPECT_EQ(a.mac().toU64(), c.mac);
    EXPECT_EQ(a.vlanId().value(), c.vlan);
    EXPECT_EQ(a.macHwType(), c.hwType);
    EXPECT_EQ(a.macVlanPair(), pair);
    EXPECT_EQ(a.qitHash(), Qit::hashCombine(pair.hash(), c.hwType));
    EXPECT_EQ(b.qitHash(), a.qitHash());
    std::ostringstream as, bs;
    as << a;
    bs << b;
    EXPECT_EQ(as.str(), bs.str());
    EXPECT_EQ(Ozo::valueToStrep(a), Ozo::valueToStrep(b));
  }
  EXPECT_EQ(Ozo::MacEntryKey(), fromFields({0, 0, Ozo::macHwKeyBridge()}));
}

TEST(MacEntryKey, AnyByteOfTheAddressTheVlanOrTheTypeTellsKeysApart) {
  Case const base{0x001c73123456ull, 100, Ozo::macHwKeyBridge()};
  Ozo::MacEntryKey const key = fromFields(base);
  for (int byte = 0; byte < 6; ++byte) {
    Case other = base;
    other.mac ^= std::uint64_t(1) << (8 * byte);
    EXPECT_NE(fromFields(other), key) << byte;
  }
  Case otherVlan = base;
  otherVlan.vlan = 101;
  EXPECT_NE(fromFields(otherVlan), key);
  Case otherType = base;
  otherType.hwType = Ozo::macHwKeyVfi();
  EXPECT_NE(fromFields(otherType), key);
  EXPECT_NE(fromFields(otherType).qitHash(), key.qitHash());
}

}  // namespace
