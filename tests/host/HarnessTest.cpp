// Scenarios played through the harness library, as end-to-end tests use it: the run's record of steps,
// chips, failures and exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "ChipBank.h"
#include "DmaMem/DmaMem.h"
#include "Harness.h"
#include "KeldaTestPaths.h"
#include "PlayScenario.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "Scenario.h"
#include "chipsim/CatalogueLayout.h"

namespace {

using KeldaHostTest::play;

using KeldaHostTest::has;

TEST(Harness, chipsComeAndGoAndExpectationsAreCheckedAtTheirTime) {
  auto r = play(R"({
    "chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}],
    "steps": [
      {"expect": {"chips": [0, 1]}},
      {"at": 5, "removeChip": 1},
      {"insertChip": {"module": 7, "model": 7, "hver": 3}},
      {"expect": {"chips": [0, 1], "chipEntries": {"7": {"l2Entry": 0}}}},
      {"expect": {"chipEntries": {"0": {"noSuchMemory": 0}}}},
      {"insertChip": {"module": 0, "model": 5}},
      {"removeChip": 4}
    ]})");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus(), 1);
  // The removal ran at its time.
  bool removedAtFive = false;
  for (auto const& s : r.steps) removedAtFive = removedAtFive || (s.text == "chip 1 removed" && s.time == 5);
  EXPECT_TRUE(removedAtFive);
  // Each failure names the file, line and column of what it checked, what was expected and what was found.
  EXPECT_EQ(r.failures,
            (std::vector<std::string>{
                "test.json:7:28: steps[3].expect.chips: expected chips 0 1 present, found chips 0 7",
                "test.json:8:57: steps[4].expect.chipEntries.0.noSuchMemory: expected chip 0 "
                "noSuchMemory holds 0, found no memory noSuchMemory on chip 0",
                "test.json:9:22: steps[5].insertChip: chip 0 is already in",
                "test.json:10:22: steps[6].removeChip: chip 4 is not in"}));
  // The expectations that held read as results; the steps are counted as the scenario has them.
  std::vector<std::string> lines;
  for (auto const& s : r.steps) lines.push_back(s.text);
  EXPECT_TRUE(has(lines, "holds: chips 0 1 present"));
  EXPECT_TRUE(has(lines, "holds: chip 7 l2Entry holds 0"));
  EXPECT_EQ(r.scenarioSteps, 7u);
  EXPECT_EQ(r.stepCounts().held, 3u);
  EXPECT_EQ(r.stepCounts().failed, 4u);
  // The chips as they stood at the end, before the host removed them.
  ASSERT_EQ(r.chips.size(), 2u);
  EXPECT_EQ(r.chips[1].module, 7u);
  EXPECT_EQ(r.chips[1].chipType, 3u);
  EXPECT_EQ(r.chips[1].family, "ZurovIradUraz");
  EXPECT_EQ(r.chips[1].hver, 3u);
}

