// The MAC table as a scenario drives and checks it: frames learned on the simulated chips, the counts per
// chip, the comparison of software and chips that names each difference, "show mac", and the operator's
// records handed to the MAC address state machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "PlayScenario.h"
#include "Scenario.h"

namespace {

KeldaHost::RunResult play(std::string const& text) {
  return KeldaHostTest::play(text, false, KELDAL2_PLUGIN_PATH, "mac.json");
}

using KeldaHostTest::has;

// A scenario to play, and the one a --warm run plays next on the chips the first left (none when empty).
struct PlayCase {
  char const* what;
  std::string scenario;
  std::string warmProcess = "";
};

template <std::size_t N>
void playEach(PlayCase const (&cases)[N]) {
  for (auto const& c : cases) {
    auto r = play(c.scenario);
    EXPECT_EQ(r.exitStatus(), 0) << c.what << "\n" << r.summaryTable();
    if (c.warmProcess.empty()) continue;
    auto warm = KeldaHostTest::play(c.warmProcess, true, KELDAL2_PLUGIN_PATH, "mac.json");
    EXPECT_EQ(warm.exitStatus(), 0) << c.what << "\n" << warm.summaryTable();
  }
}

TEST(MacScenario, framesAreLearnedOnTheIngressChipAndCountedPerChip) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 200, "sources": 100}},
      {"traffic": {"module": 1, "port": 2, "vlan": 20, "src": "00:1c:73:00:20:00", "count": 50, "sources": 50,
                   "rate": 100}},
      {"expect": {"chipCounts": {"0": {"learned": 100, "l2Entries": 100, "frames": 200},
                                 "1": {"frames": 0}}}},
      {"advance": 1},
      {"expect": {"chipCounts": {"1": {"learned": 50, "l2Entries": 150}, "0": {"l2Entries": 150}}}},
      {"expect": {"chipCounts": {"0": {"moved": 1}}}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 1);
  ASSERT_EQ(r.failures.size(), 1u) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_NE(r.failures[0].find("steps[5].expect.chipCounts.0.moved: expected chip 0 moved 1, found 0"),
            std::string::npos)
      << r.failures[0];
  ASSERT_EQ(r.chips.size(), 2u);
  EXPECT_EQ(r.chips[0].counts.at("learned"), 100u);
  // What one chip learned, software programmed on the other.
  EXPECT_EQ(r.chips[1].counts.at("l2Entries"), 150u);
  EXPECT_EQ(r.toJson()["chips"][0]["counts"]["frames"], 200);
}

TEST(MacScenario, theComparisonFailsNamingModuleVlanAndMacWhereSoftwareAndAChipDisagree) {
  // The chip learns at once, before the agent's first batch has switched its FIFO learning on: no learn
  // record reaches software.
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"expect": {"macTablesAgree": true, "softwareMacs": 0}},
      {"traffic": {"module": 1, "port": 4, "vlan": 30, "src": "00:1c:73:00:30:01"}},
      {"expect": {"macTablesAgree": true}},
      {"showMac": true},
      {"expect": {"macsPresent": [{"vlan": 30, "mac": "00:1c:73:00:30:01"}]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 1);
  ASSERT_EQ(r.failures.size(), 2u) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_NE(
      r.failures[1].find("steps[4].expect.macsPresent[0]: expected VLAN 30 MAC 00:1c:73:00:30:01 in software "
                         "and on every chip, found not in software"),
      std::string::npos)
      << r.failures[1];
  EXPECT_EQ(r.softwareMacs, 0u);
  EXPECT_NE(
      r.failures[0].find("steps[2].expect.macTablesAgree: expected software and every chip hold the same "
                         "MACs, found 1 difference(s): module 1: VLAN 30 MAC 00:1c:73:00:30:01 is on the "
                         "chip, not in software"),
      std::string::npos)
      << r.failures[0];
  std::string shown;
  for (auto const& s : r.steps) {
    if (s.kind == "showMac") shown = s.answer;
  }
  EXPECT_NE(shown.find("Vlan    Mac Address       Type        Interface         Modules"), std::string::npos);
  EXPECT_NE(shown.find("Total Mac Addresses for this criterion: 0"), std::string::npos) << shown;
}

