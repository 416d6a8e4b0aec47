#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"

namespace {

using Qit::activityManager;

Qit::Ptr<Kest::TimerWheel> agentWheel() {
  // The values the agent builds its wheel with.
  return Kest::TimerWheel::TimerWheelIs(nullptr, activityManager()->clock(), 10, 655350, true, 1024);
}

struct Timer : Kest::TimerWheel::NotifieeConst {
  Timer(Qit::Ptr<Kest::TimerWheel> const& wheel, std::string n, std::vector<std::string>* log)
      : NotifieeConst(wheel), name(std::move(n)), log(log) {}
  void onTime() override {
    log->push_back(name);
    if (then) then();
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> then;
};

TEST(TimerWheel, keepsTheConstructionValuesAndRunsOnTheGivenClock) {
  auto wheel = agentWheel();
  EXPECT_EQ(wheel->clock(), activityManager()->clock());
  EXPECT_EQ(wheel->activityConfig(), nullptr);
  EXPECT_EQ(wheel->tickMsecs(), 10u);
  EXPECT_EQ(wheel->initialMaxTicks(), 655350u);
  EXPECT_TRUE(wheel->preserveOrder());
  EXPECT_EQ(wheel->defaultBucketSize(), 1024u);
}

TEST(TimerWheel, firesInOrderOfTimeThenArmingAndNeverEarly) {
  Qit::ManualClockScope clock(50.0);
  auto wheel = agentWheel();
  std::vector<std::string> log;
  Timer a(wheel, "a", &log), b(wheel, "b", &log), c(wheel, "c", &log), d(wheel, "d", &log);
  c.timeMinIs(50.3);
  a.timeMinIs(50.1);
  d.timeMinIs(50.1);  // same time as a, armed later
  b.timeMinIs(50.2);
  b.timeMinIs(50.05);  // re-arming replaces
  activityManager()->runFor(0.0999);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  activityManager()->runFor(0.0001);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "d"}));
  c.timeMinIs(Qit::infinity);
  EXPECT_EQ(wheel->armedTimers(), 0u);
  activityManager()->runFor(1.0);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(a.timeMin(), Qit::infinity);
}

TEST(TimerWheel, aTimerArmedForNowFiresOnALaterPassNotInsideTheCaller) {
  Qit::ManualClockScope clock(7.0);
  auto wheel = agentWheel();
  std::vector<std::string> log;
  Timer t(wheel, "t", &log), u(wheel, "u", &log);
  t.timeMinIs(Qit::now());
  EXPECT_TRUE(log.empty());  // not inside the arming call
  EXPECT_TRUE(activityManager()->runOnce());
  EXPECT_EQ(log, (std::vector<std::string>{"t"}));

  // Re-armed for now from its own handler, and arming another for now: both on the next pass.
  std::uint64_t pass = 0;
  t.then = [&] {
    pass = activityManager()->passes();
    if (log.size() == 2) {
      t.timeMinIs(Qit::now());
      u.timeMinIs(Qit::now());
    }
  };
  t.timeMinIs(Qit::now());
  activityManager()->runOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"t", "t"}));
  std::uint64_t const first = pass;
  activityManager()->runOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"t", "t", "t", "u"}));
  EXPECT_EQ(pass, first + 1);
  EXPECT_FALSE(activityManager()->runOnce());
  EXPECT_DOUBLE_EQ(Qit::now(), 7.0);
}

TEST(TimerWheel, timersLeaveTheWheelWhenRebindDisarmedOrDestroyed) {
  Qit::ManualClockScope clock(0.0);
  auto wheel = agentWheel();
  auto other = agentWheel();
  std::vector<std::string> log;
  Timer a(wheel, "a", &log);
  auto b = std::make_unique<Timer>(wheel, "b", &log);
  Timer c(nullptr, "c", &log);
  a.timeMinIs(1.0);
  b->timeMinIs(0.5);
  c.timeMinIs(0.7);  // bound to no wheel: waits until bound
  EXPECT_EQ(wheel->armedTimers(), 2u);
  b.reset();
  a.notifierIs(other);  // keeps its time on the new wheel
  EXPECT_EQ(wheel->armedTimers(), 0u);
  EXPECT_EQ(other->armedTimers(), 1u);
  c.notifierIs(wheel);
  activityManager()->runFor(2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));

  // An earlier handler disarming a later one of the same pass stops it.
  Timer d(wheel, "d", &log), e(wheel, "e", &log);
  d.then = [&] { e.timeMinIs(Qit::infinity); };
  d.timeMinIs(3.0);
  e.timeMinIs(3.0);
  activityManager()->runFor(2.0);
  EXPECT_EQ(log.back(), "d");
}

TEST(TimerWheel, aTimerKeepsItsWheelAliveUnlessWeakAndZombieTimersDoNotRun) {
  Qit::ManualClockScope clock(0.0);
  std::vector<std::string> log;
  Timer held(agentWheel(), "held", &log);  // the wheel's only holder is the timer
  held.timeMinIs(1.0);
  Timer weak(agentWheel(), "weak", &log);
  weak.isWeakReferenceIs(true);  // drops the only reference: the wheel goes, the timer is left off
  EXPECT_EQ(weak.notifier(), nullptr);
  weak.timeMinIs(1.0);

  struct Owner : Qit::PtrInterface {};
  Qit::Ptr<Owner> owner = new Owner();
  auto wheel = agentWheel();
  Qit::Ptr<Timer> owned = new Timer(wheel, "owned", &log);
  owned->qitOwnerIs(owner.ptr());
  owned->timeMinIs(1.0);
  owner->qitDoZombieReactors(true);  // the owner retires its reactors
  activityManager()->runFor(2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"held"}));
  EXPECT_EQ(owned->timeMin(), Qit::infinity);  // the arming was used up
}

}  // namespace
