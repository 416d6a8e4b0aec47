// VXLAN edges played through the harness on chips that do not forward through VFIs: the tagged members of
// a VLAN bridged into a VNI are edges, a frame on one is classified by the chip into the VLAN's VFI at the
// edge's source virtual port and learned keyed by VFI, and the agent takes the chip's learn record as it
// would a real chip's: each host is programmed on both chips in that form, shown by "show mac" with its VNI
// and virtual port, and compared like any other entry. Learning off on an edge's port (the SVP's learning
// bits) and on again; hosts moving between edges, and a remote VTEP's host appearing locally (kept at the
// VTEP while the VTEP has it, learned at the edge once the VTEP lets it go) and moving back to the VTEP;
// aging and a flush of the VLAN; a warm restart, whose table read-back clears the VFI-keyed entries on such
// chips: the remote hosts come back with the replay, the local ones with their next frame. Its writes are
// pinned whole: each chip's read-back clears the three entries keyed by VFI (two remote hosts, one host
// behind an edge), three memory writes of the L2 table on each chip, in the reference chip's pass as in the
// compared one's; the replay inserts the two remote hosts again on each chip; the rest is the start's own.
//
// On chips that forward through VFIs the edges are the interfaces the chip layer gave virtual ports: a frame
// translated on one is classified into the VFI at the interface's tagged virtual port (a tagged member of the
// VLAN) or its native one (an untagged member), and the agent programs the host at the virtual port the
// interface's switchport configuration gives (its native VLAN), which the harness publishes. The read-back
// of a warm restart keeps every entry at an edge's virtual port, in process and in a second process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;
using KeldaHostTest::said;