TEST(MacScenario, framesOnADownLinkAreDroppedAndTheOperatorsRecordsNeedTheStateMachine) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}],
    "steps": [
      {"portDown": "Ethernet0/3"},
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00"}},
      {"expect": {"chipCounts": {"0": {"frames": 0}}}},
      {"staticMac": {"vlan": 10, "mac": "00:1c:73:00:00:0a", "interface": "Ethernet0/1"}}
    ]})");
  std::string const why = r.notRun.empty() ? std::string() : r.notRun.back();
  bool const helper = !has(r.notRun, "has no MAC address state machine");
  if (helper) {
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
  } else {
    EXPECT_TRUE(has(r.notRun,
                    "steps[3].staticMac: static MAC 00:1c:73:00:00:0a VLAN 10 on Ethernet0/1: the unicast "
                    "agent has no MAC address state machine to hand it to"))
        << why;
  }
  bool dropped = false;
  for (auto const& s : r.steps)
    dropped = dropped || s.text.find("the link is down, the frames are dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
}

// Software ages: each pass marks the entries whose source was not seen since the last one stale, through
// the chips' bulk engines, and the FIFO brings them back as aging events; the pass walks the whole table of
// each chip, so every idle source goes, on both chips, and every source still sending stays.
TEST(MacScenario, idleSourcesAgeOutOnBothChipsWhileActiveOnesStay) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"advance": 1},
      {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 30, "sources": 30}},
      {"traffic": {"module": 1, "port": 2, "vlan": 20, "src": "00:1c:73:00:20:00", "count": 30, "sources": 30}},
      {"traffic": {"module": 0, "port": 3, "vlan": 30, "src": "00:1c:73:00:30:00", "count": 400, "sources": 10,
                   "rate": 10}},
      {"traffic": {"module": 1, "port": 4, "vlan": 40, "src": "00:1c:73:00:40:00", "count": 400, "sources": 10,
                   "rate": 10}},
      {"staticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/5"}},
      {"advance": 2},
      {"expect": {"softwareMacs": 81, "macTablesAgree": true}},
      {"agingTime": 10},
      {"advance": 25},
      {"expect": {"softwareMacs": 21, "macTablesAgree": true,
                  "chipCounts": {"0": {"l2Entries": 21}, "1": {"l2Entries": 21}},
                  "macsPresent": [{"vlan": 30, "mac": "00:1c:73:00:30:09", "interface": "Ethernet0/3"},
                                  {"vlan": 40, "mac": "00:1c:73:00:40:00", "interface": "Ethernet1/4"},
                                  {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/5"}]}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  ASSERT_EQ(r.chips.size(), 2u);
  for (auto const& c : r.chips) EXPECT_EQ(c.errors, 0u) << "chip " << c.module;
}

// The operator's static MACs live in the bridging configuration: configured at the start they reach every
// chip, and a warm restart keeps exactly those the configuration still holds, without writing them again,
// and programs one configured while no agent ran.
TEST(MacScenario, staticMacsLiveInTheBridgingConfigurationAndSurviveAWarmRestart) {
  std::string const chips = R"("chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}])";
  std::string const a = R"({"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"})";
  std::string const b = R"({"vlan": 20, "mac": "00:1c:73:ff:00:02", "interface": "Ethernet0/2"})";
  PlayCase const cases[] = {
      {"configured at the start", "{" + chips + R"(, "staticMacs": [)" + a + R"(],
         "steps": [{"advance": 1}, {"expect": {"softwareMacs": 1, "macTablesAgree": true, "macsPresent": [)" +
                                      a + R"(]}}]})"},
      {"configured, then a warm restart", "{" + chips + R"(, "steps": [{"advance": 1}, {"staticMac": )" + a +
                                              R"(}, {"staticMac": )" + b +
                                              R"(}, {"advance": 1},
         {"expect": {"chipCounts": {"0": {"l2Inserts": 2}, "1": {"l2Inserts": 2}}}},
         {"warmRestart": true}, {"advance": 2},
         {"expect": {"softwareMacs": 2, "macTablesAgree": true, "macsPresent": [)" +
                                              a + "," + b + R"(],
                     "chipCounts": {"0": {"l2Inserts": 2, "l2Deletes": 0}, "1": {"l2Inserts": 2, "l2Deletes": 0}}}}]})"},
      {"one removed, then a warm restart",
       "{" + chips + R"(, "steps": [{"advance": 1}, {"staticMac": )" + a + R"(}, {"staticMac": )" + b +
           R"(}, {"removeStaticMac": {"vlan": 20, "mac": "00:1c:73:ff:00:02"}}, {"advance": 1},
         {"warmRestart": true}, {"advance": 2},
         {"expect": {"softwareMacs": 1, "macTablesAgree": true, "macsPresent": [)" +
           a + R"(]}}]})"},
      {"configured while no agent ran, then a warm start",
       "{" + chips + R"(, "staticMacs": [)" + a + R"(], "steps": [{"advance": 1}]})",
       "{" + chips + R"(, "staticMacs": [)" + a + "," + b + R"(], "steps": [{"advance": 2}, {"advance": 1},
         {"expect": {"softwareMacs": 2, "macTablesAgree": true, "macsPresent": [)" +
           a + "," + b + R"(],
                     "chipCounts": {"0": {"l2Inserts": 1, "l2Deletes": 0}, "1": {"l2Inserts": 1, "l2Deletes": 0}}}}]})"},
  };
  playEach(cases);
}

// Each interface the run's traffic and static MACs have named in a VLAN so far is published as a tagged
// member of it into the unicast agent's VLAN status, once per interface and VLAN, at every start of the
// agent (the steps' own as they play): the first start has the configured static's alone, the warm restart
// after the steps all four; an untagged frame (on a port of a native VLAN) names no tagged membership.
TEST(MacScenario, theVlanMembershipOfTrafficAndStaticMacsIsPublishedAtEveryStart) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "staticMacs": [{"vlan": 20, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}],
    "vlanMembers": [{"vlan": 30, "untagged": ["Ethernet1/5"]}],
    "steps": [
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00"}},
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:01"}},
      {"traffic": {"module": 1, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:02"}},
      {"traffic": {"module": 1, "port": 5, "vlan": 0, "src": "00:1c:73:00:10:03"}},
      {"staticMac": {"vlan": 20, "mac": "00:1c:73:ff:00:02", "interface": "Ethernet0/2"}},
      {"warmRestart": true}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  std::vector<std::string> published;
  for (auto const& line : r.steps) {
    if (line.text.rfind("VLAN membership: ", 0) == 0)
      published.push_back(line.text.substr(0, line.text.find(" published")));
  }
  EXPECT_EQ(published,
            (std::vector<std::string>{"VLAN membership: 1 tagged member interface(s) in 1 VLAN(s)",
                                      "VLAN membership: 4 tagged member interface(s) in 2 VLAN(s)"}))
      << r.summaryTable();
}

// A chip whose buckets are full does not hide: the comparison names the module and how many entries it
// lacks, "show mac" and "l2 status" count them, and the queue retries them ever less often.
TEST(MacScenario, aFullChipIsNamedWithTheEntriesItLacksAndItsRetriesBackOff) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"agingTime": 0},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:10:00:00", "count": 150000,
                   "sources": 150000}},
      {"advance": 70},
      {"expect": {"macTablesAgree": true}},
      {"showMac": true},
      {"command": {"text": "l2 status", "expect": "Module  1 entries not programmed"}},
      {"advance": 60},
      {"command": "l2 status"}
    ]})");
  ASSERT_EQ(r.failures.size(), 1u) << r.summaryTable();
  std::string const& f = r.failures[0];
  std::size_t const counted = f.find(" difference(s) (module 1: ");
  ASSERT_NE(counted, std::string::npos) << f;
  std::uint64_t const lacking = std::stoull(f.substr(f.rfind(' ', counted - 1) + 1));
  EXPECT_GT(lacking, 1000u);
  EXPECT_NE(f.find("(module 1: " + std::to_string(lacking) + "): module 1: VLAN 10 MAC "), std::string::npos)
      << f;
  EXPECT_NE(f.find(" not programmed (table full)"), std::string::npos) << f;
  std::vector<std::string> answers;
  for (auto const& s : r.steps) {
    if (!s.answer.empty()) answers.push_back(s.answer);
  }
  ASSERT_EQ(answers.size(), 3u);
  std::string const n = std::to_string(lacking);
  EXPECT_NE(answers[0].find("Module 1: " + n + " MAC(s) not programmed (" + n + " table full)"),
            std::string::npos);
  // Over the 60 seconds after the first 70, each waiting entry is retried once or twice (the waits have
  // doubled to 64 seconds), not once a second.
  auto fullFailures = [](std::string const& status) {
    std::size_t const at = status.find("Number of full failures");
    return std::stoull(status.substr(at + 24));
  };
  std::uint64_t const retried = fullFailures(answers[2]) - fullFailures(answers[1]);
  EXPECT_GE(retried, lacking);
  EXPECT_LE(retried, 2 * lacking);
}

