/*
 * Runs periodic mark-and-sweep passes over the chip modules from one timer. Construction creates
 * the timer unarmed and configureAgingTime arms it first; after that each firing goes through
 * onTime to markAndSweepMacEntries, which sweeps and arms the next. Clock and timer point at each
 * other, so teardown cuts the timer's pointer back before the clock lets go of it.
 */
#include "mac/machine/KeldaL2AgingSm.h"

#include "Blinklog/Blinklog.h"
#include "Qit/ActivityManager.h"
#include "Qit/Trace.h"
#include "mac/machine/KeldaL2AgingSmOwnerIf.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::AgingSm, "KeldaL2::AgingSm")

Qit::Ptr<AgingSm> AgingSm::AgingSmIs(AgingSmOwnerIf* macHelper,
                                     Qit::Ptr<Kest::TimerWheel> const& timerWheel) {
  return new AgingSm(macHelper, timerWheel);
}

AgingSm::AgingSm(AgingSmOwnerIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel)
    : macHelper_(macHelper), timerWheel_(timerWheel) {
  handleInitialized();
}

AgingSm::~AgingSm() { agingTimerIs(nullptr); }

void AgingSm::agingTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  if (!wheel) {
    if (!agingTimer_) return;
    // The order matters if something else still holds the timer: it is marked zombie and loses its
    // way back to the clock before it leaves the wheel, so a late onTime returns at once.
    agingTimer_->qitDoZombieReactors(true);
    agingTimer_->agingSmIs(nullptr);
    agingTimer_->notifierIs(nullptr);
    agingTimer_ = nullptr;
    return;
  }
  if (!agingTimer_) {
    agingTimer_ = new QitAgingTimer(wheel, this);
    return;
  }
  agingTimer_->notifierIs(Qit::Ptr<Kest::TimerWheel const>(wheel));
}

void AgingSm::handleInitialized() {
  QTRACE(macTrace(), 8, "AgingSm::handleInitialized");
  agingTimerIs(timerWheel_);
  initialized_ = true;
}

void AgingSm::sweepAllModules() {
  // Read once for the whole loop; 0x5 sweeps modules 0 and 2.
  std::uint64_t const modules = macHelper_->macProgrammerModules();
  for (std::uint32_t m = KeldaCentral::ModId::min(); m <= KeldaCentral::ModId::max(); ++m) {
    if ((modules >> m) & 1) macHelper_->markAndSweepMacEntries(KeldaCentral::ModId(m));
  }
}

void AgingSm::configureAgingTime(std::int32_t agingTime) {
  agingTime_ = agingTime;
  std::uint32_t const last = macHelper_->lastAgingRuntime();
  std::uint32_t const next = last + std::uint32_t(agingTime);
  Qit::Seconds const now = Qit::now();
  bool const restarting = macHelper_->restarting();
  QTRACE(macTrace(), 8,
         "AgingSm::configureAgingTime agingTime " << agingTime << " lastAgingRuntime " << last
                                                  << " nextAgingRuntime " << next << " now " << now
                                                  << " restarting " << (restarting ? 1 : 0));
  BLINKLOG(
      8,
      "AgingSm::configureAgingTime agingTime %d lastAgingRuntime %d nextAgingRuntime %d now %f restarting %d",
      agingTime, std::int32_t(last), std::int32_t(next), now, restarting);
  // With a last run at 1000 and a period of 300, a restart at 1100 only arms the timer for 1300,
  // with no sweep and no new run time. At 1400 that moment has passed, so it sweeps, records 1400
  // and arms 1700.
  if (restarting && Qit::Seconds(next) > now) {
    if (agingTimer_) agingTimer_->timeMinIs(Qit::Seconds(next));
    return;
  }
  macHelper_->numAgingTimeReconfigInc(1);
  sweepAllModules();
  macHelper_->lastAgingRuntimeIs(std::uint32_t(std::uint64_t(now)));
  if (agingTimer_) agingTimer_->timeMinIs(now + agingTime);
}

void AgingSm::markAndSweepMacEntries() {
  if (!initialized_) return;
  QTRACE(macTrace(), 8, "AgingSm::markAndSweepMacEntries");
  macHelper_->numAgingTimerFiringInc(1);
  sweepAllModules();
  // Counted from the end of this sweep, not from the due time, so a late firing shifts later ones
  // instead of bunching them.
  if (agingTimer_) agingTimer_->timeMinIs(Qit::now() + agingTime_);
}

AgingSm::QitAgingTimer::QitAgingTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, AgingSm* owner)
    : Kest::TimerWheel::Notifiee(wheel, owner), agingSm_(owner) {}

void AgingSm::QitAgingTimer::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  // Compared before the base class call, which replaces notifier(). A null wheel or the same wheel
  // runs no pass.
  bool const other = wheel && wheel != notifier();
  Kest::TimerWheel::Notifiee::notifierIs(wheel);
  if (other && agingSm_ != nullptr && !qitZombie()) agingSm_->markAndSweepMacEntries();
}

void AgingSm::QitAgingTimer::onTime() {
  if (agingSm_ == nullptr || qitZombie()) return;
  agingSm_->markAndSweepMacEntries();
}

}  // namespace KeldaL2