// Each record says what it did, and only what it did: an offer behind a running flow waits for it and
// each reports its own counts (the flow's first frame 1/rate after its step); VXLAN off names its cause;
// removals of what was never made say so; a mapping on a LAG member is handed to the machine as one.
TEST(Harness, eachRecordSaysWhatItDidWhatItWaitedForAndWhy) {
  struct Case {
    char const* what;
    char const* scenario;
    int exit;
    std::vector<char const*> said;
  } const cases[] = {
      {"an offer behind a flow",
       R"({"chips": [{"module": 0, "model": 8}], "steps": [{"advance": 1},
         {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:a0:00", "count": 20, "sources": 20, "rate": 10}},
         {"traffic": {"module": 0, "port": 2, "vlan": 10, "src": "00:1c:73:00:b0:01"}},
         {"advance": 0.099}, {"expect": {"chipCounts": {"0": {"frames": 0}}}},
         {"advance": 0.002}, {"expect": {"chipCounts": {"0": {"frames": 1}}}},
         {"advance": 3}, {"expect": {"chipCounts": {"0": {"frames": 21, "learned": 21}}, "softwareMacs": 21}}]})",
       0,
       {"1 frame(s) on chip 0 port 2 VLAN 10 from 00:1c:73:00:b0:01: offered, waiting behind 20 frame(s) of "
        "a "
        "flow still running on chip 0 (what it learned follows once it is forwarded)",
        "20 frame(s) on chip 0 port 1 VLAN 10 from 00:1c:73:00:a0:00 (20 sources): forwarded, 20 learned, 0 "
        "moved",
        "1 frame(s) on chip 0 port 2 VLAN 10 from 00:1c:73:00:b0:01: forwarded, 1 learned, 0 moved"}},
      {"VXLAN on chips of two models",
       R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}], "steps": [{"advance": 1},
         {"vlanVni": {"vlan": 10, "vni": 10010}}]})",
       1,
       {"VLAN 10 bridged into VNI 10010: the unicast agent runs no VXLAN (the chip layer reports no VXLAN: "
        "chips of two models of different chip types (5 and 8), and VXLAN bridges chips of one type)"}},
      {"VXLAN on a chip that has none",
       R"({"chips": [{"module": 0, "model": 7}], "steps": [{"advance": 1}, {"vlanVni": {"vlan": 10, "vni": 10010}}]})",
       1,
       {"the unicast agent runs no VXLAN (the chip layer reports no VXLAN: chip model 7 is not VXLAN "
        "capable)"}},
      {"learning off and on, and removals of what was never made",
       R"({"chips": [{"module": 0, "model": 8}], "steps": [{"advance": 1},
         {"portLearning": {"interface": "Ethernet0/3", "enabled": false}},
         {"portLearning": {"interface": "Ethernet0/3", "enabled": true}},
         {"vlanMapping": {"interface": "Ethernet0/1", "vlan": 10, "to": 20}},
         {"removeVlanMapping": {"interface": "Ethernet0/1", "vlan": 10, "to": 20, "direction": "both"}},
         {"removeVlanMapping": {"interface": "Ethernet0/1", "vlan": 10}},
         {"mlagInterface": {"interface": "Port-Channel20", "ports": []}}]})",
       0,
       {"learning disabled on Ethernet0/3", "learning enabled on Ethernet0/3",
        "ingress VLAN mapping of VLAN 10 on Ethernet0/1 removed (no egress mapping of VLAN 20 on Ethernet0/1 "
        "is configured)",
        "VLAN mapping of VLAN 10 on Ethernet0/1: no ingress mapping of VLAN 10 on Ethernet0/1 is configured, "
        "nothing removed",
        "MLAG interface Port-Channel20: there is no such MLAG interface, nothing goes"}},
      {"a mapping on a LAG member, at a step and at a warm restart",
       R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}],
         "lags": [{"interface": "Port-Channel1", "trunk": 1, "members": ["Ethernet0/3", "Ethernet1/3"]}],
         "steps": [{"advance": 1},
         {"vlanMapping": {"interface": "Ethernet0/3", "vlan": 10, "to": 20, "answer": 0}},
         {"expect": {"chipCounts": {"0": {"vlanXlateEntries": 0}, "1": {"vlanXlateEntries": 0}}, "tablesAgree": ["vlanXlate"]}},
         {"warmRestart": true}, {"advance": 3},
         {"expect": {"chipCounts": {"0": {"vlanXlateEntries": 0}, "1": {"vlanXlateEntries": 0}}, "tablesAgree": ["vlanXlate"]}}]})",
       0,
       {"ingress VLAN mapping 10 -> 20 on Ethernet0/3 (a member of Port-Channel1): the machine answered 0"}},
  };
  for (Case const& c : cases) {
    KeldaHost::RunResult const r = play(c.scenario);
    EXPECT_EQ(r.exitStatus(), c.exit) << c.what << "\n" << r.summaryTable();
    for (char const* text : c.said)
      EXPECT_TRUE(KeldaHostTest::said(r, text)) << c.what << ": " << text << "\n" << r.summaryTable();
  }
}