constexpr char const* kEdges = R"SCN({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/2", "Ethernet0/3", "Ethernet1/2"]}],
 "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789,
           "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]}]},
 "steps": [
  {"advance": 1},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:01", "dst": "00:1c:73:0c:02:01"}},
  {"traffic": {"module": 1, "port": 2, "vlan": 10, "src": "00:1c:73:e1:00:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 3, "macTablesAgree": true, "tablesAgree": ["vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap", "egrMask"],
    "chipCounts": {"0": {"l2Entries": 3}, "1": {"l2Entries": 3}},
    "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e0:00:01", "interface": "Ethernet0/2"}, {"vlan": 10, "mac": "00:1c:73:e1:00:01", "interface": "Ethernet1/2"}]}},
  {"showMac": true},
  {"portLearning": {"interface": "Ethernet0/3", "enabled": false}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:e0:00:03"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 3, "macTablesAgree": true, "tablesAgree": ["sourceVp"], "chipCounts": {"0": {"notLearned": 1}}}},
  {"portLearning": {"interface": "Ethernet0/3", "enabled": true}},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:e0:00:03"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 4, "macTablesAgree": true, "tablesAgree": ["sourceVp"],
    "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e0:00:03", "interface": "Ethernet0/3"}]}},
  {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:e0:00:01"}},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e1:00:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 4, "macTablesAgree": true, "chipCounts": {"0": {"moved": 2}},
    "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e0:00:01", "interface": "Ethernet0/3"}, {"vlan": 10, "mac": "00:1c:73:e1:00:01", "interface": "Ethernet0/2"}]}},
  {"traffic": {"module": 1, "port": 2, "vlan": 10, "src": "00:1c:73:0c:02:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 4, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:0c:02:01", "interface": "Vxlan1"}]}},
  {"remoteVtep": {"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:02"}]}},
  {"advance": 1},
  {"traffic": {"module": 1, "port": 2, "vlan": 10, "src": "00:1c:73:0c:02:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 5, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:0c:02:01", "interface": "Ethernet1/2"}]}},
  {"remoteVtep": {"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}, {"vlan": 10, "mac": "00:1c:73:0c:02:02"}]}},
  {"advance": 1},
  {"expect": {"softwareMacs": 5, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:0c:02:01", "interface": "Vxlan1"}]}},
  {"showMac": true},
  {"agingTime": 10},
  {"traffic": {"module": 1, "port": 2, "vlan": 10, "src": "00:1c:73:e1:00:05", "count": 250, "rate": 10}},
  {"advance": 35},
  {"expect": {"softwareMacs": 3, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e1:00:05", "interface": "Ethernet1/2"}, {"vlan": 10, "mac": "00:1c:73:0c:02:01", "interface": "Vxlan1"}]}},
  {"agingTime": 0},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:06"}},
  {"advance": 1},
  {"flush": {"vlan": 10}},
  {"advance": 1},
  {"expect": {"softwareMacs": 2, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:0c:02:02", "interface": "Vxlan1"}]}},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:07"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 3, "macTablesAgree": true}},
  {"warmRestart": true},
  {"advance": 3},
  {"advance": 1},
  {"expect": {"softwareMacs": 2, "macTablesAgree": true, "chipCounts": {"0": {"l2Entries": 2, "l2Writes": 3}, "1": {"l2Entries": 2, "l2Writes": 3}},
    "chipWrites": {"0": {"memory": 35, "register": 6, "bulk": 38, "l2Insert": 2}, "1": {"memory": 23, "register": 4, "bulk": 38, "l2Insert": 2}},
    "tablesAgree": ["vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap", "egrMask"]}},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:07"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 3, "macTablesAgree": true, "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e0:00:07", "interface": "Ethernet0/2"}]}}
 ]}
)SCN";

TEST(VxlanEdgeScenario, hostsBehindEdgesAreLearnedKeyedByVfiMoveAgeFlushAndAreReadBackAfterAWarmRestart) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r = KeldaHostTest::play(kEdges);
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  // Each edge's frames are classified into VFI 10 at the edge's virtual port; the frame to the remote
  // host is forwarded to its VTEP's virtual port, the others flood within the VFI.
  EXPECT_TRUE(said(r,
                   "1 frame(s) on chip 0 port 2 VLAN 10 from 00:1c:73:e0:00:01 (into VFI 10 at virtual port "
                   "4): 1 learned, 0 moved, 0 table full (bucket full), 0 not learned (port not learning), 1 "
                   "learn record(s); 1 forwarded to their destination's virtual port"));
  EXPECT_TRUE(said(r,
                   "(into VFI 10 at virtual port 5): 0 learned, 0 moved, 0 table full (bucket full), 1 not "
                   "learned (port not learning), 0 learn record(s); flooded in VFI 10 (VNI 10010) out of 2 "
                   "port(s) (Ethernet0/2, Ethernet1/2) and to the remote VTEPs of its flood group"));
  std::string shown;
  for (auto const& s : r.steps) {
    if (s.kind == "showMac") {
      shown = s.answer;
      break;
    }
  }
  EXPECT_NE(
      shown.find("  10    00:1c:73:0c:02:01 CONFREMOTE  Vxlan1            0,1  VNI 10010 virtual port 2\n"),
      std::string::npos)
      << shown;
  EXPECT_NE(
      shown.find("  10    00:1c:73:e0:00:01 DYNAMIC     Ethernet0/2       0,1  VNI 10010 virtual port 4\n"),
      std::string::npos)
      << shown;
  EXPECT_NE(
      shown.find("  10    00:1c:73:e1:00:01 DYNAMIC     Ethernet1/2       0,1  VNI 10010 virtual port 6\n"),
      std::string::npos)
      << shown;
}

// Data-path learning behind the remote VTEPs governs their virtual ports only: turned off, it posts each
// remote VTEP's SOURCE_VP entry again without learning, and a new host behind an edge is still learned.
TEST(VxlanEdgeScenario, learningOffBehindTheRemoteVtepsLeavesTheEdgesLearning) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/2"]}],
 "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789,
           "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]}]},
 "steps": [
  {"advance": 1},
  {"vxlanLearning": false},
  {"advance": 1},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 2, "macTablesAgree": true, "tablesAgree": ["sourceVp"],
    "chipCounts": {"0": {"learned": 1, "notLearned": 0}},
    "macsPresent": [{"vlan": 10, "mac": "00:1c:73:e0:00:01", "interface": "Ethernet0/2"}]}}
 ]})");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
}

