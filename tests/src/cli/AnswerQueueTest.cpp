// Debug answers never block the loop: what a requester's socket cannot take at once waits in a queue that
// the loop drains; a requester that stops reading, or answers that outgrow their bound, are dropped and
// logged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "CliWorld.h"
#include "Qit/ActivityManager.h"
#include "Qit/LogHandle.h"
#include "common/KeldaL2FdWrite.h"

namespace CliTest {
namespace {

using KeldaL2::answersWaiting;
using KeldaL2::writeAllFd;

// A requester: the agent writes on `agent`, the requester reads `reader`.
struct Requester {
  Requester() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    agent = fds[0];
    reader = fds[1];
    fcntl(reader, F_SETFL, O_NONBLOCK);
  }
  Requester(Requester const&) = delete;
  Requester& operator=(Requester const&) = delete;
  ~Requester() {
    if (agent >= 0) close(agent);
    close(reader);
  }
  // Reads at most `limit` bytes of what has arrived; false once the agent's side has ended the answer.
  bool read(std::size_t limit = std::string::npos) {
    char buf[65536];
    while (limit > 0) {
      ssize_t const n = ::read(reader, buf, std::min(sizeof buf, limit));
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EINTR;
      got.append(buf, static_cast<std::size_t>(n));
      limit -= std::min(limit, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Reads, running the loop between reads, until the answer ends.
  void readToEnd() {
    while (read()) Qit::activityManager()->runOnce();
  }
  void closeAgentSide() {
    close(agent);
    agent = -1;
  }
  int agent = -1;
  int reader = -1;
  std::string got;
};

std::size_t lines(std::string const& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> dropped(Qit::CapturingLogSink const& logs) {
  std::vector<std::string> out;
  for (auto const& r : logs.records)
    if (r.name == "KELDAL2_DEBUG_ANSWER_DROPPED") out.push_back(r.text);
  return out;
}

struct Tick : Qit::Clock::NotifieeConst {
  Tick() : NotifieeConst(Qit::activityManager()->clock()) {}
  void onTime() override { ++fired; }
  int fired = 0;
};

class BigTable : public CliWorld {
 protected:
  static constexpr std::size_t macs = 100000;
  BigTable() {
    auto const& shadow = helper->macTblShadow();
    for (std::size_t i = 0; i < macs; ++i) {
      shadow->addEntry(0x1, -1, HelperTest::mac(i), 10, Bridging::learnedDynamicMac,
                       KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 1), KeldaCentral::KeldaLag(),
                       KeldaL2::VxlanInfo(), -1, 0, true, false, true, Nexo::IntfId("Ethernet1"));
    }
  }
  // The table's answer holds a line per MAC between three header lines and two closing lines.
  static void expectWhole(std::string const& answer) {
    EXPECT_EQ(lines(answer), macs + 5);
    EXPECT_NE(answer.find("001c.7300.0000"), std::string::npos);
    EXPECT_NE(answer.find("001c.7301.869f"), std::string::npos) << "the last MAC, 99,999";
    EXPECT_TRUE(answer.ends_with("Number of entries : 100000\n"));
  }
};

TEST_F(BigTable, AHundredThousandMacsReachARequesterThatPausesWhileTheLoopRunsOn) {
  Qit::CapturingLogSink logs;
  Requester r;
  agent->cliCallback()->handleCommand(static_cast<unsigned>(r.agent), "MACT_ALL");
  r.closeAgentSide();  // as the request machine does once the dispatcher returns
  ASSERT_EQ(answersWaiting(), 1u) << "the dispatcher returned with most of the answer queued";

  // The requester reads nothing for 20 s: the loop runs on (a timer fires on time).
  Tick tick;
  tick.timeMinIs(host.now() + 5.0);
  host.advance(20.0);
  EXPECT_EQ(tick.fired, 1);
  // Then it reads a slice now and then, pausing 20 s after each: the answer comes whole, in order.
  for (int slice = 0; r.read(1 << 20); ++slice) {
    Qit::activityManager()->runOnce();
    if (slice % 4 == 0) host.advance(20.0);
  }
  expectWhole(r.got);
  EXPECT_EQ(answersWaiting(), 0u);
  EXPECT_TRUE(dropped(logs).empty());

  // Through the request machine, whose client reads while the loop runs: the same answer.
  Qit::String8 const dirPath = host.cellPath() + "/agent/commandRequest/config/keldaL2";
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("keldaL2");
  host.entityManager()->entityIs(dirPath, dir);
  auto sm = Agent::AgentCommandRequestDirSm::AgentCommandRequestDirSmIs(nullptr, dir);
  sm->agentCommandCallbackIs(agent->cliCallback());
  host.runUntilIdle();
  expectWhole(host.command("keldaL2", "MACT_ALL"));
}

TEST_F(BigTable, ARequesterThatStopsReadingIsDroppedAfterItsTimeAndTheLoopNeverWaits) {
  Qit::CapturingLogSink logs;
  Requester r;
  agent->cliCallback()->handleCommand(static_cast<unsigned>(r.agent), "MACT_ALL");
  ASSERT_EQ(answersWaiting(), 1u);
  r.read(100000);
  host.advance(KeldaL2::answerStallMax - 1.0);
  r.read();  // progress starts the requester's time again
  host.advance(KeldaL2::answerStallMax - 1.0);
  EXPECT_EQ(answersWaiting(), 1u);
  EXPECT_TRUE(dropped(logs).empty());
  host.advance(2.0);
  EXPECT_EQ(answersWaiting(), 0u);
  ASSERT_EQ(dropped(logs).size(), 1u);
  EXPECT_NE(dropped(logs)[0].find("dropped: its requester took nothing for 30 s;"), std::string::npos)
      << dropped(logs)[0];
  // The requester sees the answer end short, though the owner still holds its descriptor; what the owner
  // writes later is refused, not appended.
  r.readToEnd();
  EXPECT_LT(lines(r.got), macs + 5);
  EXPECT_FALSE(r.got.ends_with("Number of entries : 100000\n"));
  EXPECT_FALSE(writeAllFd(r.agent, "more\n"));
  EXPECT_FALSE(r.read());
}

// The queue keeps its own descriptor: the owner closes its number, which the next request gets again; the
// old answer drains whole, the new one goes to its own requester.
TEST(AnswerQueue, ANumberGivenAgainIsANewAnswerAndTheOldOneDrainsWhole) {
  Qit::ManualClockScope clock(100.0);
  std::string const first(3 << 20, 'a');
  Requester a;
  ASSERT_TRUE(writeAllFd(a.agent, first));
  ASSERT_TRUE(writeAllFd(a.agent, "end of a\n"));
  int const number = a.agent;
  a.closeAgentSide();
  Requester b;
  if (b.agent != number) {
    ASSERT_EQ(dup2(b.agent, number), number);
    close(b.agent);
    b.agent = number;
  }
  ASSERT_TRUE(writeAllFd(number, "b\n"));
  b.closeAgentSide();
  b.readToEnd();
  EXPECT_EQ(b.got, "b\n");
  a.readToEnd();
  EXPECT_TRUE(a.got == first + "end of a\n") << a.got.size() << " bytes";
  EXPECT_EQ(answersWaiting(), 0u);
}

// A requester that goes away (a socket or a pipe, whose full buffer never becomes writable again) ends its
// answer at once: the loop settles.
TEST(AnswerQueue, ARequesterThatGoesAwayEndsItsAnswer) {
  Qit::ManualClockScope clock(100.0);
  // A write to a pipe without a reader raises SIGPIPE, which the host ignores, as a daemon does.
  auto const previous = std::signal(SIGPIPE, SIG_IGN);
  std::string const big(1 << 20, 'x');
  Requester s;
  ASSERT_TRUE(writeAllFd(s.agent, big));
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  ASSERT_TRUE(writeAllFd(p[1], big));
  EXPECT_EQ(answersWaiting(), 2u);
  close(s.reader);
  s.reader = -1;
  close(p[0]);
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(answersWaiting(), 0u);
  EXPECT_FALSE(writeAllFd(s.agent, "x")) << "written straight again, and refused by the closed socket";
  close(p[1]);
  std::signal(SIGPIPE, previous);
}

TEST(AnswerQueue, AnswersPastTheirBoundsAreDroppedAndLogged) {
  Qit::ManualClockScope clock(100.0);
  Qit::CapturingLogSink logs;
  // Bytes: two large answers together would hold more than the bound.
  std::string const large(KeldaL2::answerBytesMax / 2 + (1 << 20), 'x');
  {
    Requester a, b;
    ASSERT_TRUE(writeAllFd(a.agent, large));
    EXPECT_FALSE(writeAllFd(b.agent, large));
    EXPECT_FALSE(writeAllFd(b.agent, "tail")) << "the rest of a dropped answer is refused";
    ASSERT_EQ(dropped(logs).size(), 1u);
    EXPECT_NE(dropped(logs)[0].find("the answers waiting would hold more than 67108864 bytes"),
              std::string::npos)
        << dropped(logs)[0];
    b.readToEnd();
    EXPECT_LT(b.got.size(), large.size());
    a.closeAgentSide();
    a.readToEnd();
    EXPECT_EQ(a.got.size(), large.size());
  }
  // Count: one more than the answers that may wait.
  logs.records.clear();
  std::vector<Requester> requesters(KeldaL2::answersMax + 1);
  std::string const chunk(1 << 20, 'y');
  for (std::size_t i = 0; i < KeldaL2::answersMax; ++i) ASSERT_TRUE(writeAllFd(requesters[i].agent, chunk));
  EXPECT_EQ(answersWaiting(), KeldaL2::answersMax);
  EXPECT_FALSE(writeAllFd(requesters.back().agent, chunk));
  ASSERT_EQ(dropped(logs).size(), 1u);
  EXPECT_NE(dropped(logs)[0].find("32 answers are waiting already"), std::string::npos) << dropped(logs)[0];
  for (auto& r : requesters) {
    r.closeAgentSide();
    r.readToEnd();
  }
  EXPECT_EQ(answersWaiting(), 0u);
}

}  // namespace
}  // namespace CliTest
