// The event loop.
//
// Role: one activity manager per process drives every piece of work: it owns the clock (Qit::Clock,
// whose notifiees are the timers) and one level-triggered epoll set of the file-descriptor objects
// (Qit::FileDescriptor) whose readiness reporting is on. A pass of the loop first delivers the ready
// descriptors (one readable/writable/exception count change per ready descriptor, so a descriptor
// that stays readable is reported once on every pass), then fires the timers that are due and were
// armed before the pass began. Work armed during a pass runs on a later one.
//
// Owns: the clock, the epoll descriptor and the default activity configuration (the clock and the
// configuration are framework objects that others may hold by counted pointer; the manager keeps a
// reference to each, so they live as long as the process). It only borrows the
// descriptor objects and timers, which unlink themselves when they go.
//
// Running it: the host calls run() (passes until stop(), sleeping in epoll until the next timer). Before
// it sleeps (system time only), a pass gives back the object pools' blocks that have rested long enough
// (Qit::BlockAlloc), and again whenever the next is due while it sleeps.
// Tests never sleep: with the clock in manual time (Qit::ManualClockScope) they call
//   runOnce()           one pass, no waiting; true when something ran
//   runUntilIdle()      passes until one runs nothing (stops with a broken invariant after maxPasses,
//                       e.g. when a descriptor stays readable and nobody drains it)
//   runFor(d)           manual time: steps the clock from timer to timer up to now + d, running until
//                       idle at each step and at the end; system time: runs passes for d seconds
//   advanceTo(t)        runFor(t - now)
// Usage:
//   Qit::ManualClockScope clock(100.0);
//   timer.timeMinIs(Qit::now() + 0.010);
//   Qit::activityManager()->runFor(0.009);   // not yet
//   Qit::activityManager()->runFor(0.001);   // fired
#pragma once

#include <cstdint>
#include <map>

#include "Qit/Clock.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Qit {

class FileDescriptor;

// An activity configuration: the clock and loop settings that reactors run under. Reactors given no
// configuration (an empty pointer) run under the activity manager's own.
class ActivityConfig : public PtrInterface {
 public:
  static constexpr char const* qitTypeName() noexcept { return "Qit::ActivityConfig"; }
  explicit ActivityConfig(Ptr<Clock> const& clock) : clock_(clock) {}

  Clock* clock() const { return clock_.ptr(); }
  // The loop polls its descriptors with epoll in either setting; the host switches it on at start.
  bool useEpoll() const { return useEpoll_; }
  void useEpollIs(bool on) { useEpoll_ = on; }

 private:
  Ptr<Clock> clock_;
  bool useEpoll_ = false;
};

class ActivityManager {
 public:
  ActivityManager(ActivityManager const&) = delete;
  ActivityManager& operator=(ActivityManager const&) = delete;

  Clock* clock() { return clock_.ptr(); }
  ActivityConfig* config() { return config_.ptr(); }

  // One pass. With `wait`, sleeps in epoll until a descriptor is ready or the next timer is due (at
  // most `maxWait` seconds); otherwise never blocks. Returns true when a descriptor was delivered or a
  // timer fired.
  bool runOnce(bool wait = false, Seconds maxWait = 1.0);
  // Passes until one runs nothing; returns the number of passes that ran something.
  std::uint64_t runUntilIdle(std::uint64_t maxPasses = 100000);
  void runFor(Seconds duration);
  void advanceTo(Seconds t);

  // The host's loop: passes until stop() is called from a handler.
  void run();
  void stop() { stopped_ = true; }

  // Passes run so far (each runOnce is one).
  std::uint64_t passes() const { return passes_; }
  // Descriptors registered with epoll.
  std::size_t polledDescriptors() const { return polled_.size(); }

  // Arming numbers: every timer arming takes the next one; a pass fires only timers armed before it.
  std::uint64_t armingNumber() { return nextArming_++; }
  // The first arming number of the pass under way (or of the next pass): timers with a smaller number
  // are due in it, others wait for a later pass.
  std::uint64_t passStart() const { return passStart_; }

 private:
  friend ActivityManager* activityManager();
  friend class FileDescriptor;
  ActivityManager();

  // Epoll registration of a descriptor object: `events` 0 removes it.
  std::uint64_t pollIs(FileDescriptor* fd, std::uint64_t id, int descriptor, std::uint32_t events);
  void pollDel(std::uint64_t id, int descriptor);
  int epollFd();

  Ptr<Clock> clock_;
  Ptr<ActivityConfig> config_;
  int epollFd_ = -1;
  std::uint64_t nextArming_ = 1;
  std::uint64_t passStart_ = 1;
  std::uint64_t nextPollId_ = 1;
  std::uint64_t passes_ = 0;
  bool stopped_ = false;
  std::map<std::uint64_t, FileDescriptor*> polled_;
};

// The process's activity manager, made on first use and kept until exit.
ActivityManager* activityManager();

// The host framework's access to the activity manager's configuration.
struct ActivityFacility {
  static ActivityConfig* activityManagerConfig() { return activityManager()->config(); }
};

}  // namespace Qit
