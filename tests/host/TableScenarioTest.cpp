// The command-ring and egress-mask tables through the harness: switchport VLAN mappings programmed on the
// chips and compared with software entry by entry, a chip entry changed behind the agent's back named by
// module, table, index and field, and the per-table write counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Ozo/OzoMlagStatusSm.h"
#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;
using KeldaHostTest::has;

// Two chips of one model with VLAN translation; an ingress mapping on a port of chip 1 and an egress one on
// another. The placement is the stand-in hash service's: VLAN_XLATE entry 4868 of module 1 holds the
// ingress mapping (key and newOvid 20 in its first two words), EGR_VLAN_XLATE entry 5724 the egress one.
constexpr char const* kMapped = R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "steps": [
  {"advance": 1},
  {"vlanMapping": {"interface": "Ethernet1/5", "vlan": 10, "to": 20, "answer": 0}},
  {"vlanMapping": {"interface": "Ethernet1/6", "vlan": 30, "to": 20, "direction": "egress", "answer": 0}},
  {"advance": 1},
  {"traffic": {"module": 1, "port": 5, "vlan": 10, "src": "00:1c:73:00:0a:01"}},
  {"advance": 1},
  {"expect": {"tablesAgree": ["vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap", "egrMask"],
              "macsPresent": [{"vlan": 20, "mac": "00:1c:73:00:0a:01", "interface": "Ethernet1/5"}],
              "chipCounts": {"0": {"vlanXlateEntries": 0, "vlanXlateWrites": 0, "egrVlanXlateEntries": 0},
                             "1": {"vlanXlateEntries": 1, "vlanXlateWrites": 1, "vlanXlateBulkWrites": 8,
                                   "egrVlanXlateEntries": 1, "egrVlanXlateWrites": 1}}}})";

TEST(TableScenario, mappingsReachTheChipsAndSoftwareAndChipsAgreeOnEveryTable) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r = KeldaHostTest::play(std::string(kMapped) + "]}");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  ASSERT_EQ(r.vlanMappingAnswers.size(), 2u);
  EXPECT_EQ(r.vlanMappingAnswers[0].direction, "ingress");
  EXPECT_EQ(r.vlanMappingAnswers[1].direction, "egress");
  for (auto const& a : r.vlanMappingAnswers) EXPECT_EQ(a.answer, 0u) << a.interface;
  auto const j = r.toJson();
  EXPECT_EQ(j["chips"][1]["counts"]["vlanXlateEntries"], 1);
  EXPECT_EQ(j["vlanMappingAnswers"][1]["interface"], "Ethernet1/6");
}

TEST(TableScenario, aChipEntryChangedBehindTheAgentsBackFailsNamingModuleTableIndexAndField) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  struct Case {
    char const* change;  // the faults step's changeEntries
    char const* named;   // what the failure names
  } const cases[] = {
      // newOvid 20 -> 30 (bits 51..62: word 1 from bit 19).
      {R"({"memory": "vlanXlate", "index": 4868, "words": [335611209, 15728640, 16777216, 134217728]})",
       "module 1: vlanXlate 4868 newOvid 30 on the chip, 20 in software"},
      {R"({"memory": "vlanXlate", "index": 4868, "words": []})",
       "module 1: vlanXlate 4868 is in software, not on the chip"},
      {R"({"memory": "vlanXlate", "index": 17, "words": [1]})",
       "module 1: vlanXlate 17 is on the chip, not in software"},
      {R"({"memory": "l2EgressMask", "index": 12, "words": [4]})",
       "module 1: egrMask 12 holds Ethernet1/2 on the chip, no port in software"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.named);
    KeldaHost::RunResult const r =
        KeldaHostTest::play(std::string(kMapped) + R"(, {"faults": {"module": 1, "changeEntries": [)" +
                            c.change + R"(]}}, {"expect": {"tablesAgree": ["vlanXlate", "egrMask"]}}]})");
    EXPECT_EQ(r.exitStatus(), 1) << failures(r);
    EXPECT_TRUE(
        has(r.failures, std::string("steps[8].expect.tablesAgree: expected every chip holds what software "
                                    "holds of vlanXlate egrMask, found 1 difference(s): ") +
                            c.named))
        << failures(r);
  }
}