// What the comparisons report is what went wrong, once: a multicast MAC that no module could take (its
// bucket full on both chips) is named on each module with why, not as pending; a MAC lost after a warm start
// counts once, naming every place it is missing.
TEST(MacScenario, aMacNoChipCouldTakeIsNamedWithWhyAndALostMacCountsOnce) {
  std::string groups;
  for (int i = 1; i <= 40; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "01:00:5e:00:00:%02x", i);
    groups += std::string(R"({"mcastGroup": {"vlan": 10, "mac": ")") + mac +
              R"(", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},)";
  }
  auto full = play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
    "steps": [
      {"agingTime": 0},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:10:00:00", "count": 150000,
                   "sources": 150000}},
      {"advance": 1},
      )" + groups + R"(
      {"advance": 5},
      {"expect": {"macTablesAgree": true}}]})");
  ASSERT_EQ(full.failures.size(), 1u) << full.summaryTable();
  EXPECT_EQ(full.failures[0].find(" is pending"), std::string::npos) << full.failures[0];
  EXPECT_NE(full.failures[0].find(": module 0: VLAN 10 MAC 01:00:5e:00:00:"), std::string::npos)
      << full.failures[0];
  EXPECT_NE(full.failures[0].find(" not programmed (table full)"), std::string::npos) << full.failures[0];

  std::string const chips = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}])";
  auto first = play("{" + chips + R"(, "steps": [
      {"advance": 1},
      {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 3, "sources": 3}},
      {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:00:20:00"}},
      {"advance": 2},
      {"expect": {"macTablesAgree": true, "softwareMacs": 4}}]})");
  ASSERT_EQ(first.exitStatus(), 0) << first.summaryTable();
  auto second = KeldaHostTest::play("{" + chips + R"(, "steps": [
      {"advance": 3},
      {"flush": {"interface": "Ethernet0/2"}},
      {"advance": 2},
      {"expect": {"macTablesAgree": true, "macsKept": true}}]})",
                                    true, KELDAL2_PLUGIN_PATH, "mac.json");
  ASSERT_EQ(second.failures.size(), 1u) << second.summaryTable();
  EXPECT_NE(
      second.failures[0].find("found 1 lost: VLAN 10 MAC 00:1c:73:00:20:00 not in software, not on chip "
                              "0, not on chip 1"),
      std::string::npos)
      << second.failures[0];
}

