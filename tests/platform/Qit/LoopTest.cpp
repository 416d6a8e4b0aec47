/*
 * Drives the event loop with timers on a manual clock and with real sockets and pipes, checking
 * which reactor runs, in which pass and in what order. runOnce makes one pass and tells whether it
 * found work, runUntilIdle makes passes without moving the clock, and runFor moves the clock
 * through the timers that fall due. Reactors count or record their calls, and an optional hook
 * lets a test re-arm, detach, drop or throw from inside a callback.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/FileDescriptor.h"
#include "Qit/QitType.h"
#include "support/ExpectAssert.h"

namespace {

using Qit::activityManager;

// Attaches to the activity manager's clock as it is at construction. Tests declare the
// ManualClockScope before their timers, so the timers are destroyed before the scope ends.
struct Timer : Qit::Clock::NotifieeConst {
  Timer() : NotifieeConst(activityManager()->clock()) {}
  void onTime() override {
    // Recorded before the hook runs, so a hook can tell from fired.size() which firing it is in.
    fired.push_back(Qit::now());
    if (then) then();
  }
  std::vector<Qit::Seconds> fired;
  std::function<void()> then;
};

// Owns both ends of a datagram pair: fds[0] is watched and read, fds[1] is written. Datagrams keep
// their boundaries, so two sends need two drains.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0); }
  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
  void send(char c = 'x') { EXPECT_EQ(write(fds[1], &c, 1), 1); }
  void drain() {
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
  }
  int fds[2];
};

struct Reader : Qit::FileDescriptor::Notifiee {
  explicit Reader(Qit::Ptr<Qit::FileDescriptor> const& fd) { notifierIs(fd); }
  void onReadableCount() override {
    // Counted first, so a call whose hook throws still counts.
    ++calls;
    if (then) then();
  }
  int calls = 0;
  std::function<void()> then;
};

TEST(Loop, aTimerFiresOnlyAfterTheClockPassesItsTime) {
  Qit::ManualClockScope clock(100.0);
  Timer t;
  t.timeMinIs(Qit::now() + 0.010);
  // A timer still in the future is not work: this returns without firing it or moving the clock.
  activityManager()->runUntilIdle();
  activityManager()->runFor(0.009);
  EXPECT_TRUE(t.fired.empty());
  activityManager()->runFor(0.001);
  ASSERT_EQ(t.fired.size(), 1u);
  EXPECT_DOUBLE_EQ(t.fired[0], 100.010);
  EXPECT_EQ(t.timeMin(), Qit::infinity);
  // Once per arming.
  activityManager()->runFor(1.0);
  EXPECT_EQ(t.fired.size(), 1u);
}

TEST(Loop, rearmingReplacesAndInfinityDisarms) {
  Qit::ManualClockScope clock(0.0);
  Timer t;
  t.timeMinIs(1.0);
  t.timeMinIs(2.0);
  activityManager()->runFor(1.5);
  EXPECT_TRUE(t.fired.empty());
  t.timeMinIs(Qit::infinity);
  EXPECT_EQ(activityManager()->clock()->nextTimeMin(), Qit::infinity);
  activityManager()->runFor(5.0);
  EXPECT_TRUE(t.fired.empty());
  // A destroyed timer unlinks itself.
  {
    Timer gone;
    gone.timeMinIs(7.0);
  }
  // The clock stands at 6.5, so this run passes 7.0, where the destroyed timer would have fired.
  activityManager()->runFor(5.0);
}

TEST(Loop, runForStepsThroughTimersInTimeThenArmingOrder) {
  Qit::ManualClockScope clock(10.0);
  std::vector<std::string> order;
  Timer a, b, c;
  a.then = [&] { order.push_back("a"); };
  b.then = [&] { order.push_back("b"); };
  c.then = [&] {
    order.push_back("c");
    // Re-armed from its own handler, for a later time: fires at that time.
    if (c.fired.size() == 1) c.timeMinIs(Qit::now() + 0.5);
  };
  // Armed as c, b, a for 10.2, 10.1 and 10.1: b and a precede c by time, and b precedes a by
  // arming. c then fires again at 10.2 + 0.5 = 10.7.
  c.timeMinIs(10.2);
  b.timeMinIs(10.1);
  a.timeMinIs(10.1);  // same time as b, armed after it
  activityManager()->runFor(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "c"}));
  ASSERT_EQ(c.fired.size(), 2u);
  EXPECT_DOUBLE_EQ(c.fired[1], 10.7);
  EXPECT_DOUBLE_EQ(Qit::now(), 11.0);
}

TEST(Loop, aTimerArmedForNowFiresOnALaterPassNeverInsideTheCaller) {
  Qit::ManualClockScope clock(5.0);
  Timer first, second;
  std::uint64_t firstPass = 0, secondPass = 0;
  first.then = [&] {
    firstPass = activityManager()->passes();
    second.timeMinIs(Qit::now());
    EXPECT_TRUE(second.fired.empty());  // not called inside the arming
  };
  second.then = [&] { secondPass = activityManager()->passes(); };
  first.timeMinIs(0.0);  // the past: next pass
  EXPECT_TRUE(first.fired.empty());
  activityManager()->runUntilIdle();
  ASSERT_EQ(second.fired.size(), 1u);
  // The second timer was due as soon as it was armed, yet it waited for the next pass, so handlers
  // that arm for now cannot keep one pass going.
  EXPECT_EQ(secondPass, firstPass + 1);
  EXPECT_DOUBLE_EQ(Qit::now(), 5.0);  // running until idle does not move the clock
}

TEST(Loop, aTimerDisarmedByAnEarlierHandlerOfThePassDoesNotFire) {
  Qit::ManualClockScope clock(5.0);
  Timer a, b;
  a.then = [&] { b.timeMinIs(Qit::infinity); };
  // Both are due at 5.0 and fall in the same pass. a goes first by its earlier time, so b's arming
  // must be looked at again just before its call.
  a.timeMinIs(1.0);
  b.timeMinIs(2.0);
  activityManager()->runOnce();
  EXPECT_EQ(a.fired.size(), 1u);
  EXPECT_TRUE(b.fired.empty());
}

TEST(Loop, manualTimeOnlyMovesForward) {
  Qit::ManualClockScope clock(5.0);
  EXPECT_QIT_ASSERT(clock.timeIs(4.0), "manual time only moves forward");
  clock.advance(1.0);
  EXPECT_DOUBLE_EQ(Qit::now(), 6.0);
}

TEST(Loop, aReadableSocketIsReportedOncePerPassWhileReadable) {
  Qit::ManualClockScope clock(0.0);
  SocketPair sp;
  Qit::Ptr<Qit::FileDescriptor> fdp = new Qit::FileDescriptor("test");
  Qit::FileDescriptor& fd = *fdp;
  fd.descriptorIs(sp.fds[0]);
  fd.notifyOnReadableIs(true);
  Reader r(fdp);

  EXPECT_FALSE(activityManager()->runOnce());
  EXPECT_EQ(r.calls, 0);
  sp.send();
  sp.send();
  // Nothing is read in this loop, so the socket stays readable. Calls go by pass and not by
  // datagram: two datagrams and three passes give three calls.
  for (int pass = 1; pass <= 3; ++pass) {
    EXPECT_TRUE(activityManager()->runOnce());
    EXPECT_EQ(r.calls, pass);  // level-triggered: again while data waits
  }
  EXPECT_EQ(fd.readableCount(), 3u);
  sp.drain();
  sp.drain();
  EXPECT_FALSE(activityManager()->runOnce());
  EXPECT_EQ(r.calls, 3);

  // A reactor that drains one datagram per call: runUntilIdle ends when the socket is empty.
  r.then = [&] { sp.drain(); };
  sp.send();
  sp.send();
  activityManager()->runUntilIdle();
  EXPECT_EQ(r.calls, 5);

  // Reporting off, or no descriptor: nothing is polled.
  fd.notifyOnReadableIs(false);
  // Sent while reporting is off, the datagram stays in the socket, so switching reporting on is
  // enough for the next pass to report it.
  sp.send();
  EXPECT_FALSE(activityManager()->runOnce());
  fd.notifyOnReadableIs(true);
  EXPECT_TRUE(activityManager()->runOnce());
  fd.descriptorIs(-1);
  EXPECT_EQ(activityManager()->polledDescriptors(), 0u);
  EXPECT_FALSE(activityManager()->runOnce());
  EXPECT_EQ(r.calls, 6);
}

TEST(Loop, reactorsRunInAttachOrderAndOnesDroppedMidWalkAreSkipped) {
  SocketPair sp;
  Qit::Ptr<Qit::FileDescriptor> fd = new Qit::FileDescriptor("test");
  fd->descriptorIs(sp.fds[0]);
  fd->notifyOnReadableIs(true);
  std::vector<int> order;
  Qit::Ptr<Reader> a = new Reader(fd), b = new Reader(fd), c = new Reader(fd), inactive = new Reader(fd),
                   throwing = new Reader(fd);
  inactive->hasNotificationActiveIs(false);
  a->then = [&] {
    order.push_back(1);
    b = nullptr;  // dropped by an earlier reactor of the same walk
  };
  c->then = [&] { order.push_back(3); };
  throwing->then = [&] { throw std::runtime_error("reader failed"); };
  sp.send();
  activityManager()->runOnce();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(inactive->calls, 0);
  EXPECT_EQ(throwing->calls, 1);  // reported to its onNotificationException; the pass went on
  // Retargeting moves the reactor.
  Qit::Ptr<Qit::FileDescriptor> other = new Qit::FileDescriptor("other");
  // The datagram is still unread, so the next pass walks fd's reactors again; c now belongs to an
  // object without a descriptor and adds no 3.
  c->notifierIs(other);
  order.clear();
  activityManager()->runOnce();
  EXPECT_EQ(order, (std::vector<int>{1}));
  sp.drain();
}

TEST(Loop, theDescriptorObjectLivesWhileHeldAndLeavesThePollSetWhenItGoes) {
  SocketPair sp;
  Qit::Ptr<Qit::FileDescriptor> fd = new Qit::FileDescriptor("test");
  fd->descriptorIs(sp.fds[0]);
  fd->notifyOnReadableIs(true);
  std::size_t const polled = activityManager()->polledDescriptors();
  Qit::Ptr<Reader> a = new Reader(fd), b = new Reader(fd);
  // Made by type name instead of with new. It has no descriptor, so it leaves the polled count
  // compared below as it was.
  Qit::Ptr<Qit::Entity> made = Qit::QitType::newEntity("Qit::FileDescriptor", "byName", nullptr);
  EXPECT_EQ(made->name(), "byName");
  // The first reactor drops every other hold on the object: it goes when the pass ends, and the
  // second reactor, detached, is not called.
  a->then = [&] {
    // Reactors hold their notifier too, so clearing fd alone would leave the object alive through
    // a and b.
    fd = nullptr;
    b->notifierIs(nullptr);
    a->notifierIs(nullptr);
  };
  sp.send();
  EXPECT_TRUE(activityManager()->runOnce());
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 0);
  EXPECT_EQ(activityManager()->polledDescriptors(), polled - 1);
  EXPECT_FALSE(activityManager()->runOnce());
  sp.drain();
}

TEST(Loop, aHangUpIsReportedAsReadableSoTheReaderSeesTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Qit::Ptr<Qit::FileDescriptor> fd = new Qit::FileDescriptor("pipe");
  fd->descriptorIs(fds[0]);
  fd->notifyOnReadableIs(true);
  Reader r(fd);
  // With its only writer closed, the empty pipe hangs up. There is no data, but a read would
  // return 0, which the reader learns only if it is called.
  close(fds[1]);
  EXPECT_TRUE(activityManager()->runOnce());
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(fd->exceptionPendingCount(), 1u);
  // Taken out of the loop before the number is closed, since the system may give that number to
  // another file.
  fd->descriptorIs(-1);
  close(fds[0]);
}

TEST(Loop, aLoopThatNeverBecomesIdleStopsWithABrokenInvariant) {
  SocketPair sp;
  Qit::Ptr<Qit::FileDescriptor> fd = new Qit::FileDescriptor("stuck");
  fd->descriptorIs(sp.fds[0]);
  fd->notifyOnReadableIs(true);
  sp.send();
  // The datagram is not read during the run, so each pass finds work and the loop can stop only at
  // the bound of 50.
  EXPECT_QIT_ASSERT(activityManager()->runUntilIdle(50), "the loop did not become idle");
  sp.drain();
}

TEST(Loop, theActivityManagersConfigurationCarriesItsClock) {
  Qit::ActivityConfig* config = Qit::ActivityFacility::activityManagerConfig();
  EXPECT_EQ(config, activityManager()->config());
  EXPECT_EQ(config->clock(), activityManager()->clock());
  config->useEpollIs(true);
  EXPECT_TRUE(config->useEpoll());
}

}  // namespace
