// The feature agent base's life cycle and chip hooks, driven by the test host as the host drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentBase/StagesHelper.h"
#include "KeldaCentral/FeatureAgentBase.h"
#include "Qit/QitType.h"
#include "support/ExpectAssert.h"
#include "support/TestHost.h"

namespace {
// One log for all agents, in call order; the name prefix tells them apart. Tests clear it midway
// to look at a single phase.
std::vector<std::string> hooks;
}

// A feature agent that only logs its hooks, as "<name>:<hook>".
class DummyFeatureAgent : public KeldaCentral::FeatureAgentBase {
 public:
  QIT_DECLARE(DummyFeatureAgent, KeldaCentral::FeatureAgentBase, "Test::DummyFeatureAgent", QIT_NO_ATTRS)
  explicit DummyFeatureAgent(Qit::Name const& name) : FeatureAgentBase(name) { modNotificationIs(false); }
  QIT_TYPE_RECORD()

  void log(std::string const& what) { hooks.push_back(std::string(name()) + ":" + what); }
  // bootPath("status") gives cellPath() + "/stage/boot/status". Mounting in doAgentInit and
  // fetching in doAgentActive both build their paths here, so the two stay equal.
  Qit::String8 bootPath(char const* rest) const { return cellPath() + "/stage/boot/" + rest; }

  // Only queues mounts on the group it is handed; the commit is left to the caller.
  void doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mg) override {
    log("doAgentInit");
    mg->doMount({"bridging/config", "Qit::Dir", "r"});
    // Leaving this mount out for "sub" is what lets the sub-agent test see a null hwLagConfig()
    // there while the parent's is set.
    if (name() != "sub") mg->doMount({"hardware/lag/config", "Hardware::Lag::Config", "r"});
    mg->doMount({bootPath("config/inputDir/") + name(), "Stage::AgentConfig", "wcf"});
    mg->doMount({bootPath("progress"), "Stage::ProgressDir", "r"});
    mg->doMount({bootPath("status"), "Stage::Status", "r"});
  }
  void doAgentMountsComplete(Hivedb::MountStatus status, Qit::Ptr<Hivedb::EntityManager> const& em) override {
    // Logged ahead of the assertion so that a failed mount still leaves an entry: success shows as
    // 0, and the failed mount test expects 2.
    log("doAgentMountsComplete " + std::to_string(status));
    QIT_ASSERT(status == Hivedb::mountSuccess_);
    config = em->getEntity<Qit::Dir>("bridging/config");
  }
  void agentMountsCompleteIs(bool v) override {
    // The entry is written before the base call so that it stays ahead of any hook that call may
    // set off.
    log(std::string("agentMountsCompleteIs ") + (v ? "1" : "0"));
    FeatureAgentBase::agentMountsCompleteIs(v);
  }
  void doAgentActive() override {
    log("doAgentActive");
    auto em = entityManager();
    // The entities handed over here come from the mounts queued in doAgentInit, so this can only
    // work once those mounts are complete. The helper must exist before doStage is called, since
    // doStage reports completion through it.
    stages = new AgentBase::StagesHelper(
        "boot", em->getEntity<Stage::Status>(bootPath("status")),
        em->getEntity<Stage::ProgressDir>(bootPath("progress")),
        em->getEntity<Stage::AgentConfig>(bootPath("config/inputDir/") + name()), this);
    stages->doStageComplete("FeatureAgent");
    stages->waitForStage("DummyReconcile");
    // The constructor switched notification off. Turning it on only here keeps chip hooks out of
    // the log until the agent is active, and chips that are already present are then delivered.
    modNotificationIs(true);
    moduleSmIs(this, sysStatus());
    // The sub-agent is of this same class and startSub is static, so without the name check "sub"
    // would try to start a "sub" of its own.
    if (startSub && name() != "sub") {
      sub = Qit::Ptr<FeatureAgentBase>(
          dynamic_cast<FeatureAgentBase*>(agentDir()->entityIs("sub", "Test::DummyFeatureAgent").ptr()));
      // The sub-agent shares its parent's Hivedb name and entity manager. Both are set before
      // initializedIs(true), so they are in place when its own life cycle begins.
      sub->agentHivedbNameIs(agentHivedbName());
      sub->entityManagerIs(entityManager());
      sub->initializedIs(true);
    }
  }
  void doUpdateWarm() override { log("doUpdateWarm"); }
  void doStage(Qit::String8 stageClass, Qit::String8 stage) override {
    log("doStage " + stageClass + "/" + stage);
    // Completes the stage within the hook itself, which is why a test finds it completed right
    // after stageStart.
    stages->doStageComplete(stage);
  }
  void preHandleModuleInsertion(KeldaCentral::ModuleInfo const& m,
                                SchanAccel::Coprocessor const& c) override {
    log("preHandleModuleInsertion " + m.modId().stringValue() + " " + c.name());
  }
  void handleModule(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&, bool in) override {
    // One hook serves both directions: inserting module 3 logs "handleModule 3 in" and removing it
    // logs "handleModule 3 out".
    log("handleModule " + m.modId().stringValue() + (in ? " in" : " out"));
  }
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("postHandleModuleInsertion " + m.modId().stringValue() + " model " +
        std::to_string(m.chipInfo.chipModel));
  }
  void preHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("preHandleModuleDeletion " + m.modId().stringValue());
  }
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("postHandleModuleDeletion " + m.modId().stringValue());
  }
  void processModuleComplete() override { log("processModuleComplete"); }
  void handleLagTransition(Nexo::IntfId intf, KeldaCentral::KeldaLag oldLag,
                           KeldaCentral::KeldaPortList const& oldPorts, KeldaCentral::KeldaLag lag,
                           KeldaCentral::KeldaPortList const& ports) override {
    // Logs the old lag and its port count, then the new ones: going from lag 5 with one port to
    // lag 7 with two gives "Port-Channel5 5/1 7/2".
    log("handleLagTransition " + intf.stringValue() + " " + std::to_string(std::int32_t(oldLag)) + "/" +
        std::to_string(oldPorts.port.size()) + " " + std::to_string(std::int32_t(lag)) + "/" +
        std::to_string(ports.port.size()));
  }
  void handleParityEvent(Ozo::ParityEvent::Key const& key) override {
    // Only the key is logged, as modId/tableId/entryIndex, for example 1/3361/2. A changed count
    // therefore produces the same text again, and tests must count the entries.
    log("handleParityEvent " + std::to_string(key.modId) + "/" + std::to_string(key.tableId) + "/" +
        std::to_string(key.entryIndex));
  }

  // Static because the sub-agent is created by type name and has no other way to be told. A test
  // sets it before starting the agent; the fixture puts it back to false.
  static bool startSub;
  // Null until doAgentMountsComplete has seen a successful status.
  Qit::Ptr<Qit::Dir> config;
  // Null until doAgentActive has run.
  Qit::Ptr<AgentBase::StagesHelper> stages;
  Qit::Ptr<FeatureAgentBase> sub;
};
bool DummyFeatureAgent::startSub = false;
QIT_DEFINE_TYPE(DummyFeatureAgent, "Test::DummyFeatureAgent")
QIT_DEFINE_NEW_ENTITY(DummyFeatureAgent)

