// Faults armed as a chip starts: at the process's start, at a chip's insertion, at a warm start of a new
// process on the chips an earlier one left, and across a warm restart in the same process. Each row arms
// one fault on one chip as the agent first hears of it, plays what the row says while the fault holds,
// lifts it, learns on both chips, and ends comparing every table with software: the command-ring and
// egress-mask tables, the MAC tables, the L2MC tables and the groups' ports on every chip, the MACs
// learned before and after the fault and, on a warm start, every MAC the chips held. The faults are a
// coprocessor detached (and one attached and detached again) and the faults on the reads a warm start
// makes of the chips (lost completions, the FIFO enable register read that tells whether a chip's table
// is read back, failed messages, a whole L2 or L2MC table failing for a while), the FIFO enable write a
// chip's start makes (also past its retries), both chips' FIFO enable reads failing past their retries (then
// the late read's walk refused for minutes, or MACs learned on a LAG), both chips detached, and a detached
// chip's table compared: a read or write that failed is made again, one that keeps failing is logged and
// made again until taken or withdraws its chip from the read-back without losing a MAC (a chip withdrawn
// while none was read back is read again later, its walk until the chip takes it), and a comparison names
// the table it could not read. Every boot stage completes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlayScenario.h"

namespace {

using KeldaHostTest::failures;
using KeldaHostTest::kAllTables;
using KeldaHostTest::play;

// How the chip with the fault starts.
enum class Start {
  cold,         // it is among the scenario's chips, the fault its "faults" key
  insertChip,   // chip 1 comes in by an insertChip step after the agent started on chip 0
  warm,         // a new process started --warm on the chips a first one left, the fault its "faults" key
  warmRestart,  // the fault armed just before a warm restart in the same process
};

char const* startName(Start s) {
  switch (s) {
    case Start::cold:
      return "cold";
    case Start::insertChip:
      return "insertChip";
    case Start::warm:
      return "--warm";
    case Start::warmRestart:
      return "warmRestart";
  }
  return "?";
}

// One start under one fault. `faults` is the chip's "faults" value, armed as the agent first hears of the
// chip; `during` are steps (a JSON list's items, or empty) played while it holds, after `hold` seconds of
// the start; `hold` more seconds pass before it is lifted. `logged` names a log message the fault must
// have caused, if any.
struct Row {
  Start start;
  int module;
  char const* fault;  // what the row plays, for the test's messages
  char const* faults;
  char const* during;
  int hold;
  char const* logged = nullptr;
  char const* otherFaults = nullptr;  // the other chip's "faults" value, armed with the row's
  int after = 5;                      // seconds played once the fault is lifted, before learning
  bool lag = false;  // the switch also has a LAG over both chips, learned on in the first run of a warm start
};

// The switch's configuration: what writes every command-ring table (VLAN translation both ways, VXLAN's
// virtual ports, VFIs and tag actions), the egress masks (an MLAG peer link and interfaces on both chips)
// and two multicast groups with members on both chips. What names chip 1 is configured as the scenario
// starts, or, where chip 1 comes by an insertChip step, by steps right after it.
constexpr char const* kConfiguration = R"(
  "staticMacs": [{"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet0/6"}],
  "mlag": {"state": 1, "peerLink": "Ethernet0/8"},
  "vxlan": {"vlanVnis": [{"vlan": 10, "vni": 10010}], "localVtep": "10.0.0.1", "udpPort": 4789,
            "remoteVteps": [{"address": "10.0.0.2", "macs": [{"vlan": 10, "mac": "00:1c:73:0c:02:01"}]}]},)";
constexpr char const* kMlagInterfaces[] = {R"({"interface": "Port-Channel10", "ports": ["Ethernet0/4"]})",
                                           R"({"interface": "Port-Channel11", "ports": ["Ethernet1/8"]})"};
constexpr char const* kVlanMappings[] = {
    R"({"interface": "Ethernet0/5", "vlan": 10, "to": 20})",
    R"({"interface": "Ethernet1/7", "vlan": 10, "to": 20, "direction": "both"})"};
