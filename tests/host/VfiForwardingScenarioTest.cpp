// Chips that forward through VFIs, played through the harness: the chip layer's virtual ports of the edge
// interfaces reach the agent, each becomes a source virtual port on every chip, and a switchport VLAN
// mapping carries the virtual port of its interface; a mapping on an interface without a virtual port is
// answered as not placed and leaves nothing pending, so software and chips still agree entry by entry, before
// and after a warm restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;

using KeldaHostTest::said;
constexpr char const* kAll = KeldaHostTest::kAllTables;

// The ingress translation status: Ethernet0/1, a tagged member of VLAN 20, carries its tagged virtual port,
// Ethernet1/1, no member, its native one; Ethernet0/2 has none and its entry is not placed.
constexpr char const* kStatus = R"(["Et0/1   10             20             101 ",
   "Et0/2   10             20             65535 ", "Et1/1   10             20             110 "])";

std::string scenario() {
  std::string const all = kAll;
  std::string const agree = R"({"expect": {"tablesAgree": )" + all + R"(,
   "chipCounts": {"0": {"vlanXlateEntries": 1, "sourceVpWrites": 3},
                  "1": {"vlanXlateEntries": 1, "sourceVpWrites": 3}}}})";
  std::string const status =
      R"({"command": {"text": "VLAN_XLATE_STATUS", "expect": )" + std::string(kStatus) + "}}";
  return R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vfiForwarding": true,
 "vlanMembers": [{"vlan": 20, "tagged": ["Ethernet0/1"]}],
 "virtualPorts": [{"interface": "Ethernet0/1", "native": 100, "tagged": 101},
                  {"interface": "Ethernet1/1", "native": 110}],
 "steps": [
  {"advance": 1},
  {"vlanMapping": {"interface": "Ethernet0/1", "vlan": 10, "to": 20, "answer": 0}},
  {"vlanMapping": {"interface": "Ethernet0/2", "vlan": 10, "to": 20, "answer": 2}},
  {"vlanMapping": {"interface": "Ethernet1/1", "vlan": 10, "to": 20, "answer": 0}},
  {"advance": 1},
  )" + agree +
         R"(,
  )" + status +
         R"(,
  {"command": {"text": "ShadowShow+VLAN_XLATE++CHIP+1+", "expect": "36    1       1     1       0            110 10   20 "}},
  {"warmRestart": true},
  {"advance": 1},
  )" + agree +
         R"(,
  )" + status +
         R"(
 ]})";
}

TEST(VfiForwardingScenario, aMappingCarriesItsInterfacesVirtualPortAndOneWithoutIsRefusedWithNothingPending) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r = KeldaHostTest::play(scenario());
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(said(r, "the chips forward through VFIs; 3 virtual port(s) of 2 edge interface(s)"));
  // The refusal is named, at the first start and at the warm restart's replay alike.
  std::size_t refused = 0;
  for (auto const& s : r.steps)
    refused +=
        s.text.find("Ethernet0/2: the machine answered 2 (not placed: Ethernet0/2 has no virtual port)") !=
        std::string::npos;
  EXPECT_EQ(refused, 2u);
}

}  // namespace