// The MLAG peer link on chip 0 and an MLAG port on each chip: a frame from the peer link is flooded to
// every member port of its VLAN but chip 1's MLAG port (chip 1's egress mask for the peer-link port, which
// the chip indexes by its own ports per module), never to a port out of the VLAN, and on another port it is
// not held back; the masks on the chips are the MLAG helper's.
TEST(TableScenario, aPeerLinkFrameIsNotFloodedToTheMlagPortsOfOtherChips) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/1", "Ethernet0/2", "Ethernet0/3", "Ethernet0/4",
   "Ethernet0/5", "Ethernet1/1", "Ethernet1/2", "Ethernet1/3", "Ethernet1/4", "Ethernet1/5", "Ethernet1/8"]},
  {"vlan": 31, "tagged": ["Ethernet0/6", "Ethernet1/6", "Ethernet1/7"]}],
 "steps": [
  {"advance": 1},
  {"mlag": {"state": 1, "peerLink": "Ethernet0/8"}},
  {"mlagInterface": {"interface": "Port-Channel10", "ports": ["Ethernet0/4"]}},
  {"mlagInterface": {"interface": "Port-Channel11", "ports": ["Ethernet1/8"]}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0b:00:01"}},
  {"traffic": {"module": 0, "port": 7, "vlan": 30, "src": "00:1c:73:0b:00:02"}},
  {"mlagInterface": {"interface": "Port-Channel11", "ports": []}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0b:00:03"}},
  {"expect": {"tablesAgree": ["egrMask"]}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r);
  std::vector<std::string> floods;
  for (auto const& s : r.steps) {
    if (s.kind == "traffic") floods.push_back(s.text.substr(s.text.find("; flooded")));
  }
  std::string const chip0 = "Ethernet0/1, Ethernet0/2, Ethernet0/3, Ethernet0/4, Ethernet0/5, ";
  std::string const chip1 = "Ethernet1/1, Ethernet1/2, Ethernet1/3, Ethernet1/4, Ethernet1/5";
  EXPECT_EQ(
      floods,
      (std::vector<std::string>{
          "; flooded in VLAN 30 out of 10 port(s) (" + chip0 + chip1 +
              "); held back by the egress masks from Ethernet1/8",
          "; flooded in VLAN 30 out of 12 port(s) (" + chip0 + "Ethernet0/8, " + chip1 + ", Ethernet1/8)",
          "; flooded in VLAN 30 out of 12 port(s) (" + chip0 + "Ethernet0/7, " + chip1 + ", Ethernet1/8)"}));
}

// A chip of another model than the first: the agent runs on without its egress masks, and says so in its
// log, its check and its dump; the comparison names the module instead of agreeing over an empty table, and
// the peer link's flood reaches that chip's MLAG port.
TEST(TableScenario, theEgressMasksOfAChipOfAnotherModelAreNamedAsNotProgrammed) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 2}],
 "mlag": {"state": 1, "peerLink": "Ethernet0/8"},
 "mlagInterfaces": [{"interface": "Port-Channel11", "ports": ["Ethernet1/8"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/8", "Ethernet1/1", "Ethernet1/8"]}],
 "steps": [
  {"advance": 1},
  {"expect": {"agent": "active", "logged": ["KELDAL2_MLAG_EGRESS_MASKS_NOT_PROGRAMMED"]}},
  {"command": {"text": "EGR_MASK_STATUS",
               "expect": [" module 1  not programmed: chip model 2 is not the helper's chip model 8", "Stable : False"]}},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0b:00:01"}},
  {"expect": {"tablesAgree": ["egrMask"]}}]})");
  EXPECT_EQ(r.exitStatus(), 1) << failures(r);
  ASSERT_EQ(r.failures.size(), 1u) << failures(r);
  EXPECT_TRUE(has(r.failures,
                  "found 1 difference(s): module 1: egrMask not programmed (chip model 2, not the "
                  "MLAG helper's 8)"))
      << failures(r);
  std::string flood;
  for (auto const& s : r.steps) {
    if (s.kind == "traffic") flood = s.text;
  }
  EXPECT_NE(flood.find("; flooded in VLAN 30"), std::string::npos) << flood;
  EXPECT_EQ(flood.find("held back"), std::string::npos) << flood;
}

}  // namespace