// A LAG with a member port on each chip: a chip learns the sources of its member ports on the LAG's
// trunk, software holds them on the LAG and programs them on the other chip, where they stay when they
// arrive on that chip's member; a warm restart, in this process and in a second one that names the LAG at
// its start, finds them without a write; a flush of the LAG takes them from software and both chips.
TEST(MacScenario, aLagLearnsOnItsTrunkOnEveryChipSurvivesWarmRestartsAndIsFlushedWhole) {
  std::string const chips = R"("chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}])";
  std::string const lag =
      R"({"interface": "Port-Channel10", "trunk": 10, "members": ["Ethernet0/3", "Ethernet1/3"]})";
  std::string const onLag =
      R"("macsPresent": [{"vlan": 10, "mac": "00:1c:73:00:10:00", "interface": "Port-Channel10"},
                                   {"vlan": 10, "mac": "00:1c:73:00:10:13", "interface": "Port-Channel10"},
                                   {"vlan": 10, "mac": "00:1c:73:00:20:00", "interface": "Ethernet0/4"}])";
  auto first = play("{" + chips + R"(, "steps": [
      {"advance": 1},
      {"lag": )" + lag +
                    R"(},
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 20, "sources": 20}},
      {"traffic": {"module": 0, "port": 4, "vlan": 10, "src": "00:1c:73:00:20:00", "count": 5, "sources": 5}},
      {"advance": 1},
      {"expect": {"macTablesAgree": true, "softwareMacs": 25, )" +
                    onLag + R"(,
                  "chipCounts": {"0": {"learned": 25}, "1": {"l2Inserts": 25}}}},
      {"traffic": {"module": 1, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 20, "sources": 20}},
      {"advance": 1},
      {"expect": {"macTablesAgree": true, "softwareMacs": 25,
                  "chipCounts": {"1": {"moved": 0, "learned": 0, "records": 0}}}},
      {"warmRestart": true},
      {"advance": 3},
      {"expect": {"agent": "active", "chipWrites": {"0": {"memory": 2, "register": 3, "bulk": 4}, "1": {"memory": 2, "register": 2}}, "macTablesAgree": true, "softwareMacs": 25, )" +
                    onLag + R"(}}
    ]})");
  EXPECT_EQ(first.exitStatus(), 0) << first.summaryTable();
  auto second = KeldaHostTest::play("{" + chips + R"(, "lags": [)" + lag + R"(], "steps": [
      {"advance": 3},
      {"expect": {"agent": "active", "chipWrites": {"0": {"memory": 2, "register": 3, "bulk": 4}, "1": {"memory": 2, "register": 2}}, "macTablesAgree": true, "macsKept": true,
                  "softwareMacs": 25, )" +
                                        onLag + R"(}},
      {"flush": {"interface": "Port-Channel10"}},
      {"advance": 3},
      {"expect": {"macTablesAgree": true, "softwareMacs": 5,
                  "chipCounts": {"0": {"l2Entries": 5}, "1": {"l2Entries": 5}}}}
    ]})",
                                    true, KELDAL2_PLUGIN_PATH, "mac.json");
  EXPECT_EQ(second.exitStatus(), 0) << second.summaryTable();
}

