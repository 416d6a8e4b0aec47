// The multicast road as a scenario drives and checks it: IGMP snooping groups published to the multicast
// sub-agent, their hardware groups on every chip's L2MC table and their MAC entries in every chip's L2 table,
// member changes, a warm restart that finds every group on the chips, and failures that name group and
// module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "PlayScenario.h"
#include "Scenario.h"

namespace {

KeldaHost::RunResult play(std::string const& text) {
  return KeldaHostTest::play(text, false, KELDAL2_PLUGIN_PATH, "mcast.json");
}

// Two chips of two families, both with an L2MC table.
constexpr char const* kChips = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 7}])";

TEST(McastScenario, groupsAreProgrammedOnEveryChipFollowTheirMembersAndSurviveAWarmRestart) {
  auto r = play(std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet1/3", "Ethernet0/2"]}},
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet1/5"]}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true, "softwareMacs": 3,
                  "mcastGroups": [
                    {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"],
                     "id": 1022},
                    {"vlan": 20, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet0/2", "Ethernet1/3"],
                     "id": 1022},
                    {"vlan": 10, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet1/5"], "id": 1021}]}},
      {"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:03", "interface": "Ethernet0/4"}},
      {"removeMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet1/3"}},
      {"removeMcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:02"}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true, "softwareMacs": 2,
                  "mcastGroups": [
                    {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2"]},
                    {"vlan": 10, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet0/4", "Ethernet1/5"]}]}},
      {"command": {"text": "MCAST_ALL", "expect": ["Et0/4 Et1/5", "Number of groups: 3"]}},
      {"warmRestart": true},
      {"advance": 1},
      {"expect": {"agent": "active", "mcastSchanWrites": 0, "chipWrites": 12, "l2mcTablesAgree": true,
                  "macTablesAgree": true,
                  "mcastGroups": [
                    {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2"], "id": 1019},
                    {"vlan": 10, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet0/4", "Ethernet1/5"],
                     "id": 1020}]}},
      {"igmpSnooping": {"vlan": 10, "enabled": false}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true, "softwareMacs": 0}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  for (auto const& c : r.chips) EXPECT_EQ(c.errors, 0u) << "chip " << c.module;
}

// A group change is published in the VLAN's record. Snooping turned on again in a VLAN that has it
// publishes a new record with the same groups, and turned off and on a new empty one: in both, the changes
// made in the new record afterwards (a group, a member joining, a group going) are the ones programmed.
TEST(McastScenario, groupChangesInAVlanPublishedAnewAreProgrammedFromItsNewRecord) {
  auto r = play(std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2"]}},
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet1/3"]}},
      {"igmpSnooping": {"vlan": 10, "enabled": true}},
      {"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet1/5"}},
      {"removeMcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:02"}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true, "softwareMacs": 1,
                  "mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01",
                                   "interfaces": ["Ethernet0/2", "Ethernet1/5"]}]}},
      {"igmpSnooping": {"vlan": 10, "enabled": false}},
      {"igmpSnooping": {"vlan": 10, "enabled": true}},
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:03", "interface": "Ethernet1/5"}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true, "softwareMacs": 1,
                  "mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:03",
                                   "interfaces": ["Ethernet0/2", "Ethernet1/3", "Ethernet1/5"]}]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
}

