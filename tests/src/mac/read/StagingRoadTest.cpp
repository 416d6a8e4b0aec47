// The warm-restart road with the real staging machine: two simulated modules that kept their tables, their
// recovery through the staging status machine and the reader, and the boot stage "L2MacAddrSmReconcile".
#include "ReadWorld.h"
#include "src/agent/AgentWorld.h"

using namespace ReadTest;
using KeldaL2::StagedModId;

namespace {

// A top agent with its stage helper, staging records and machine and the sub-agent stand-ins, and the MAC
// helper made over the agent's staging records.
class StagingRoadTest : public ReadWorld {
 protected:
  StagingRoadTest() {
    agent = world.createAgent();
    agent->unicastAgentIs(Qit::Ptr<KeldaL2::UnicastAgentBase>(dynamic_cast<KeldaL2::UnicastAgentBase*>(
        world.host.agentDir()->entityIs("unicast", "KeldaL2::UnicastAgent").ptr())));
    agent->multicastAgentIs(Qit::Ptr<KeldaL2::MulticastAgentBase>(dynamic_cast<KeldaL2::MulticastAgentBase*>(
        world.host.agentDir()->entityIs("multicast", "KeldaL2::MulticastAgent").ptr())));
    world.unicast(*agent)->l2Agent = agent.ptr();
    world.multicast(*agent)->l2Agent = agent.ptr();
    agent->bootStagesHelperIs(Qit::String8("boot"),
                              Qit::Ptr<Stage::Status const>(new Stage::Status("status")),
                              Qit::Ptr<Stage::ProgressDir const>(new Stage::ProgressDir("progress")),
                              bootConfig, static_cast<AgentBase::CAgent*>(agent.ptr()));
    agent->l2xStagingConfigIs();
    agent->l2mcStagingConfigIs();
    agent->l2StagingStatusIs();
    agent->mcastMacAddrStatusIs(published);
    agent->l2StagingSmIs(agent.ptr(), Qit::Ptr<KeldaL2::L2xStagingConfig const>(agent->l2xStagingConfig()),
                         Qit::Ptr<KeldaL2::L2mcStagingConfig const>(agent->l2mcStagingConfig()),
                         agent->l2StagingStatus());
    helper = nullptr;
    staging = agent->l2xStagingConfig();
    status = agent->l2StagingStatus();
    helper = newHelper();
  }
  ~StagingRoadTest() override {
    dropHelper();
    agent = nullptr;
  }

  KeldaTest::AgentWorld world;
  Qit::Ptr<Stage::AgentConfig> bootConfig = new Stage::AgentConfig("KeldaL2");
  Qit::Ptr<KeldaL2::McastMacAddrStatus> published = new KeldaL2::McastMacAddrStatus("mcastMacAddrStatus");
  Qit::Ptr<KeldaL2::KeldaL2Agent> agent;
};

TEST_F(StagingRoadTest, TwoModulesRecoverTheirTablesAndTheReconcileStageCompletes) {
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  for (std::uint32_t i = 0; i < 50; ++i) {
    put(a, 100 + i, {.mac = i, .module = 1, .port = 5});
    put(b, 300 + i, {.mac = i, .module = 1, .port = 5});
  }
  put(b, 400, {.mac = 77, .module = 2, .port = 3});  // only on B
  put(b, 301, {.mac = 1, .module = 2, .port = 3});   // differs from A
  fifoEnabledIs(a, true);
  fifoEnabledIs(b, true);
  // The MAC state machine reports every inserted module `unknown`; the agent lets the stage run.
  for (std::uint32_t m : {1u, 2u})
    staging->stagedModIdIs(StagedModId(KeldaCentral::ModId(m), StagedModId::unknown));
  staging->allPreInitModulesRcvdIs(true);
  agent->doStage("boot", "L2MacAddrSmReconcile");
  EXPECT_FALSE(bootConfig->stageComplete("L2MacAddrSmReconcile"));

  run(2.0);
  EXPECT_EQ(stage(1), StagedModId::initialized);
  EXPECT_EQ(stage(2), StagedModId::initialized);
  EXPECT_EQ(status->l2xReferenceModId().value(), 1u);
  EXPECT_EQ(status->l2xCandidateModIdSize(), 0u);
  EXPECT_EQ(helper->macTblShadow()->tbl()->macEntrySize(), 50u);
  EXPECT_EQ(shadowEntry(0).bitmap(), bit(1) | bit(2));
  EXPECT_EQ(shadowEntry(1).bitmap(), bit(1));
  EXPECT_TRUE(zero(b, 400));
  EXPECT_TRUE(zero(b, 301));
  EXPECT_FALSE(zero(b, 300));
  EXPECT_TRUE(status->l2xStagingComplete());
  EXPECT_TRUE(bootConfig->stageComplete("L2MacAddrSmReconcile"));
}

TEST_F(StagingRoadTest, AModuleWhoseRecoveryReadIsLostIsWithdrawnAndTheStageStillCompletes) {
  Qit::CapturingLogSink logs;
  Module& a = insert(1, 2);
  Module& b = insert(2, 2);
  put(b, 5, {.mac = 1, .module = 2, .port = 3});
  fifoEnabledIs(a, true);
  fifoEnabledIs(b, true);
  for (std::uint32_t m : {1u, 2u})
    staging->stagedModIdIs(StagedModId(KeldaCentral::ModId(m), StagedModId::unknown));
  staging->allPreInitModulesRcvdIs(true);
  agent->doStage("boot", "L2MacAddrSmReconcile");
  // Once the FIFO registers are read and the first recovery queued, module 1's reads are lost.
  for (int i = 0; i < 1000 && helper->l2TableReadSm()->l2TableReadReqQueueSize() == 0; ++i)
    Qit::activityManager()->runOnce();
  ASSERT_EQ(helper->l2TableReadSm()->l2TableReadReqQueueHead().modId().value(), 1u);
  a.chip.faults().loseCompletionsIs(1000000);
  run(200.0);
  EXPECT_EQ(stage(1), StagedModId::uninitialized);
  EXPECT_EQ(stage(2), StagedModId::initialized);
  EXPECT_EQ(status->l2xReferenceModId().value(), 2u);
  EXPECT_EQ(shadowEntry(1).bitmap(), bit(2));
  EXPECT_TRUE(bootConfig->stageComplete("L2MacAddrSmReconcile"));
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDAL2_L2_TABLE_RECOVERY_READ_FAILED");
}

}  // namespace