// A LAG that moves to another trunk after learning: the chip layer reports the port-channel transition,
// the agent rewrites the entries it holds on the old trunk on the new one, in software and on both chips,
// so frames arriving afterwards on the other chip's member find their sources on the new trunk and move
// nothing; new members on the same trunk rewrite nothing.
TEST(MacScenario, aLagMovedToAnotherTrunkHasItsEntriesRewrittenOnTheNewTrunk) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}], "steps": [
      {"advance": 1},
      {"lag": {"interface": "Port-Channel10", "trunk": 10, "members": ["Ethernet0/3", "Ethernet1/3"]}},
      {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 20, "sources": 20}},
      {"advance": 1},
      {"expect": {"macTablesAgree": true, "softwareMacs": 20,
                  "chipCounts": {"0": {"learned": 20, "l2Inserts": 20}, "1": {"l2Inserts": 20}}}},
      {"lag": {"interface": "Port-Channel10", "trunk": 10, "members": ["Ethernet0/3", "Ethernet0/4", "Ethernet1/3"]}},
      {"advance": 1},
      {"expect": {"chipCounts": {"0": {"l2Inserts": 20}, "1": {"l2Inserts": 20}}}},
      {"lag": {"interface": "Port-Channel10", "trunk": 12, "members": ["Ethernet0/3", "Ethernet1/3"]}},
      {"advance": 1},
      {"expect": {"macTablesAgree": true, "softwareMacs": 20,
                  "macsPresent": [{"vlan": 10, "mac": "00:1c:73:00:10:00", "interface": "Port-Channel10"},
                                  {"vlan": 10, "mac": "00:1c:73:00:10:13", "interface": "Port-Channel10"}],
                  "chipCounts": {"0": {"l2Inserts": 40}, "1": {"l2Inserts": 40}}}},
      {"traffic": {"module": 1, "port": 3, "vlan": 10, "src": "00:1c:73:00:10:00", "count": 20, "sources": 20}},
      {"advance": 1},
      {"expect": {"macTablesAgree": true, "softwareMacs": 20,
                  "chipCounts": {"1": {"moved": 0, "learned": 0, "records": 0}}}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
}