namespace {

// The peer link is a port-channel with a member on each chip; VLAN 30 spans both chips, each with one MLAG
// interface port.
constexpr char const* kLagPeerLink = R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "lags": [{"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/8", "Ethernet1/7"]}],
 "mlag": {"state": 1, "peerLink": "Port-Channel1"},
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/4"]},
                    {"interface": "Port-Channel11", "ports": ["Ethernet1/8"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/1", "Ethernet0/4", "Ethernet1/1", "Ethernet1/8"]}],
 "steps": [
  {"advance": 1})";

// What the egress masks held back of one flood, from the traffic step's line.
std::vector<std::string> heldBack(KeldaHost::RunResult const& r) {
  std::vector<std::string> out;
  for (auto const& s : r.steps) {
    if (s.kind != "traffic") continue;
    std::size_t const at = s.text.find("; held back by the egress masks from ");
    out.push_back(at == std::string::npos ? "nothing" : s.text.substr(at + 37));
  }
  return out;
}

}  // namespace

// A peer link that is a port-channel: a flood arriving on any of its members is held back from the MLAG
// ports of the other chip, and the masks follow the LAG as a member joins it and another leaves it.
TEST(TableScenario, aLagPeerLinkHoldsEachMembersFloodBackFromTheOtherChipsMlagPorts) {
  KeldaHost::RunResult const r = KeldaHostTest::play(std::string(kLagPeerLink) + R"(,
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0b:00:01"}},
  {"traffic": {"module": 1, "port": 7, "vlan": 30, "src": "00:1c:73:0b:00:02"}},
  {"traffic": {"module": 0, "port": 6, "vlan": 30, "src": "00:1c:73:0b:00:03"}},
  {"expect": {"tablesAgree": ["egrMask"]}},
  {"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/6", "Ethernet1/7"]}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 6, "vlan": 30, "src": "00:1c:73:0b:00:04"}},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0b:00:05"}},
  {"expect": {"tablesAgree": ["egrMask"]}},
  {"command": {"text": "EGR_MASK_STATUS", "expect": [" module 0  port 6 ", " module 1  port 7 ", "Stable : True"]}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r);
  EXPECT_EQ(heldBack(r), (std::vector<std::string>{
                             "Ethernet1/8",  // a member on chip 0
                             "Ethernet0/4",  // a member on chip 1
                             "nothing",      // a port of no peer link
                             "Ethernet1/8",  // the member that joined
                             "nothing",      // the member that left
                         }));
}

// The comparison of the egress masks checks what the chips must hold, not only that they hold software's
// copy: with the stand-in MLAG library withholding its peer-link calls, software and chips agree on masks
// that hold nothing back, and the comparison names the index and its port; a chip entry changed behind the
// agent's back is named as a difference from software.
TEST(TableScenario, theEgressMaskComparisonNamesAnEntryThatDoesNotHoldWhatTheMlagRecordsAsk) {
  struct Case {
    bool withheld;
    char const* change;  // a faults step's changeEntries, or none
    char const* named;
  } const cases[] = {
      {true, nullptr,
       "module 1: egrMask 8 holds no port on the chip and in software, where frames from Ethernet0/8 must "
       "be "
       "held back from Ethernet1/8"},
      {false, R"({"memory": "l2EgressMask", "index": 8, "words": []})",
       "module 1: egrMask 8 holds no port on the chip, Ethernet1/8 in software"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.named);
    Ozo::MlagStatusSm::peerLinkHooksWithheldIs(c.withheld);
    std::string const change =
        c.change ? std::string(R"({"faults": {"module": 1, "changeEntries": [)") + c.change + "]}}," : "";
    KeldaHost::RunResult const r = KeldaHostTest::play(std::string(kLagPeerLink) + "," + change +
                                                       R"( {"expect": {"tablesAgree": ["egrMask"]}}]})");
    Ozo::MlagStatusSm::peerLinkHooksWithheldIs(false);
    EXPECT_EQ(r.exitStatus(), 1) << failures(r);
    EXPECT_TRUE(has(r.failures, c.named)) << failures(r);
  }
}

// A chip removed and inserted again gets its egress masks back: the MLAG helper forgets a module's
// peer-link ports and MLAG ports when it goes, and the MLAG status machine hands them again when it comes
// back, so the peer link's flood is held back from the MLAG port as before, whichever chip went.
TEST(TableScenario, aChipInsertedAgainHasItsEgressMasksBack) {
  for (char const* module : {"1", "0"}) {
    SCOPED_TRACE(std::string("chip ") + module + " removed and inserted again");
    KeldaHost::RunResult const r =
        KeldaHostTest::play(std::string(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Ethernet0/8", "Ethernet1/6", "Ethernet1/2", "Ethernet0/2"]}],
 "mlag": {"state": 1, "peerLink": "Ethernet0/8"},
 "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet1/6"]}],
 "steps": [
  {"advance": 1},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0c:00:01"}},
  {"removeChip": )") + module +
                            R"(},
  {"advance": 1},
  {"insertChip": {"module": )" +
                            module +
                            R"(, "model": 8}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0c:00:02"}},
  {"expect": {"tablesAgree": ["egrMask"],
              "chipCounts": {"0": {"egrMaskEntries": 0}, "1": {"egrMaskEntries": 2}}}}]})");
    EXPECT_EQ(r.exitStatus(), 0) << failures(r);
    EXPECT_EQ(heldBack(r), (std::vector<std::string>{"Ethernet1/6", "Ethernet1/6"})) << failures(r);
  }
}