constexpr char const* kGroups[] = {
    R"({"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet1/2", "Ethernet1/6"]})",
    R"({"vlan": 60, "mac": "01:00:5e:00:3c:02", "interfaces": ["Ethernet0/2", "Ethernet1/5"]})"};

std::string list(char const* const (&items)[2]) {
  return std::string("[") + items[0] + ", " + items[1] + "]";
}

// The records naming chip 1, as the scenario's own.
std::string chip1Configuration() {
  return R"("mlagInterfaces": )" + list(kMlagInterfaces) + R"(, "vlanMappings": )" + list(kVlanMappings) +
         R"(, "mcastGroups": )" + list(kGroups) + ",";
}

// The same as steps, once chip 1 is there.
std::vector<std::string> chip1ConfigurationSteps() {
  std::vector<std::string> out;
  for (char const* m : kMlagInterfaces) out.push_back(std::string(R"({"mlagInterface": )") + m + "}");
  for (char const* m : kVlanMappings) out.push_back(std::string(R"({"vlanMapping": )") + m + "}");
  for (char const* g : kGroups) out.push_back(std::string(R"({"mcastGroup": )") + g + "}");
  return out;
}

// The LAG of the rows that have one: a member on each chip, no port of the configuration above.
constexpr char const* kLag =
    R"( "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/7", "Ethernet1/4"]}],)";

// Sources learned before the fault (on chip 0, and on chip 1 where it starts with the agent) and after it
// is lifted (on chip 1).
constexpr char const* kLearnChip0 =
    R"({"traffic": {"module": 0, "port": 1, "vlan": 30, "src": "00:1c:73:00:a0:01", "count": 4, "sources": 4}})";
constexpr char const* kLearnChip1 =
    R"({"traffic": {"module": 1, "port": 1, "vlan": 30, "src": "00:1c:73:00:b0:01", "count": 4, "sources": 4}})";
constexpr char const* kLearnLag =
    R"({"traffic": {"module": 0, "port": 7, "vlan": 30, "src": "00:1c:73:00:c5:01", "count": 4, "sources": 4}})";
constexpr char const* kLearnAfter =
    R"({"traffic": {"module": 1, "port": 2, "vlan": 30, "src": "00:1c:73:00:c0:01", "count": 4, "sources": 4}})";

std::string macs(char const* prefix, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += std::string(out.empty() ? "" : ", ") + R"({"vlan": 30, "mac": ")" + prefix + std::to_string(i) +
           R"("})";
  }
  return out;
}

std::string chip(int module, char const* faults) {
  std::string out = R"({"module": )" + std::to_string(module) + R"(, "model": 8)";
  if (faults != nullptr) out += std::string(R"(, "faults": )") + faults;
  return out + "}";
}

std::string chips(Row const& row, bool armed, bool both) {
  auto const faultsOf = [&](int module) {
    if (!armed) return static_cast<char const*>(nullptr);
    return row.module == module ? row.faults : row.otherFaults;
  };
  std::string out = "[" + chip(0, faultsOf(0));
  if (both) out += ", " + chip(1, faultsOf(1));
  return out + "]";
}

std::string scenario(std::string const& chipList, std::vector<std::string> const& steps, bool chip1 = true,
                     bool lag = false) {
  std::string out = R"({"chips": )" + chipList + "," + kConfiguration + (lag ? kLag : "") +
                    (chip1 ? chip1Configuration() : "") + R"( "steps": [)";
  for (std::size_t i = 0; i < steps.size(); ++i) out += (i ? ",\n" : "\n") + steps[i];
  return out + "]}";
}

std::string advance(int seconds) { return R"({"advance": )" + std::to_string(seconds) + "}"; }

std::string armStep(Row const& row) {
  return R"({"faults": )" +
         std::string(row.faults).insert(1, R"("module": )" + std::to_string(row.module) + ", ") + "}";
}

