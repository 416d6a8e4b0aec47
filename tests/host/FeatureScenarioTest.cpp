// Sub-interfaces, flow rewrite rules, flow port groups and the counter pool through the harness: the host's
// records taken in by the agent's machines, what they put on the chips, and what stays once a record goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;
using KeldaHostTest::has;

std::vector<std::string> lines(KeldaHost::RunResult const& r) {
  std::vector<std::string> out;
  for (auto const& s : r.steps) out.push_back(s.text);
  return out;
}

constexpr char const* kTwoChips = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}])";
constexpr char const* kAllTables =
    R"(["vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap", "egrMask"])";

// A sub-interface on a port and one on a LAG with a member on each chip: the tag arriving on the parent is
// mapped on the parent's chips (the LAG's on the chip of each member), the internal VLAN leaving it on each
// member port, frames tagged on the parent are learned in the internal VLAN, and the removal takes every
// entry off the chips again.
TEST(FeatureScenario, aSubInterfaceMapsItsTagOnTheParentsChipsAndGoesWithItsRecord) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const text = std::string("{") + kTwoChips + R"(,
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/2", "Ethernet1/2"]}],
 "steps": [
  {"advance": 1},
  {"subInterface": {"parent": "Ethernet1/4", "tag": 200, "internalVlan": 1007, "programmed": true}},
  {"subInterface": {"parent": "Port-Channel5", "tag": 100, "internalVlan": 1006, "programmed": true}},
  {"advance": 1},
  {"traffic": {"module": 1, "port": 4, "vlan": 200, "src": "00:1c:73:0c:00:01"}},
  {"traffic": {"module": 0, "port": 2, "vlan": 100, "src": "00:1c:73:0c:00:02"}},
  {"advance": 1},
  {"expect": {"tablesAgree": )" +
                           kAllTables + R"(,
              "macsPresent": [{"vlan": 1007, "mac": "00:1c:73:0c:00:01", "interface": "Ethernet1/4"},
                              {"vlan": 1006, "mac": "00:1c:73:0c:00:02", "interface": "Port-Channel5"}],
              "chipCounts": {"0": {"vlanXlateEntries": 1, "egrVlanXlateEntries": 1},
                             "1": {"vlanXlateEntries": 2, "egrVlanXlateEntries": 2}}}},
  {"command": {"text": "VLAN_XLATE_STATUS", "expect": ["Et1/4   200            1007", "Po5     100            1006", "Number of port-vlan/svp entries : 2"]}},
  {"command": {"text": "EGR_VLAN_XLATE_STATUS", "expect": ["Et0/2   1006           100", "Et1/2   1006           100", "Number of egress port vlan translation entries : 3"]}},
  {"removeSubInterface": {"parent": "Ethernet1/4", "tag": 200}},
  {"removeSubInterface": {"parent": "Port-Channel5", "tag": 100}},
  {"advance": 1},
  {"expect": {"tablesAgree": ["vlanXlate", "egrVlanXlate"],
              "chipCounts": {"0": {"vlanXlateEntries": 0, "egrVlanXlateEntries": 0},
                             "1": {"vlanXlateEntries": 0, "egrVlanXlateEntries": 0}}}}]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(text);
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(has(lines(r),
                  "sub-interface Port-Channel5.100 (tag 100 on Port-Channel5) with internal VLAN "
                  "1006: programmed"))
      << failures(r);
}

// A flow's rule on a port of its own is programmed and goes with its record; a rule on the key of a
// switchport egress mapping fails (9) when it asks for another VLAN than the mapping's, again when
// notified again, and is programmed (1) when it asks for the mapping's own; the removal of either leaves
// the mapping's translation on the chip: a flooded frame still leaves the port in the mapping's VLAN.
TEST(FeatureScenario, aFlowRuleRemovedOverASwitchportMappingOfTheSameKeyLeavesTheMapping) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const text = std::string("{") + kTwoChips + R"(,
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/2", "Ethernet1/5", "Ethernet1/6"]}],
 "steps": [
  {"advance": 1},
  {"vlanMapping": {"interface": "Ethernet1/5", "vlan": 30, "to": 20, "direction": "egress", "answer": 0}},
  {"flowRule": {"name": "own", "interface": "Ethernet1/6", "vlan": 30, "newVlan": 40, "status": 1}},
  {"flowRule": {"name": "over", "interface": "Ethernet1/5", "vlan": 30, "newVlan": 50, "status": 9}},
  {"flowRule": {"name": "over", "interface": "Ethernet1/5", "vlan": 30, "newVlan": 50, "status": 9}},
  {"flowRule": {"name": "same", "interface": "Ethernet1/5", "vlan": 30, "newVlan": 20, "status": 1}},
  {"advance": 1},
  {"expect": {"tablesAgree": ["egrVlanXlate"], "chipCounts": {"1": {"egrVlanXlateEntries": 2}}}},
  {"removeFlowRule": {"name": "over"}},
  {"removeFlowRule": {"name": "same"}},
  {"removeFlowRule": {"name": "own"}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0d:00:01"}},
  {"expect": {"tablesAgree": ["egrVlanXlate"], "chipCounts": {"1": {"egrVlanXlateEntries": 1}}}},
  {"command": {"text": "EGR_VLAN_XLATE_STATUS", "expect": ["Et1/5   30             20", "Number of egress port vlan translation entries : 1"]}},
  {"removeFlowRule": {"name": "own"}}]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(text);
  EXPECT_EQ(r.exitStatus(), 1) << failures(r);
  ASSERT_EQ(r.failures.size(), 1u) << failures(r);
  EXPECT_TRUE(has(r.failures, "steps[15].removeFlowRule: no flow rule own to remove")) << failures(r);
  EXPECT_TRUE(has(
      lines(r),
      "flooded in VLAN 30 out of 3 port(s) (Ethernet0/2, Ethernet1/5, Ethernet1/6), Ethernet1/5 in VLAN 20"))
      << failures(r);
}