// Chips of two families: one without an L2MC table (model 5) beside one with it, and a model-2 chip (a
// larger L2 table) beside a model-8 one. A group with a member on each keeps its id through a warm restart,
// in this process and in a second one whose snooping names it at the start, and no table entry is written
// again (each chip took the one L2 insert of the group's MAC before the restart): the chips take only what
// every start writes (hardware aging off where the chip has the register, the FIFO on, the new-entry read,
// the egress mask table of the first chip's model).
TEST(McastScenario, aGroupOnTwoChipsOfTwoFamiliesKeepsItsIdThroughAWarmRestartWithoutWrites) {
  std::string const group =
      R"({"vlan": 60, "mac": "01:00:5e:00:3c:01", "interfaces": ["Ethernet0/2", "Ethernet1/4"]})";
  struct Case {
    char const* chips;
    char const* writes;  // what every start writes
  } const cases[] = {
      {R"("chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}])",
       R"({"0": {"memory": 2, "register": 3, "bulk": 4}, "1": {"memory": 2, "register": 2}})"},
      {R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 2}])",
       R"({"0": {"memory": 2, "register": 2, "bulk": 4}, "1": {"memory": 2, "register": 3}})"},
  };
  for (Case const& c : cases) {
    char const* const chips = c.chips;
    std::string const found = std::string(R"("agent": "active", "chipWrites": )") + c.writes +
                              R"(, "mcastSchanWrites": 0, "l2mcTablesAgree": true,
      "macTablesAgree": true, "mcastGroups": [{"vlan": 60, "mac": "01:00:5e:00:3c:01",
                                               "interfaces": ["Ethernet0/2", "Ethernet1/4"], "id": 16382}])";
    auto r = play(std::string("{") + chips + R"(,
      "steps": [
        {"mcastGroup": )" +
                  group + R"(},
        {"advance": 1},
        {"expect": {"l2mcTablesAgree": true, "macTablesAgree": true,
                    "chipCounts": {"0": {"l2Inserts": 1}, "1": {"l2Inserts": 1}},
                    "mcastGroups": [{"vlan": 60, "mac": "01:00:5e:00:3c:01",
                                     "interfaces": ["Ethernet0/2", "Ethernet1/4"], "id": 16382}]}},
        {"warmRestart": true},
        {"advance": 2},
        {"advance": 2},
        {"expect": {)" +
                  found + R"(,
                    "chipCounts": {"0": {"l2Inserts": 1, "l2Deletes": 0}, "1": {"l2Inserts": 1, "l2Deletes": 0}}}}
      ]})");
    EXPECT_EQ(r.exitStatus(), 0) << chips << "\n" << r.summaryTable();
    auto second = KeldaHostTest::play(std::string("{") + chips + R"(, "mcastGroups": [)" + group + R"(],
      "steps": [{"advance": 2}, {"advance": 2}, {"expect": {)" +
                                          found + R"(,
                  "chipCounts": {"0": {"l2Inserts": 0, "l2Deletes": 0}, "1": {"l2Inserts": 0, "l2Deletes": 0}}}}]})",
                                      true, KELDAL2_PLUGIN_PATH, "mcast.json");
    EXPECT_EQ(second.exitStatus(), 0) << chips << "\n" << second.summaryTable();
  }
}

// The warm-restart check counts every write to the chips since the running agent started, of every kind:
// in all, or by module and kind. A warm restart that finds everything on the chips writes what every start
// writes: the FIFO enable register, the new-entry read's match images and bulk control register on each
// chip, and the whole egress mask table of the first chip's model (four bulk writes); a group changed after
// it writes its L2MC entry and its MAC's L2 insert on each chip, and the difference names each module's
// writes by kind.
TEST(McastScenario, theChipWritesCheckCountsEveryKindSinceTheAgentStarted) {
  auto r = play(std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 1},
      {"warmRestart": true},
      {"advance": 3},
      {"expect": {"chipWrites": 12}},
      {"expect": {"chipWrites": {"0": {"memory": 2, "register": 2, "bulk": 4, "l2Insert": 0},
                                 "1": {"memory": 2, "register": 2}, "2": {"l2Delete": 0}}}},
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet1/3"]}},
      {"advance": 1},
      {"expect": {"chipWrites": {"0": {"memory": 2, "register": 2, "bulk": 4}, "1": {"memory": 2, "register": 2}}}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 1);
  ASSERT_EQ(r.failures.size(), 1u) << r.summaryTable();
  EXPECT_NE(
      r.failures[0].find("steps[8].expect.chipWrites: expected module 0: 2 memory write(s), 2 register "
                         "write(s), 4 bulk write(s); module 1: 2 memory write(s), 2 register write(s) to "
                         "the chips since the agent started, found 16 (module 0: 3 memory write(s), 2 "
                         "register write(s), 4 bulk write(s), 1 L2 insert(s); module 1: 3 memory "
                         "write(s), 2 register write(s), 1 L2 insert(s))"),
      std::string::npos)
      << r.failures[0];
}