// The steps from the fault's arming on: what the row plays while it holds, the lift, learning on chip 1,
// and the comparisons.
std::vector<std::string> faultAndAfter(Row const& row, bool learnedOnChip1, bool warm) {
  std::vector<std::string> steps = {advance(row.hold)};
  if (row.during[0] != '\0') steps.push_back(row.during);
  steps.push_back(advance(row.hold));
  steps.push_back(R"({"faults": {"module": )" + std::to_string(row.module) + R"(, "clear": true}})");
  if (row.otherFaults)
    steps.push_back(R"({"faults": {"module": )" + std::to_string(1 - row.module) + R"(, "clear": true}})");
  steps.push_back(advance(row.after));
  steps.push_back(kLearnAfter);
  steps.push_back(advance(5));
  std::string present = macs("00:1c:73:00:a0:0", 4) + ", " + macs("00:1c:73:00:c0:0", 4);
  if (learnedOnChip1) present += ", " + macs("00:1c:73:00:b0:0", 4);
  if (row.lag) present += ", " + macs("00:1c:73:00:c5:0", 4);
  std::string const logged = row.logged ? std::string(R"( "logged": [")") + row.logged + R"("],)" : "";
  steps.push_back(
      std::string(R"({"expect": {"agent": "active", "stagesComplete": ["L2MacAddrSmReconcile"],)") +
      R"( "tablesAgree": )" + kAllTables + R"(, "macTablesAgree": true, "l2mcTablesAgree": true,)" +
      (warm ? R"( "macsKept": true,)" : "") + logged + R"( "macsPresent": [)" + present + R"(],
     "mcastGroups": )" +
      list(kGroups) + "}}");
  steps.push_back(R"({"command": {"text": "MACT_DIFF 0,1", "expect": "[\n]\n"}})");
  return steps;
}

// Plays the row; the warm start's first process learns on both chips and ends with them agreeing.
KeldaHost::RunResult playRow(Row const& row) {
  switch (row.start) {
    case Start::cold: {
      std::vector<std::string> steps = {advance(2), kLearnChip0, advance(2)};
      for (auto const& s : faultAndAfter(row, false, false)) steps.push_back(s);
      return play(scenario(chips(row, true, true), steps), false, KELDAL2_PLUGIN_PATH, "cold.json");
    }
    case Start::insertChip: {
      std::vector<std::string> steps = {advance(2), kLearnChip0, advance(2)};
      if (row.module == 0) steps.push_back(armStep(row));
      steps.push_back(R"({"insertChip": )" + chip(1, row.module == 1 ? row.faults : nullptr) + "}");
      for (auto const& s : chip1ConfigurationSteps()) steps.push_back(s);
      for (auto const& s : faultAndAfter(row, false, false)) steps.push_back(s);
      return play(scenario(chips(row, false, false), steps, false), false, KELDAL2_PLUGIN_PATH,
                  "insert.json");
    }
    case Start::warm: {
      std::vector<std::string> learn = {advance(2), kLearnChip0, kLearnChip1};
      if (row.lag) learn.push_back(kLearnLag);
      learn.push_back(advance(3));
      learn.push_back(R"({"expect": {"macTablesAgree": true, "l2mcTablesAgree": true}})");
      KeldaHost::RunResult const first = play(scenario(chips(row, false, true), learn, true, row.lag), false,
                                              KELDAL2_PLUGIN_PATH, "first.json");
      EXPECT_EQ(first.exitStatus(), 0) << failures(first);
      return play(scenario(chips(row, true, true), faultAndAfter(row, true, true), true, row.lag), true,
                  KELDAL2_PLUGIN_PATH, "warm.json");
    }
    case Start::warmRestart: {
      std::vector<std::string> steps = {advance(2), kLearnChip0,  kLearnChip1,
                                        advance(3), armStep(row), R"({"warmRestart": true})"};
      for (auto const& s : faultAndAfter(row, true, false)) steps.push_back(s);
      return play(scenario(chips(row, false, true), steps), false, KELDAL2_PLUGIN_PATH, "restart.json");
    }
  }
  return {};
}

