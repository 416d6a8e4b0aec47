// The VXLAN road through the harness: a VLAN bridged into a VNI with its layer-3 answer, a local VTEP, a
// remote VTEP with its hosts on both chips pointing at its source virtual port, software and chips agreeing
// on every command-ring table, and the VNI and VTEP in the flex-counter summaries; the counter features
// turned on once both exist: the VNI and the VTEP get their counter blocks, written into their VFI, EGR_VFI
// and SOURCE_VP entries; a VNI changed on the mapped VLAN (the summaries list only the new one, counted); the
// VTEP going with its hosts, its SOURCE_VP entry withdrawn from software alone and kept on both chips (the
// comparison lists it apart; any other difference still fails it), and the VNI going with its VFI (the
// summaries empty). The members of a bridged VLAN as edges, whose entries leave the chips when the VNI goes.
// A warm start whose configuration no longer holds one of the VTEPs: the entry the replay does not take
// back leaves the chips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;

using KeldaHostTest::said;
constexpr char const* kAll = KeldaHostTest::kAllTables;

// A VNI counter summary listing exactly one VNI, through VFI 10, with no counter or the first block of a
// pool counted in offset mode 1; as a JSON string.
std::string vniForm(unsigned vni, int pool = -1) {
  std::string const counter = pool < 0
                                  ? R"(\"poolId\" : -1,\"offsetMode\" : -1,\"baseCounterIndex\" : -1 })"
                                  : R"(\"poolId\" : )" + std::to_string(pool) +
                                        R"(     ,\"offsetMode\" : 1     ,\"baseCounterIndex\" : 0      })";
  return R"( { \")" + std::to_string(vni) + R"(\" :  { \"vfiIndex\" : 10         ,)" + counter + ",  } ";
}

std::string scenario() {
  std::string const all = kAll;
  return R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "steps": [
  {"advance": 1},
  {"vlanVni": {"vlan": 10, "vni": 10010}},
  {"localVtep": {"address": "10.0.0.1"}},
  {"remoteVtep": {"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"},
                                                  {"vlan": 10, "mac": "00:1c:73:0c:02:02"}]}},
  {"advance": 1},
  {"expect": {"softwareMacs": 2, "macTablesAgree": true, "tablesAgree": )" +
         all + R"(,
              "chipCounts": {"0": {"sourceVpEntries": 3, "vfiEntries": 1, "vlanXlateEntries": 1,
                                   "egrVlanXlateEntries": 1, "l2Entries": 2},
                             "1": {"sourceVpEntries": 3, "vfiEntries": 1, "vlanXlateEntries": 1,
                                   "egrVlanXlateEntries": 1, "l2Entries": 2}}}},
  {"command": {"text": "VniIngressFlexCountersSummary", "expect": ")" +
         vniForm(10010) + R"("}},
  {"command": {"text": "FCVDS", "expect": "'10.0.0.2' :  { 'svpIndex' : 2 "}},
  {"counterFeature": {"feature": "vxlanEncap"}},
  {"counterFeature": {"feature": "vtepDecap"}},
  {"advance": 1},
  {"command": {"text": "VniIngressFlexCountersSummary", "expect": ")" +
         vniForm(10010, 1) + R"("}},
  {"command": {"text": "FCVDS", "expect":
     " { '10.0.0.2' :  { 'svpIndex' : 2     ,'poolId' : 3     ,'offsetMode' : 0     ,'baseCounterIndex' : 0      },  } "}},
  {"expect": {"tablesAgree": )" +
         all + R"(,
              "chipCounts": {"0": {"sourceVpWrites": 3, "vfiWrites": 3, "egrVfiWrites": 3},
                             "1": {"sourceVpWrites": 3, "vfiWrites": 3, "egrVfiWrites": 3}}}},
  {"vlanVni": {"vlan": 10, "vni": 10020}},
  {"advance": 1},
  {"expect": {"tablesAgree": )" +
         all + R"(, "chipCounts": {"0": {"egrVlanXlateEntries": 1}, "1": {"egrVlanXlateEntries": 1}}}},
  {"command": {"text": "VXLAN_VLAN detail", "expect": ["10020"]}},
  {"command": {"text": "VniEgressFlexCountersSummary", "expect": ")" +
         vniForm(10020, 2) + R"("}},
  {"remoteVtep": {"address": "10.0.0.2", "macs": []}},
  {"vlanVniRemove": {"vlan": 10}},
  {"advance": 1},
  {"command": {"text": "VniIngressFlexCountersSummary", "expect": " {  } "}},
  {"command": {"text": "FCVDS", "expect": " {  } "}},
  {"expect": {"softwareMacs": 0, "macTablesAgree": true, "tablesAgree": )" +
         all + R"(,
              "chipCounts": {"0": {"sourceVpEntries": 3, "vfiEntries": 0, "l2Entries": 0, "egrVlanXlateEntries": 0},
                             "1": {"sourceVpEntries": 3, "vfiEntries": 0, "l2Entries": 0, "egrVlanXlateEntries": 0}}}}
 ]})";
}

