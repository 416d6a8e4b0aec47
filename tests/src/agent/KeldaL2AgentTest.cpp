// The top agent through its life cycle as the host drives it: mounts and trace file, notifications after
// the three agents' mounts, activation and the sub-agents' start, chip hooks, warm state and stages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "AgentBase/Cell.h"
#include "AgentWorld.h"
#include "Blinklog/Blinklog.h"
#include "Hivedb/MountGroup.h"
#include "Qit/ActivityManager.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "agent/KeldaL2AgentFaces.h"
#include "support/ExpectAssert.h"

using KeldaTest::AgentWorld;
using KeldaTest::subAgentCalls;

namespace {

// Despite its name, the prefix may stand anywhere in an entry: "Module" finds
// "multicast:preHandleModuleInsertion 3". The entries keep the order in which they were logged,
// which the hook test relies on.
std::vector<std::string> callsOf(std::string const& prefix) {
  std::vector<std::string> v;
  for (auto const& c : subAgentCalls)
    if (c.find(prefix) != std::string::npos) v.push_back(c);
  return v;
}

}  // namespace

TEST(KeldaL2Agent, declaresItsSixteenMountsInOrder) {
  AgentWorld w;
  // Cell 7 rather than 1, so that a path with a fixed cell number in it would not match the
  // expected list.
  Cell::cellIdIs(7);
  auto agent = w.createAgent();
  agent->cellPathIs("cell/7");
  agent->agentHivedbNameIs("KeldaL2");
  auto group = Hivedb::MountGroup::mountGroupIs(w.host.entityManager());
  agent->doAgentInit(group);
  // The cell id is shared by the whole process, so it goes back to 1 as soon as the init has used
  // it.
  Cell::cellIdIs(1);

  std::vector<Hivedb::Mount> const expected = {
      {"hardware/ozo/parity/slice", "Qit::Dir", "ri"},
      {"bridging/config", "Bridging::Config", "r"},
      {"cell/7/agent/commandRequest/config/keldaL2", "Qit::Dir", "ri"},
      {"cell/7/agent/commandRequest/status/keldaL2", "Agent::AgentCommandRequestStatus", "wi"},
      {"hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir", "Qit::Dir", "ri"},
      {"hardware/kelda/centralStatus/feature/l2/flowL2McastStatus", "KeldaL2::FlowL2McastStatus", "w"},
      {"mlag/status", "Mlag::Status", "r"},
      {"cell/7/stage/boot/config/inputDir/KeldaL2", "Stage::AgentConfig", "wcf"},
      {"cell/7/stage/boot/progress", "Stage::ProgressDir", "r"},
      {"cell/7/stage/boot/status", "Stage::Status", "r"},
      {"bridging/stormcontrol/status/slice", "Qit::Dir", "ri"},
      {"bridging/stormcontrol/status/all", "Bridging::StormControl::AllStatus", "cw"},
      {"bridging/stormcontrol/config", "Bridging::StormControl::Config", "r"},
      {"hardware/kelda/globalStatus*/keldalag/tableMgrDir/sourceTrunkMap*/KeldaL2",
       "KeldaCentral::PortTabWriteRequestDir", "cw"},
      {"cell/7/fatalError/config/request/KeldaL2", "Stage::FatalError", "fcw"},
      {"hardware/capacity/status/l2", "OzoCapacity::TableCapacity", "w"},
  };
  // Vectors compare position by position, so a mount that is moved, added or given other flags in
  // doAgentInit fails here. Flags are compared as text: "cw" and "wc" would differ.
  EXPECT_EQ(group->mounts(), expected);
  EXPECT_TRUE(Qit::ActivityFacility::activityManagerConfig()->useEpoll());
}

