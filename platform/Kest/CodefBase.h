// A backlog worker that runs in time slices on the loop.
//
// Role: base of workers that have more to do than one handler may take (the background MAC flush).
// The worker arms the base's clock notifiee (clockNotifiee()->timeMinIs(0.0), "at the next turn")
// when it has work; on that turn of the loop the base runs one slice, processBacklog(startTime), and
// as long as backlogSize() is non-zero after a slice it runs the next slice on the next turn. Each
// slice decides for itself when to stop, usually at startTime + backlogQuantum(); between two slices
// everything else on the loop runs.
//
// Owns: its clock notifiee and its counters, which are framework attributes; holds the clock by counted
// pointer. qitDoZombieReactors(true) on the worker stops its slices (and false lets them run again).
//
// Counters: updatesSeen (the worker counts accepted requests with updatesSeenInc), updatesProcessed
// (the sum of processBacklog's results), timeUsed (seconds spent in slices), dispatchCount (slices run)
// and yieldBeforeFinishingCount (slices after which backlog remained).
//
// A slice that throws anything (other than a broken invariant, which stops the agent) is traced on
// "KestCodefBase" and ends the run; the worker's next arming starts a new one.
//
// Usage:
//   struct Flush : Kest::CodefBase {
//     Flush() : CodefBase(Qit::activityManager()->clock()) { backlogQuantumIs(2.0); }
//     std::uint64_t backlogSize() const override { return pending; }
//     std::uint64_t processBacklog(Qit::Seconds const& start) override { ... until start + quantum ... }
//   };
//   Qit::Ptr<Flush> flush = new Flush();
//   flush->clockNotifiee()->timeMinIs(0.0);   // run at the next turn
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Kest {

class CodefBase : public Qit::PtrInterface {
 public:
#define KEST_CODEF_BASE_ATTRS(A)                               \
  A(SCALAR, backlogQuantum, BacklogQuantum, Qit::Seconds, 0.1) \
  A(SCALAR, updatesSeen, UpdatesSeen, Qit::U64, 0)             \
  A(SCALAR, updatesProcessed, UpdatesProcessed, Qit::U64, 0)   \
  A(SCALAR, timeUsed, TimeUsed, Qit::Seconds, 0.0)             \
  A(SCALAR, dispatchCount, DispatchCount, Qit::U64, 0)         \
  A(SCALAR, yieldBeforeFinishingCount, YieldBeforeFinishingCount, Qit::U64, 0)
  QIT_DECLARE(CodefBase, Qit::PtrInterface, "Kest::CodefBase", KEST_CODEF_BASE_ATTRS)
#undef KEST_CODEF_BASE_ATTRS

  class ClockNotifiee : public Qit::Clock::NotifieeConst {
   public:
    ClockNotifiee(Qit::Clock const* clock, CodefBase* owner)
        : Qit::Clock::NotifieeConst(clock), owner_(owner) {}
    void onTime() override { owner_->runSlice(); }

   private:
    CodefBase* owner_;
  };

  // A null clock means the activity manager's.
  explicit CodefBase(Qit::Ptr<Qit::Clock const> const& clock);

  Qit::Ptr<Qit::Clock const> clock() const { return clock_; }
  ClockNotifiee* clockNotifiee() { return &clockNotifiee_; }
  void qitDoZombieReactors(bool zombie) override;

  // How much is left to do; 0 ends the run.
  virtual std::uint64_t backlogSize() const { return 0; }
  // One slice, begun at `startTime`; returns the number of updates it completed.
  virtual std::uint64_t processBacklog(Qit::Seconds const& startTime) {
    (void)startTime;
    return 0;
  }

 private:
  void runSlice();

  Qit::Ptr<Qit::Clock const> clock_;
  ClockNotifiee clockNotifiee_;
  bool zombie_ = false;
};

}  // namespace Kest