// The scenario above with further steps after its last.
std::string scenarioThen(std::string const& steps) {
  std::string s = scenario();
  return s.substr(0, s.rfind(']')) + ", " + steps + "]}";
}

constexpr char const* kKept =
    "(kept on the chip after withdrawal: module 0: sourceVp 2, module 1: sourceVp 2)";

TEST(VxlanScenario, aVniAndARemoteVtepsHostsReachBothChipsAndSoftwareAndChipsAgree) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r = KeldaHostTest::play(scenario());
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(said(r, "remote VTEP 10.0.0.2 has source virtual port"));
  EXPECT_TRUE(said(r, "(was VNI 10010: the VFI now carries only the new VNI)"));
  EXPECT_TRUE(said(r, kKept));
}

// The VTEP's entry, kept on the chips after its withdrawal, is no difference; an entry software never wrote,
// or one software holds that the chip lacks, still is.
TEST(VxlanScenario, aSourceVpEntryKeptAfterWithdrawalIsListedApartAndOtherDifferencesStillFail) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  struct Case {
    char const* change;  // the faults step's changeEntries on chip 1
    char const* named;   // the one difference the failure names
  } const cases[] = {
      {R"({"memory": "sourceVp", "index": 100, "words": [1]})",
       "module 1: sourceVp 100 is on the chip, not in software"},
      {R"({"memory": "sourceVp", "index": 1, "words": []})",
       "module 1: sourceVp 1 is in software, not on the chip"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.named);
    KeldaHost::RunResult const r = KeldaHostTest::play(
        scenarioThen(R"({"faults": {"module": 1, "changeEntries": [)" + std::string(c.change) +
                     R"(]}}, {"expect": {"tablesAgree": ["sourceVp"]}})"));
    EXPECT_EQ(r.exitStatus(), 1) << failures(r);
    EXPECT_TRUE(KeldaHostTest::has(r.failures,
                                   "steps[26].expect.tablesAgree: expected every chip holds what "
                                   "software holds of sourceVp " +
                                       std::string(kKept) + ", found 1 difference(s): " + c.named))
        << failures(r);
  }
}