// The records both processes start from: VLAN 20 bridged into VNI 10020, VLAN 10 translated into it on three
// edges, Ethernet0/2 an untagged member of VLAN 20 (native VLAN 20), Ethernet1/2 an access port of VLAN 30.
constexpr char const* kVfiRecords = R"SCN("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vfiForwarding": true,
 "vlanMembers": [{"vlan": 20, "tagged": ["Ethernet0/1", "Ethernet1/1"], "untagged": ["Ethernet0/2"]},
                 {"vlan": 30, "untagged": ["Ethernet1/2"]}],
 "virtualPorts": [{"interface": "Ethernet0/1", "native": 100, "tagged": 101},
                  {"interface": "Ethernet0/2", "native": 102, "tagged": 103},
                  {"interface": "Ethernet1/1", "native": 110, "tagged": 111},
                  {"interface": "Ethernet1/2", "native": 112}],
 "vlanMappings": [{"interface": "Ethernet0/1", "vlan": 10, "to": 20}, {"interface": "Ethernet0/2", "vlan": 10, "to": 20},
                  {"interface": "Ethernet1/1", "vlan": 10, "to": 20}],
 "vxlan": {"vlanVnis": [{"vlan": 20, "vni": 10020}], "localVtep": "10.0.0.1", "udpPort": 4789,
           "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 20, "mac": "00:1c:73:0c:02:01"}]}]},)SCN";

// What a warm start writes to the chips here, every kind: the start's own writes (the VLAN translation and
// VXLAN tables, the new-entry read's match images, the egress masks), and for the remote VTEP's host, whose
// virtual port is no interface's and which the read-back therefore does not take, one L2 insert per chip as
// the replay writes it again, after one memory write that clears it on chip 1 (the compared chip): the one
// write of an L2 table ("l2Writes"). No entry at an edge's virtual port is written.
constexpr char const* kWarmWrites = R"({"0": {"memory": 36, "register": 6, "bulk": 38, "l2Insert": 1},
                    "1": {"memory": 25, "register": 4, "bulk": 38, "l2Insert": 1}})";