// A chip's coprocessor detached as the agent hears of the chip and attached later; one that attaches and
// detaches again while the configuration changes.
constexpr char const* kDetached = R"({"detached": true})";
constexpr char const* kDetachedTwice = R"({"faults": {"module": 1, "detached": false}},
  {"advance": 5},
  {"faults": {"module": 1, "detached": true}},
  {"mcastGroup": {"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet1/2", "Ethernet1/3", "Ethernet1/6"]}},
  {"vlanMapping": {"interface": "Ethernet1/6", "vlan": 30, "to": 31, "direction": "both"}},
  {"advance": 5},
  {"mcastGroup": {"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet1/2", "Ethernet1/6"]}})";

// Faults on the reads a warm start makes: completions lost, and the FIFO enable register read failing
// until lifted (within its retries) or past them (never read back, its chip's table not read back).
constexpr char const* kLost = R"({"lostCompletions": 3})";
constexpr char const* kFifoEnable = R"({"errors": [{"register": "l2FifoEnableReg"}]})";
constexpr char const* kFifoEnableFailed = "KELDAL2_L2_FIFO_ENABLE_READ_FAILED";

// Chip 0's coprocessor detached while the groups are first written: each write to it fails at once and is
// given up, while chip 1's write of the same group is still to be made; chip 1's shadow must hold what it
// was written, through the minute's re-posts.
constexpr char const* kMcastWriteFailed = "KELDAL2_MCAST_WRITE_FAILED";

// Reads and writes that fail for a while at a start: a table read over a range that fails as a whole is
// unread (never an empty table) and read again once the range heals, the L2 table's and the L2MC table's
// alike; a start-up register write is made again; a module withdrawn while no chip was read back is read
// again later; a comparison names the table it could not read.
constexpr char const* kL2Range = R"({"errors": [{"memory": "l2Entry"}]})";
constexpr char const* kL2mcRange = R"({"errors": [{"memory": "l2Mc"}]})";
constexpr char const* kFifoEnableWrite =
    R"({"errors": [{"register": "l2FifoEnableReg", "writesOnly": true}]})";
constexpr char const* kHwInitWriteFailed = "KELDAL2_L2_HW_INIT_WRITE_FAILED";
// Both chips' bulk engine refusing the late read's walk: the FIFO enable faults give way to it 10 s into the
// start, and it holds 200 s, past three of the walk's minutes.
constexpr char const* kLateWalkRefused =
    R"({"faults": {"module": 0, "clear": true, "errors": [{"register": "l2BulkControlReg"}]}},
  {"faults": {"module": 1, "clear": true, "errors": [{"register": "l2BulkControlReg"}]}},
  {"advance": 190})";
constexpr char const* kCompareUnread =
    R"({"command": {"text": "MACT_DIFF 0,1", "expect": ["'modId':1,'chip':", "'error':'table not read'"]}},
  {"command": {"text": "MACT_MISSING 1", "expect": ["'modId':1,'chip':", "'error':'table not read'"]}})";

