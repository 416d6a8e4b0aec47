// The timer wheel: many timers behind one clock timer.
//
// Role: the agent makes one wheel at activation (on the activity manager's clock) and hands it to the
// MAC and multicast machinery, whose nested timer reactors (TimerWheel::NotifieeConst) arm themselves
// with timeMinIs(t), t an absolute time in seconds of Qit::now(). The wheel keeps one Qit clock timer
// armed for its earliest expiry; when that fires, the wheel calls onTime() of each of its timers that is
// due, in order of expiry time and then of arming.
//
// Owns: its ordered set of armed timers and its clock timer. It borrows the timers (a timer unlinks
// itself when disarmed, rebound or destroyed; a wheel that goes first leaves its timers unbound and off)
// and the clock.
//
// Invariants: a timer is armed exactly when its timeMin is finite and it is bound to a wheel. Each
// arming fires at most once, never before its time, and its timeMin reads infinity again before onTime()
// runs (so the handler may re-arm it, even for the same time). A timer armed for now (or the past) fires
// on a later pass of the loop, never inside the caller. Expiries are exact: the tick size is kept as
// configuration and no expiry is rounded to it.
//
// Usage:
//   auto wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(),
//                                               10, 655350, true, 1024);
//   struct Review : Kest::TimerWheel::NotifieeConst {
//     using NotifieeConst::NotifieeConst;
//     void onTime() override { owner->handleReview(); }
//   } review(wheel.get());
//   review.timeMinIs(Qit::now() + 0.01);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"

namespace Kest {

class TimerWheel {
 public:
  class NotifieeConst;
  class Notifiee;

  TimerWheel(Qit::ActivityConfig* activityConfig, Qit::Clock* clock, std::uint32_t tickMsecs,
             std::uint32_t initialMaxTicks, bool preserveOrder, std::uint32_t defaultBucketSize);
  TimerWheel(TimerWheel const&) = delete;
  TimerWheel& operator=(TimerWheel const&) = delete;
  virtual ~TimerWheel();

  // The framework factory. A null clock means the activity configuration's clock, or else the
  // activity manager's.
  static std::unique_ptr<TimerWheel> TimerWheelIs(Qit::ActivityConfig* activityConfig, Qit::Clock* clock,
                                                  std::uint32_t tickMsecs, std::uint32_t initialMaxTicks,
                                                  bool preserveOrder, std::uint32_t defaultBucketSize);

  Qit::ActivityConfig* activityConfig() const { return activityConfig_; }
  Qit::Clock* clock() const { return clock_; }
  std::uint32_t tickMsecs() const { return tickMsecs_; }
  std::uint32_t initialMaxTicks() const { return initialMaxTicks_; }
  bool preserveOrder() const { return preserveOrder_; }
  std::uint32_t defaultBucketSize() const { return defaultBucketSize_; }

  std::size_t armedTimers() const { return armed_.size(); }
  Qit::Seconds nextTimeMin() const { return armed_.empty() ? Qit::infinity : armed_.begin()->first.first; }

  // A timer on a wheel.
  class NotifieeConst {
   public:
    explicit NotifieeConst(TimerWheel const* wheel = nullptr);
    NotifieeConst(Qit::ActivityConfig* activityConfig, TimerWheel const* wheel);
    NotifieeConst(NotifieeConst const&) = delete;
    NotifieeConst& operator=(NotifieeConst const&) = delete;
    virtual ~NotifieeConst();

    TimerWheel const* notifier() const { return wheel_; }
    // Moves the timer to another wheel (or none); an armed timer stays armed for the same time. A
    // reactor that must redo its work on rebinding overrides this and calls it first.
    virtual void notifierIs(TimerWheel const* wheel);

    Qit::ActivityConfig* qitFwkActivity() const { return activityConfig_; }
    void qitFwkActivityIs(Qit::ActivityConfig* activityConfig) { activityConfig_ = activityConfig; }

    Qit::Seconds timeMin() const { return timeMin_; }
    // Arms for the absolute time t; a later arming replaces the earlier one; infinity disarms.
    void timeMinIs(Qit::Seconds const& t);

    // A reactor whose notification is off does not run; its arming is used up all the same.
    bool hasNotificationActive() const { return active_; }
    virtual void hasNotificationActiveIs(bool on) { active_ = on; }

    virtual void onTime() {}

   private:
    friend class TimerWheel;
    void link();
    void unlink();

    TimerWheel const* wheel_ = nullptr;
    Qit::ActivityConfig* activityConfig_ = nullptr;
    Qit::Seconds timeMin_ = Qit::infinity;
    bool linked_ = false;
    bool active_ = true;
    std::pair<Qit::Seconds, std::uint64_t> key_{Qit::infinity, 0};
  };

  class Notifiee : public NotifieeConst {
   public:
    using NotifieeConst::NotifieeConst;
  };

 private:
  // The wheel's own timer on the clock.
  struct ClockTimer : Qit::Clock::NotifieeConst {
    explicit ClockTimer(TimerWheel* wheel);
    void onTime() override;
    TimerWheel* wheel;
  };

  void rearm() const;
  void fire();

  Qit::ActivityConfig* activityConfig_;
  Qit::Clock* clock_;
  std::uint32_t tickMsecs_;
  std::uint32_t initialMaxTicks_;
  bool preserveOrder_;
  std::uint32_t defaultBucketSize_;
  mutable std::map<std::pair<Qit::Seconds, std::uint64_t>, NotifieeConst*> armed_;
  // Every timer bound to this wheel, armed or not, so that a wheel that goes first can unbind them.
  mutable std::unordered_set<NotifieeConst*> bound_;
  mutable std::unique_ptr<ClockTimer> clockTimer_;
};

}  // namespace Kest
