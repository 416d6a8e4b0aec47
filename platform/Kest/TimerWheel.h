// The timer wheel: many timers behind one clock timer.
//
// Role: the agent makes one wheel at activation (on the activity manager's clock) and hands it to the
// MAC and multicast machinery, whose nested timer reactors (TimerWheel::NotifieeConst) arm themselves
// with timeMinIs(t), t an absolute time in seconds of Qit::now(). The wheel keeps one Qit clock timer
// armed for its earliest expiry; when that fires, the wheel calls onTime() of each of its timers that is
// due, in order of expiry time and then of arming.
//
// Owns: its ordered set of armed timers and its clock timer; holds the clock by counted pointer. It
// borrows the timers: a timer is a framework reactor that holds a counted reference to its wheel (so
// the wheel outlives its timers, unless they are weak; a wheel that goes first leaves weak timers
// unbound and off) and unlinks itself when disarmed, rebound or destroyed. A zombie timer (its owner's
// qitDoZombieReactors(true)) or one whose notification is off does not run; its arming is used up.
//
// Invariants: a timer is armed exactly when its timeMin is finite and it is bound to a wheel. Each
// arming fires at most once, never before its time, and its timeMin reads infinity again before onTime()
// runs (so the handler may re-arm it, even for the same time). A timer armed for now (or the past) fires
// on a later pass of the loop, never inside the caller. Expiries are exact: the tick size is kept as
// configuration and no expiry is rounded to it.
//
// Usage:
//   Qit::Ptr<Kest::TimerWheel> wheel = Kest::TimerWheel::TimerWheelIs(
//       nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
//   struct Review : Kest::TimerWheel::NotifieeConst {
//     Review(Qit::Ptr<Kest::TimerWheel const> const& w, Owner* o) : NotifieeConst(nullptr, w, o), owner(o) {}
//     void onTime() override { owner->handleReview(); }
//     Owner* owner;
//   };
//   Qit::Ptr<Review> review = new Review(wheel, this);
//   review->timeMinIs(Qit::now() + 0.01);
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Kest {

class TimerWheel : public Qit::PtrInterface {
 public:
  static constexpr char const* qitTypeName() noexcept { return "Kest::TimerWheel"; }
  class NotifieeConst;
  class Notifiee;

  // A null clock means the activity configuration's clock, or else the activity manager's.
  TimerWheel(Qit::Ptr<Qit::ActivityConfig> const& activityConfig, Qit::Ptr<Qit::Clock const> const& clock,
             std::uint32_t tickMsecs, std::uint32_t initialMaxTicks, bool preserveOrder,
             std::uint32_t defaultBucketSize);
  ~TimerWheel() override;

  // The framework factory.
  static Qit::Ptr<TimerWheel> TimerWheelIs(Qit::Ptr<Qit::ActivityConfig> const& activityConfig,
                                           Qit::Ptr<Qit::Clock const> const& clock, std::uint32_t tickMsecs,
                                           std::uint32_t initialMaxTicks, bool preserveOrder,
                                           std::uint32_t defaultBucketSize);

  Qit::Ptr<Qit::ActivityConfig> activityConfig() const { return activityConfig_; }
  Qit::Ptr<Qit::Clock const> clock() const { return clock_; }
  std::uint32_t tickMsecs() const { return tickMsecs_; }
  std::uint32_t initialMaxTicks() const { return initialMaxTicks_; }
  bool preserveOrder() const { return preserveOrder_; }
  std::uint32_t defaultBucketSize() const { return defaultBucketSize_; }

  std::size_t armedTimers() const { return armed_.size(); }
  Qit::Seconds nextTimeMin() const { return armed_.empty() ? Qit::infinity : armed_.begin()->first.first; }

  // A timer on a wheel.
  class NotifieeConst : public Qit::PtrInterface::NotifieeConst {
   public:
    explicit NotifieeConst(Qit::Ptr<TimerWheel const> const& wheel = nullptr,
                           Qit::PtrInterface* owner = nullptr);
    NotifieeConst(Qit::Ptr<Qit::ActivityConfig> const& activityConfig,
                  Qit::Ptr<TimerWheel const> const& wheel, Qit::PtrInterface* owner = nullptr);
    ~NotifieeConst() override;

    Qit::Ptr<TimerWheel const> notifier() const { return wheel(); }
    // Moves the timer to another wheel (or none); an armed timer stays armed for the same time. A
    // reactor that must redo its work on rebinding overrides this and calls it first.
    virtual void notifierIs(Qit::Ptr<TimerWheel const> const& wheel);
    template <class U>
    requires std::is_base_of_v<TimerWheel, std::remove_const_t<U>>
    void notifierIs(Qit::Ptr<U> const& wheel) { notifierIs(Qit::Ptr<TimerWheel const>(wheel)); }
    void notifierIs(TimerWheel const* wheel) { notifierIs(Qit::Ptr<TimerWheel const>(wheel)); }
    void notifierIs(std::nullptr_t) { notifierIs(Qit::Ptr<TimerWheel const>()); }
    void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
      notifierIs(Qit::Ptr<TimerWheel const>(dynamic_cast<TimerWheel const*>(n.ptr())));
    }

    Qit::Ptr<Qit::ActivityConfig> qitFwkActivity() const { return activityConfig_; }
    void qitFwkActivityIs(Qit::Ptr<Qit::ActivityConfig> const& activityConfig) {
      activityConfig_ = activityConfig;
    }

    Qit::Seconds timeMin() const { return timeMin_; }
    // Arms for the absolute time t; a later arming replaces the earlier one; infinity disarms. The same
    // arming again changes nothing (inline: the hot roads re-arm for the time already set on every item).
    void timeMinIs(Qit::Seconds const& t) {
      if (t == timeMin_ && (linked_ || t == Qit::infinity)) return;
      timeMinChange(t);
    }

    virtual void onTime() {}

   private:
    friend class TimerWheel;
    TimerWheel const* wheel() const { return static_cast<TimerWheel const*>(qitNotifier()); }
    void timeMinChange(Qit::Seconds const& t);
    void link();
    void unlink();

    Qit::Ptr<Qit::ActivityConfig> activityConfig_;
    Qit::Seconds timeMin_ = Qit::infinity;
    bool linked_ = false;
    std::pair<Qit::Seconds, std::uint64_t> key_{Qit::infinity, 0};
  };

  class Notifiee : public NotifieeConst {
   public:
    using NotifieeConst::NotifieeConst;
  };

 private:
  // The wheel's own timer on the clock.
  struct ClockTimer : Qit::Clock::NotifieeConst {
    ClockTimer(Qit::Clock const* clock, TimerWheel* wheel);
    void onTime() override;
    TimerWheel* wheel;
  };

  void rearm() const;
  void fire();

  Qit::Ptr<Qit::ActivityConfig> activityConfig_;
  Qit::Ptr<Qit::Clock const> clock_;
  std::uint32_t tickMsecs_;
  std::uint32_t initialMaxTicks_;
  bool preserveOrder_;
  std::uint32_t defaultBucketSize_;
  mutable std::map<std::pair<Qit::Seconds, std::uint64_t>, NotifieeConst*> armed_;
  // The wheel's timer on its clock; it points back at the wheel without counting it.
  mutable ClockTimer clockTimer_;
};

}  // namespace Kest