// Learning off on a port is the operator's configuration: a chip learns nothing on the port after a warm
// restart in this process, nor in a second process that starts with the switch's configuration, and learns
// again once it is turned on (the configuration forgets the port).
TEST(MacScenario, learningOffOnAPortIsKeptAcrossBothKindsOfWarmRestart) {
  std::string const chips = R"("chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}])";
  std::string const off = R"("portLearning": [{"interface": "Ethernet0/3", "enabled": false}])";
  auto frame = [](char const* src) {
    return std::string(R"({"traffic": {"module": 0, "port": 3, "vlan": 10, "src": ")") + src + R"("}})";
  };
  PlayCase const cases[] = {
      {"turned off, then a warm restart in process, then on", "{" + chips + R"(, "steps": [{"advance": 1},
         {"portLearning": {"interface": "Ethernet0/3", "enabled": false}},
         {"warmRestart": true}, {"advance": 3}, )" + frame("00:1c:73:00:30:01") +
                                                                  R"(, {"advance": 1},
         {"expect": {"softwareMacs": 0, "macTablesAgree": true, "chipCounts": {"0": {"notLearned": 1, "learned": 0}}}},
         {"portLearning": {"interface": "Ethernet0/3", "enabled": true}},
         {"warmRestart": true}, {"advance": 3}, )" + frame("00:1c:73:00:30:02") +
                                                                  R"(, {"advance": 1},
         {"expect": {"softwareMacs": 1, "macTablesAgree": true, "chipCounts": {"0": {"notLearned": 1, "learned": 1}}}}]})"},
      {"configured at the start, then a --warm process",
       "{" + chips + ", " + off + R"(, "steps": [{"advance": 1}, )" + frame("00:1c:73:00:30:01") +
           R"(, {"advance": 1},
         {"expect": {"softwareMacs": 0, "chipCounts": {"0": {"notLearned": 1}}}}]})",
       "{" + chips + ", " + off + R"(, "steps": [{"advance": 3}, )" + frame("00:1c:73:00:30:03") +
           R"(, {"advance": 1},
         {"expect": {"softwareMacs": 0, "macTablesAgree": true, "chipCounts": {"0": {"notLearned": 1, "learned": 0}}}}]})"},
  };
  playEach(cases);
}

// Learning off on a LAG is handed to each of its member ports, as the run has them: a frame on any member
// is not learned, a port that joins the LAG stops learning and one that leaves it learns again (and may be
// named alone again, as by a static), and a warm restart hands the LAG's members their setting again.
TEST(MacScenario, learningOffOnALagReachesEachMemberAsTheLagChanges) {
  auto frame = [](int module, int port, char const* src) {
    return R"({"traffic": {"module": )" + std::to_string(module) + R"(, "port": )" + std::to_string(port) +
           R"(, "vlan": 10, "src": ")" + src + R"("}})";
  };
  auto r = play(R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "lags": [{"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet0/5", "Ethernet1/5"]}],
    "portLearning": [{"interface": "Port-Channel5", "enabled": false}],
    "steps": [{"advance": 1}, )" +
                frame(1, 5, "00:1c:73:00:50:01") + R"(, {"advance": 1},
      {"expect": {"softwareMacs": 0, "chipCounts": {"1": {"notLearned": 1, "learned": 0}}}},
      {"lag": {"interface": "Port-Channel5", "trunk": 5, "members": ["Ethernet1/5", "Ethernet0/6"]}},
      {"staticMac": {"vlan": 10, "mac": "00:1c:73:00:50:09", "interface": "Ethernet0/5"}}, )" +
                frame(0, 6, "00:1c:73:00:50:02") + ", " + frame(0, 5, "00:1c:73:00:50:03") +
                R"(, {"advance": 1},
      {"expect": {"softwareMacs": 2, "macTablesAgree": true,
                  "chipCounts": {"0": {"notLearned": 1, "learned": 1}}}},
      {"warmRestart": true}, {"advance": 3}, )" +
                frame(0, 6, "00:1c:73:00:50:04") + R"(, {"advance": 1},
      {"expect": {"softwareMacs": 2, "macTablesAgree": true, "chipCounts": {"0": {"notLearned": 2}}}}]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  std::vector<std::string> handed;
  for (auto const& s : r.steps)
    if (s.text.rfind("learning ", 0) == 0) handed.push_back(s.text);
  EXPECT_EQ(
      handed,
      (std::vector<std::string>{
          "learning disabled on Port-Channel5 (Ethernet0/5, Ethernet1/5) (configured, handed to the new "
          "agent)",
          "learning disabled on Ethernet0/6 (it joined Port-Channel5)",
          "learning enabled on Ethernet0/5 (it left Port-Channel5)",
          "learning disabled on Port-Channel5 (Ethernet1/5, Ethernet0/6) (configured, handed to the new "
          "agent)"}))
      << r.summaryTable();
}

