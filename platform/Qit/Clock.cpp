/*
 * Keeps armed timers in a map ordered by time, then arming number, so the earliest is at the front
 * and equal times fire in arming order. Arming, disarming and rebinding a timer go through
 * unlink() and link(), which keep the map, linked_ and key_ in step. A pass in fireDue() copies
 * out the due timers, then disarms each one just before calling its handler.
 */
#include "Qit/Clock.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/LoopSpares.h"

namespace Qit {

constinit Clock* detail::loopClock = nullptr;

namespace {
// The armed set's nodes and a pass's due list are kept for reuse: arming a timer makes no allocation.
using Armed = std::map<std::pair<Seconds, std::uint64_t>, Clock::NotifieeConst*>;
using ArmedNodes = MapNodePool<Armed>;
using Due = std::pair<std::pair<Seconds, std::uint64_t>, Clock::NotifieeConst*>;
}  // namespace

Seconds Clock::systemNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Seconds>(ts.tv_sec) + static_cast<Seconds>(ts.tv_nsec) * 1e-9;
}

Clock::~Clock() {
  // Timers outliving their clock just stop: they read infinity and are no longer linked.
  for (auto& entry : armed_) {
    entry.second->linked_ = false;
    entry.second->timeMin_ = infinity;
    entry.second->clock_ = nullptr;
  }
}

void Clock::manualTimeIs(Seconds start) {
  QIT_ASSERT(std::isfinite(start));
  manual_ = true;
  manualNow_ = start;
}

void Clock::timeIs(Seconds t) {
  QIT_ASSERT_TEXT(manual_, "the clock is not in manual time");
  QIT_ASSERT_TEXT(t >= manualNow_ && std::isfinite(t), "manual time only moves forward");
  manualNow_ = t;
}

void Clock::realTimeIs() { manual_ = false; }

Seconds Clock::nextTimeMin() const { return armed_.empty() ? infinity : armed_.begin()->first.first; }

std::size_t Clock::fireDue(std::uint64_t passStart) {
  Seconds const t = now();
  std::vector<Due> due = SpareVector<Due>::take();
  // Copied out first, since handlers may insert into and erase from armed_ during the pass. With
  // passStart 7, a timer armed as number 7 waits for a later pass even if its time is past.
  for (auto it = armed_.begin(); it != armed_.end() && it->first.first <= t; ++it)
    if (it->first.second < passStart) due.emplace_back(it->first, it->second);
  std::size_t fired = 0;
  for (auto& [key, timer] : due) {
    // An earlier handler may have disarmed, re-armed or destroyed this timer: only the arming that
    // was due when the pass began fires.
    auto it = armed_.find(key);
    // The pointer is only compared until its key is found: a destroyed timer has erased its key,
    // so it is skipped untouched.
    if (it == armed_.end() || it->second != timer) continue;
    timer->unlink();
    timer->timeMin_ = infinity;
    ++fired;
    timer->onTime();
  }
  SpareVector<Due>::give(std::move(due));
  return fired;
}

Clock::NotifieeConst::NotifieeConst(Clock const* clock) : clock_(clock) {}

Clock::NotifieeConst::~NotifieeConst() { unlink(); }

void Clock::NotifieeConst::notifierIs(Clock const* clock) {
  if (clock == clock_) return;
  // Must run before clock_ changes, as it erases from that clock's map; link() then takes a new
  // arming number.
  unlink();
  clock_ = clock;
  link();
}

void Clock::NotifieeConst::timeMinChange(Seconds const& time) {
  // NaN compares false with everything and would break the map's ordering, so it counts as off.
  Seconds const t = std::isnan(time) ? infinity : time;
  if (t == timeMin_ && (linked_ || t == infinity)) return;
  unlink();
  timeMin_ = t;
  link();
}

void Clock::NotifieeConst::link() {
  if (!clock_ || timeMin_ == infinity || linked_) return;
  key_ = {timeMin_, activityManager()->armingNumber()};
  ArmedNodes::insert(clock_->armed_, key_, this);
  linked_ = true;
}

void Clock::NotifieeConst::unlink() {
  if (!linked_) return;
  ArmedNodes::erase(clock_->armed_, key_);
  linked_ = false;
}

Seconds detail::firstNow() { return activityManager()->clock()->now(); }

// Remembered so that a scope opened in manual time leaves the clock manual, at the time it
// reached.
ManualClockScope::ManualClockScope(Seconds start) : wasManual_(activityManager()->clock()->manual()) {
  activityManager()->clock()->manualTimeIs(start);
}

ManualClockScope::~ManualClockScope() {
  if (!wasManual_) activityManager()->clock()->realTimeIs();
}

Seconds ManualClockScope::now() const { return activityManager()->clock()->now(); }

void ManualClockScope::timeIs(Seconds t) { activityManager()->clock()->timeIs(t); }

void ManualClockScope::advance(Seconds by) { activityManager()->clock()->advance(by); }

}  // namespace Qit
