// The multicast agent: its mounts, the data stack in order, the chip hooks and the end of the warm restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/SystemStatus.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/QitType.h"
#include "common/KeldaL2Helper.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcastagent/KeldaL2MulticastAgent.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"
#include "support/TestHost.h"

using KeldaL2::MulticastAgent;

namespace {

// The MLAG helper's face, recording what the agent tells it.
class MlagHelperDouble : public KeldaL2::MlagHelperIf {
 public:
  explicit MlagHelperDouble(std::vector<std::string>* log)
      : MlagHelperIf(Qit::Name("mlagDouble")), log_(log) {}
  void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) override {
    log_->push_back(fcsd ? "fcsd" : "no fcsd");
  }
  void handleModule(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&,
                    bool inserted) override {
    log_->push_back("handleModule " + m.modId().stringValue() + (inserted ? " 1" : " 0"));
  }
  void chipModelIs(KeldaCentral::KeldaModel model) override {
    log_->push_back("chipModel " + std::to_string(model));
  }
  void maxPortsPerModuleIs(Qit::U32 ports) override { log_->push_back("ports " + std::to_string(ports)); }
  void processModuleComplete() override { log_->push_back("processModuleComplete"); }

 private:
  std::vector<std::string>* log_;
};

// Records the order in which the agent's members are set.
class BuildOrder : public MulticastAgent::NotifieeConst {
 public:
  explicit BuildOrder(Qit::Ptr<MulticastAgent> const& agent) { notifierIs(agent); }
#define KELDA_TEST_ON(name, Name) \
  void on##Name() override { seen(#name, notifier()->name() != nullptr); }
  KELDA_TEST_ON(l2Config, L2Config)
  KELDA_TEST_ON(igmpSnoopingStatus, IgmpSnoopingStatus)
  KELDA_TEST_ON(privateVlanLibState, PrivateVlanLibState)
  KELDA_TEST_ON(privateVlanLibSm, PrivateVlanLibSm)
  KELDA_TEST_ON(privateVlanLibSmStateMonitor, PrivateVlanLibSmStateMonitor)
  KELDA_TEST_ON(ozoL3IntfTable, OzoL3IntfTable)
  KELDA_TEST_ON(ozoL3IntfSm, OzoL3IntfSm)
  KELDA_TEST_ON(scmd, Scmd)
  KELDA_TEST_ON(pruningSm, PruningSm)
  KELDA_TEST_ON(ozoHelperIgmpSnooping, OzoHelperIgmpSnooping)
  KELDA_TEST_ON(igmpSnoopingReflectorSm, IgmpSnoopingReflectorSm)
  KELDA_TEST_ON(igmpSnoopingVlanStatusSm, IgmpSnoopingVlanStatusSm)
  KELDA_TEST_ON(multicastSm, MulticastSm)
  KELDA_TEST_ON(mlagHelper, MlagHelper)
  KELDA_TEST_ON(mlagStatusSm, MlagStatusSm)
#undef KELDA_TEST_ON
  std::vector<std::string> order;