// Each port an expectation names is compared with what each chip holds: a member the chip lacks (one the
// group never had, or one changed away behind the agent's back) and a port the chip does not have are named.
TEST(McastScenario, anL2mcExpectationThatFailsNamesTheGroupAndTheModuleAndFailsTheRun) {
  auto r = play(std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 1},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01",
                                   "interfaces": ["Ethernet0/2", "Ethernet0/3", "Ethernet1/3"]}]}},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:09", "interfaces": []}]}},
      {"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:09", "interface": "Ethernet0/1"}},
      {"removeMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet0/7"}},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01",
                                   "interfaces": ["Ethernet0/2", "Ethernet0/12", "Ethernet1/3"]}]}},
      {"faults": {"module": 1, "changeEntries": [{"memory": "l2Mc", "index": 1022, "words": []}]}},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01",
                                   "interfaces": ["Ethernet0/2", "Ethernet1/3"]}]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 1);
  EXPECT_EQ(
      r.failures,
      (std::vector<std::string>{
          "mcast.json:5:35: steps[2].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:01 with Ethernet0/2 Ethernet0/3 Ethernet1/3 in software and on every chip, found "
          "module 0: group 1022 (VLAN 10 MAC 01:00:5e:00:00:01) holds Ethernet0/2 on the chip, expected "
          "Ethernet0/2 Ethernet0/3 (lacks Ethernet0/3)",
          "mcast.json:7:35: steps[3].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:09 with no member in software and on every chip, found no entry for VLAN 10 MAC "
          "01:00:5e:00:00:09 published",
          "mcast.json:8:26: steps[4].addMcastMember: no multicast group VLAN 10 MAC 01:00:5e:00:00:09 to "
          "add Ethernet0/1 to",
          "mcast.json:9:29: steps[5].removeMcastMember: multicast group VLAN 10 MAC 01:00:5e:00:00:01 has "
          "no member Ethernet0/7",
          "mcast.json:10:35: steps[6].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:01 with Ethernet0/2 Ethernet0/12 Ethernet1/3 in software and on every chip, found "
          "module 0: Ethernet0/12 is no port of the chip (ports 1 to 8)",
          "mcast.json:13:35: steps[8].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:01 with Ethernet0/2 Ethernet1/3 in software and on every chip, found module 1: "
          "group 1022 (VLAN 10 MAC 01:00:5e:00:00:01) holds no port on the chip, expected Ethernet1/3 "
          "(lacks Ethernet1/3)"}));
}

