// The loop's clock and its timers.
//
// Role: every timing rule of the system reads one clock, the activity manager's (`Qit::now()`), and
// every timer is a notifiee of that clock: `timeMinIs(t)` arms it for the absolute time t (seconds),
// `Qit::infinity` disarms it, and the activity manager calls its `onTime()` on a pass of the loop once
// the clock has reached t. Kest::TimerWheel and Kest::CodefBase sit on these timers.
//
// Owns: the ordered set of armed timers (it only borrows the timer objects; a timer unlinks itself
// when it is disarmed, rebound or destroyed). Time runs from the monotonic system clock, or, for tests
// and the host harness, from a manual clock that only moves when told to (ManualClockScope).
//
// Invariants: a timer is in the set exactly when its timeMin is finite; it fires at most once per
// arming and its timeMin reads infinity again before its onTime() runs, so the handler may re-arm it
// (even for the same time). A timer armed during a pass of the loop never fires in that same pass,
// even when armed for the past: "armed for now" fires on a later pass, never inside the caller.
//
// Usage:
//   struct Review : Qit::Clock::NotifieeConst {
//     explicit Review(Owner* o) : NotifieeConst(Qit::activityManager()->clock()), owner(o) {}
//     void onTime() override { owner->handleReview(); }
//     Owner* owner;
//   } review{this};
//   review.timeMinIs(Qit::now() + 0.010);       // fires once the clock passes now + 10 ms
//   review.timeMinIs(Qit::infinity);            // off
// In a test:
//   Qit::ManualClockScope clock(100.0);         // manual time from 100 s; restored at scope end
//   Qit::activityManager()->runFor(0.010);      // advance 10 ms, running every pass that falls due
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Qit {

// Time and durations are seconds, as doubles.
using Seconds = double;

// The time of a timer that is off: it never fires.
inline constexpr Seconds infinity = std::numeric_limits<double>::infinity();

class ActivityManager;

class Clock : public PtrInterface {
 public:
  static constexpr char const* qitTypeName() noexcept { return "Qit::Clock"; }
  class NotifieeConst;
  // Timers of a clock change nothing in it: a writable notifiee is the same thing.
  using Notifiee = NotifieeConst;

  ~Clock() override;

  // The current time in seconds: the monotonic system clock, or the manual time.
  Seconds now() const { return manual_ ? manualNow_ : systemNow(); }
  // The monotonic system clock.
  static Seconds systemNow();

  bool manual() const { return manual_; }
  // Switches to manual time starting at `start` (tests, harness). The timers keep their times.
  void manualTimeIs(Seconds start);
  // Moves manual time forward to `t` without running the loop; earlier times are refused (a clock
  // that went back would make armed timers fire late or twice).
  void timeIs(Seconds t);
  void advance(Seconds by) { timeIs(now() + by); }
  // Back to the system clock.
  void realTimeIs();

  // The earliest armed time, infinity when no timer is armed.
  Seconds nextTimeMin() const;
  std::size_t armedTimers() const { return armed_.size(); }

  // One timer of this clock. A plain object (not counted): its owner keeps it, usually as a member,
  // and it unlinks itself when it goes. Timers that Parts hold by counted pointer are Kest::TimerWheel
  // reactors, built on these.
  class NotifieeConst {
   public:
    explicit NotifieeConst(Clock const* clock = nullptr);
    NotifieeConst(NotifieeConst const&) = delete;
    NotifieeConst& operator=(NotifieeConst const&) = delete;
    virtual ~NotifieeConst();

    Clock const* notifier() const { return clock_; }
    // Moves the timer to another clock (or none); an armed timer stays armed for the same time.
    virtual void notifierIs(Clock const* clock);

    Seconds timeMin() const { return timeMin_; }
    // Arms for the absolute time t (a later arming replaces the earlier one); infinity disarms. A time
    // in the past fires on the next pass of the loop. The same arming again changes nothing (inline:
    // the hot roads re-arm for the time already set on every item).
    void timeMinIs(Seconds const& t) {
      if (t == timeMin_ && (linked_ || t == infinity)) return;
      timeMinChange(t);
    }

    // Called on the loop once the clock has reached timeMin (which reads infinity again by then).
    virtual void onTime() {}

   private:
    friend class Clock;
    void timeMinChange(Seconds const& t);
    void link();
    void unlink();

    Clock const* clock_ = nullptr;
    Seconds timeMin_ = infinity;
    bool linked_ = false;
    std::pair<Seconds, std::uint64_t> key_{infinity, 0};
  };

 private:
  friend class ActivityManager;
  Clock() = default;

  // Fires, in order of (time, arming), every timer due at the current time that was armed before the
  // pass began (arming number below `passStart`). Returns how many fired.
  std::size_t fireDue(std::uint64_t passStart);

  mutable std::map<std::pair<Seconds, std::uint64_t>, NotifieeConst*> armed_;
  bool manual_ = false;
  Seconds manualNow_ = 0.0;
};

namespace detail {
// The activity manager's clock, set when the manager is made (it is never destroyed).
extern constinit Clock* loopClock;
// now() before the activity manager exists: makes it.
Seconds firstNow();
}  // namespace detail

// The activity manager's clock, now.
inline Seconds now() {
  Clock const* const clock = detail::loopClock;
  return clock != nullptr ? clock->now() : detail::firstNow();
}

// Switches the activity manager's clock to manual time for the life of the scope, then back to the
// system clock. Tests and the host harness use it so that no timing rule needs a sleep.
class ManualClockScope {
 public:
  explicit ManualClockScope(Seconds start = 1000.0);
  ~ManualClockScope();
  ManualClockScope(ManualClockScope const&) = delete;
  ManualClockScope& operator=(ManualClockScope const&) = delete;

  Seconds now() const;
  void timeIs(Seconds t);
  void advance(Seconds by);

 private:
  bool wasManual_;
};

}  // namespace Qit
