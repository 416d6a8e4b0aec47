// The software aging clock on the manual clock: configuration passes, the restart cases, the periodic pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "mac/machine/KeldaL2AgingSm.h"
#include "mac/machine/KeldaL2AgingSmOwnerIf.h"

namespace {

struct OwnerDouble : KeldaL2::AgingSmOwnerIf {
  bool restarting() const override { return restart; }
  std::uint32_t lastAgingRuntime() const override { return last; }
  void lastAgingRuntimeIs(std::uint32_t s) override { last = s; }
  void numAgingTimeReconfigInc(std::uint32_t n) override { reconfigs += n; }
  void numAgingTimerFiringInc(std::uint32_t n) override { firings += n; }
  std::uint64_t macProgrammerModules() const override { return modules; }
  void markAndSweepMacEntries(KeldaCentral::ModId m) override { sweeps.push_back(m.value()); }

  bool restart = false;
  std::uint32_t last = 0;
  std::uint32_t reconfigs = 0, firings = 0;
  std::uint64_t modules = (1ull << 9) | (1ull << 2) | (1ull << 63);
  std::vector<std::uint32_t> sweeps;
};

class AgingTest : public ::testing::Test {
 protected:
  Qit::ManualClockScope clock{1000.0};
  Qit::Ptr<Kest::TimerWheel> wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  OwnerDouble owner;
  Qit::Ptr<KeldaL2::AgingSm> aging = KeldaL2::AgingSm::AgingSmIs(&owner, wheel);
};

TEST_F(AgingTest, AConfigurationPassesAtOnceAndEveryPeriodAfter) {
  ASSERT_TRUE(aging->initialized());
  ASSERT_TRUE(aging->agingTimer());
  EXPECT_EQ(aging->agingTimer()->timeMin(), Qit::infinity);  // not armed before the first configuration
  clock.timeIs(1400.9);
  aging->configureAgingTime(300);
  EXPECT_EQ(owner.reconfigs, 1u);
  EXPECT_EQ(owner.sweeps, (std::vector<std::uint32_t>{2, 9, 63}));  // in increasing module id
  EXPECT_EQ(owner.last, 1400u);                                     // the whole second
  EXPECT_DOUBLE_EQ(aging->agingTimer()->timeMin(), 1700.9);

  // A change of the period: one pass at once, the next one period later.
  clock.timeIs(1500.0);
  aging->configureAgingTime(600);
  EXPECT_EQ(owner.reconfigs, 2u);
  EXPECT_EQ(owner.last, 1500u);
  EXPECT_DOUBLE_EQ(aging->agingTimer()->timeMin(), 2100.0);

  // Timer passes: counted, re-armed, the persisted time left alone; also with no programmer at all.
  owner.sweeps.clear();
  Qit::activityManager()->advanceTo(2100.0);
  EXPECT_EQ(owner.firings, 1u);
  EXPECT_EQ(owner.sweeps.size(), 3u);
  EXPECT_EQ(owner.last, 1500u);
  owner.modules = 0;
  Qit::activityManager()->advanceTo(2700.0);
  EXPECT_EQ(owner.firings, 2u);
  EXPECT_DOUBLE_EQ(aging->agingTimer()->timeMin(), 3300.0);
}

struct RestartCase {
  bool restarting;
  double now;
  bool passNow;
  double armedFor;
  std::uint32_t last;
};

class AgingRestartTest : public AgingTest, public ::testing::WithParamInterface<RestartCase> {};

// Restarting with the last pass at 1000 and a period of 300.
TEST_P(AgingRestartTest, TheNextPassWaitsForThePersistedTimeOnlyWhileRestarting) {
  RestartCase const& c = GetParam();
  owner.restart = c.restarting;
  owner.last = 1000;
  clock.timeIs(c.now);
  aging->configureAgingTime(300);
  EXPECT_EQ(owner.reconfigs, c.passNow ? 1u : 0u);
  EXPECT_EQ(owner.sweeps.size(), c.passNow ? 3u : 0u);
  EXPECT_EQ(owner.last, c.last);
  EXPECT_DOUBLE_EQ(aging->agingTimer()->timeMin(), c.armedFor);
  EXPECT_EQ(owner.firings, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, AgingRestartTest,
                         ::testing::Values(RestartCase{true, 1200.0, false, 1300.0, 1000},
                                           RestartCase{true, 1300.0, true, 1600.0, 1300},
                                           RestartCase{false, 1200.0, true, 1500.0, 1200}));

TEST_F(AgingTest, ARestartPassArmedForThePersistedTimeRunsThen) {
  owner.restart = true;
  owner.last = 1000;
  clock.timeIs(1200.0);
  aging->configureAgingTime(300);
  Qit::activityManager()->advanceTo(1299.0);
  EXPECT_EQ(owner.firings, 0u);
  Qit::activityManager()->advanceTo(1300.0);
  EXPECT_EQ(owner.firings, 1u);
  EXPECT_EQ(owner.last, 1000u);
  EXPECT_DOUBLE_EQ(aging->agingTimer()->timeMin(), 1600.0);
}

TEST_F(AgingTest, AnUninitializedOrDestroyedClockRunsNoPass) {
  aging->configureAgingTime(10);
  aging->initializedIs(false);
  Qit::activityManager()->advanceTo(1010.0);
  EXPECT_EQ(owner.firings, 0u);
  aging->initializedIs(true);
  aging->markAndSweepMacEntries();
  EXPECT_EQ(owner.firings, 1u);
  aging = nullptr;
  Qit::activityManager()->advanceTo(1100.0);
  EXPECT_EQ(owner.firings, 1u);
}

TEST_F(AgingTest, ReboundToAnotherWheelTheTimerRunsOnePass) {
  aging->configureAgingTime(300);
  Qit::Ptr<Kest::TimerWheel> other =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  aging->agingTimerIs(other);
  EXPECT_EQ(owner.firings, 1u);
  aging->agingTimerIs(other);  // the same wheel: nothing
  EXPECT_EQ(owner.firings, 1u);
}

}  // namespace