 private:
  void seen(char const* name, bool set) {
    if (set && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
};

struct MulticastAgentTest : ::testing::Test {
  KeldaTest::TestHost host;
  std::vector<std::string> mlagLog;
  Qit::Ptr<KeldaL2::L2mcStagingConfig> l2mc = KeldaL2::l2mcStagingConfigFactory();
  Qit::Ptr<KeldaL2::L2StagingStatus> staging = KeldaL2::l2StagingStatusFactory();
  Qit::Ptr<MulticastAgent> agent;
  std::unique_ptr<BuildOrder> order;

  MulticastAgentTest() {
    KeldaL2::mlagHelperFactoryIs([this](Qit::Ptr<Kest::TimerWheel const> const&) {
      return Qit::Ptr<KeldaL2::MlagHelperIf>(new MlagHelperDouble(&mlagLog));
    });
    host.sysStatus()->l2McTableSizeIs(1024);
    host.sysStatus()->l3McTableSizeIs(512);
    KeldaL2::MaxL2MulticastGroupsAllIs(1024);
  }
  ~MulticastAgentTest() override {
    agent = nullptr;
    KeldaL2::mlagHelperFactoryIs(nullptr);
    KeldaTest::clearMulticastGroupLimit();
  }

  void start(bool vfiForwarding = false) {
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfiForwarding);
    auto base = host.createAgent("KeldaL2::MulticastAgent", "multicast");
    agent = Qit::Ptr<MulticastAgent>(dynamic_cast<MulticastAgent*>(base.ptr()));
    ASSERT_TRUE(agent);
    order = std::make_unique<BuildOrder>(agent);
    agent->timerWheelIs(
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024));
    agent->l2mcStagingConfigIs(l2mc);
    agent->l2StagingStatusIs(staging);
    Qit::Ptr<KeldaL2::McastMacAddrStatus> const published =
        new KeldaL2::McastMacAddrStatus("mcastMacAddrStatus");
    published->collectionCapacityIs("mcastMacAddr", 64);
    agent->mcastMacAddrStatusIs(published);
    agent->intfVlanIdDataIs(new Ozo::OzoIntfVlanIdData("ozoIntfVlanIdData"));
    host.startAgent(base);
    agent->modNotificationIs(true);
    agent->moduleSmIs(agent.ptr(), host.sysStatus());
  }
};

}  // namespace

TEST_F(MulticastAgentTest, madeByNameWithEverythingNull) {
  auto const* record = Qit::QitType::type("KeldaL2::MulticastAgent");
  ASSERT_NE(record, nullptr);
  auto made = KeldaL2::multicastAgentFactory("multicast");
  EXPECT_FALSE(made->scmd());
  EXPECT_FALSE(made->multicastSm());
  EXPECT_FALSE(made->modulesComplete());
  EXPECT_FALSE(made->l2mcStagingComplete());
  // The status dump takes its descriptor and detail flag under their names.
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(made);
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  EXPECT_EQ(TestSupport::callByName(g, "showL2Status", {}), "type mismatch: fd");
  EXPECT_EQ(TestSupport::callByName(g, "showL2Status", {v(Qit::U32(1))}), "type mismatch: detail");
  EXPECT_EQ(TestSupport::callByName(g, "showL2Status", {v(true), v(true)}), "type mismatch: fd");
  EXPECT_EQ(TestSupport::callByName(g, "showL2Status", {v(Qit::U32(1)), v(true), v(true)}),
            "unexpected argument for showL2Status");
}