namespace {

using Strings = std::vector<std::string>;

struct FeatureAgentBaseTest : ::testing::Test {
  // The log and startSub outlive a single test, so both are reset here. The host member is built
  // before this body runs, so anything logged while building it is dropped too.
  FeatureAgentBaseTest() {
    hooks.clear();
    DummyFeatureAgent::startSub = false;
  }
  KeldaTest::TestHost host;
};

TEST_F(FeatureAgentBaseTest, TheHostDrivesTheAgentThroughItsHooksInOrder) {
  auto agent = host.createAgent("Test::DummyFeatureAgent", "Dummy");
  ASSERT_TRUE(agent);
  EXPECT_FALSE(agent->running());
  host.startAgent(agent);
  // The whole start-up, from queueing mounts to the warm update, has run by the time startAgent
  // returns. The 0 is mountSuccess_.
  EXPECT_EQ(hooks, (Strings{"Dummy:doAgentInit", "Dummy:doAgentMountsComplete 0",
                            "Dummy:agentMountsCompleteIs 1", "Dummy:doAgentActive", "Dummy:doUpdateWarm"}));
  EXPECT_TRUE(agent->agentMountsComplete());
  EXPECT_TRUE(agent->running());
  EXPECT_TRUE(static_cast<DummyFeatureAgent*>(agent.ptr())->config) << "the mount made the entity";
  // The base holds the port-channel hardware configuration its agent mounted.
  ASSERT_TRUE(agent->hwLagConfig());
  EXPECT_EQ(agent->hwLagConfig(),
            host.entityManager()->getEntity<Hardware::Lag::Config>("hardware/lag/config"));
  EXPECT_TRUE(host.stageCompleted("boot", "FeatureAgent", "Dummy"));
  EXPECT_TRUE(host.stageAwaited("boot", "DummyReconcile", "Dummy"));

  hooks.clear();
  // The second argument is the chip model, which comes back as "model 5" in the log.
  host.insertModule(3, 5, 7);
  host.insertModule(0, 8);
  host.modulesComplete();
  EXPECT_TRUE(agent->isModulePresent(3));
  EXPECT_FALSE(agent->isModulePresent(4));
  // 1000 is beyond the largest ModId, 63; the query must answer false and not throw.
  EXPECT_FALSE(agent->isModulePresent(1000));
  host.removeModule(3);
  EXPECT_FALSE(agent->isModulePresent(3));
  // processModuleComplete appears once, for modulesComplete(); the later removal does not bring
  // another.
  EXPECT_EQ(hooks,
            (Strings{"Dummy:preHandleModuleInsertion 3 cop3", "Dummy:handleModule 3 in",
                     "Dummy:postHandleModuleInsertion 3 model 5", "Dummy:preHandleModuleInsertion 0 cop0",
                     "Dummy:handleModule 0 in", "Dummy:postHandleModuleInsertion 0 model 8",
                     "Dummy:processModuleComplete", "Dummy:preHandleModuleDeletion 3",
                     "Dummy:handleModule 3 out", "Dummy:postHandleModuleDeletion 3"}));

  hooks.clear();
  EXPECT_FALSE(host.stageCompleted("boot", "DummyReconcile", "Dummy"));
  // The agent never called waitForStage for this one, so its start must not reach doStage.
  host.stageStart("boot", "NotAwaited");
  host.stageStart("boot", "DummyReconcile");
  host.stageStart("boot", "DummyReconcile");  // still the same start
  EXPECT_EQ(hooks, (Strings{"Dummy:doStage boot/DummyReconcile"}));
  EXPECT_TRUE(host.stageCompleted("boot", "DummyReconcile", "Dummy"));
}

TEST_F(FeatureAgentBaseTest, ParityEventsReachTheAgentOnceItsMountsAreCompleteAndParityNotificationIsOn) {
  auto agent = host.createAgent("Test::DummyFeatureAgent", "Dummy");
  auto const fcsd = agent->fcsd();
  auto event = [](std::uint16_t modId, std::uint32_t table, std::uint32_t index) {
    Ozo::ParityEvent e;
    e.key = Ozo::ParityEvent::Key{modId, table, index};
    e.count = 1;
    return e;
  };
  Ozo::ParityEvent const early = event(1, 3361, 2);
  // Filed before the agent starts, so it can only arrive if events already held are handed over at
  // start-up.
  fcsd->parityEventIs(early.key, early);
  // Parity notification on before the mounts: nothing yet.
  agent->parityNotificationIs(true);
  EXPECT_FALSE(agent->parityEventSmInitialized());
  hooks.clear();
  host.startAgent(agent);
  EXPECT_TRUE(agent->parityEventSmInitialized());
  // The event filed before the start is handed on with it, then each one as it is filed or changed; a
  // removed event is not handed on.
  // The agent is called on a loop pass: a change and a removal before it leave no call.
  Ozo::ParityEvent late = event(2, 8046, 7);
  fcsd->parityEventIs(late.key, late);
  fcsd->parityEventDel(late.key);
  host.runUntilIdle();
  fcsd->parityEventIs(late.key, late);
  late.count = 2;
  fcsd->parityEventIs(late.key, late);
  host.runUntilIdle();
  late.count = 3;
  fcsd->parityEventIs(late.key, late);
  host.runUntilIdle();
  Strings parity;
  // The log also holds the life-cycle entries from startAgent, so the parity entries are picked
  // out first.
  for (auto const& h : hooks)
    if (h.find("handleParityEvent") != std::string::npos) parity.push_back(h);
  // Two changes before one pass make one call.
  EXPECT_EQ(parity, (Strings{"Dummy:handleParityEvent 1/3361/2", "Dummy:handleParityEvent 2/8046/7",
                             "Dummy:handleParityEvent 2/8046/7"}));

  // Without parity notification an agent is not told.
  hooks.clear();
  auto quiet = host.createAgent("Test::DummyFeatureAgent", "Quiet");
  host.startAgent(quiet);
  late.count = 4;
  fcsd->parityEventIs(late.key, late);
  host.runUntilIdle();
  EXPECT_FALSE(quiet->parityEventSmInitialized());
  // The first agent still listens and may log this change, so only entries with the "Quiet" prefix
  // are ruled out.
  for (auto const& h : hooks) EXPECT_EQ(h.find("Quiet:handleParityEvent"), std::string::npos) << h;
  fcsd->parityEventDelAll();
}

TEST_F(FeatureAgentBaseTest, ModulesPresentBeforeNotificationsAreDeliveredWhenTheyAreSwitchedOn) {
  host.insertModule(2, 2);
  auto agent = host.createAgent("Test::DummyFeatureAgent", "Dummy");
  host.startAgent(agent);
  // Module 2 was inserted before the agent existed; it is delivered when doAgentActive switches
  // notification on.
  EXPECT_EQ(hooks.back(), "Dummy:postHandleModuleInsertion 2 model 2");
  hooks.clear();
  agent->modNotificationIs(false);
  host.insertModule(4, 10);
  EXPECT_TRUE(hooks.empty()) << "no chip hook while notifications are off";
  agent->modNotificationIs(true);
  host.runUntilIdle();
  // Only module 4 appears: switching on again delivers what arrived in the meantime and does not
  // repeat module 2.
  EXPECT_EQ(hooks, (Strings{"Dummy:preHandleModuleInsertion 4 cop4", "Dummy:handleModule 4 in",
                            "Dummy:postHandleModuleInsertion 4 model 10"}));
}

TEST_F(FeatureAgentBaseTest, ActivationWaitsForTheSystemStatusAndASubAgentRunsItsOwnLifeCycle) {
  DummyFeatureAgent::startSub = true;
  // With the system status not initialized, the agent gets as far as completing its mounts and
  // waits there; setting it to true below releases doAgentActive.
  host.sysStatus()->initializedIs(false);
  auto agent = host.createAgent("Test::DummyFeatureAgent", "Dummy");
  host.startAgent(agent);
  EXPECT_EQ(hooks.back(), "Dummy:agentMountsCompleteIs 1");
  EXPECT_FALSE(agent->running());
  host.sysStatus()->initializedIs(true);
  host.runUntilIdle();
  // The sub-agent is initialized inside its parent's doAgentActive, yet its first hook follows the
  // parent's doUpdateWarm, so the two life cycles do not interleave.
  EXPECT_EQ(hooks, (Strings{"Dummy:doAgentInit", "Dummy:doAgentMountsComplete 0",
                            "Dummy:agentMountsCompleteIs 1", "Dummy:doAgentActive", "Dummy:doUpdateWarm",
                            "sub:doAgentInit", "sub:doAgentMountsComplete 0", "sub:agentMountsCompleteIs 1",
                            "sub:doAgentActive", "sub:doUpdateWarm"}));
  auto const sub = Qit::Ptr<KeldaCentral::FeatureAgentBase>(
      dynamic_cast<KeldaCentral::FeatureAgentBase*>(host.agentDir()->entityRef("sub").ptr()));
  ASSERT_TRUE(sub);
  // The sub-agent did not mount the port-channel hardware configuration its parent mounted.
  EXPECT_TRUE(agent->hwLagConfig());
  EXPECT_FALSE(sub->hwLagConfig());
}

TEST_F(FeatureAgentBaseTest, AFailedMountReachesTheAgentAndStopsItsLifeCycle) {
  host.entityManager()->mountFailureIs("bridging/config", true);
  auto agent = host.createAgent("Test::DummyFeatureAgent", "Dummy");
  // The assertion fires in the agent's own doAgentMountsComplete, so agentMountsCompleteIs is
  // never logged.
  EXPECT_QIT_ASSERT(host.startAgent(agent), "status == Hivedb::mountSuccess_");
  EXPECT_EQ(hooks, (Strings{"Dummy:doAgentInit", "Dummy:doAgentMountsComplete 2"}));
  // Draining the loop shows that no pending work resumes the life cycle afterwards.
  host.runUntilIdle();
  EXPECT_FALSE(agent->agentMountsComplete());
  EXPECT_FALSE(agent->running());
}

TEST_F(FeatureAgentBaseTest, SharedEntitiesAreKeptByNameForEveryAgent) {
  auto a = host.createAgent("Test::DummyFeatureAgent", "A");
  auto b = host.createAgent("Test::DummyFeatureAgent", "B");
  auto made = a->sharedEntityIs("macTables", "Qit::Dir");
  ASSERT_TRUE(made);
  EXPECT_EQ(b->sharedEntity("macTables"), made);
  EXPECT_EQ(b->sharedEntityIs("macTables", "Qit::Dir"), made);
  // An existing name is returned only for the type it was made with; asking for another type
  // throws and does not replace the entity.
  EXPECT_THROW(b->sharedEntityIs("macTables", "Stage::Status"), Qit::NameInUseException);
  EXPECT_FALSE(a->sharedEntity("none"));
}

TEST_F(FeatureAgentBaseTest, CommonDataLookupsOfMissingKeysGiveTheDefaultsAndInsertNothing) {
  auto* fcsd = host.fcsd();
  Nexo::IntfId eth("Ethernet9");
  EXPECT_EQ(fcsd->keldaIntfToPortId(eth), KeldaCentral::KeldaPortId(64, 1023));
  EXPECT_EQ(static_cast<Qit::I32>(fcsd->keldaIntfToLag(eth)), -1);
  EXPECT_EQ(static_cast<Qit::U16>(fcsd->keldaIntfToVirtualPortNative(eth)), 0xffff);
  EXPECT_TRUE(fcsd->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(7)).empty());
  EXPECT_EQ(fcsd->modInfoCache(KeldaCentral::ModId(3)), KeldaCentral::ModuleInfo());
  // The lookups above must not have created entries. The sizes are unsigned, so a zero sum stands
  // for five empty collections.
  EXPECT_EQ(fcsd->keldaIntfToPortIdSize() + fcsd->keldaIntfToLagSize() +
                fcsd->keldaIntfToVirtualPortNativeSize() + fcsd->keldaVirtualPortToIntfSize() +
                fcsd->modInfoCacheSize(),
            0u);
  // One portIs call fills both directions, interface to port id and port back to interface.
  host.portIs(eth, 2, 17);
  EXPECT_EQ(fcsd->keldaIntfToPortId(eth), KeldaCentral::KeldaPortId(2, 17));
  EXPECT_EQ(fcsd->keldaLogicalPortIdToIntf(KeldaCentral::KeldaModPort(2, 17)), eth);
}

