// MacEvent as a value: defaults, equality over both parts, and the text form with its parse errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "types/KeldaL2MacEvent.h"

namespace {

using KeldaL2::MacEvent;
using Qit::strepToValue;

// The adjacent literals join into one string, so the empty 'port' value is split over two of them
// without a gap. The attributes stand in declaration order and the comparison is exact, so a new
// or moved attribute has to be entered here at the same place. unit and modId start at 64, not 0;
// 64 is accepted by the parser while 65 is refused, as parseErrors shows.
std::string const defaultText =
    "Value('KeldaL2::MacEvent', ** {'eventType': 'ozoEventNone', 'portType': 'ozoPortTypeEthernet', 'port': "
    "'', "
    "'tunnelId': 0, 'linkStatus': False, 'faultType': 'faultNone', 'host': Value('Bridging::MacVlanPair', ** "
    "{'macAddr': '00:00:00:00:00:00', 'vlanId': 0}), 'advert': 0, 'unit': 64, 'modId': 64, 'localSA': 0, "
    "'hitSA': 0, 'staticEntry': False, 'stale': False, 'valid': False, 'confirmed': False, 'mcId': 0, "
    "'tblIndex': 0, 'operation': 0, 'srcDiscard': False, 'dstDiscard': False, 'trunk': False, 'trunkId': 0, "
    "'portId': 0, 'wide': False, 'keyType': 0, 'destType': 0, 'vpg': 0, 'vfi': 0})";

// One change per attribute, each away from the default.
std::vector<std::function<void(MacEvent&)>> const changes = {
    [](MacEvent& e) { e.eventTypeIs(Ozo::OzoEvent::ozoEventMacAge); },
    [](MacEvent& e) { e.portTypeIs(Ozo::OzoEvent::ozoPortTypeVxlan); },
    [](MacEvent& e) { e.portIs(Nexo::IntfId("Port-Channel3")); },
    [](MacEvent& e) { e.tunnelIdIs(65535); },
    [](MacEvent& e) { e.linkStatusIs(true); },
    [](MacEvent& e) { e.faultTypeIs(OzoTypes::faultRemote); },
    [](MacEvent& e) {
      e.hostIs(Bridging::MacVlanPair(Nexo::EthAddr(2, 0, 0, 0, 0, 1), Bridging::VlanId::unchecked(4095)));
    },
    [](MacEvent& e) { e.advertIs(Interface::AutonegAdvertisement(0x30)); },
    [](MacEvent& e) { e.unitIs(KeldaCentral::ModId(0)); },
    [](MacEvent& e) { e.modIdIs(KeldaCentral::ModId(63)); },
    [](MacEvent& e) { e.localSAIs(1); },
    [](MacEvent& e) { e.hitSAIs(1); },
    [](MacEvent& e) { e.staticEntryIs(true); },
    [](MacEvent& e) { e.staleIs(true); },
    [](MacEvent& e) { e.validIs(true); },
    [](MacEvent& e) { e.confirmedIs(true); },
    [](MacEvent& e) { e.mcIdIs(9); },
    [](MacEvent& e) { e.tblIndexIs(-2147483647 - 1); },
    [](MacEvent& e) { e.operationIs(-1); },
    [](MacEvent& e) { e.srcDiscardIs(true); },
    [](MacEvent& e) { e.dstDiscardIs(true); },
    [](MacEvent& e) { e.trunkIs(true); },
    [](MacEvent& e) { e.trunkIdIs(1023); },
    [](MacEvent& e) { e.portIdIs(127); },
    [](MacEvent& e) { e.wideIs(true); },
    [](MacEvent& e) { e.keyTypeIs(3); },
    [](MacEvent& e) { e.destTypeIs(2); },
    [](MacEvent& e) { e.vpgIs(0x3fff); },
    [](MacEvent& e) { e.vfiIs(0x1fff); },
};

// Turns the outcome of a parse into a string, so that one EXPECT_EQ covers both a wrong message
// and a missing error. Exceptions of other classes are not caught and fail the calling test.
std::string parseError(std::string const& text) {
  try {
    (void)strepToValue<MacEvent>(text);
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  // A text that parses after all yields this marker, which matches none of the expected messages.
  return "(parsed)";
}

TEST(MacEvent, theDefaultEventPrintsAll29AttributesInOrder) {
  // Ties the list of changes to the 29 attributes. An attribute added to the type needs an entry
  // in changes too, or the equality and round-trip test below passes without trying it.
  ASSERT_EQ(changes.size(), 29u);
  MacEvent const e;
  EXPECT_EQ(e.unit(), KeldaCentral::ModId(64));
  EXPECT_EQ(e.modId(), KeldaCentral::ModId(64));
  EXPECT_TRUE(e.port().empty());
  EXPECT_EQ(KeldaL2::valueToStrep(e), defaultText);
}

// Applies the changes one at a time to fresh events and also piles them up on one shared event, so
// both a lone attribute and the full set go through comparison and text.
TEST(MacEvent, everyAttributeTakesPartInEqualityAndTheTextForm) {
  // Collects every change. As the entries write different attributes, none is left at its default
  // once the loop ends.
  MacEvent all;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    MacEvent e;
    changes[i](e);
    changes[i](all);
    // If equality left out the attribute written by this entry, e would still equal a default
    // event; the printed index then tells which entry it was.
    EXPECT_NE(e, MacEvent()) << i;
    // Inequality and equality are asked separately, since a type can define the two operators
    // apart from each other.
    EXPECT_FALSE(e == MacEvent()) << i;
    // Printing and parsing must both know the attribute. Were either to drop it, the result would
    // be a default event, which the checks above have shown to differ from e.
    EXPECT_EQ(strepToValue<MacEvent>(KeldaL2::valueToStrep(e)), e) << KeldaL2::valueToStrep(e);
  }
  // With all attributes changed at once, this also catches one attribute's text upsetting the
  // reading of another.
  EXPECT_EQ(strepToValue<MacEvent>(KeldaL2::valueToStrep(all)), all) << KeldaL2::valueToStrep(all);
  MacEvent copy = all;
  EXPECT_EQ(copy, all);
  std::ostringstream os;
  os << all;
  EXPECT_EQ(os.str(), KeldaL2::valueToStrep(all));
}

TEST(MacEvent, parseTakesAnyOrderAndDefaults) {
  // Attributes missing from the text keep their defaults, so empty braces give a default event.
  EXPECT_EQ(strepToValue<MacEvent>("Value('KeldaL2::MacEvent', ** {})"), MacEvent());
  MacEvent expected;
  expected.vfiIs(7);
  expected.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
  // The text names vfi before eventType, against declaration order, and names vfi twice. The later
  // entry wins: 1 is read first, then replaced by 7.
  EXPECT_EQ(strepToValue<MacEvent>(
                "Value('KeldaL2::MacEvent', ** {'vfi': 1, 'eventType': 'ozoEventMacLearn', 'vfi': 7})"),
            expected);
  // An enumerator without a name prints as its number and reads back.
  MacEvent unnamed;
  unnamed.eventTypeIs(Ozo::OzoEvent::OzoEventType(9));
  // Searches for the one attribute within the text; the remaining attributes are covered by the
  // round trip that follows.
  EXPECT_NE(KeldaL2::valueToStrep(unnamed).find("'eventType': 'OzoEvent::OzoEventType(9)'"),
            std::string::npos);
  EXPECT_EQ(strepToValue<MacEvent>(KeldaL2::valueToStrep(unnamed)), unnamed);
}

TEST(MacEvent, parseErrors) {
  // The messages are compared whole. Columns count from 0: in the junk case the closing
  // parenthesis is at 32, the blank at 33 and the x at 34, so the blank is skipped before the
  // leftover is reported.
  struct Case {
    std::string text;
    std::string error;
  } const cases[] = {
      {"Value('KeldaL2::MacEvent', ** {'vni': 1})", "MacEvent has no such attribute: vni"},
      {"Value('KeldaL2::MacEvent', ** {'vfi': 1", "premature end of value type MacEvent"},
      {"Value('KeldaL2::MacEvent', ** {}) x",
       "junk at column 34 deserializing Value('KeldaL2::MacEvent', ** {}) x"},
      {"Value('KeldaL2::MacEvent', ** {'unit': 65})",
       "unit: ModId::value < ModId::min or > ModId::null not allowed"},
  };
  for (Case const& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
  // rfind with start 0 can match at the very beginning and nowhere else, so a result of 0 means
  // the message starts with the attribute's name. The rest of the wording is left open. The number
  // 1 is no substitute for True here.
  EXPECT_EQ(parseError("Value('KeldaL2::MacEvent', ** {'valid': 1})").rfind("valid: ", 0), 0u);
  // 2147483648 is one more than a signed 32-bit integer can hold, while the smallest such value is
  // among the changes that must round-trip.
  EXPECT_EQ(parseError("Value('KeldaL2::MacEvent', ** {'tblIndex': 2147483648})").rfind("tblIndex: ", 0), 0u);
}

}  // namespace