TEST(VxlanEdgeScenario,
     onChipsForwardingThroughVfisAnEdgeHostIsAtItsInterfacesVirtualPortAndAWarmStartKeepsIt) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  std::string const all = KeldaHostTest::kAllTables;
  std::string const warmWrites = kWarmWrites;
  std::string const kept = R"("softwareMacs": 4, "macTablesAgree": true, "tablesAgree": )" + all + R"(,
    "chipCounts": {"0": {"l2Entries": 4, "l2Writes": 0}, "1": {"l2Entries": 4, "l2Writes": 1}},
    "macsPresent": [{"vlan": 20, "mac": "00:1c:73:e0:00:01", "interface": "Ethernet0/1"},
                    {"vlan": 20, "mac": "00:1c:73:e0:00:02", "interface": "Ethernet1/1"}])";
  std::string const first = std::string("{") + kVfiRecords + R"(
 "steps": [
  {"advance": 1},
  {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:e0:00:01", "dst": "00:1c:73:0c:02:01"}},
  {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:e0:00:02"}},
  {"traffic": {"module": 1, "port": 1, "vlan": 10, "src": "00:1c:73:e1:00:01"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 4, "macTablesAgree": true, "tablesAgree": )" +
                            all + R"(, "chipCounts": {"0": {"l2Entries": 4}, "1": {"l2Entries": 4}}}},
  {"showMac": true},
  {"traffic": {"module": 1, "port": 1, "vlan": 10, "src": "00:1c:73:e0:00:02"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 4, "macTablesAgree": true, "chipCounts": {"1": {"moved": 1}},
    "macsPresent": [{"vlan": 20, "mac": "00:1c:73:e0:00:02", "interface": "Ethernet1/1"}]}},
  {"warmRestart": true},
  {"advance": 3},
  {"advance": 1},
  {"expect": {"chipWrites": )" +
                            warmWrites + ", " + kept + R"(}}
 ]})";
  KeldaHost::RunResult const r = KeldaHostTest::play(first);
  ASSERT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(
      said(r,
           "switchport configuration of 4 edge interface(s) in the bridging configuration: Ethernet0/1 "
           "trunk (no native VLAN), Ethernet0/2 trunk (native VLAN 20), Ethernet1/1 trunk (no native "
           "VLAN), Ethernet1/2 access (native VLAN 30)"));
  // The switch-interface machine gives each port its source virtual port: the tagged one on a trunk, the
  // native one on an access port.
  EXPECT_TRUE(said(r,
                   "source trunk map: the switch-interface machine asked for Ethernet0/1 virtual port 101 "
                   "(tagged), Ethernet0/2 virtual port 103 (tagged), Ethernet1/1 virtual port 111 (tagged), "
                   "Ethernet1/2 virtual port 112 (native), as the switchport configurations give"));
  EXPECT_TRUE(said(r,
                   "1 frame(s) on chip 0 port 2 VLAN 10 from 00:1c:73:e0:00:02 (into VFI 20 at virtual port "
                   "102): 1 learned"));
  std::string shown;
  for (auto const& s : r.steps) {
    if (s.kind == "showMac") shown = s.answer;
  }
  for (char const* host :
       {"  20    00:1c:73:0c:02:01 CONFREMOTE  Vxlan1            0,1  VNI 10020 virtual port 4\n",
        "  20    00:1c:73:e0:00:01 DYNAMIC     Ethernet0/1       0,1  VNI 10020 virtual port 101\n",
        "  20    00:1c:73:e0:00:02 DYNAMIC     Ethernet0/2       0,1  VNI 10020 virtual port 102\n",
        "  20    00:1c:73:e1:00:01 DYNAMIC     Ethernet1/1       0,1  VNI 10020 virtual port 111\n"})
    EXPECT_NE(shown.find(host), std::string::npos) << host << shown;

  // A second process on the chips the first left: the same entries, nothing written at an edge's virtual
  // port, every entry the chips held when it found them still on both and in software; a new host behind
  // an edge is learned there.
  std::string const warm = std::string("{") + kVfiRecords + R"(
 "steps": [
  {"advance": 3},
  {"advance": 1},
  {"expect": {"macsKept": true, "chipWrites": )" +
                           warmWrites + ", " + kept + R"(}},
  {"traffic": {"module": 1, "port": 1, "vlan": 10, "src": "00:1c:73:e1:00:02"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 5, "macTablesAgree": true,
    "macsPresent": [{"vlan": 20, "mac": "00:1c:73:e1:00:02", "interface": "Ethernet1/1"}]}}
 ]})";
  KeldaHost::RunResult const w = KeldaHostTest::play(warm, true);
  EXPECT_EQ(w.exitStatus(), 0) << failures(w) << w.summaryTable();
}