TEST_F(FeatureAgentBaseTest, TheLagHelperManagesThePortChannelsTheCommonDataKnows) {
  auto a = host.createAgent("Test::DummyFeatureAgent", "A");
  EXPECT_FALSE(a->lagHelper());
  Qit::Ptr<KeldaCentral::FeatureAgentLagHelper> helper =
      new KeldaCentral::FeatureAgentLagHelper(a->kcls(), a->fcsd(), a.ptr());
  // An interface counts as managed once the common data has a lag for it: Port-Channel5 gets one
  // here, Port-Channel6 does not.
  host.fcsd()->keldaIntfToLagIs(Nexo::IntfId("Port-Channel5"), KeldaCentral::KeldaLag(5));
  EXPECT_TRUE(helper->isIntfManaged(Nexo::IntfId("Port-Channel5")));
  EXPECT_FALSE(helper->isIntfManaged(Nexo::IntfId("Port-Channel6")));
  EXPECT_EQ(helper->agent(), a.ptr());
}

// The chip layer's port-channel transition reaches the agents that listen for them, and only while they
// do.
TEST_F(FeatureAgentBaseTest, PortChannelTransitionsReachOnlyTheAgentsThatListen) {
  auto a = host.createAgent("Test::DummyFeatureAgent", "A");
  auto b = host.createAgent("Test::DummyFeatureAgent", "B");
  b->lagNotificationIs(true);
  KeldaCentral::KeldaPortList one;
  one.port.push_back(KeldaCentral::KeldaPortId(1, 4));
  KeldaCentral::KeldaPortList two = one;
  two.port.push_back(KeldaCentral::KeldaPortId(2, 4));
  hooks.clear();
  KeldaCentral::reportLagTransition(Nexo::IntfId("Port-Channel5"), KeldaCentral::KeldaLag(5), one,
                                    KeldaCentral::KeldaLag(7), two);
  // No loop pass is run in between, so the transition is delivered inside reportLagTransition. The
  // agents were never started either; listening is enough.
  EXPECT_EQ(hooks, Strings{"B:handleLagTransition Port-Channel5 5/1 7/2"});
  b->lagNotificationIs(false);
  hooks.clear();
  KeldaCentral::reportLagTransition(Nexo::IntfId("Port-Channel5"), KeldaCentral::KeldaLag(7), two,
                                    KeldaCentral::KeldaLag(5), one);
  EXPECT_TRUE(hooks.empty());
}

TEST_F(FeatureAgentBaseTest, ModuleOffsetsReadZeroWhenAbsent) {
  auto a = host.createAgent("Test::DummyFeatureAgent", "A");
  EXPECT_EQ(a->modOffset(5), 0);
  a->modOffsetIs(5, 2);
  EXPECT_EQ(a->modOffset(5), 2);
  // A stored 0 and an absent offset both read as 0, so membership is checked through the iterator.
  EXPECT_TRUE(a->modOffsetIteratorConst().isMemberOf(5));
  a->modOffsetDel(5);
  EXPECT_FALSE(a->modOffsetIteratorConst().isMemberOf(5));
}

}  // namespace