// The operator's members of VLAN 10 (two tagged on the two chips, one untagged) become VXLAN edges once the
// VLAN is bridged: each gets a source virtual port on every chip and each tagged member an SVP entry in its
// chip's VLAN_XLATE; a VLAN translated into VLAN 10 on a member carries the member's virtual port. A warm
// restart keeps them; when the VNI goes the SVP entries go with it and the translation stays, without one.
TEST(VxlanScenario, theMembersOfABridgedVlanBecomeEdgesWithTheirVirtualPorts) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const all = kAll;
  std::string const text = R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/1", "Ethernet1/1"], "untagged": ["Ethernet0/2"]}],
 "steps": [
  {"advance": 1},
  {"vlanVni": {"vlan": 10, "vni": 10010}},
  {"vlanMapping": {"interface": "Ethernet0/1", "vlan": 20, "to": 10, "answer": 0}},
  {"advance": 1},
  {"command": {"text": "VXLAN_VLAN detail",
               "expect": ["Ethernet0/1: SVP 2", "Ethernet1/1: SVP 4", "Ethernet0/2: SVP 5"]}},
  {"command": {"text": "VLAN_XLATE_STATUS",
               "expect": ["Et0/1   10             -              2 ", "Et1/1   10             -              4 ",
                          "Et0/1   20             10             2 "]}},
  {"expect": {"tablesAgree": )" +
                           all + R"(,
              "chipCounts": {"0": {"vlanXlateEntries": 2, "sourceVpWrites": 3},
                             "1": {"vlanXlateEntries": 1, "sourceVpWrites": 3}}}},
  {"warmRestart": true},
  {"advance": 2},
  {"command": {"text": "VXLAN_VLAN detail",
               "expect": ["Ethernet0/1: SVP 2", "Ethernet1/1: SVP 4", "Ethernet0/2: SVP 5"]}},
  {"command": {"text": "VLAN_XLATE_STATUS", "expect": "Et0/1   20             10             2 "}},
  {"expect": {"tablesAgree": )" +
                           all + R"(}},
  {"vlanVniRemove": {"vlan": 10}},
  {"advance": 1},
  {"command": {"text": "VLAN_XLATE_STATUS", "expect": "Et0/1   20             10             - "}},
  {"expect": {"tablesAgree": )" +
                           all + R"(,
              "chipCounts": {"0": {"vlanXlateEntries": 1}, "1": {"vlanXlateEntries": 0}}}}
 ]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(text);
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(said(r, "configured VLAN membership: 1 VLAN(s) published"));
}

// The first process gives the two VTEPs the virtual ports 2 and 4; the warm process's configuration holds
// only the second, which the replay hands index 2. Index 4 is then in no request: the restart pass took it
// from the shadow alone, and the VXLAN tables' download at start clears it on the chips.
TEST(VxlanScenario, aWarmStartClearsTheVirtualPortOfAVtepTheConfigurationNoLongerHolds) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const chips = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}])";
  std::string const vtep2 = R"({"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]})";
  std::string const vtep3 = R"({"address": "10.0.0.3", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:03:01"}]})";
  auto vxlan = [](std::string const& vteps) {
    return R"("vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "remoteVteps": [)" +
           vteps + "]}";
  };
  std::string const first = "{" + chips + "," + vxlan(vtep2 + "," + vtep3) + R"(, "steps": [{"advance": 1},
    {"command": {"text": "FCVDS", "expect": ["'10.0.0.2' :  { 'svpIndex' : 2 ", "'10.0.0.3' :  { 'svpIndex' : 4 "]}},
    {"expect": {"tablesAgree": ["sourceVp"],
                "chipCounts": {"0": {"sourceVpEntries": 4}, "1": {"sourceVpEntries": 4}}}}]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(first);
  ASSERT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  std::string const warm = "{" + chips + "," + vxlan(vtep3) + R"(, "steps": [{"advance": 2}, {"advance": 1},
    {"command": {"text": "FCVDS", "expect": "'10.0.0.3' :  { 'svpIndex' : 2 "}},
    {"expect": {"macTablesAgree": true, "tablesAgree": )" +
                           std::string(kAll) + R"(,
                "chipCounts": {"0": {"sourceVpEntries": 3}, "1": {"sourceVpEntries": 3}}}}]})";
  KeldaHost::RunResult const w = KeldaHostTest::play(warm, true);
  EXPECT_EQ(w.exitStatus(), 0) << failures(w) << w.summaryTable();
}

}  // namespace