TEST(StartFaults, everyTableAgreesOnceAFaultArmedAtAChipsStartIsLifted) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  Row const rows[] = {
      {Start::cold, 1, "detached", kDetached, "", 60},
      {Start::insertChip, 1, "detached", kDetached, "", 60},
      {Start::warm, 1, "detached", kDetached, "", 60, kFifoEnableFailed},
      {Start::warmRestart, 1, "detached", kDetached, "", 60, kFifoEnableFailed},
      {Start::cold, 1, "detached, attached and detached again", kDetached, kDetachedTwice, 20},
      {Start::insertChip, 1, "detached, attached and detached again", kDetached, kDetachedTwice, 20},
      {Start::warm, 1, "detached, attached and detached again", kDetached, kDetachedTwice, 20},
      {Start::warmRestart, 1, "detached, attached and detached again", kDetached, kDetachedTwice, 20},
      {Start::warm, 1, "3 lost completions", kLost, "", 45},
      {Start::warm, 0, "3 lost completions", kLost, "", 45},
      {Start::warmRestart, 1, "3 lost completions", kLost, "", 45},
      {Start::warm, 1, "a FIFO enable read failing until lifted", kFifoEnable, "", 1},
      {Start::warm, 0, "a FIFO enable read failing until lifted", kFifoEnable, "", 1},
      {Start::warmRestart, 1, "a FIFO enable read failing until lifted", kFifoEnable, "", 1},
      {Start::warm, 1, "a FIFO enable read never read back", kFifoEnable, "", 10, kFifoEnableFailed},
      {Start::warm, 0, "a FIFO enable read never read back", kFifoEnable, "", 10, kFifoEnableFailed},
      {Start::warmRestart, 1, "a FIFO enable read never read back", kFifoEnable, "", 10, kFifoEnableFailed},
      {Start::warm, 1, "10 failed messages", R"({"errorNext": 10})", "", 10},
      {Start::warm, 0, "10 failed messages", R"({"errorNext": 10})", "", 10},
      {Start::warm, 0, "300 failed messages", R"({"errorNext": 300})", "", 30},
      {Start::warmRestart, 1, "300 failed messages", R"({"errorNext": 300})", "", 30},
      {Start::cold, 0, "detached as the groups are written", kDetached, "", 5, kMcastWriteFailed, nullptr,
       600},
      {Start::warm, 0, "detached as the groups are written", kDetached, "", 5, kMcastWriteFailed, nullptr,
       600},
      {Start::cold, 0, "detached as the groups are written, chip 1 failing 200 messages", kDetached, "", 5,
       kMcastWriteFailed, R"({"errorNext": 200})", 600},
      {Start::warm, 0, "the L2 table failing as a whole", kL2Range, "", 1},
      {Start::warm, 1, "the L2 table failing as a whole", kL2Range, "", 1},
      {Start::warmRestart, 1, "the L2 table failing as a whole", kL2Range, "", 1},
      {Start::warm, 0, "the L2MC table failing as a whole", kL2mcRange, "", 1},
      {Start::cold, 1, "the FIFO enable write failing", kFifoEnableWrite, "", 1},
      {Start::insertChip, 1, "the FIFO enable write failing", kFifoEnableWrite, "", 1},
      {Start::warm, 0, "both chips' FIFO enable reads never read back", kFifoEnable, "", 5, kFifoEnableFailed,
       kFifoEnable, 70},
      {Start::cold, 1, "detached, its table compared", kDetached, kCompareUnread, 20,
       "KELDAL2_L2_TABLE_COMPARISON_READ_FAILED"},
      // Faults that outlast the retries of a start-up write: the write is made again every minute until the
      // chip takes it.
      {Start::cold, 1, "the FIFO enable write refused 10 s", kFifoEnableWrite, "", 3, kHwInitWriteFailed,
       nullptr, 60},
      {Start::insertChip, 1, "the FIFO enable write refused 10 s", kFifoEnableWrite, "", 5,
       kHwInitWriteFailed, nullptr, 60},
      {Start::cold, 1, "500 failed messages", R"({"errorNext": 500})", "", 3, nullptr, nullptr, 60},
      {Start::insertChip, 1, "500 failed messages", R"({"errorNext": 500})", "", 8, nullptr, nullptr, 60},
      // No chip read back: the late read's walk refused for minutes, and both chips detached past it; MACs
      // learned on a LAG.
      {Start::warm, 0, "both chips' FIFO enable reads never read back, then the late read's walk refused",
       kFifoEnable, kLateWalkRefused, 10, "KELDAL2_L2_LATE_READ_FAILED", kFifoEnable, 60},
      {Start::warm, 0, "both chips detached", kDetached, "", 60, kFifoEnableFailed, kDetached},
      {Start::warm, 0, "both chips' FIFO enable reads never read back, MACs learned on a LAG", kFifoEnable,
       "", 5, kFifoEnableFailed, kFifoEnable, 70, true},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(std::string(startName(row.start)) + ", chip " + std::to_string(row.module) + " " +
                 row.fault);
    KeldaHost::RunResult const r = playRow(row);
    EXPECT_EQ(r.exitStatus(), 0) << failures(r);
    EXPECT_TRUE(r.agentStopped.empty()) << r.agentStopped;
  }
}

}  // namespace