// Flows' port groups: one L2MC group per distinct port list beside the flood group, on every chip; a flow
// the start holds is programmed as the machine starts, a later one when its cookie turns non-zero; two
// flows of one port list share its group and class id, and the group goes with the last of them.
TEST(FeatureScenario, flowPortGroupsShareTheGroupOfTheirPortListOnEveryChip) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const text = std::string("{") + kTwoChips + R"(,
 "flowPortGroups": [{"slice": "s1", "flow": "early", "cookie": 3, "ports": ["Ethernet0/2", "Ethernet1/2"], "classId": true}],
 "steps": [
  {"advance": 1},
  {"flowPortGroup": {"slice": "s1", "flow": "same", "cookie": 4, "ports": ["Ethernet0/2", "Ethernet1/2"], "classId": true}},
  {"flowPortGroup": {"slice": "s2", "flow": "later", "cookie": 0, "ports": ["Ethernet1/3"]}},
  {"flowPortGroup": {"slice": "s2", "flow": "later", "cookie": 9, "ports": ["Ethernet1/3"]}},
  {"advance": 1},
  {"expect": {"l2mcTablesAgree": true, "chipEntries": {"0": {"l2Mc": 3}, "1": {"l2Mc": 3}}}},
  {"command": {"text": "MCAST_ALL", "expect": ["16381  Et1/3", "Number of groups: 3"]}},
  {"removeFlowPortGroup": {"slice": "s2", "flow": "later"}},
  {"removeFlowPortGroup": {"slice": "s1", "flow": "same"}},
  {"advance": 1},
  {"expect": {"l2mcTablesAgree": true}},
  {"command": {"text": "MCAST_ALL", "expect": "Number of groups: 2"}}]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(text);
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  auto const l = lines(r);
  EXPECT_TRUE(has(l,
                  "flow s1/same (cookie 4) with Ethernet0/2 Ethernet1/2, a class id asked for: L2MC group "
                  "16382, class id 2, cookie 4"))
      << failures(r);
  EXPECT_TRUE(has(l,
                  "flow s2/later (cookie 0) with Ethernet1/3: no status published (cookie 0: not to be "
                  "programmed)"))
      << failures(r);
  EXPECT_TRUE(has(l, "flow s2/later (cookie 9) with Ethernet1/3: L2MC group 16381, class id 0, cookie 9"))
      << failures(r);
}

// Without VLAN translation (two chip families: the translation tables are laid out for one chip type) the
// agent makes neither machine: the records are the host's all the same, and the steps say what the agent
// lacks.
TEST(FeatureScenario, withoutVlanTranslationTheStepsAreNotRunAndSayWhy) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 2}],
 "steps": [{"advance": 1},
  {"subInterface": {"parent": "Ethernet0/3", "tag": 100, "internalVlan": 1006}},
  {"flowRule": {"name": "f1", "interface": "Ethernet0/6", "vlan": 40, "newVlan": 41}}]})");
  EXPECT_EQ(r.exitStatus(), 1);
  ASSERT_EQ(r.notRun.size(), 2u) << failures(r);
  EXPECT_TRUE(has(r.notRun, "configured, but the unicast agent has no sub-interface machine")) << failures(r);
  EXPECT_TRUE(has(r.notRun, "published, but the unicast agent has no flow VLAN translation machine"))
      << failures(r);
}

// The counter pool answers what the agent's VXLAN counters file for the features turned on: the VNI ingress
// counters (21) follow encapsulation or decapsulation, the egress ones (22) encapsulation, the VTEP ones (24)
// their own feature; a feature configured at the start is served from the start, and again after a warm
// restart; a pool goes back when its configuration goes.
TEST(FeatureScenario, theCounterPoolServesTheCountedFeaturesOfTheFeaturesTurnedOn) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const text = std::string("{") + kTwoChips + R"(,
 "counterFeatures": [{"feature": "vtepDecap"}],
 "steps": [
  {"advance": 1},
  {"counterFeature": {"feature": "vxlanEncap"}},
  {"counterFeature": {"feature": "vxlanDecap"}},
  {"counterFeature": {"feature": "vxlanEncap", "enabled": false}},
  {"warmRestart": true},
  {"advance": 3},
  {"counterFeature": {"feature": "vtepDecap", "enabled": false}},
  {"counterFeature": {"feature": "vxlanDecap", "enabled": false}}]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(text);
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  std::vector<std::string> served;
  for (auto const& l : lines(r))
    if (l.rfind("counter feature ", 0) == 0) served.push_back(l);
  EXPECT_EQ(served, (std::vector<std::string>{
                        "counter feature vxlanEncap on; the counter pool serves feature(s) 21 (VNI ingress), "
                        "22 (VNI egress), 24 (VTEP decapsulation)",
                        "counter feature vxlanDecap on; the counter pool serves feature(s) 21 (VNI ingress), "
                        "22 (VNI egress), 24 (VTEP decapsulation)",
                        "counter feature vxlanEncap off; the counter pool serves feature(s) 21 (VNI "
                        "ingress), 24 (VTEP decapsulation)",
                        "counter feature vtepDecap off; the counter pool serves feature(s) 21 (VNI ingress)",
                        "counter feature vxlanDecap off; the counter pool serves feature(s) none"}));
}

}  // namespace
