/*
 * Drives a capacity state machine over a world of staged modules and MAC shadow entries, and
 * checks the figures it reports for the chips. A test stages modules, writes entries straight into
 * the shadow record and asks for a refresh. The reports pass through a recording subclass, which
 * keeps them as text and hands them on, so that both their sequence and the resulting status table
 * can be compared. The last test works instead with the machine the agent builds from a clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliWorld.h"
#include "agent/KeldaL2CapacitySm.h"
#include "common/KeldaL2StagedModId.h"
#include "types/KeldaL2MacEntry.h"

namespace CliTest {
namespace {

// Records each report, in order, before the base files it.
class RecordingCapacitySm : public KeldaL2::KeldaL2CapacitySm {
 public:
  using KeldaL2CapacitySm::KeldaL2CapacitySm;
  void updateCapacityEntry(OzoCapacity::TableKey const& key, Qit::U32 used, Qit::U32 free, Qit::U32 committed,
                           Qit::U32 size) override {
    // With 2 entries used of 100 the text is "L2@chip0 2 98 0 100": feature, chip, used, free,
    // committed, size. The whole table has an empty feature name, so its text begins with '@'.
    reports.push_back(key.featureName() + "@" + key.chipName() + " " + std::to_string(used) + " " +
                      std::to_string(free) + " " + std::to_string(committed) + " " + std::to_string(size));
    KeldaCapacityBase::updateCapacityEntry(key, used, free, committed, size);
  }
  using KeldaCapacityBase = Hardware::Capacity::CapacityHelperSm;
  std::vector<std::string> reports;
};

class CapacityTest : public CliWorld {
 protected:
  // Both trace levels go on before the machine is built, so that what it traces while being
  // constructed is let through as well.
  CapacityTest() {
    Qit::TraceHandle::levelIs("KeldaL2Capacity", 8, true);
    Qit::TraceHandle::levelIs("CapacityHelperSm", 6, true);
    sm = new RecordingCapacitySm(status, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()));
    sm->fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(host.fcsd()));
    sm->agentIs(agent.ptr());
  }
  ~CapacityTest() override {
    Qit::TraceHandle::levelIs("KeldaL2Capacity", 8, false);
    Qit::TraceHandle::levelIs("CapacityHelperSm", 6, false);
  }
  void stage(unsigned module) {
    helper->l2xStagingConfig()->stagedModIdIs(
        KeldaL2::StagedModId(KeldaCentral::ModId(module), KeldaL2::StagedModId::initialized));
  }
  // The tests give each entry its own `n`, and so its own key. Flag 1 makes an entry that counts,
  // flag 2 one that must not be counted.
  void entry(unsigned n, unsigned module, bool valid) {
    KeldaL2::MacEntry e(HelperTest::key(n));
    e.modIdIs(static_cast<std::uint8_t>(module));
    e.flagIs(valid ? 1 : 2);
    shadowRecord->macEntryIs(e.key(), e);
  }
  std::vector<std::string> capacityTraces() const {
    std::vector<std::string> out;
    for (auto const& r : traces.records)
      if (r.facility == "KeldaL2Capacity" && r.level == 8) out.push_back(r.message);
    return out;
  }

  Qit::Ptr<OzoCapacity::TableCapacity> status = new OzoCapacity::TableCapacity("l2");
  Qit::Ptr<RecordingCapacitySm> sm;
};

TEST_F(CapacityTest, EachStagedModuleWithItsInformationIsReportedUnderItsChipFeatureL2First) {
  Qit::U32 const size = helper->macTblShadow()->macTblSize();
  // Up to 3 entries are counted below, so a larger size keeps the unsigned `size - used` from
  // wrapping.
  ASSERT_GT(size, 3u);
  stage(0);
  stage(3);
  stage(5);  // staged, but without cached module information: skipped
  entry(1, 0, true);
  entry(2, 0, true);  // module 0's entries count for every module
  entry(3, 3, true);
  entry(4, 3, false);  // not valid
  entry(5, 7, true);   // another module
  sm->updateCapacityTable();
  std::vector<std::string> want;
  // Module 0 counts entries 1 and 2; module 3 counts those and its own entry 3, but not the
  // invalid 4 nor module 7's entry 5. With a size of 100 that would be 2 used and 98 free, then 3
  // used and 97 free.
  for (auto const& [chip, used] : std::vector<std::pair<std::string, Qit::U32>>{{"chip0", 2}, {"chip3", 3}}) {
    std::string const figures =
        " " + std::to_string(used) + " " + std::to_string(size - used) + " 0 " + std::to_string(size);
    want.push_back("L2@" + chip + figures);
    want.push_back("@" + chip + figures);
  }
  auto got = sm->reports;
  // Orders by the text from '@' on, and between equal texts puts the longer first, so "L2@chip0
  // ..." comes before "@chip0 ..." as in `want`. The order in which the modules are visited is
  // thereby left open.
  std::sort(got.begin(), got.end(), [](std::string const& a, std::string const& b) {
    return a.substr(a.find('@')) < b.substr(b.find('@')) ||
           (a.substr(a.find('@')) == b.substr(b.find('@')) && a.size() > b.size());
  });
  EXPECT_EQ(got, want);
  for (std::size_t i = 0; i + 1 < sm->reports.size(); i += 2) {
    EXPECT_EQ(sm->reports[i], "L2" + sm->reports[i + 1]) << "per module: feature L2, then the whole table";
  }
  EXPECT_EQ(status->entry(OzoCapacity::TableKey("MAC", "L2", "chip3")),
            OzoCapacity::TableEntry(3, size - 3, 0, size));
  EXPECT_EQ(status->entrySize(), 4u);

  // A module that leaves the staging record is no longer refreshed, and nothing is removed.
  helper->l2xStagingConfig()->stagedModIdDel(KeldaCentral::ModId(3));
  // Module 0 alone is reported now, once per feature, while module 3's two entries stay in the
  // status, hence still four.
  sm->reports.clear();
  sm->updateCapacityTable();
  EXPECT_EQ(sm->reports.size(), 2u);
  EXPECT_EQ(status->entrySize(), 4u);
}

TEST_F(CapacityTest, AUsedCountAboveTheSizeReportsNoRoomRatherThanWrapping) {
  stage(0);
  stage(3);
  entry(1, 0, true);
  entry(2, 0, true);
  entry(3, 3, true);
  helper->macTblShadow()->macTblSizeIs(2);
  sm->updateCapacityTable();
  auto got = sm->reports;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"@chip0 2 0 0 2", "@chip3 3 0 0 2", "L2@chip0 2 0 0 2",
                                           "L2@chip3 3 0 0 2"}))
      << "3 used of 2: room 0, not 4294967295";
}

TEST_F(CapacityTest, TwoModulesOfOneChipNameShareTheirKeysAndTheLaterLeavesItsFigures) {
  // `info` is a copy: the new name takes effect only when it is set again for module 3.
  auto info = host.fcsd()->modInfoCache(KeldaCentral::ModId(3));
  info.chipInfo.name = "chip0";
  host.fcsd()->modInfoCacheIs(KeldaCentral::ModId(3), info);
  stage(0);
  stage(3);
  entry(1, 3, true);
  sm->updateCapacityTable();
  ASSERT_EQ(sm->reports.size(), 4u);
  EXPECT_EQ(status->entrySize(), 2u);
  // The later module in the record's order left its figures (module 0 counts 0 entries, module 3 one).
  Qit::U32 const kept = status->entry(OzoCapacity::TableKey("MAC", "", "chip0")).used();
  // `rfind` from position 0 asks whether the last report starts with this text; the comparison
  // holds whichever module came last.
  EXPECT_EQ(sm->reports.back().rfind("@chip0 " + std::to_string(kept) + " ", 0), 0u) << sm->reports.back();
  // Indexes 1 and 3 are the two whole-table reports. If they were equal, the check above could not
  // tell whose figures were kept.
  EXPECT_NE(sm->reports[1], sm->reports[3]);
}

TEST_F(CapacityTest, WithoutTheMacStateMachineOrStagedModulesARefreshWritesNothing) {
  sm->updateCapacityTable();
  EXPECT_TRUE(sm->reports.empty()) << "nothing staged";
  agent->keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>());
  stage(0);
  traces.records.clear();
  sm->updateCapacityTable();
  EXPECT_TRUE(sm->reports.empty());
  EXPECT_EQ(capacityTraces(),
            std::vector<std::string>{"KeldaL2CapacitySm::updateCapacityTable : no macAddrSmHelper"});
}

TEST_F(CapacityTest, TheAgentsMachineDeclaresTwoFeaturesAndRefreshesOnItsClockOnly) {
  agent->l2CapacityStatusIs(status);
  // The fixture's machine was built with the same traces on, so the records are cleared before the
  // agent builds its own.
  traces.records.clear();
  auto const clock = Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock());
  agent->l2CapacitySmIs(clock);
  auto machine = agent->l2CapacitySm();
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->agent(), agent.ptr());
  EXPECT_EQ(machine->fcsd().ptr(), host.fcsd());
  std::vector<std::string> declared;
  for (auto const& r : traces.records)
    if (r.facility == "CapacityHelperSm") declared.push_back(r.message);
  EXPECT_EQ(declared, (std::vector<std::string>{"feature \"\" of table MAC", "feature \"L2\" of table MAC"}));
  EXPECT_EQ(status->featureSize(), 2u);
  EXPECT_EQ(status->feature(OzoCapacity::TableKey("MAC", "L2", "")), "KeldaL2Capacity");
  stage(0);
  host.runUntilIdle();
  EXPECT_EQ(status->entrySize(), 0u) << "no refresh at construction";
  host.advance(Hardware::Capacity::CapacityHelperSm::defaultPollingInterval);
  EXPECT_EQ(status->entrySize(), 2u);
  agent->l2CapacitySmIs(clock);
  EXPECT_EQ(agent->l2CapacitySm(), machine) << "the same clock keeps the machine";
  machine = nullptr;
  agent->l2CapacitySmIs(Qit::Ptr<KeldaL2::KeldaL2CapacitySm>());
}

}  // namespace
}  // namespace CliTest
