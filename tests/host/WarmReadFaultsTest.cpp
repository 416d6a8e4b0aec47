// Faults on the reads a warm start makes of the chips an earlier process left:
// the FIFO enable register read that tells whether a chip's table is read back,
// and the L2 table read itself. Each row arms one fault on one chip as the new
// process first hears of it, lifts it later, learns on, and ends comparing
// every table with software: the command-ring and egress-mask tables, the MAC
// tables, every MAC the chips held, the L2MC tables and the groups with their
// ports on every chip. A read that failed is made again; one that never
// succeeds withdraws its chip from the read-back without losing a MAC. (A
// chip's faults are armed before its first message, so a fault here reaches the
// FIFO enable read before the table read; a table read that fails on its own is
// played in the reader's tests.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;
using KeldaHostTest::kAllTables;
using KeldaHostTest::play;

// What writes every command-ring table, the egress masks and two multicast
// groups with members on both chips.
constexpr char const* kConfiguration = R"(
  "staticMacs": [{"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}],
  "mlag": {"state": 1, "peerLink": "Ethernet0/8"},
  "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/4"]},
                     {"interface": "Port-Channel11", "ports": ["Ethernet1/8"]}],
  "vlanMappings": [{"interface": "Ethernet0/5", "vlan": 10, "to": 20},
                   {"interface": "Ethernet1/7", "vlan": 10, "to": 20, "direction": "both"}],
  "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789,
            "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]}]},
  "mcastGroups": [{"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet1/2", "Ethernet1/6"]},
                  {"vlan": 60, "mac": "01:00:5e:00:3c:02", "interfaces": ["Ethernet0/2", "Ethernet1/5"]}],)";

std::string macs(char const* prefix) {
  std::string out;
  for (int i = 1; i <= 4; ++i)
    out += std::string(out.empty() ? "" : ", ") + R"({"vlan": 30, "mac": ")" + prefix + std::to_string(i) +
           R"("})";
  return out;
}

std::string learn(int module, int port, char const* prefix) {
  return R"({"traffic": {"module": )" + std::to_string(module) + R"(, "port": )" + std::to_string(port) +
         R"(, "vlan": 30, "src": ")" + prefix + R"(1", "count": 4, "sources": 4}})";
}

std::string scenario(int faultyModule, char const* faults, std::vector<std::string> const& steps) {
  std::string out = R"({"chips": [)";
  for (int m : {0, 1}) {
    out += std::string(m ? ", " : "") + R"({"module": )" + std::to_string(m) + R"(, "model": 8)";
    if (m == faultyModule) out += std::string(R"(, "faults": )") + faults;
    out += "}";
  }
  out += "]," + std::string(kConfiguration) + R"( "steps": [)";
  for (std::size_t i = 0; i < steps.size(); ++i) out += (i ? ",\n" : "\n") + steps[i];
  return out + "]}";
}

std::string advance(int seconds) { return R"({"advance": )" + std::to_string(seconds) + "}"; }

struct Row {
  int module;
  char const* fault;   // what the row plays, for the test's messages
  char const* faults;  // the chip's "faults" as the new process hears of it
  int hold;            // seconds until the fault is lifted
};

TEST(WarmReadFaults, aWarmStartWhoseReadsFailKeepsEveryMacAndEveryTableAgrees) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  Row const rows[] = {
      {1, "3 lost completions", R"({"lostCompletions": 3})", 90},
      {0, "3 lost completions", R"({"lostCompletions": 3})", 90},
      {1, "a FIFO enable read failing until lifted", R"({"errors": [{"register": "l2FifoEnableReg"}]})", 2},
      {0, "a FIFO enable read failing until lifted", R"({"errors": [{"register": "l2FifoEnableReg"}]})", 2},
      {1, "a FIFO enable read never read back", R"({"errors": [{"register": "l2FifoEnableReg"}]})", 20},
      {0, "a FIFO enable read never read back", R"({"errors": [{"register": "l2FifoEnableReg"}]})", 20},
      {1, "10 failed messages", R"({"errorNext": 10})", 20},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(std::string("--warm, chip ") + std::to_string(row.module) + " " + row.fault);
    KeldaHost::RunResult const first =
        play(scenario(-1, "",
                      {advance(2), learn(0, 1, "00:1c:73:00:a0:0"), learn(1, 1, "00:1c:73:00:b0:0"),
                       advance(3), R"({"expect": {"macTablesAgree": true, "l2mcTablesAgree": true}})"}),
             false, KELDAL2_PLUGIN_PATH, "first.json");
    ASSERT_EQ(first.exitStatus(), 0) << failures(first);
    std::string const present =
        macs("00:1c:73:00:a0:0") + ", " + macs("00:1c:73:00:b0:0") + ", " + macs("00:1c:73:00:c0:0");
    KeldaHost::RunResult const r = play(
        scenario(
            row.module, row.faults,
            {advance(row.hold),
             R"({"faults": {"module": )" + std::to_string(row.module) + R"(, "clear": true}})", advance(10),
             learn(1, 2, "00:1c:73:00:c0:0"), advance(5),
             std::string(
                 R"({"expect": {"agent": "active", "stagesComplete": ["L2MacAddrSmReconcile"], "tablesAgree": )") +
                 kAllTables +
                 R"(, "macTablesAgree": true, "macsKept": true, "l2mcTablesAgree": true, "macsPresent": [)" +
                 present + R"(],
     "mcastGroups": [{"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet1/2", "Ethernet1/6"]},
                     {"vlan": 60, "mac": "01:00:5e:00:3c:02", "interfaces": ["Ethernet0/2", "Ethernet1/5"]}]}})",
             R"({"command": {"text": "MACT_DIFF 0,1", "expect": "[\n]\n"}})"}),
        true, KELDAL2_PLUGIN_PATH, "warm.json");
    EXPECT_EQ(r.exitStatus(), 0) << failures(r);
    EXPECT_TRUE(r.agentStopped.empty()) << r.agentStopped;
  }
}

}  // namespace