// Edges a frame reaches untagged, or through a LAG: an untagged member of the bridged VLAN (its source
// trunk map entry gives the edge's virtual port), a tagged LAG (one SVP entry keyed by its trunk) and an
// untagged LAG (its virtual port in each member's source trunk map entry), each member on a chip of its own.
// A frame without a tag (VLAN 0) is classified into its port's native VLAN, through its LAG for a member:
// on an untagged edge it is the edge's like one tagged with that VLAN, on a plain untagged port (VLAN 30,
// not bridged) it is learned by that VLAN. Every host is learned in the VFI form at its edge's virtual
// port, or by VLAN, on both chips and software keeps it.
TEST(VxlanEdgeScenario, untaggedAndLagEdgesOfABridgedVlanLearnTheirHostsAtTheEdgesVirtualPort) {
  struct Case {
    unsigned module, port, vlan;  // the frame's VLAN: 0, untagged
    char const* src;
    char const* edge;
    unsigned learnedIn, virtualPort;  // 0: keyed by VLAN
  } const cases[] = {
      {0, 2, 10, "00:1c:73:e0:00:02", "Ethernet0/2", 10, 5},
      {1, 5, 10, "00:1c:73:e1:00:05", "Port-Channel1", 10, 2},
      {0, 5, 10, "00:1c:73:e0:00:05", "Port-Channel1", 10, 2},
      {1, 6, 10, "00:1c:73:e1:00:06", "Port-Channel2", 10, 4},
      {0, 2, 0, "00:1c:73:e0:00:12", "Ethernet0/2", 10, 5},
      {1, 6, 0, "00:1c:73:e1:00:16", "Port-Channel2", 10, 4},
      {1, 3, 0, "00:1c:73:e1:00:03", "Ethernet1/3", 30, 0},
  };
  std::string traffic, present;
  for (Case const& c : cases) {
    traffic += R"({"traffic": {"module": )" + std::to_string(c.module) + R"(, "port": )" +
               std::to_string(c.port) + R"(, "vlan": )" + std::to_string(c.vlan) + R"(, "src": ")" + c.src +
               R"("}},)";
    present += std::string(present.empty() ? "" : ",") + R"({"vlan": )" + std::to_string(c.learnedIn) +
               R"(, "mac": ")" + c.src + R"(", "interface": ")" + c.edge + R"(", "virtualPort": )" +
               std::to_string(c.virtualPort) + "}";
  }
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "lags": [{"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/5", "Ethernet1/5"]},
          {"interface": "Port-Channel2", "trunk": 2, "members": ["Ethernet1/6"]}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Port-Channel1"], "untagged": ["Ethernet0/2", "Port-Channel2"]},
                 {"vlan": 30, "untagged": ["Ethernet1/3"]}],
 "steps": [
  {"advance": 1},
  {"vlanVni": {"vlan": 10, "vni": 10010}},
  {"advance": 1},
  )" + traffic + R"(
  {"advance": 1},
  {"expect": {"softwareMacs": 7, "macTablesAgree": true, "tablesAgree": )" +
                          std::string(KeldaHostTest::kAllTables) + R"(, "macsPresent": [)" + present +
                          R"(]}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  EXPECT_TRUE(
      KeldaHostTest::said(r,
                          "1 frame(s) on chip 1 port 6 VLAN 0 from 00:1c:73:e1:00:16 (untagged, in native "
                          "VLAN 10) (a member of Port-Channel2) (into VFI 10 at virtual port 4)"))
      << r.summaryTable();
}

// A static MAC on an edge of a bridged VLAN is keyed by the VFI at the edge's virtual port whether it was
// configured before the VLAN was bridged (the edge reformats the statics the bridging status holds) or
// after, and stays so across a warm restart in process and a second process's warm start, which hands the
// VXLAN configuration over before the statics.
TEST(VxlanEdgeScenario, aStaticOnAnEdgeIsKeyedByTheVfiAtTheEdgesVirtualPortHoweverAndWheneverItWasMade) {
  std::string const edges = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vlanMembers": [{"vlan": 10, "tagged": ["Ethernet0/1", "Ethernet1/1"]}])";
  std::string const keyed = R"({"expect": {"macTablesAgree": true, "macsPresent": [
    {"vlan": 10, "mac": "00:1c:73:5a:00:01", "interface": "Ethernet0/1", "virtualPort": 2},
    {"vlan": 10, "mac": "00:1c:73:5a:00:02", "interface": "Ethernet1/1", "virtualPort": 4}]}})";
  KeldaHost::RunResult const r = KeldaHostTest::play("{" + edges + R"(, "steps": [
  {"advance": 1},
  {"staticMac": {"vlan": 10, "mac": "00:1c:73:5a:00:01", "interface": "Ethernet0/1"}},
  {"vlanVni": {"vlan": 10, "vni": 10010}},
  {"advance": 1},
  {"staticMac": {"vlan": 10, "mac": "00:1c:73:5a:00:02", "interface": "Ethernet1/1"}},
  {"advance": 1},
  )" + keyed + R"(,
  {"warmRestart": true},
  {"advance": 3},
  )" + keyed + "]}");
  ASSERT_EQ(r.exitStatus(), 0) << failures(r) << r.summaryTable();
  KeldaHost::RunResult const w = KeldaHostTest::play("{" + edges + R"(,
 "staticMacs": [{"vlan": 10, "mac": "00:1c:73:5a:00:01", "interface": "Ethernet0/1"},
                {"vlan": 10, "mac": "00:1c:73:5a:00:02", "interface": "Ethernet1/1"}],
 "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}]},
 "steps": [{"advance": 3}, )" + keyed + "]}",
                                                     true);
  EXPECT_EQ(w.exitStatus(), 0) << failures(w) << w.summaryTable();
}

}  // namespace