TEST_F(MulticastAgentTest, mountsTwoModulesAndStagingBuildTheStackInOrderAndCompleteStaging) {
  start();
  auto const& mounts = host.entityManager()->mounts();
  std::vector<std::string> paths;
  for (auto const& m : mounts) paths.push_back(m.path());
  EXPECT_EQ(paths, (std::vector<std::string>{"hardware/kelda/globalConfig/layer2",
                                             "bridging/igmpsnooping/forwarding/status",
                                             "bridging/igmpsnooping/hardware/config", "ip6/status",
                                             "hardware/kelda/fabric/status", "interface/status/eth/vlan"}));
  EXPECT_EQ(order->order,
            (std::vector<std::string>{"l2Config", "igmpSnoopingStatus", "privateVlanLibState",
                                      "privateVlanLibSm", "privateVlanLibSmStateMonitor", "ozoL3IntfTable",
                                      "ozoL3IntfSm", "scmd", "pruningSm", "ozoHelperIgmpSnooping",
                                      "igmpSnoopingReflectorSm", "multicastSm", "mlagHelper"}));
  KeldaL2::KeldaL2McastHelper* const helper = agent->mcastHelper();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->l2mcStagingConfig(), l2mc);
  EXPECT_EQ(helper->l2McTablePartitionSizeL2(), 1024u);
  EXPECT_EQ(helper->l2McTablePartitionSizeL3(), 512u);
  EXPECT_EQ(helper->pruningSm(), agent->pruningSm());
  EXPECT_TRUE(l2mc->privateVlanLibSmInitDone());
  EXPECT_FALSE(agent->multicastSm()->initialized());
  EXPECT_FALSE(agent->igmpSnoopingVlanStatusSm());
  EXPECT_EQ(agent->multicastSm()->l3IntfTable(), agent->ozoL3IntfTable());

  host.insertModule(0, 2, 1, true);  // a fabric module first: no MLAG status machine
  EXPECT_FALSE(agent->mlagStatusSm());
  host.insertModule(1, 2);
  host.insertModule(2, 7);
  ASSERT_TRUE(agent->mlagStatusSm());
  EXPECT_EQ(mlagLog, (std::vector<std::string>{"fcsd", "handleModule 0 1", "chipModel 2", "ports 0",
                                               "handleModule 1 1", "handleModule 2 1"}));
  mlagLog.clear();

  agent->processModuleComplete();
  EXPECT_TRUE(l2mc->allPreInitModulesRcvd());
  EXPECT_TRUE(agent->modulesComplete());
  EXPECT_FALSE(l2mc->stagingComplete());
  EXPECT_FALSE(agent->multicastSm()->initialized());

  agent->l2mcStagingCompleteIs(true);
  EXPECT_TRUE(agent->multicastSm()->initialized());
  EXPECT_FALSE(helper->multicastSmIsStarting());
  EXPECT_TRUE(l2mc->stagingComplete());
  EXPECT_EQ(mlagLog, (std::vector<std::string>{"processModuleComplete"}));

  // A second report changes nothing; a removal reaches both helpers and keeps the MLAG status machine.
  mlagLog.clear();
  agent->processModuleComplete();
  host.removeModule(2);
  EXPECT_EQ(mlagLog, (std::vector<std::string>{"handleModule 2 0"}));
  EXPECT_TRUE(agent->mlagStatusSm());
}

TEST_F(MulticastAgentTest, stagingCompleteBeforeTheModulesWaitsForThem) {
  start();
  agent->l2mcStagingCompleteIs(true);
  EXPECT_FALSE(l2mc->stagingComplete());
  agent->processModuleComplete();
  EXPECT_TRUE(l2mc->stagingComplete());
  EXPECT_TRUE(agent->multicastSm()->initialized());
}

TEST_F(MulticastAgentTest, anOutOfRangeRecoveredGroupIdIsSkippedAndTheRestRuns) {
  start();
  staging->recoveredMcastIdIs(5000, true);
  staging->recoveredMcastIdIs(-1, true);
  staging->recoveredMcastIdIs(700, true);
  agent->processModuleComplete();
  agent->l2mcStagingCompleteIs(true);
  EXPECT_TRUE(agent->mcastHelper()->l2mcIndexIsInHwShadow(KeldaL2::McastId(700)));
  EXPECT_TRUE(agent->multicastSm()->initialized());
  EXPECT_TRUE(l2mc->stagingComplete());
}

TEST_F(MulticastAgentTest, onVfiForwardingChipsTheVlanStatusMachineExistsAndTheMulticastMachineStaysOff) {
  start(true);
  ASSERT_TRUE(agent->igmpSnoopingVlanStatusSm());
  auto const& o = order->order;
  auto pos = [&](char const* n) { return std::find(o.begin(), o.end(), n) - o.begin(); };
  EXPECT_LT(pos("igmpSnoopingReflectorSm"), pos("igmpSnoopingVlanStatusSm"));
  EXPECT_LT(pos("igmpSnoopingVlanStatusSm"), pos("multicastSm"));
  agent->processModuleComplete();
  agent->l2mcStagingCompleteIs(true);
  EXPECT_FALSE(agent->multicastSm()->initialized());
  EXPECT_TRUE(l2mc->stagingComplete());
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
}

TEST_F(MulticastAgentTest, aFailedMountStopsTheAgent) {
  auto made = KeldaL2::multicastAgentFactory("multicast");
  EXPECT_QIT_ASSERT(made->doAgentMountsComplete(Hivedb::mountFailure_, host.entityManager()),
                    "mountStatus == Hivedb::mountSuccess_");
  EXPECT_FALSE(made->l2Config());
}