TEST(MacScenario, recordsThatDoNotHoldAreRefusedWithTheirPlace) {
  struct Case {
    char const* step;
    char const* refusal;
  } const cases[] = {
      {R"({"traffic": {"module": 0, "port": 1, "vlan": 1, "src": "00:1c:73:00:00"}})",
       "steps[0].traffic.src: found the text \"00:1c:73:00:00\"; expected a MAC address as "
       "\"00:1c:73:00:00:01\""},
      {R"({"traffic": {"module": 0, "port": 0, "vlan": 1, "src": "00:1c:73:00:00:01"}})",
       "steps[0].traffic.port: found the number 0; expected a whole number from 1 to 127"},
      {R"({"flush": {}})", "steps[0].flush: found an empty object; expected \"vlan\", \"interface\" or both"},
      {R"({"flush": "some"})", "steps[0].flush: found the text \"some\"; expected \"all\""},
      {R"({"staticMac": {"vlan": 5000, "mac": "00:1c:73:00:00:01", "interface": "Ethernet1"}})",
       "steps[0].staticMac.vlan: found the number 5000; expected a whole number from 1 to 4094"},
      {R"({"expect": {"chipCounts": {"0": {"learnt": 1}}}})",
       "steps[0].expect.chipCounts.0.learnt: unknown key \"learnt\""},
      {R"({"expect": {"macTablesAgree": false}})",
       "steps[0].expect.macTablesAgree: found false; expected true"},
      // Interfaces the chips do not have (chip 0 has ports 1 to 8), and LAGs no record made by then.
      {R"({"staticMac": {"vlan": 10, "mac": "00:1c:73:00:00:01", "interface": "Ethernet0/99"}})",
       "steps[0].staticMac.interface: no chip has the interface \"Ethernet0/99\"; expected a front-panel "
       "port of a chip (Ethernet0/1 to Ethernet0/8) or a LAG made by then (none is)"},
      {R"({"flush": {"vlan": 10, "interface": "Port-Channel9999"}})",
       "steps[0].flush.interface: no chip has the interface \"Port-Channel9999\""},
      {R"({"flush": {"interface": "Port-Channel2"}}, {"lag": {"interface": "Port-Channel2", "trunk": 2,
           "members": ["Ethernet0/2"]}})",
       "steps[0].flush.interface: no chip has the interface \"Port-Channel2\""},
      {R"({"portDown": "Ethernet3/1"})", "steps[0].portDown: no chip has the interface \"Ethernet3/1\""},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/1"]}},
          {"portDown": "Port-Channel1"})",
       "steps[1].portDown: Port-Channel1 is a LAG; expected a front-panel port"},
      // LAG records that do not hold.
      {R"({"lag": {"interface": "Ethernet0/1", "trunk": 1, "members": ["Ethernet0/2"]}})",
       "steps[0].lag.interface: found the text \"Ethernet0/1\"; expected a port-channel interface, as "
       "\"Port-Channel10\""},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1024, "members": ["Ethernet0/2"]}})",
       "steps[0].lag.trunk: found the number 1024; expected a whole number from 0 to 1023"},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1, "members": []}})",
       "steps[0].lag.members: found an empty array; expected at least one member interface"},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/9"]}})",
       "steps[0].lag.members[0]: no chip has the interface \"Ethernet0/9\""},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/1"]}},
          {"lag": {"interface": "Port-Channel2", "trunk": 2, "members": ["Ethernet0/2", "Ethernet0/1"]}})",
       "steps[1].lag.members[1]: Ethernet0/1 is a member of Port-Channel1; expected a port that is a member "
       "of no other LAG"},
      {R"({"lag": {"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/1"]}},
          {"lag": {"interface": "Port-Channel2", "trunk": 1, "members": ["Ethernet0/2"]}})",
       "steps[1].lag.trunk: trunk 1 is Port-Channel1's; expected a trunk id no other LAG has"},
  };
  for (auto const& c : cases) {
    try {
      KeldaHost::parseScenarioText(
          std::string(R"({"chips": [{"module": 0, "model": 5}], "steps": [)") + c.step + "]}", "mac.json");
      ADD_FAILURE() << c.step << " was taken";
    } catch (KeldaHost::ScenarioError const& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

}  // namespace
