#include "Kest/TimerWheel.h"

#include <cmath>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/LoopSpares.h"

namespace Kest {

namespace {

Qit::Clock const* clockOf(Qit::ActivityConfig const* config, Qit::Clock const* clock) {
  if (clock) return clock;
  if (config) return config->clock();
  return Qit::activityManager()->clock();
}

// The armed set's nodes and a pass's due list are kept for reuse: arming a timer makes no allocation.
using Armed = std::map<std::pair<Qit::Seconds, std::uint64_t>, TimerWheel::NotifieeConst*>;
using ArmedNodes = Qit::MapNodePool<Armed>;
using Due = std::pair<std::pair<Qit::Seconds, std::uint64_t>, TimerWheel::NotifieeConst*>;

}  // namespace

TimerWheel::TimerWheel(Qit::Ptr<Qit::ActivityConfig> const& activityConfig,
                       Qit::Ptr<Qit::Clock const> const& clock, std::uint32_t tickMsecs,
                       std::uint32_t initialMaxTicks, bool preserveOrder, std::uint32_t defaultBucketSize)
    : activityConfig_(activityConfig),
      clock_(clockOf(activityConfig.ptr(), clock.ptr())),
      tickMsecs_(tickMsecs),
      initialMaxTicks_(initialMaxTicks),
      preserveOrder_(preserveOrder),
      defaultBucketSize_(defaultBucketSize),
      clockTimer_(clock_.ptr(), this) {
  QIT_ASSERT(tickMsecs > 0);
}

TimerWheel::~TimerWheel() {
  // Only weak timers can still be here; they stop, and the framework unbinds them.
  for (auto& [key, timer] : armed_) {
    timer->linked_ = false;
    timer->timeMin_ = Qit::infinity;
  }
  armed_.clear();
}

Qit::Ptr<TimerWheel> TimerWheel::TimerWheelIs(Qit::Ptr<Qit::ActivityConfig> const& activityConfig,
                                              Qit::Ptr<Qit::Clock const> const& clock,
                                              std::uint32_t tickMsecs, std::uint32_t initialMaxTicks,
                                              bool preserveOrder, std::uint32_t defaultBucketSize) {
  return new TimerWheel(activityConfig, clock, tickMsecs, initialMaxTicks, preserveOrder, defaultBucketSize);
}

TimerWheel::ClockTimer::ClockTimer(Qit::Clock const* clock, TimerWheel* w)
    : Qit::Clock::NotifieeConst(clock), wheel(w) {}

void TimerWheel::ClockTimer::onTime() { wheel->fire(); }

void TimerWheel::rearm() const {
  // The clock timer follows the earliest expiry. Re-arming it for a time already due, from inside a
  // pass, makes the clock fire it on the next pass: that is what keeps "armed for now" out of the
  // caller.
  clockTimer_.timeMinIs(nextTimeMin());
}

void TimerWheel::fire() {
  // A handler may drop the last reference to the wheel: hold one for the call when it is counted.
  Qit::Ptr<TimerWheel> hold = references() > 0 ? this : nullptr;
  Qit::Seconds const now = clock_->now();
  std::uint64_t const passStart = Qit::activityManager()->passStart();
  std::vector<Due> due = Qit::SpareVector<Due>::take();
  for (auto it = armed_.begin(); it != armed_.end() && it->first.first <= now; ++it)
    if (it->first.second < passStart) due.emplace_back(it->first, it->second);
  for (auto& [key, timer] : due) {
    // Disarmed, re-armed or destroyed by an earlier handler: only the arming that was due fires.
    auto it = armed_.find(key);
    if (it == armed_.end() || it->second != timer) continue;
    ArmedNodes::erase(armed_, it);
    timer->linked_ = false;
    timer->timeMin_ = Qit::infinity;
    if (timer->qitZombie() || !timer->hasNotificationActive()) continue;
    Qit::Ptr<NotifieeConst> holdTimer = timer->references() > 0 ? timer : nullptr;
    timer->onTime();
  }
  Qit::SpareVector<Due>::give(std::move(due));
  rearm();
}

TimerWheel::NotifieeConst::NotifieeConst(Qit::Ptr<TimerWheel const> const& wheel, Qit::PtrInterface* owner)
    : NotifieeConst(nullptr, wheel, owner) {}

TimerWheel::NotifieeConst::NotifieeConst(Qit::Ptr<Qit::ActivityConfig> const& activityConfig,
                                         Qit::Ptr<TimerWheel const> const& wheel, Qit::PtrInterface* owner)
    : Qit::PtrInterface::NotifieeConst(owner), activityConfig_(activityConfig) {
  if (wheel) qitAttach(wheel.ptr());
}

TimerWheel::NotifieeConst::~NotifieeConst() { unlink(); }

void TimerWheel::NotifieeConst::notifierIs(Qit::Ptr<TimerWheel const> const& w) {
  if (w.ptr() == wheel()) return;
  unlink();
  qitAttach(w.ptr());
  link();
}

void TimerWheel::NotifieeConst::timeMinChange(Qit::Seconds const& t) {
  Qit::Seconds const time = std::isnan(t) ? Qit::infinity : t;
  if (time == timeMin_ && (linked_ || time == Qit::infinity)) return;
  unlink();
  timeMin_ = time;
  link();
}

void TimerWheel::NotifieeConst::link() {
  TimerWheel const* w = wheel();
  if (!w || timeMin_ == Qit::infinity || linked_) return;
  key_ = {timeMin_, Qit::activityManager()->armingNumber()};
  ArmedNodes::insert(w->armed_, key_, this);
  linked_ = true;
  if (w->armed_.begin()->second == this) w->rearm();
}

void TimerWheel::NotifieeConst::unlink() {
  if (!linked_) return;
  TimerWheel const* w = wheel();
  bool const wasFirst = w->armed_.begin()->second == this;
  ArmedNodes::erase(w->armed_, key_);
  linked_ = false;
  if (wasFirst) w->rearm();
}

}  // namespace Kest
