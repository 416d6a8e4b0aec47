// KeldaL2::AgingSm: the software aging clock.
//
// Road: every module programmer switches its chip's own aging off; this clock takes its place. Every
// `agingTime` seconds it asks each module's MAC programmer, in increasing module id, for one hardware
// mark-and-sweep pass; what a pass ages comes back as FIFO records and follows the learn and age road. The
// clock never looks at an entry.
//
// configureAgingTime(t) (from the state machine, on every change of the aging time and when the MAC table
// shadow is set up) sets the period and runs a pass at once, records its whole second as the persistent
// `lastAgingRuntime` and arms the next pass for now + t; but while the state machine is restarting and the
// persisted last pass plus t still lies ahead, it only arms the timer for that moment. Each timer pass runs
// the passes, counts the firing and re-arms one period later; it leaves `lastAgingRuntime` alone.
//
// Owns its timer reactor (created at construction, armed by the first configuration); holds the timer
// wheel by counted pointer and the state machine by plain pointer (the state machine owns the clock).
// Destruction retires the timer first.
#pragma once

#include <cstdint>

#include "Kest/TimerWheel.h"
#include "Qit/PtrInterface.h"
#include "common/KeldaL2TypeRecord.h"

namespace KeldaL2 {

class AgingSmOwnerIf;

class AgingSm : public Qit::PtrInterface {
 public:
  class QitAgingTimer;

  static Qit::Ptr<AgingSm> AgingSmIs(AgingSmOwnerIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  AgingSm(AgingSmOwnerIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  ~AgingSm() override;
  KELDA_L2_PLAIN_TYPE_RECORD()

  AgingSmOwnerIf* macHelper() const { return macHelper_; }
  Qit::Ptr<Kest::TimerWheel> const& timerWheel() const { return timerWheel_; }
  std::int32_t agingTime() const { return agingTime_; }
  void agingTimeIs(std::int32_t t) { agingTime_ = t; }
  bool initialized() const { return initialized_; }
  void initializedIs(bool initialized) { initialized_ = initialized; }
  Qit::Ptr<QitAgingTimer> const& agingTimer() const { return agingTimer_; }
  // Creates the timer on `wheel`, re-binds it to another wheel, or drops it for null.
  void agingTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel);
  void agingTimerDel() { agingTimerIs(nullptr); }

  // Creates the timer (not armed) and sets `initialized`.
  void handleInitialized();
  // Sets the period (seconds, never 0) and runs a pass now or schedules one.
  void configureAgingTime(std::int32_t agingTime);
  // The periodic pass.
  void markAndSweepMacEntries();

 private:
  void sweepAllModules();

  AgingSmOwnerIf* macHelper_;
  Qit::Ptr<Kest::TimerWheel> timerWheel_;
  std::int32_t agingTime_ = 0;
  Qit::Ptr<QitAgingTimer> agingTimer_;
  bool initialized_ = false;
};

class AgingSm::QitAgingTimer : public Kest::TimerWheel::Notifiee {
 public:
  QitAgingTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, AgingSm* owner);

  AgingSm* agingSm() const { return agingSm_; }
  void agingSmIs(AgingSm* sm) { agingSm_ = sm; }

  using Kest::TimerWheel::Notifiee::notifierIs;
  // Bound to another wheel, the clock runs one periodic pass.
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  void onTime() override;

 private:
  AgingSm* agingSm_;
};

}  // namespace KeldaL2
