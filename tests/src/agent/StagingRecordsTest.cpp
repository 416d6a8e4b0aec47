// The staging records: the notification rules their one reactor relies on, and the group-id limit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AgentWorld.h"
#include "common/KeldaL2Helper.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "support/ExpectAssert.h"

using KeldaCentral::ModId;
using KeldaL2::StagedModId;

namespace {

struct L2xLog : KeldaL2::L2xStagingConfig::NotifieeConst {
  explicit L2xLog(Qit::Ptr<KeldaL2::L2xStagingConfig const> const& r) { notifierIs(r); }
  void onStagedModId(ModId m) override {
    log.push_back("stagedModId " + m.stringValue() + " " +
                  std::string(stringValue(notifier()->stagedModId(m).stage())));
  }
  void onAllDepStagesComplete() override { log.push_back("allDepStagesComplete"); }
  void onStagingComplete() override {
    log.push_back("stagingComplete");
    if (throws) throw std::runtime_error("reactor fault");
  }
  void onNotificationException(Qit::AttributeId id) override { exceptions.push_back(id); }
  std::vector<std::string> log;
  std::vector<Qit::AttributeId> exceptions;
  bool throws = false;
};

}  // namespace

TEST(StagingRecords, flagsAndReportsNotifyOnlyOnARealChange) {
  auto record = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<L2xLog> r = new L2xLog(record);
  record->allDepStagesCompleteIs(false);
  record->allDepStagesCompleteIs(true);
  record->allDepStagesCompleteIs(true);
  record->stagedModIdIs(StagedModId(ModId(3), StagedModId::unknown));
  record->stagedModIdIs(StagedModId(ModId(3), StagedModId::unknown));
  record->stagedModIdIs(StagedModId(ModId(3), StagedModId::initialized));
  EXPECT_EQ(record->stagedModIdDel(ModId(9)), StagedModId());
  EXPECT_EQ(record->stagedModIdDel(ModId(3)), StagedModId(ModId(3), StagedModId::initialized));
  record->stagedModIdIs(StagedModId(ModId(64), StagedModId::unknown));  // stored like any other
  EXPECT_EQ(r->log, (std::vector<std::string>{"allDepStagesComplete", "stagedModId 3 unknown",
                                              "stagedModId 3 initialized", "stagedModId 3 uninitialized",
                                              "stagedModId 64 unknown"}));
}

TEST(StagingRecords, deleteAllNotifiesEachReportAndAThrowingReactorDoesNotStopThePass) {
  auto record = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<L2xLog> first = new L2xLog(record);
  Qit::Ptr<L2xLog> second = new L2xLog(record);
  for (unsigned m : {1u, 2u, 3u}) record->stagedModIdIs(StagedModId(ModId(m), StagedModId::unknown));
  first->log.clear();
  record->stagedModIdDelAll();
  EXPECT_EQ(first->log.size(), 3u);
  EXPECT_EQ(record->stagedModIdSize(), 0u);

  first->throws = true;
  record->stagingCompleteIs(true);
  EXPECT_EQ(first->exceptions,
            (std::vector<Qit::AttributeId>{KeldaL2::L2xStagingConfig::AttrId::stagingComplete}));
  EXPECT_EQ(second->log.back(), "stagingComplete");
  EXPECT_TRUE(record->stagingComplete());
  EXPECT_EQ(KeldaL2::L2xStagingConfig::AttrId::stagingComplete, 135);
  EXPECT_EQ(KeldaL2::L2mcStagingConfig::AttrId::stagingComplete, 134);
}

TEST(StagingRecords, statusSetsHoldOnlyTrueAndReadFalseWhenAbsent) {
  auto status = KeldaL2::l2StagingStatusFactory();
  EXPECT_TRUE(status->l2xReferenceModId().isNull());
  EXPECT_FALSE(status->l2xCandidateModId(ModId(3)));
  status->l2xCandidateModIdIs(ModId(3), true);
  EXPECT_TRUE(status->l2xCandidateModIdDel(ModId(3)));
  EXPECT_FALSE(status->l2xCandidateModIdDel(ModId(3)));
  status->recoveredMcastIdIs(Qit::I64(-1), true);
  EXPECT_TRUE(status->recoveredMcastId(Qit::I64(-1)));
}

TEST(MulticastGroupLimit, isSetOnceAndClearedOnlyInASimulatedRun) {
  KeldaTest::clearMulticastGroupLimit();
  EXPECT_QIT_ASSERT(KeldaL2::MaxL2MulticastGroupsAll(), "multicastGroupIdMax");
  KeldaL2::MaxL2MulticastGroupsAllIs(4096);
  EXPECT_EQ(KeldaL2::MaxL2MulticastGroupsAll(), 4096u);
  EXPECT_QIT_ASSERT(KeldaL2::MaxL2MulticastGroupsAllIs(4096), "!multicastGroupIdMax");

  unsetenv("SIMULATION_VMID");
  EXPECT_QIT_ASSERT(KeldaL2::MaxL2MulticastGroupsAllDel(), "std::getenv(\"SIMULATION_VMID\")");
  setenv("SIMULATION_VMID", "1", 1);
  KeldaL2::MaxL2MulticastGroupsAllDel();
  EXPECT_QIT_ASSERT(KeldaL2::MaxL2MulticastGroupsAll(), "multicastGroupIdMax");
  EXPECT_QIT_ASSERT(KeldaL2::MaxL2MulticastGroupsAllDel(), "multicastGroupIdMax");
  KeldaL2::MaxL2MulticastGroupsAllIs(1024);
  EXPECT_EQ(KeldaL2::MaxL2MulticastGroupsAll(), 1024u);
  unsetenv("SIMULATION_VMID");
  KeldaTest::clearMulticastGroupLimit();
}
