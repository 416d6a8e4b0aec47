#include "Kest/TimerWheel.h"

#include <cmath>
#include <vector>

#include "Qit/Assert.h"

namespace Kest {

TimerWheel::TimerWheel(Qit::ActivityConfig* activityConfig, Qit::Clock* clock, std::uint32_t tickMsecs,
                       std::uint32_t initialMaxTicks, bool preserveOrder, std::uint32_t defaultBucketSize)
    : activityConfig_(activityConfig),
      clock_(clock ? clock : activityConfig ? activityConfig->clock() : Qit::activityManager()->clock()),
      tickMsecs_(tickMsecs),
      initialMaxTicks_(initialMaxTicks),
      preserveOrder_(preserveOrder),
      defaultBucketSize_(defaultBucketSize),
      clockTimer_(std::make_unique<ClockTimer>(this)) {
  QIT_ASSERT(tickMsecs > 0);
}

TimerWheel::~TimerWheel() {
  for (NotifieeConst* timer : bound_) {
    timer->linked_ = false;
    timer->timeMin_ = Qit::infinity;
    timer->wheel_ = nullptr;
  }
  armed_.clear();
  bound_.clear();
}

std::unique_ptr<TimerWheel> TimerWheel::TimerWheelIs(Qit::ActivityConfig* activityConfig, Qit::Clock* clock,
                                                     std::uint32_t tickMsecs, std::uint32_t initialMaxTicks,
                                                     bool preserveOrder, std::uint32_t defaultBucketSize) {
  return std::make_unique<TimerWheel>(activityConfig, clock, tickMsecs, initialMaxTicks, preserveOrder,
                                      defaultBucketSize);
}

TimerWheel::ClockTimer::ClockTimer(TimerWheel* w) : Qit::Clock::NotifieeConst(w->clock_), wheel(w) {}

void TimerWheel::ClockTimer::onTime() { wheel->fire(); }

void TimerWheel::rearm() const {
  // The clock timer follows the earliest expiry. Re-arming it for a time already due, from inside a
  // pass, makes the clock fire it on the next pass: that is what keeps "armed for now" out of the
  // caller.
  clockTimer_->timeMinIs(nextTimeMin());
}

void TimerWheel::fire() {
  Qit::Seconds const now = clock_->now();
  std::uint64_t const passStart = Qit::activityManager()->passStart();
  std::vector<std::pair<std::pair<Qit::Seconds, std::uint64_t>, NotifieeConst*>> due;
  for (auto it = armed_.begin(); it != armed_.end() && it->first.first <= now; ++it)
    if (it->first.second < passStart) due.emplace_back(it->first, it->second);
  for (auto& [key, timer] : due) {
    // Disarmed, re-armed or destroyed by an earlier handler: only the arming that was due fires.
    auto it = armed_.find(key);
    if (it == armed_.end() || it->second != timer) continue;
    armed_.erase(it);
    timer->linked_ = false;
    timer->timeMin_ = Qit::infinity;
    if (timer->active_) timer->onTime();
  }
  rearm();
}

TimerWheel::NotifieeConst::NotifieeConst(TimerWheel const* wheel) : NotifieeConst(nullptr, wheel) {}

TimerWheel::NotifieeConst::NotifieeConst(Qit::ActivityConfig* activityConfig, TimerWheel const* wheel)
    : wheel_(wheel), activityConfig_(activityConfig) {
  if (wheel_) wheel_->bound_.insert(this);
}

TimerWheel::NotifieeConst::~NotifieeConst() {
  unlink();
  if (wheel_) wheel_->bound_.erase(this);
}

void TimerWheel::NotifieeConst::notifierIs(TimerWheel const* wheel) {
  if (wheel == wheel_) return;
  unlink();
  if (wheel_) wheel_->bound_.erase(this);
  wheel_ = wheel;
  if (wheel_) wheel_->bound_.insert(this);
  link();
}

void TimerWheel::NotifieeConst::timeMinIs(Qit::Seconds const& t) {
  Qit::Seconds const time = std::isnan(t) ? Qit::infinity : t;
  if (time == timeMin_ && (linked_ || time == Qit::infinity)) return;
  unlink();
  timeMin_ = time;
  link();
}

void TimerWheel::NotifieeConst::link() {
  if (!wheel_ || timeMin_ == Qit::infinity || linked_) return;
  key_ = {timeMin_, Qit::activityManager()->armingNumber()};
  wheel_->armed_.emplace(key_, this);
  linked_ = true;
  if (wheel_->armed_.begin()->second == this) wheel_->rearm();
}

void TimerWheel::NotifieeConst::unlink() {
  if (!linked_) return;
  bool const wasFirst = wheel_->armed_.begin()->second == this;
  wheel_->armed_.erase(key_);
  linked_ = false;
  if (wasFirst) wheel_->rearm();
}

}  // namespace Kest