TEST(Harness, whatTheSystemCannotDoIsNotRunAndFailsTheRun) {
  // Sub-agent type records that make no entity: the agent stops while it activates.
  std::vector<std::unique_ptr<Qit::QitType>> records;
  for (char const* type : {"KeldaL2::UnicastAgent", "KeldaL2::MulticastAgent"}) {
    if (!Qit::QitType::type(type)) records.push_back(std::make_unique<Qit::QitType>(type));
  }
  auto r = play(
      R"({"steps": [{"command": "MACT_COUNT"}, {"expect": {"stagesComplete": ["L2MacAddrSmReconcile"]}}]})");
  ASSERT_TRUE(r.started);
  if (r.agent != "active") {
    EXPECT_TRUE(has(r.notRun,
                    "test.json:1:24: steps[0].command: command \"MACT_COUNT\": there is no running agent to "
                    "answer it ("));
    EXPECT_TRUE(
        has(r.notRun,
            "test.json:1:70: steps[1].expect.stagesComplete[0]: boot stage L2MacAddrSmReconcile complete: "
            "not checked, there is no running agent to report it ("));
    EXPECT_EQ(r.exitStatus(), 1);
    EXPECT_FALSE(r.passed());
  }
}

TEST(Harness, theTopAgentsSubAgentsAreThePluginsOwnTypes) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}]})");
  EXPECT_EQ(r.exitStatus(), 0) << r.summaryTable();
  ASSERT_EQ(r.subAgents.size(), 2u);
  EXPECT_EQ(r.subAgents[0].type, "KeldaL2::UnicastAgent");
  EXPECT_EQ(r.subAgents[1].type, "KeldaL2::MulticastAgent");
  for (auto const& a : r.subAgents) EXPECT_EQ(a.madeBy, "plug-in");
  // A scenario names no sub-agents of its own.
  EXPECT_THROW(KeldaHost::parseScenarioText(R"({"subAgents": "stand-in"})", "test.json"),
               KeldaHost::ScenarioError);
}

TEST(Harness, aPluginThatCannotBeLoadedStopsTheRunBeforeAnythingRuns) {
  auto r = play(R"({"chips": [{"module": 0, "model": 5}]})", false, "/nonexistent/libKeldaL2.so");
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.exitStatus(), 2);
  EXPECT_TRUE(r.chips.empty());
  EXPECT_TRUE(has(r.failures, "the plug-in could not be loaded: /nonexistent/libKeldaL2.so"));
}

TEST(Harness, aWarmStartFindsTheChipsTheEarlierRunLeftInDmaMemory) {
  auto cold = play(
      R"({"chips": [{"module": 2, "model": 10, "genId": 4}, {"module": 3, "model": 5}],
                       "steps": [{"removeChip": 3}]})");
  EXPECT_EQ(cold.dmaFound.size(), 0u);
  auto warm = play(R"({"chips": [{"module": 2, "model": 10}, {"module": 3, "model": 5}],
                       "steps": [{"expect": {"dmaBlocks": ["ChipSim-Image2"]}}]})",
                   true);
  EXPECT_TRUE(has(warm.dmaFound, "ChipSim-Image2"));
  ASSERT_EQ(warm.chips.size(), 2u);
  EXPECT_TRUE(warm.chips[0].restored);
  EXPECT_EQ(warm.chips[0].genId, 4u);  // the generation the chip ran with before
  // Chip 3 had gone when the first run ended: it starts empty.
  EXPECT_FALSE(warm.chips[1].restored);
  // A cold start empties the namespace again.
  auto again = play("{}");
  EXPECT_TRUE(again.dmaFound.empty());
}

// Answers many times larger than a socket holds: 2,000 VLAN mappings and 20,000 MACs read back from both
// chips. The agent queues what the socket cannot take and the harness reads while the loop runs, so
// neither side waits for the other.
TEST(Harness, debugAnswersLargerThanTheSocketReachTheHarnessWhole) {
  std::string steps = R"({"advance": 1})";
  for (int i = 0; i < 2000; ++i) {
    steps += R"(, {"vlanMapping": {"interface": "Ethernet0/)" + std::to_string(1 + i % 8) + R"(", "vlan": )" +
             std::to_string(10 + i / 8) + R"(, "to": )" + std::to_string(3000 + i / 8) + "}}";
  }
  steps += R"(, {"advance": 1}, {"command": {"text": "VLAN_XLATE_STATUS", "expect": "3249"}},
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:00", "count": 20000,
                 "sources": 20000}},
    {"advance": 5},
    {"command": {"text": "MACT_HW_ALL 0,1", "expect": ["Switch chip1 Mac Table", "00:1c:73:00:4e:1f"]}})";
  auto r =
      play(R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [)" + steps + "]}");
  EXPECT_TRUE(r.passed()) << KeldaHostTest::failures(r);
}

