/*
 * Checks how command requests and stage starts reach an agent, and how cell paths are built. A
 * request placed in the directory is picked up by the directory machine, which connects to the
 * request's socket, hands the descriptor to the registered callback and notes the outcome in the
 * status record. The callbacks differ in who closes the descriptor and when, since that close ends
 * the client's read. Delivery comes on a later pass of the loop, so the tests run the host until
 * idle before they look at results.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AgentBase/AgentCommand.h"
#include "AgentBase/Cell.h"
#include "AgentBase/StagesHelper.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "support/TestHost.h"

namespace {

// A command dispatcher that answers "<command>!" and closes the descriptor.
class EchoCallback : public Agent::AgentCommandCallback {
 public:
  QIT_DECLARE(EchoCallback, Agent::AgentCommandCallback, "Test::EchoCallback", QIT_NO_ATTRS)
  EchoCallback(Qit::Name const& name, Qit::String8 const& type) : AgentCommandCallback(name, type) {}
  void handleCommand(unsigned int socket, Qit::String8 command) override {
    commands.push_back(command);
    std::string answer = command + "!";
    EXPECT_EQ(write(static_cast<int>(socket), answer.data(), answer.size()),
              static_cast<ssize_t>(answer.size()));
    // The close marks the end of the answer: the client reads until then, so no length or
    // terminator is sent.
    close(static_cast<int>(socket));
  }
  std::vector<std::string> commands;
};

// Members are initialised in this order, and dirPath already calls host.cellPath(), so host has to
// stay first. The machine starts without a callback; each test registers its own.
struct AgentCommandTest : ::testing::Test {
  KeldaTest::TestHost host;
  Qit::String8 dirPath = host.cellPath() + "/agent/commandRequest/config/keldaL2";
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("keldaL2");
  Qit::Ptr<Agent::AgentCommandRequestStatus> status = new Agent::AgentCommandRequestStatus("keldaL2");
  Qit::Ptr<EchoCallback> callback = new EchoCallback("keldaL2Cli", "keldaL2");
  Qit::Ptr<Agent::AgentCommandRequestDirSm> sm;

  AgentCommandTest() {
    host.entityManager()->entityIs(dirPath, dir);
    sm = Agent::AgentCommandRequestDirSm::AgentCommandRequestDirSmIs(nullptr, dir);
    sm->statusIs(status);
  }
};

TEST_F(AgentCommandTest, ARequestReachesTheCallbackWithAConnectedSocket) {
  sm->agentCommandCallbackIs(callback);
  EXPECT_EQ(host.command("keldaL2", "MACT_COUNT"), "MACT_COUNT!");
  EXPECT_EQ(host.command("keldaL2", "l2 status detail"), "l2 status detail!");
  EXPECT_EQ(host.command("other", "MACT_COUNT"), "") << "another command type is not this callback's";
  EXPECT_EQ(callback->commands, (std::vector<std::string>{"MACT_COUNT", "l2 status detail"}));
  // The client deleted each request once answered: the machine forgot them and trimmed their outcomes.
  EXPECT_EQ(dir->entitySize(), 0u);
  // Counts only requests still in the directory, so it is back to 0 although two were delivered.
  EXPECT_EQ(sm->requestsHandled(), 0u);
  EXPECT_EQ(status->requestStateSize(), 0u);
  host.runUntilIdle();
  EXPECT_EQ(callback->commands.size(), 2u) << "each request is handled once";
}

// Builds a request whose socket has no listener: the connection fails, the outcome is
// requestFailed and the callback never sees the command. No client deletes it either, so it stays
// in the directory until the test removes it.
Qit::Ptr<Agent::AgentCommandRequest> request(char const* name, char const* command) {
  Qit::Ptr<Agent::AgentCommandRequest> r = new Agent::AgentCommandRequest(name);
  r->commandTypeIs("keldaL2");
  r->commandIs(command);
  r->socketPathIs("@kelda-test-nobody-listens");
  return r;
}

TEST_F(AgentCommandTest, ARequestIsRememberedWhileInTheDirectoryAndANewOneOfItsNameIsHandledAgain) {
  sm->agentCommandCallbackIs(callback);
  dir->entityIs("r", Qit::Ptr<Qit::Entity>(request("r", "FIRST")));
  host.runUntilIdle();
  EXPECT_EQ(status->requestState("r"), Agent::requestFailed);
  EXPECT_EQ(sm->requestsHandled(), 1u);
  // With the outcome erased by hand, a second handling of the same request would show up as a new
  // entry.
  status->requestStateDel("r");
  sm->agentCommandCallbackIs(callback);  // a full review hands nothing out twice
  host.runUntilIdle();
  EXPECT_EQ(status->requestStateSize(), 0u);
  // Same name, different object: the machine must handle it afresh, yet it replaces the old one,
  // so the count below stays 1.
  dir->entityIs("r", Qit::Ptr<Qit::Entity>(request("r", "SECOND")));  // another request of that name
  host.runUntilIdle();
  EXPECT_EQ(status->requestState("r"), Agent::requestFailed);
  EXPECT_EQ(sm->requestsHandled(), 1u);
  dir->entityDel("r");
  host.runUntilIdle();
  EXPECT_EQ(sm->requestsHandled(), 0u);
  EXPECT_EQ(status->requestStateSize(), 0u);
  // Thousands of requests leave nothing behind once their clients delete them.
  for (int i = 0; i < 3000; ++i)
    EXPECT_EQ(host.command("keldaL2", "n" + std::to_string(i)), "n" + std::to_string(i) + "!");
  // Exactly the loop's 3000: FIRST and SECOND failed to connect and so never reached the callback.
  EXPECT_EQ(callback->commands.size(), 3000u);
  EXPECT_EQ(sm->requestsHandled(), 0u);
  EXPECT_EQ(status->requestStateSize(), 0u);
}

// Answers in two parts: the first at once, the rest after a timer, then closes.
class LateCallback : public Agent::AgentCommandCallback {
 public:
  QIT_DECLARE(LateCallback, Agent::AgentCommandCallback, "Test::LateCallback", QIT_NO_ATTRS)
  LateCallback(Qit::Name const& name, Qit::String8 const& type) : AgentCommandCallback(name, type) {}
  void handleCommand(unsigned int socket, Qit::String8 command) override {
    // Taking the socket makes this callback its owner; otherwise the machine would close it when
    // handleCommand returns, before the timer writes the rest.
    EXPECT_TRUE(Agent::takeCommandSocket(socket));
    EXPECT_FALSE(Agent::takeCommandSocket(socket + 1)) << "only the request in hand";
    timer_.fd = static_cast<int>(socket);
    timer_.rest = command + " rest";
    EXPECT_EQ(write(timer_.fd, "part;", 5), 5);
    timer_.timeMinIs(Qit::now() + 0.5);
  }

 private:
  // Finishes the answer when the clock reaches timeMin. It has room for one descriptor and one
  // text, so only one answer can be pending at a time.
  struct Rest : Qit::Clock::NotifieeConst {
    Rest() : NotifieeConst(Qit::activityManager()->clock()) {}
    void onTime() override {
      EXPECT_EQ(write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
      close(fd);
    }
    int fd = -1;
    std::string rest;
  } timer_;
};

TEST_F(AgentCommandTest, AnAnswerWrittenLaterIsReadUntilTheAgentClosesTheSocket) {
  Qit::Ptr<LateCallback> late = new LateCallback("late", "keldaL2");
  sm->agentCommandCallbackIs(late);
  // The clock moves only as the loop advances it, so the elapsed time can be compared exactly.
  Qit::Seconds const start = Qit::now();
  EXPECT_EQ(host.command("keldaL2", "MACT_COUNT"), "part;MACT_COUNT rest");
  EXPECT_DOUBLE_EQ(Qit::now() - start, 0.5) << "the loop ran on to the agent's timer, no further";
}

// Answers and leaves the descriptor open.
class OpenCallback : public Agent::AgentCommandCallback {
 public:
  QIT_DECLARE(OpenCallback, Agent::AgentCommandCallback, "Test::OpenCallback", QIT_NO_ATTRS)
  OpenCallback(Qit::Name const& name, Qit::String8 const& type) : AgentCommandCallback(name, type) {}
  void handleCommand(unsigned int socket, Qit::String8 command) override {
    EXPECT_EQ(write(static_cast<int>(socket), command.data(), command.size()),
              static_cast<ssize_t>(command.size()));
    if (command == "reopen") {
      // Closed, and the number reused for another file: that file is not the machine's to close.
      close(static_cast<int>(socket));
      // dup2 puts the kept file on the number just closed, so the machine finds a valid descriptor
      // there that is no longer its socket.
      reused = dup2(keep, static_cast<int>(socket));
    }
  }
  // To be set before "reopen" is sent; with -1 dup2 fails and reused stays negative.
  int keep = -1;
  int reused = -1;
};

TEST_F(AgentCommandTest, ADescriptorTheCallbackLeavesOpenIsClosedOnceItReturns) {
  Qit::Ptr<OpenCallback> open = new OpenCallback("open", "keldaL2");
  sm->agentCommandCallbackIs(open);
  Qit::Seconds const start = Qit::now();
  EXPECT_EQ(host.command("keldaL2", "MACT_ALL"), "MACT_ALL");
  EXPECT_EQ(Qit::now(), start) << "the answer ended when the callback returned, without waiting";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  open->keep = pipeFds[0];
  host.command("keldaL2", "reopen");
  ASSERT_GE(open->reused, 0);
  // F_GETFD gives -1 for a closed descriptor, so any other result shows the number is still in
  // use.
  EXPECT_NE(fcntl(open->reused, F_GETFD), -1) << "another file under the old number stays open";
  close(open->reused);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST_F(AgentCommandTest, RequestsWaitingBeforeRegistrationAndUnreachableRequesters) {
  Qit::Ptr<Agent::AgentCommandRequest> early = new Agent::AgentCommandRequest("early");
  early->commandTypeIs("keldaL2");
  early->commandIs("MCAST_COUNT");
  early->socketPathIs("@kelda-test-nobody-listens");
  dir->entityIs(early->name(), Qit::Ptr<Qit::Entity>(early));
  host.runUntilIdle();
  EXPECT_TRUE(status->requestStateSize() == 0) << "no callback yet";
  // Registering a callback also takes up requests that were already waiting in the directory.
  sm->agentCommandCallbackIs(callback);
  EXPECT_TRUE(callback->commands.empty()) << "delivery comes on a later pass";
  host.runUntilIdle();
  EXPECT_TRUE(callback->commands.empty());
  EXPECT_EQ(status->requestState("early"), Agent::requestFailed);
  // A failed request counts as handled too, so it is not tried again while it stays in the
  // directory.
  EXPECT_EQ(sm->requestsHandled(), 1u);
}

class StageAgent : public AgentBase::CAgent {
 public:
  QIT_DECLARE(StageAgent, AgentBase::CAgent, "Test::StageAgent", QIT_NO_ATTRS)
  StageAgent() : CAgent("stageAgent") {}
  // Joins class and stage, as in "shutdown/DmaDriverShutdown", so a test can check both with one
  // string.
  void doStage(Qit::String8 stageClass, Qit::String8 stage) override {
    stages.push_back(stageClass + "/" + stage);
  }
  std::vector<std::string> stages;
};

TEST(StagesHelper, StageStartsReachTheAgentOncePerStartOnALaterPass) {
  KeldaTest::TestHost host;
  Qit::Ptr<Stage::ProgressDir> progress = new Stage::ProgressDir("progress");
  Qit::Ptr<Stage::AgentConfig> config = new Stage::AgentConfig("KeldaL2");
  Qit::Ptr<StageAgent> agent = new StageAgent;
  Qit::Ptr<AgentBase::StagesHelper> helper =
      new AgentBase::StagesHelper("shutdown", new Stage::Status("status"), progress, config, agent.ptr());

  progress->progressIs("DmaDriverShutdown", Stage::inProgress);
  host.runUntilIdle();
  EXPECT_TRUE(agent->stages.empty()) << "not awaited yet";
  // The stage is already in progress here; waiting for it must still report that start, on the
  // next pass.
  helper->waitForStage("DmaDriverShutdown");
  EXPECT_TRUE(config->waitForStage("DmaDriverShutdown"));
  EXPECT_TRUE(agent->stages.empty()) << "never inside the caller";
  host.runUntilIdle();
  EXPECT_EQ(agent->stages, (std::vector<std::string>{"shutdown/DmaDriverShutdown"}));
  EXPECT_TRUE(helper->stageInProgress("DmaDriverShutdown"));
  EXPECT_FALSE(helper->stageInProgress("Other"));

  helper->doStageComplete("DmaDriverShutdown");
  EXPECT_TRUE(config->stageComplete("DmaDriverShutdown"));
  progress->progressIs("DmaDriverShutdown", Stage::complete);
  // Both changes come before the loop runs. Comparing states between passes would see inProgress
  // twice and miss the new start, but the agent must hear of it, making two calls in all.
  progress->progressIs("DmaDriverShutdown", Stage::inProgress);  // run again
  host.runUntilIdle();
  EXPECT_EQ(agent->stages.size(), 2u);

  // Without records (mounts that found nothing) the helper declares to itself and hears nothing.
  Qit::Ptr<AgentBase::StagesHelper> bare =
      new AgentBase::StagesHelper("boot", nullptr, nullptr, nullptr, agent.ptr());
  // With null records the wait is kept in the helper itself, and with no progress to read no stage
  // is ever in progress.
  bare->waitForStage("L2McastSmReconcile");
  bare->doStageComplete("L2McastSmReconcile");
  EXPECT_TRUE(bare->waitsForStage("L2McastSmReconcile"));
  EXPECT_FALSE(bare->stageInProgress("L2McastSmReconcile"));
}

TEST(Cell, PathsOfThisCellAndOfAnother) {
  // Sets the process's own cell to 1. A cell argument of 0 then means this cell and gives
  // "cell/1/...", while 2 names another cell outright and gives "cell/2/...".
  Cell::cellIdIs(1);
  EXPECT_EQ(Cell::path("stage/shutdown/progress", 0), "cell/1/stage/shutdown/progress");
  EXPECT_EQ(Cell::path("fatalError/config/request/KeldaL2", 2), "cell/2/fatalError/config/request/KeldaL2");
}

}  // namespace