// What a flood leaves by, from the traffic step's line.
std::vector<std::string> floods(KeldaHost::RunResult const& r) {
  std::vector<std::string> out;
  for (auto const& s : r.steps) {
    if (s.kind != "traffic") continue;
    std::size_t const at = s.text.find("; flooded in ");
    out.push_back(at == std::string::npos ? "no flood" : s.text.substr(at + 13));
  }
  return out;
}

// A chip floods once by each LAG of the VLAN, by one member (the first whose link is up), and never back
// into the LAG a frame came in on; a peer-link LAG's frame does not go back over the peer link, and the
// egress masks hold it back from the other chip's MLAG port.
TEST(TableScenario, aFloodLeavesByOneMemberOfEachLagAndNeverBackIntoItsOwn) {
  KeldaHost::RunResult const lag =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5", "Ethernet1/5"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Port-Channel5", "Ethernet0/1"]}],
 "steps": [
  {"advance": 1},
  {"traffic": {"module": 0, "port": 5, "vlan": 30, "src": "00:1c:73:0e:00:01"}},
  {"traffic": {"module": 1, "port": 5, "vlan": 30, "src": "00:1c:73:0e:00:02"}},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0e:00:03"}},
  {"portDown": "Ethernet0/5"},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0e:00:04"}}]})");
  EXPECT_EQ(lag.exitStatus(), 0) << failures(lag);
  EXPECT_EQ(floods(lag), (std::vector<std::string>{
                             "VLAN 30 out of 1 port(s) (Ethernet0/1)",
                             "VLAN 30 out of 1 port(s) (Ethernet0/1)",
                             "VLAN 30 out of 1 port(s) (Ethernet0/5 of Port-Channel5)",
                             "VLAN 30 out of 1 port(s) (Ethernet1/5 of Port-Channel5)",
                         }));

  KeldaHost::RunResult const peer = KeldaHostTest::play(std::string(kLagPeerLink) + R"(,
  {"traffic": {"module": 0, "port": 8, "vlan": 30, "src": "00:1c:73:0e:00:05"}},
  {"traffic": {"module": 1, "port": 7, "vlan": 30, "src": "00:1c:73:0e:00:06"}},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0e:00:07"}}]})");
  EXPECT_EQ(peer.exitStatus(), 0) << failures(peer);
  EXPECT_EQ(floods(peer),
            (std::vector<std::string>{
                "VLAN 30 out of 3 port(s) (Ethernet0/1, Ethernet0/4, Ethernet1/1); held back by "
                "the egress masks from Ethernet1/8",
                "VLAN 30 out of 3 port(s) (Ethernet0/1, Ethernet1/1, Ethernet1/8); held back by "
                "the egress masks from Ethernet0/4",
                "VLAN 30 out of 4 port(s) (Ethernet0/4, Ethernet0/8 of Port-Channel1, "
                "Ethernet1/1, Ethernet1/8)",
            }));

  // The VLAN rule follows the steps: a port's frames make it a member from then on, and only while it is
  // in no LAG (before it left Port-Channel5, Ethernet0/5 is no member of its own; after it joins again,
  // no longer).
  KeldaHost::RunResult const steps =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5", "Ethernet1/5"]}],
 "vlanMembers": [{"vlan": 30, "tagged": ["Port-Channel5", "Ethernet0/1"]}],
 "steps": [
  {"at": 2, "traffic": {"module": 1, "port": 5, "vlan": 30, "src": "00:1c:73:0e:00:01"}},
  {"at": 4, "lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet1/5"]}},
  {"at": 6, "traffic": {"module": 0, "port": 5, "vlan": 30, "src": "00:1c:73:0e:00:02"}},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0e:00:03"}},
  {"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet1/5", "Ethernet0/5"]}},
  {"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:0e:00:04"}}]})");
  EXPECT_EQ(steps.exitStatus(), 0) << failures(steps);
  EXPECT_EQ(floods(steps), (std::vector<std::string>{
                               "VLAN 30 out of 1 port(s) (Ethernet0/1)",
                               "VLAN 30 out of 2 port(s) (Ethernet0/1, Ethernet1/5 of Port-Channel5)",
                               "VLAN 30 out of 2 port(s) (Ethernet0/5, Ethernet1/5 of Port-Channel5)",
                               "VLAN 30 out of 1 port(s) (Ethernet1/5 of Port-Channel5)",
                           }));
}