// A group with a LAG member holds the LAG's member ports on their chips, as the run has them: a `lag` step
// that moves a member moves the group's ports, a LAG that names no chip's port leaves only the other
// members, and a warm restart finds the group on the chips with nothing to write.
TEST(McastScenario, aGroupOfALagHoldsItsMemberPortsAndFollowsTheLagsSteps) {
  std::string const group =
      R"({"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Port-Channel5"]})";
  auto r = play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5", "Ethernet1/5"]}],
    "steps": [
      {"advance": 1},
      {"mcastGroup": )" +
                group + R"(},
      {"advance": 2},
      {"command": {"text": "MCAST_ALL", "expect": "Et0/2 Et0/5 Et1/5"}},
      {"expect": {"l2mcTablesAgree": true, "mcastGroups": [)" +
                group + R"(]}},
      {"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet1/5", "Ethernet1/6"]}},
      {"advance": 2},
      {"command": {"text": "MCAST_ALL", "expect": "Et0/2 Et1/5 Et1/6"}},
      {"expect": {"l2mcTablesAgree": true, "mcastGroups": [)" +
                group + R"(]}},
      {"warmRestart": true},
      {"advance": 3},
      {"expect": {"mcastSchanWrites": 0, "l2mcTablesAgree": true, "mcastGroups": [)" +
                group + R"(]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << KeldaHostTest::failures(r);
  bool moved = false;
  for (auto const& s : r.steps)
    if (s.kind == "command" && s.answer.find("Et0/2 Et1/5 Et1/6") != std::string::npos) moved = true;
  EXPECT_TRUE(moved) << r.summaryTable();
}

// A shadow clear writes the live groups again and leaves a freed group's chip entry as it was: with no MAC
// entry pointing at it, it is no difference (the step lists it apart); a live group's entry changed on the
// chip still is one.
TEST(McastScenario, aFreedGroupKeptOnTheChipAfterAShadowClearIsNoDifference) {
  auto r = play(R"({"chips": [{"module": 0, "model": 8}], "steps": [
      {"advance": 1},
      {"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2"]}},
      {"advance": 1},
      {"addMcastMember": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interface": "Ethernet0/3"}},
      {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet0/4"]}},
      {"advance": 1},
      {"removeMcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01"}},
      {"advance": 1},
      {"command": {"text": "HW_MCAST_CLEAR", "expect": "Successfully resync'ed hardware and shadow state"}},
      {"advance": 2},
      {"expect": {"l2mcTablesAgree": true,
                  "mcastGroups": [{"vlan": 30, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet0/4"]}]}},
      {"faults": {"module": 0, "changeEntries": [{"memory": "l2Mc", "index": 16380, "words": [8]}]}},
      {"expect": {"l2mcTablesAgree": true}}]})");
  std::string kept;
  for (auto const& s : r.steps)
    if (s.index == 10) kept = s.text;
  std::string const freed =
      "every chip's L2MC table holds what software holds (a freed group kept on the chip, no MAC pointing at "
      "it: module 0: group 16381, module 0: group 16382)";
  EXPECT_EQ(kept.rfind("holds: " + freed + "; multicast group VLAN 30", 0), 0u) << kept;
  EXPECT_EQ(r.failures, (std::vector<std::string>{
                            "mcast.json:15:38: steps[12].expect.l2mcTablesAgree: expected " + freed +
                            ", found 1 difference(s): module 0: group 16380 holds Ethernet0/3 on the chip, "
                            "Ethernet0/4 in software"}));
}

// A chip that keeps refusing a group's write: the group is given up there, and the comparison of software
// and chips names it (module and group) until a write of it is taken, on the group's next change after the
// fault is lifted. A coprocessor that goes while the group changes gets the change when it attaches again.
TEST(McastScenario, aGroupGivenUpOnAChipIsADifferenceUntilItIsWrittenThere) {
  std::string const group = R"({"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": )";
  auto r = play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [
      {"advance": 1},
      {"faults": {"module": 1, "errors": [{"memory": "l2Mc", "writesOnly": true}]}},
      {"mcastGroup": )" +
                group + R"(["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 5},
      {"expect": {"logged": ["KELDAL2_MCAST_WRITE_FAILED"], "l2mcTablesAgree": true}},
      {"faults": {"module": 1, "clear": true}},
      {"advance": 5},
      {"expect": {"l2mcTablesAgree": true}},
      {"addMcastMember": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interface": "Ethernet1/4"}},
      {"advance": 2},
      {"expect": {"l2mcTablesAgree": true, "mcastGroups": [)" +
                group + R"(["Ethernet0/2", "Ethernet1/3", "Ethernet1/4"]}]}},
      {"faults": {"module": 1, "detached": true}},
      {"removeMcastMember": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interface": "Ethernet1/3"}},
      {"advance": 5},
      {"expect": {"l2mcTablesAgree": true}},
      {"faults": {"module": 1, "detached": false}},
      {"advance": 1},
      {"expect": {"l2mcTablesAgree": true, "mcastGroups": [)" +
                group + R"(["Ethernet0/2", "Ethernet1/4"]}]}}]})");
  ASSERT_EQ(r.failures.size(), 3u) << KeldaHostTest::failures(r);
  EXPECT_NE(r.failures[0].find("steps[4].expect.l2mcTablesAgree: expected every chip's L2MC table holds what "
                               "software holds, found 1 difference(s): module 1: group 16382 holds no port "
                               "on the chip, Ethernet1/3 in software"),
            std::string::npos)
      << r.failures[0];
  EXPECT_NE(r.failures[1].find("steps[7].expect.l2mcTablesAgree: expected every chip's L2MC table holds what "
                               "software holds, found 1 difference(s): module 1: group 16382 holds no port "
                               "on the chip, Ethernet1/3 in software"),
            std::string::npos)
      << r.failures[1];
  EXPECT_NE(r.failures[2].find("steps[14].expect.l2mcTablesAgree: expected every chip's L2MC table holds "
                               "what software holds, found 1 difference(s): module 1: group 16380 holds no "
                               "port on the chip, Ethernet1/4 in software"),
            std::string::npos)
      << r.failures[2];
}

// The answer of the debug command at step `index`.
std::string answerAt(KeldaHost::RunResult const& r, std::size_t index) {
  for (auto const& s : r.steps) {
    if (s.index == index && !s.answer.empty()) return s.answer;
  }
  return {};
}

std::size_t openDescriptors() {
  std::size_t n = 0;
  for (auto const& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
  return n;
}

// The debug commands' multicast rows reach the running agent's group manager: the software table dumps, the
// chips' L2MC entries read back (all groups, one group, the differences: none), a group index at the limit
// refused, and a shadow clear whose success line comes once every group is written again. The read-backs
// and the clear answer after the command has returned, and every answer is complete: the group manager
// closes each descriptor it took, and the run leaves none open. A chip whose L2MC reads fail fails every
// read-back.
TEST(McastScenario, theDebugCommandsMulticastRowsAnswerFromTheGroupManagerAndTheChips) {
  std::string const group = std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 1})";
  // A first run opens what the process keeps for every later one; a second run without commands leaves
  // nothing open (its agent's FIFO socket goes with the agent), so the commands' own can be counted.
  (void)play(group + "]}");
  std::size_t const start = openDescriptors();
  (void)play(group + "]}");
  std::size_t const plain = openDescriptors();
  EXPECT_EQ(plain, start) << "descriptors left open by a run";
  auto r = play(group + R"(,
      {"command": "MCAST_COUNT"},
      {"command": "MCAST_ALL"},
      {"command": "HW_MCAST_ALL"},
      {"command": "HW_MCAST_MCIDX+1022+"},
      {"command": "HW_MCAST_MCIDX+1024+"},
      {"command": "HW_MCAST_DIFF"},
      {"command": "HW_MCAST_CLEAR"},
      {"expect": {"l2mcTablesAgree": true}},
      {"command": "l2 status"},
      {"faults": {"module": 1, "errors": [{"memory": "l2Mc"}]}},
      {"command": "HW_MCAST_ALL"},
      {"command": "HW_MCAST_MCIDX+1022+"},
      {"command": "HW_MCAST_DIFF"},
      {"faults": {"module": 1, "clear": true}},
      {"command": "HW_MCAST_MCIDX+1022+"}
    ]})");
  EXPECT_EQ(openDescriptors() - plain, plain - start) << "descriptors left open by the commands";
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  // The snooped group (1022: port 2 of chip 0, port 3 of chip 1) and the overflow group 1023, which floods
  // nowhere here.
  std::string const group1022 =
      "mcId=1022:\n"
      "          modId =  0:     hwbmp = 00000004\n"
      "          modId =  1:     hwbmp = 00000008\n";
  struct Answer {
    std::size_t step;
    std::string text;
  };
  std::vector<Answer> const answers = {
      {2, "Number of groups: 2\n"},
      {3, "index  interfaces\n" + std::string(79, '-') +
              "\n 1022  Et0/2 Et1/3\n 1023     \nNumber of groups: 2\n"},
      {4, group1022 + "mcId=1023:\n"
                      "          modId =  0:     hwbmp = 00000000\n"
                      "          modId =  1:     hwbmp = 00000000\n"},
      {5, group1022},
      {6, "Entry outside of l2 partition (max:1023) \n"},
      {7, "mcId=1022:\nmcId=1023:\n"},
      {8,
       "Hardware shadow state got cleared.\nResync'ing hardware state from the software ...\n"
       "Successfully resync'ed hardware and shadow state from the software\n"},
      // Chip 1's reads of its L2MC table fail: every read-back names the failure, never an empty entry;
      // once the fault is lifted the entry is read again.
      {12, "hardware read operation failed\n"},
      {13, "hardware read operation failed\n"},
      {14, "hardware read operation failed\n"},
      {16, group1022},
  };
  for (Answer const& a : answers) EXPECT_EQ(answerAt(r, a.step), a.text) << "step " << a.step;
  std::string const status = answerAt(r, 10);
  EXPECT_NE(status.find("KeldaL2 Mac Agent Status"), std::string::npos) << status;
  EXPECT_NE(status.find("KeldaL2 Mcast Agent Status"), std::string::npos) << status;
  EXPECT_NE(status.find("Number of groups                                     2\n"
                        "Number of pending groups                             0\n"),
            std::string::npos)
      << status;
}

}  // namespace