// A static on an interface that is no edge of its bridged VLAN: the agent answers 4 (not ready, no virtual
// port), the step says so and nothing is programmed; the forwarding library hands it again after every
// step, and it stays unprogrammed while the interface is no edge. Removing a static never configured says
// so and hands nothing to the agent.
TEST(VxlanEdgeScenario, aStaticTheAgentIsNotReadyForIsNamedSoAndHandedAgain) {
  KeldaHost::RunResult const r =
      KeldaHostTest::play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
 "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}]},
 "steps": [
  {"advance": 1},
  {"staticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 0, "chipCounts": {"0": {"l2Entries": 0}, "1": {"l2Entries": 0}}}},
  {"removeStaticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:02"}},
  {"removeStaticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:01"}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << failures(r);
  EXPECT_TRUE(KeldaHostTest::said(r,
                                  "static MAC 00:1c:73:ff:00:01 VLAN 10 on Ethernet1/4: not ready: the agent "
                                  "answered 4 (handed again after each step until it is taken)"))
      << r.summaryTable();
  EXPECT_TRUE(
      KeldaHostTest::said(r, "no static MAC 00:1c:73:ff:00:02 VLAN 10 is configured: nothing removed"))
      << r.summaryTable();
  EXPECT_TRUE(KeldaHostTest::said(r, "static MAC 00:1c:73:ff:00:01 VLAN 10 removed")) << r.summaryTable();
}

// The same static, configured by a step or as a start key (which the boot reconciliation programs before
// the VXLAN configuration is handed over, keyed by the VLAN), on an interface that is no edge of its bridged
// VLAN: the agent answers 4 and the chips hold nothing; once the operator makes the interface a member of
// the VLAN, it is an edge, and the static handed again is taken and programmed on both chips keyed by the
// VFI at the edge's virtual port.
TEST(VxlanEdgeScenario, aStaticNotReadyIsProgrammedAtTheEdgesVirtualPortOnceItsInterfaceBecomesAnEdge) {
  struct Road {
    char const* name;
    char const* start;  // the static as a start key, or none
    char const* step;   // the static as a step, or none
    char const* notReady;
  };
  Road const roads[] = {
      {"step", "", R"({"staticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}},)",
       "static MAC 00:1c:73:ff:00:01 VLAN 10 on Ethernet1/4: not ready: the agent answered 4 (handed again "
       "after each step until it is taken)"},
      {"start key",
       R"("staticMacs": [{"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}],)", "",
       "handed again once the VXLAN configuration was: not ready: the agent answered 4 for static MAC "
       "00:1c:73:ff:00:01 VLAN 10 on Ethernet1/4 (no edge of its bridged VLAN: taken off the chips, where it "
       "was keyed by the VLAN, and handed again after each step until it is taken)"},
  };
  for (Road const& road : roads) {
    KeldaHost::RunResult const r = KeldaHostTest::play(
        std::string(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], )") + road.start +
        R"( "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}]},
 "steps": [
  {"advance": 1}, )" +
        road.step + R"(
  {"advance": 1},
  {"expect": {"softwareMacs": 0, "chipCounts": {"0": {"l2Entries": 0}, "1": {"l2Entries": 0}}}},
  {"vlanMember": {"vlan": 10, "interface": "Ethernet1/4"}},
  {"advance": 1},
  {"expect": {"softwareMacs": 1, "macTablesAgree": true, "chipCounts": {"0": {"l2Entries": 1}, "1": {"l2Entries": 1}},
    "macsPresent": [{"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4", "virtualPort": 2}]}}]})");
    EXPECT_EQ(r.exitStatus(), 0) << road.name << KeldaHostTest::failures(r) << r.summaryTable();
    EXPECT_TRUE(KeldaHostTest::said(r, road.notReady)) << road.name << r.summaryTable();
    EXPECT_TRUE(KeldaHostTest::said(
        r, "static MAC 00:1c:73:ff:00:01 VLAN 10 on Ethernet1/4: handed again, the agent answered 0"))
        << road.name << r.summaryTable();
  }
}