TEST(KeldaL2Agent, namesItsTraceFileFromTheEnvironment) {
  AgentWorld w;
  // The process id in the directory name keeps test processes that run at the same time out of
  // each other's files.
  std::string const dir =
      std::filesystem::temp_directory_path() / ("keldal2-blg-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string const pid = std::to_string(getpid());
  struct Case {
    bool disable;
    bool logDir;
    std::string file;  // "" : no trace file
  } const cases[] = {
      {true, false, ""},
      {true, true, ""},
      {false, false, "/tmp/KeldaL2-" + pid + ".blg"},
      {false, true, dir + "/KeldaL2.blg"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    // Both variables are set or removed in every pass, so a case depends neither on the one before
    // it nor on AgentWorld, which sets BLINKLOG_DISABLE when it is built.
    c.disable ? setenv("BLINKLOG_DISABLE", "", 1) : unsetenv("BLINKLOG_DISABLE");
    c.logDir ? setenv("BLINKLOGDIR", dir.c_str(), 1) : unsetenv("BLINKLOGDIR");
    auto agent = KeldaL2::keldaL2AgentFactory("KeldaL2");
    agent->agentHivedbNameIs("KeldaL2");
    auto group = Hivedb::MountGroup::mountGroupIs(w.host.entityManager());
    agent->doAgentInit(group);
    // Without a log directory the name carries the process id, for example /tmp/KeldaL2-4711.blg
    // for process 4711. With one, the file is plainly KeldaL2.blg in that directory. When
    // disabled, the log directory makes no difference.
    EXPECT_EQ(Blinklog::isOpen() ? Blinklog::fileName() : std::string(), c.file);
    EXPECT_EQ(group->mounts().size(), 16u);
    // The trace file is open for the whole process, so it has to be closed before the next case
    // can show which file its own init opens.
    if (Blinklog::isOpen()) {
      Blinklog::close();
      std::remove(c.file.c_str());
    }
  }
  // AgentWorld removes only BLINKLOG_DISABLE when it goes, so this variable is cleaned up here.
  unsetenv("BLINKLOGDIR");
  std::filesystem::remove_all(dir);
}

TEST(KeldaL2Agent, requiresItsMountsToSucceed) {
  AgentWorld w;
  auto agent = w.createAgent();
  // A failed mount is not reported back to the caller: the hook asserts on it, so the agent never
  // goes on without its records.
  EXPECT_QIT_ASSERT(agent->doAgentMountsComplete(Hivedb::mountFailure_, w.host.entityManager()),
                    "mountStatus == Hivedb::mountSuccess_");
}

TEST(KeldaL2Agent, switchesNotificationsOnWhenTheThirdOfTheThreeMountsCompletes) {
  // 0: the top agent's own mounts, 1: the unicast sub-agent's, 2: the multicast sub-agent's.
  std::vector<int> order = {0, 1, 2};
  // The list starts sorted and next_permutation returns false after the last order, so the body
  // sees all 3! = 6 orders. Testing the condition first would skip the order 0, 1, 2.
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    // A new world and agent for each order, since the flags of the last pass would otherwise still
    // be set.
    AgentWorld w;
    Qit::CapturingTraceSink sink;
    // The message counted below is traced at level 5, so that level must be on before the agent
    // runs. It is switched off again at the end of the pass.
    Qit::TraceHandle::levelIs("KeldaL2Agent", 5, true);
    auto agent = w.createAgent();
    // The agent is not started here, so nothing has made its sub-agents. The unicast one is put in
    // by hand because the parity notification checked below is switched on there.
    agent->unicastAgentIs(Qit::Ptr<KeldaL2::UnicastAgentBase>(dynamic_cast<KeldaL2::UnicastAgentBase*>(
        w.host.agentDir()->entityIs("unicast", "KeldaL2::UnicastAgent").ptr())));
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Checked before each flag is set, thus also with two of the three in place: no pair of
      // flags may be enough, whichever arrives last.
      EXPECT_FALSE(agent->modNotification());
      EXPECT_FALSE(agent->moduleSm());
      switch (order[i]) {
        case 0:
          agent->agentMountsCompleteIs(true);
          break;
        case 1:
          agent->unicastAgentMountsCompleteIs(true);
          break;
        case 2:
          agent->multicastAgentMountsCompleteIs(true);
          break;
      }
    }
    EXPECT_TRUE(agent->modNotification());
    EXPECT_TRUE(agent->moduleSm());
    EXPECT_TRUE(agent->unicastAgent()->parityNotification());
    // A flag set again to the value it has does nothing.
    agent->unicastAgentMountsCompleteIs(true);
    agent->agentMountsCompleteIs(true);
    auto traces = sink.messages("KeldaL2Agent");
    // Five flag settings in all, but one message: the switch-on runs on the third and is not
    // repeated by the two that change nothing.
    EXPECT_EQ(std::count(traces.begin(), traces.end(),
                         "maybeEnableNotifications Enable mod and parity notifications"),
              1);
    Qit::TraceHandle::levelIs("KeldaL2Agent", 5, false);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(KeldaL2Agent, activationBuildsTheSharedPartsAndStartsBothSubAgents) {
  AgentWorld w;
  // A size of our own choosing, so that the group limit read after activation can be traced to
  // this record.
  w.host.sysStatus()->l2McTableSizeIs(4096);
  auto trunkRequests =
      Qit::Ptr<KeldaCentral::PortTabWriteRequestDir>(new KeldaCentral::PortTabWriteRequestDir("KeldaL2"));
  // One request is left in the directory as if from an earlier run; activation is expected to
  // empty it, which the size of 0 shows further down.
  trunkRequests->requestIs(KeldaCentral::PortTabWriteRequestKey(3, 3, 5, 1), 1);
  // The agent's mount for this directory is a pattern with asterisks. The entity must be in place
  // under a concrete path before the start, because activation looks it up there.
  w.host.entityManager()->entityIs("hardware/kelda/globalStatus/keldalag/tableMgrDir/sourceTrunkMap/KeldaL2",
                                   trunkRequests);
  auto agent = w.startAgent();

  EXPECT_EQ(KeldaL2::MaxL2MulticastGroupsAll(), 4096u);
  // The mounted records are resolved; the pattern mount's entity is fetched by its concrete path.
  EXPECT_TRUE(agent->bridgingConfig());
  EXPECT_TRUE(agent->mlagStatus());
  EXPECT_TRUE(agent->fatalError());
  EXPECT_TRUE(agent->cliRequestDir());
  // The very directory placed above, not a new one made under the same path.
  EXPECT_EQ(agent->trunkMapTblMgr(), trunkRequests);
  EXPECT_EQ(trunkRequests->requestSize(), 0u);
  EXPECT_EQ(agent->intfVlanIdData()->name(), "ozoIntfVlanIdData");
  EXPECT_EQ(agent->intfVlanIdData()->table()->name(), "intfVlanIdTbl");
  EXPECT_EQ(agent->timerWheel()->clock().ptr(), Qit::activityManager()->clock());
  EXPECT_EQ(agent->timerWheel()->tickMsecs(), 10u);
  // The request machine must write to the status record that the agent mounted, or its answers
  // would end up where nobody reads them.
  EXPECT_EQ(agent->cliRequestDirSm()->status(), agent->cliRequestStatus());
  // The MAC address state machine "macHelper" on the agent's timer wheel, common data and staging records.
  ASSERT_TRUE(agent->keldaMacAddrSmHelper());
  EXPECT_EQ(agent->keldaMacAddrSmHelper()->name(), "macHelper");
  // From here on most checks compare pointers: the machines have to work on the agent's own wheel
  // and records, and an equal copy would not see later changes.
  EXPECT_EQ(agent->keldaMacAddrSmHelper()->timerWheel(), agent->timerWheel());
  EXPECT_EQ(agent->keldaMacAddrSmHelper()->fcsd(), agent->fcsd());
  EXPECT_EQ(agent->keldaMacAddrSmHelper()->l2xStagingConfig(), agent->l2xStagingConfig());
  // The forwarding library's storm-control drop and parity machines, over their inputs.
  ASSERT_TRUE(agent->stormControlDropSm() && agent->ozoParitySm());
  EXPECT_EQ(agent->stormControlDropSm()->stormControlStatusDir(), agent->stormControlStatusDir());
  EXPECT_EQ(agent->stormControlDropSm()->stormControlAllStatus(), agent->stormControlAllStatus());
  EXPECT_EQ(agent->stormControlDropSm()->stormControlConfig(), agent->stormControlConfig());
  EXPECT_EQ(agent->ozoParitySm()->fcsd().ptr(), agent->fcsd().ptr());
  EXPECT_EQ(agent->ozoParitySm()->parityEventStatusDir(), agent->parityEventStatusDir());
  EXPECT_TRUE(agent->parityEventStatusDir());
  // The debug-command dispatcher, registered on the request machine.
  ASSERT_TRUE(agent->cliCallback());
  EXPECT_EQ(agent->cliRequestDirSm()->agentCommandCallback(), agent->cliCallback());
  EXPECT_EQ(agent->cliCallback()->name(), "keldaL2Cli");
  EXPECT_EQ(agent->cliCallback()->commandType(), "keldaL2");
  EXPECT_EQ(agent->cliCallback()->l2Agent(), agent.ptr());
  // The capacity machine, last: on the activity manager's clock, with the capacity record, the common data
  // and the agent.
  ASSERT_TRUE(agent->l2CapacitySm());
  EXPECT_EQ(agent->l2CapacitySm()->clock().ptr(), Qit::activityManager()->clock());
  EXPECT_EQ(agent->l2CapacitySm()->capacityStatus(), agent->l2CapacityStatus());
  EXPECT_TRUE(agent->l2CapacityStatus());
  EXPECT_EQ(agent->l2CapacitySm()->agent(), agent.ptr());
  EXPECT_EQ(agent->l2CapacitySm()->fcsd(), agent->fcsd());

  // The shared-memory tables: the published one with its collection size, the two the agent reads.
  auto const& quillMounts = QitQuill::tableStore(w.host.entityManager())->mounts;
  // Stops the test if the count is wrong, since the lines below index the list directly.
  ASSERT_EQ(quillMounts.size(), 3u);
  EXPECT_EQ(quillMounts[0].path, "keldaL2/mcastMacAddrStatus");
  EXPECT_EQ(quillMounts[0].info.mode(), 0u);
  // Only the published table is checked for a collection size.
  EXPECT_EQ(quillMounts[0].info.collectionInfo(),
            (std::vector<QitQuill::CollectionInfo>{QitQuill::CollectionInfo("mcastMacAddr", 32768)}));
  EXPECT_EQ(quillMounts[1].path, "vfi/mcastMacAddrStatus");
  EXPECT_EQ(quillMounts[1].info.mode(), 1u);
  EXPECT_EQ(quillMounts[2].path, "vfi/modMcIdToPortBitmapDir");
  EXPECT_EQ(quillMounts[2].typeName, "KeldaL2::ModMcIdToPortBitmapDir");
  EXPECT_EQ(quillMounts[2].info.mode(), 2u);

  // Boot stages: the two done, the two reconcile stages awaited.
  for (char const* s : {"HardwareAgent", "FeatureAgent"})
    EXPECT_TRUE(w.host.stageCompleted("boot", s, "KeldaL2")) << s;
  for (char const* s : {"L2MacAddrSmReconcile", "L2McastSmReconcile"}) {
    EXPECT_TRUE(w.host.stageAwaited("boot", s, "KeldaL2")) << s;
    EXPECT_FALSE(w.host.stageCompleted("boot", s, "KeldaL2")) << s;
  }

  // Both sub-agents: made in the agent directory, given their inputs, started under the top agent's name;
  // their mounts have completed, so notifications are on.
  auto* u = w.unicast(*agent);
  auto* m = w.multicast(*agent);
  ASSERT_TRUE(u && m);
  EXPECT_EQ(w.host.agentDir()->entityRef("unicast").ptr(), u);
  EXPECT_EQ(u->l2Agent, agent.ptr());
  EXPECT_EQ(m->l2Agent, agent.ptr());
  EXPECT_EQ(u->trunkMapTblMgr, trunkRequests);
  EXPECT_EQ(u->bridgingConfig, agent->bridgingConfig());
  // Asserted first because two null pointers would also compare equal, and the four checks that
  // follow would then pass without proving anything.
  ASSERT_TRUE(agent->mcastMacAddrStatus() && agent->vfiMcastMacAddrStatus());
  EXPECT_EQ(u->mcastMacAddrStatus, agent->mcastMacAddrStatus());
  EXPECT_EQ(m->mcastMacAddrStatus, agent->mcastMacAddrStatus());
  EXPECT_EQ(u->vfiMcastMacAddrStatus, agent->vfiMcastMacAddrStatus());
  EXPECT_EQ(m->vfiMcastMacAddrStatus, agent->vfiMcastMacAddrStatus());
  EXPECT_EQ(m->mlagStatus, agent->mlagStatus());
  EXPECT_EQ(u->intfVlanIdData, agent->intfVlanIdData());
  EXPECT_EQ(m->timerWheel, agent->timerWheel());
  EXPECT_EQ(m->l2mcStagingConfig, agent->l2mcStagingConfig());
  EXPECT_EQ(m->l2StagingStatus, agent->l2StagingStatus());
  // Both are cast to their common base so that one loop can check what the top agent passes on to
  // either: its own Hivedb name, not the sub-agent's, and the same entity manager.
  for (KeldaCentral::FeatureAgentBase* s :
       {static_cast<KeldaCentral::FeatureAgentBase*>(u), static_cast<KeldaCentral::FeatureAgentBase*>(m)}) {
    EXPECT_EQ(s->agentHivedbName(), "KeldaL2");
    EXPECT_EQ(s->entityManager(), w.host.entityManager());
    EXPECT_TRUE(s->initialized());
    EXPECT_TRUE(s->running());
  }
  EXPECT_TRUE(agent->l2StagingSm());
  EXPECT_TRUE(agent->unicastAgentMountsComplete() && agent->multicastAgentMountsComplete());
  EXPECT_TRUE(agent->modNotification());
  EXPECT_TRUE(u->parityNotification());
}

TEST(KeldaL2Agent, activationNeedsAnInitialisedSystemStatusAndSetsTheGroupLimitOncePerProcess) {
  AgentWorld w;
  auto agent = w.createAgent();
  // The entity manager is all that is given before activation is called directly, without the
  // host, so that the assertion comes straight back to the test.
  agent->entityManagerIs(w.host.entityManager());
  w.host.sysStatus()->initializedIs(false);
  EXPECT_QIT_ASSERT(agent->doAgentActive(), "sysStatus()->initialized()");

  w.host.sysStatus()->initializedIs(true);
  // Plays an earlier activation in this process: with a limit already set, the next activation
  // asserts instead of replacing it. The status has to be initialised by now, or the first
  // assertion would hide this one. AgentWorld clears the limit at the end.
  KeldaL2::MaxL2MulticastGroupsAllIs(16);
  EXPECT_QIT_ASSERT(agent->doAgentActive(), "!multicastGroupIdMax");
}

TEST(KeldaL2Agent, passesEveryChipHookToTheMulticastSideFirst) {
  AgentWorld w;
  auto agent = w.startAgent();
  // The start has already logged calls of its own; only those made by the three steps below should
  // count.
  subAgentCalls.clear();
  w.host.insertModule(3, 5);
  w.host.modulesComplete();
  w.host.removeModule(3);
  // Both sides finish their "pre" hook before either gets its "post" hook, and within each step
  // multicast comes first. The completion step has a single hook and no module number.
  EXPECT_EQ(callsOf("Module"), (std::vector<std::string>{
                                   "multicast:preHandleModuleInsertion 3",
                                   "unicast:preHandleModuleInsertion 3",
                                   "multicast:postHandleModuleInsertion 3",
                                   "unicast:postHandleModuleInsertion 3",
                                   "multicast:processModuleComplete",
                                   "unicast:processModuleComplete",
                                   "multicast:preHandleModuleDeletion 3",
                                   "unicast:preHandleModuleDeletion 3",
                                   "multicast:postHandleModuleDeletion 3",
                                   "unicast:postHandleModuleDeletion 3",
                               }));
}

TEST(KeldaL2Agent, setsWarmOnAllThreeOnlyWhenAllThreeAreRunning) {
  // Logs each change of the warm attribute with the agent's name, so that the order across the
  // three agents can be checked and not just the final values. The log is borrowed and must
  // outlive the watcher.
  struct WarmLog : AgentBase::CAgent::NotifieeConst {
    WarmLog(Qit::Ptr<AgentBase::CAgent const> const& a, std::vector<std::string>* log) : log_(log) {
      // Registers the watcher in the constructor body, when log_ is already set and a notification
      // can be written down.
      notifierIs(a);
    }
    void onWarm() override {
      log_->push_back(std::string(notifier()->name()) + (notifier()->warm() ? " warm" : " cold"));
    }
    std::vector<std::string>* log_;
  };
  struct Case {
    bool top, unicast, multicast;
  };
  // All three running, each one missing in turn, and none running.
  for (Case c : {Case{true, true, true}, Case{true, true, false}, Case{true, false, true},
                 Case{false, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(std::to_string(c.top) + std::to_string(c.unicast) + std::to_string(c.multicast));
    AgentWorld w;
    auto agent = w.startAgent();
    std::vector<std::string> log;
    // Holds the watchers alive through the update; without an owner they would be gone before the
    // first notification.
    std::vector<Qit::Ptr<WarmLog>> watches;
    for (AgentBase::CAgent* a :
         {static_cast<AgentBase::CAgent*>(agent.ptr()), static_cast<AgentBase::CAgent*>(w.unicast(*agent)),
          static_cast<AgentBase::CAgent*>(w.multicast(*agent))})
      watches.push_back(new WarmLog(a, &log));
    bool const allRunning = c.top && c.unicast && c.multicast;
    // The opposite of the expected decision, so that the decision shows.
    agent->warmIs(!allRunning);
    // Setting the opposite value may itself notify and leave an entry, which must not be mistaken
    // for one made by doUpdateWarm.
    log.clear();
    // The flags are set after the start, because starting has already put all three agents into
    // the running state.
    agent->runningIs(c.top);
    w.unicast(*agent)->runningIs(c.unicast);
    w.multicast(*agent)->runningIs(c.multicast);
    agent->doUpdateWarm();
    // The sub-agents turn warm before the top agent, so whoever sees the top agent warm finds the
    // other two warm as well. With multicast stopped, for example, the top agent starts this step
    // warm and logs just "KeldaL2 cold".
    if (allRunning)
      EXPECT_EQ(log, (std::vector<std::string>{"unicast warm", "multicast warm", "KeldaL2 warm"}));
    else
      EXPECT_EQ(log, (std::vector<std::string>{"KeldaL2 cold"}));  // the sub-agents' warm is left alone
    EXPECT_EQ(agent->warm(), allRunning);
  }
}

TEST(KeldaL2Agent, aColdStartCompletesBothReconcileStagesOnceTheHostLetsThemRun) {
  AgentWorld w;
  auto agent = w.startAgent();
  w.host.insertModule(0, 5);
  w.host.modulesComplete();  // the stand-ins report every module, on both records
  // This flag on the multicast record is set by the test itself. With the modules reported too,
  // what is still open is the host's stage start, as the next check shows for the MAC address
  // stage.
  agent->l2mcStagingConfig()->privateVlanLibSmInitDoneIs(true);
  EXPECT_FALSE(w.host.stageCompleted("boot", "L2MacAddrSmReconcile", "KeldaL2"));

  w.host.stageStart("boot", "L2MacAddrSmReconcile");
  EXPECT_TRUE(agent->l2StagingStatus()->l2xStagingComplete());
  EXPECT_TRUE(w.host.stageCompleted("boot", "L2MacAddrSmReconcile", "KeldaL2"));
  // Starting one stage must not complete the other, although the inputs of both are already there.
  EXPECT_FALSE(w.host.stageCompleted("boot", "L2McastSmReconcile", "KeldaL2"));

  w.host.stageStart("boot", "L2McastSmReconcile");
  EXPECT_TRUE(agent->l2StagingStatus()->l2mcStagingComplete());
  EXPECT_TRUE(w.host.stageCompleted("boot", "L2McastSmReconcile", "KeldaL2"));
}

TEST(KeldaL2Agent, aStageHookReleasesOnlyItsOwnRecord) {
  AgentWorld w;
  auto agent = w.startAgent();
  // Called directly instead of through the host, so that nothing but this one hook can have
  // changed the two records.
  agent->doStage("boot", "L2McastSmReconcile");
  EXPECT_TRUE(agent->l2mcStagingConfig()->allDepStagesComplete());
  EXPECT_FALSE(agent->l2xStagingConfig()->allDepStagesComplete());
  // "FeatureAgent" is a boot stage that the agent completes during activation, but it has no hook
  // here, so the name is refused like any unknown one.
  EXPECT_QIT_ASSERT(agent->doStage("boot", "FeatureAgent"), "unknown stage");
  // The stage class is checked as well: a known stage name is not enough outside "boot".
  EXPECT_QIT_ASSERT(agent->doStage("shutdown", "L2McastSmReconcile"), "stageClass == \"boot\"");
}

TEST(KeldaL2Agent, aFatalErrorRequestAsksTheHostForAReboot) {
  AgentWorld w;
  auto agent = w.startAgent();
  // The attribute must also be found by its name, for callers that hold the request only as text.
  EXPECT_EQ(KeldaL2::KeldaL2Agent::qitAttributeId("issueFatalErrorRebootRequest"),
            KeldaL2::KeldaL2Agent::AttrId::issueFatalErrorRebootRequest);
  agent->issueFatalErrorRebootRequest("parity storm");
  ASSERT_TRUE(agent->fatalError());
  EXPECT_EQ(agent->fatalError()->rebootReason(), "parity storm");
  EXPECT_EQ(agent->fatalError()->requestReboot(), Stage::FatalError::ResetMode(1));
}

TEST(KeldaL2Agent, theFactoryAndTheTypeMakeEqualAgents) {
  AgentWorld w;
  auto byFactory = KeldaL2::keldaL2AgentFactory("a");
  auto byType = Qit::QitType::newEntity("KeldaL2::KeldaL2Agent", "b", nullptr);
  auto* typed = dynamic_cast<KeldaL2::KeldaL2Agent*>(byType.ptr());
  ASSERT_TRUE(typed);
  // Raw pointers are enough here, since byFactory and byType own the agents until the test ends.
  // One loop holds both to the same initial state.
  for (KeldaL2::KeldaL2Agent* a : {byFactory.ptr(), typed}) {
    EXPECT_FALSE(a->modNotification());
    EXPECT_FALSE(a->l2xStagingConfig());
    EXPECT_FALSE(a->unicastAgent());
    EXPECT_FALSE(a->unicastAgentMountsComplete());
    EXPECT_EQ(a->fwkType()->name(), "KeldaL2::KeldaL2Agent");
  }
}

// A host reaches the agent through its faces: a feature agent that is not a top agent has none, and a face
// whose part is not there (no sub-agent yet, or a sub-agent that is not this plug-in's) is null rather
// than a face that reads nothing.
TEST(KeldaL2Agent, itsFacesAreThereOnlyForThePartsItHas) {
  AgentWorld w;
  // A null agent is allowed and gives no faces, so a caller may pass on a lookup result unchecked.
  EXPECT_EQ(KeldaL2::agentFaces(nullptr), nullptr);
  auto agent = w.createAgent();
  KeldaL2::AgentFaces* const faces = KeldaL2::agentFaces(agent.ptr());
  ASSERT_NE(faces, nullptr);
  // Asking again gives the same object, so the faces belong to the agent and are not made anew on
  // every call.
  EXPECT_EQ(KeldaL2::agentFaces(agent.ptr()), faces);
  // Run once before the start and once after it, because the same nulls have two different causes:
  // first there are no sub-agents, then there are some that are not the plug-in's own.
  auto check = [&](char const* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(faces->macTable(), nullptr);
    EXPECT_EQ(faces->library(), nullptr);
    EXPECT_EQ(faces->cmdRing(), nullptr);
    EXPECT_EQ(faces->mcastGroups(), nullptr);
    EXPECT_EQ(faces->egrMasks(), nullptr);
  };
  check("created");
  // Unlike the faces above, these can be asked before the start: they answer with an empty list,
  // no value and false.
  EXPECT_TRUE(faces->l2xStaged().empty());
  EXPECT_EQ(faces->l2xReference(), std::nullopt);
  EXPECT_FALSE(faces->flowPortGroupMachine());

  w.host.startAgent(agent);
  ASSERT_TRUE(w.unicast(*agent));
  EXPECT_EQ(KeldaL2::agentFaces(w.unicast(*agent)), nullptr);
  check("started with stand-in sub-agents");
}

// A restart in one process plays a new process: the group limit an activation set is cleared (in a
// simulated run), and clearing it unset is no fault.
TEST(KeldaL2Agent, theProcessStateClearsForAnotherActivation) {
  AgentWorld w;
  setenv("SIMULATION_VMID", "1", 1);
  // AgentWorld has just cleared the limit, so this call finds nothing to clear.
  EXPECT_NO_THROW(KeldaL2::processStateClear());
  KeldaL2::MaxL2MulticastGroupsAllIs(16);
  KeldaL2::processStateClear();
  unsetenv("SIMULATION_VMID");
  KeldaL2::MaxL2MulticastGroupsAllIs(32);
  // Reading 32 rather than 16 shows that the first limit is gone and a new one can be set.
  EXPECT_EQ(KeldaL2::MaxL2MulticastGroupsAll(), 32u);
}