// Runs in one process on the same clock times: chip 1 refuses twelve VLAN translation entries at once, a
// burst past the refusal message's limit of ten a second. The second run logs what the first logged, though
// the first run's window, at the same times, was full.
TEST(Harness, eachRunInAProcessStartsWithFreshLogRateLimits) {
  std::string mappings;
  for (int i = 0; i < 12; ++i) {
    mappings += std::string(i ? ", " : "") + R"({"interface": "Ethernet1/1", "vlan": )" +
                std::to_string(10 + i) + R"(, "to": )" + std::to_string(100 + i) + "}";
  }
  std::string const scenario =
      R"({"chips": [{"module": 0, "model": 8},
                    {"module": 1, "model": 8, "faults": {"errors": [{"memory": "vlanXlate", "writesOnly": true}]}}],
          "vlanMappings": [)" +
      mappings + R"(],
          "steps": [{"advance": 5}, {"expect": {"logged": ["KELDAL2_CMDRING_WRITE_REFUSED"]}}]})";
  auto refusals = [&scenario] {
    Qit::CapturingLogSink logs;
    auto r = play(scenario);
    EXPECT_TRUE(r.passed()) << KeldaHostTest::failures(r);
    std::vector<std::pair<double, std::uint64_t>> written;  // time, held back before it
    for (auto const& record : logs.records)
      if (record.name == "KELDAL2_CMDRING_WRITE_REFUSED")
        written.emplace_back(record.time, record.suppressed);
    return written;
  };
  auto const first = refusals();
  auto const second = refusals();
  ASSERT_EQ(first.size(), 10u) << "the fixture must fill a window";
  EXPECT_EQ(second, first);
}

TEST(ChipBank, aChipIsFoundOnItsDmaMemoryWithoutASaveAndABrokenBlockIsRefused) {
  DmaMem::dropNamespace(DmaMem::currentNamespace());
  KeldaHost::ChipBank bank;
  ChipSim::Chip& chip = bank.insert({1, 8, 3, 7});
  chip.entryIs("l2Entry", 5, {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u});
  chip.entryIs("l2Entry", 9, {1, 2, 3, 4});
  auto l2Entry = chip.entry("l2Entry", 5);
  std::string someReg = ChipSim::catalogueLayout(8).registers.at(0).name;
  chip.regIs(someReg, 0x123456789aull);
  // No save: the process goes as a killed one does, its chips with it.
  bank.clear();

  std::string why;
  auto spec = bank.restore(1, &why);
  ASSERT_TRUE(spec) << why;
  EXPECT_EQ(spec->model, 8u);
  EXPECT_EQ(spec->hver, 3u);
  EXPECT_EQ(spec->genId, 7u);
  ASSERT_NE(bank.chip(1), nullptr);
  EXPECT_EQ(bank.chip(1)->entry("l2Entry", 5), l2Entry);
  EXPECT_EQ(bank.chip(1)->reg(someReg), 0x123456789aull);
  EXPECT_EQ(KeldaHost::ChipBank::entriesPerMemory(*bank.chip(1)).at("l2Entry"), 2u);
  EXPECT_FALSE(bank.restore(2, &why));  // no block at all

  // A chip removed is not found again; one inserted fresh on the same module starts empty.
  bank.remove(1);
  EXPECT_FALSE(bank.restore(1, &why));
  EXPECT_TRUE(KeldaHost::ChipBank::entriesPerMemory(bank.insert({1, 8, 3, 7})).empty());

  // A block that is no chip's.
  auto* words = static_cast<std::uint32_t*>(dmamem_map("ChipSim-Image1", 1, 0, 0));
  words[1] = 99;
  bank.clear();
  why.clear();
  EXPECT_FALSE(bank.restore(1, &why));
  EXPECT_EQ(why, "DMA block ChipSim-Image1 is no chip image; the chip starts empty");
  EXPECT_EQ(bank.chip(1), nullptr);
}

}  // namespace
