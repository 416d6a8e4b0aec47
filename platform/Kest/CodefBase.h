// A backlog worker that runs in time slices on the loop.
//
// Role: base of workers that have more to do than one handler may take (the background MAC flush).
// The worker arms the base's clock notifiee (clockNotifiee()->timeMinIs(0.0), "at the next turn")
// when it has work; on that turn of the loop the base runs one slice, processBacklog(startTime), and
// as long as backlogSize() is non-zero after a slice it runs the next slice on the next turn. Each
// slice decides for itself when to stop, usually at startTime + backlogQuantum(); between two slices
// everything else on the loop runs.
//
// Owns: its clock notifiee and its counters; borrows the clock.
//
// Counters: updatesSeen (the worker counts accepted requests with updatesSeenInc), updatesProcessed
// (the sum of processBacklog's results), timeUsed (seconds spent in slices), dispatchCount (slices run)
// and yieldBeforeFinishingCount (slices after which backlog remained).
//
// A slice that throws (other than a broken invariant, which stops the agent) is traced on
// "KestCodefBase" and ends the run; the worker's next arming starts a new one.
//
// Usage:
//   struct Flush : Kest::CodefBase {
//     Flush() : CodefBase(Qit::activityManager()->clock()) { backlogQuantumIs(2.0); }
//     std::uint64_t backlogSize() const override { return pending; }
//     std::uint64_t processBacklog(Qit::Seconds const& start) override { ... until start + quantum ... }
//   };
//   flush.clockNotifiee()->timeMinIs(0.0);   // run at the next turn
#pragma once

#include <cstdint>

#include "Qit/Clock.h"

namespace Kest {

class CodefBase {
 public:
  class ClockNotifiee : public Qit::Clock::NotifieeConst {
   public:
    ClockNotifiee(Qit::Clock* clock, CodefBase* owner) : NotifieeConst(clock), owner_(owner) {}
    void onTime() override { owner_->runSlice(); }

   private:
    CodefBase* owner_;
  };

  explicit CodefBase(Qit::Clock* clock);
  CodefBase(CodefBase const&) = delete;
  CodefBase& operator=(CodefBase const&) = delete;
  virtual ~CodefBase() = default;

  Qit::Clock* clock() const { return clock_; }
  ClockNotifiee* clockNotifiee() { return &clockNotifiee_; }

  // How much is left to do; 0 ends the run.
  virtual std::uint64_t backlogSize() const { return 0; }
  // One slice, begun at `startTime`; returns the number of updates it completed.
  virtual std::uint64_t processBacklog(Qit::Seconds const& startTime) {
    (void)startTime;
    return 0;
  }

  Qit::Seconds backlogQuantum() const { return backlogQuantum_; }
  void backlogQuantumIs(Qit::Seconds quantum) { backlogQuantum_ = quantum; }

  std::uint64_t updatesSeen() const { return updatesSeen_; }
  void updatesSeenInc(std::uint64_t count = 1) { updatesSeen_ += count; }
  std::uint64_t updatesProcessed() const { return updatesProcessed_; }
  Qit::Seconds timeUsed() const { return timeUsed_; }
  std::uint64_t dispatchCount() const { return dispatchCount_; }
  std::uint64_t yieldBeforeFinishingCount() const { return yieldBeforeFinishingCount_; }

 private:
  void runSlice();

  Qit::Clock* clock_;
  ClockNotifiee clockNotifiee_;
  Qit::Seconds backlogQuantum_ = 0.1;
  std::uint64_t updatesSeen_ = 0;
  std::uint64_t updatesProcessed_ = 0;
  Qit::Seconds timeUsed_ = 0.0;
  std::uint64_t dispatchCount_ = 0;
  std::uint64_t yieldBeforeFinishingCount_ = 0;
};

}  // namespace Kest
