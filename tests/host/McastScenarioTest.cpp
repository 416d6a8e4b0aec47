// The multicast road as a scenario drives and checks it: IGMP snooping groups published to the multicast
// sub-agent, their hardware groups on every chip's L2MC table and their MAC entries in every chip's L2 table,
// member changes, a warm restart that finds every group on the chips, and failures that name group and
// module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Harness.h"
#include "KeldaTestPaths.h"
#include "Scenario.h"

namespace {

struct NoTraceFile : ::testing::Environment {
  void SetUp() override { setenv("BLINKLOG_DISABLE", "1", 1); }
};
[[maybe_unused]] auto* const noTraceFile = ::testing::AddGlobalTestEnvironment(new NoTraceFile);

KeldaHost::RunResult play(std::string const& text) {
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_PLUGIN_PATH;
  KeldaHost::Harness harness(options, nullptr);
  return harness.run(KeldaHost::parseScenarioText(text, "mcast.json"));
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
      {"expect": {"agent": "active", "mcastSchanWrites": 0, "l2mcTablesAgree": true, "macTablesAgree": true,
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

TEST(McastScenario, anL2mcExpectationThatFailsNamesTheGroupAndTheModuleAndFailsTheRun) {
  auto r = play(std::string("{") + kChips + R"(,
    "steps": [
      {"mcastGroup": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
      {"advance": 1},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:01",
                                   "interfaces": ["Ethernet0/2", "Ethernet0/3", "Ethernet1/3"]}]}},
      {"expect": {"mcastGroups": [{"vlan": 10, "mac": "01:00:5e:00:00:09", "interfaces": []}]}},
      {"addMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:09", "interface": "Ethernet0/1"}},
      {"removeMcastMember": {"vlan": 10, "mac": "01:00:5e:00:00:01", "interface": "Ethernet0/7"}}
    ]})");
  EXPECT_EQ(r.exitStatus(), 1);
  EXPECT_EQ(
      r.failures,
      (std::vector<std::string>{
          "mcast.json:5:35: steps[2].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:01 with Ethernet0/2 Ethernet0/3 Ethernet1/3 in software and on every chip, found "
          "module 0: group 1022 (VLAN 10 MAC 01:00:5e:00:00:01) holds Ethernet0/2 on the chip, expected "
          "Ethernet0/2 Ethernet0/3",
          "mcast.json:7:35: steps[3].expect.mcastGroups[0]: expected multicast group VLAN 10 MAC "
          "01:00:5e:00:00:09 with no member in software and on every chip, found no entry for VLAN 10 MAC "
          "01:00:5e:00:00:09 published",
          "mcast.json:8:26: steps[4].addMcastMember: no multicast group VLAN 10 MAC 01:00:5e:00:00:09 to "
          "add Ethernet0/1 to",
          "mcast.json:9:29: steps[5].removeMcastMember: multicast group VLAN 10 MAC 01:00:5e:00:00:01 has "
          "no member Ethernet0/7"}));
}

}  // namespace
