// The time the simulated chips take, kept apart so that a benchmark of a road through them can report the
// agent's share alone (a real chip learns, executes its S-channel messages and fills its FIFO in hardware).
//
// Off unless a benchmark turns it on: then every outermost Scope (the chip's S-channel execution, its
// forwarding of offered frames, its FIFO delivery) adds the time from its start to its end. One
// process-wide sum, read and reset by the one thread that runs the loop and the chips; a Scope inside
// another adds nothing of its own. The time is the clock's, not the thread's CPU time: a scope that the
// system preempts counts the wait too, so on a busy machine the chips' share reads high.
//
// A road of many small messages enters a scope twice per message (its look-ahead and its execution), so the
// clock read is most of what the scope costs: where the processor has a time-stamp counter a scope reads
// that (one instruction, about a third of a steady-clock read on a virtual machine), and the sum of ticks is
// turned into nanoseconds at the rate the counter ran against the steady clock since the clock was turned
// on.
#pragma once

#include <chrono>
#include <cstdint>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace ChipSim {

class ChipClock {
 public:
  static void onIs(bool on) {
    State& s = state();
    if (on && !s.on) {
      s.baseNs = steadyNs();
      s.baseTicks = ticks();
    }
    s.on = on;
  }
  static bool on() { return state().on; }
  // Nanoseconds taken by the chips since the last reset.
  static double ns() {
    State const& s = state();
    if (!counterTicks) return static_cast<double>(s.ticks);
    double const spanTicks = static_cast<double>(ticks() - s.baseTicks);
    double const spanNs = static_cast<double>(steadyNs() - s.baseNs);
    return spanTicks > 0 ? static_cast<double>(s.ticks) * (spanNs / spanTicks) : 0.0;
  }
  static void nsReset() { state().ticks = 0; }

  class Scope {
   public:
    Scope() {
      State& s = state();
      if (!s.on) return;
      entered_ = true;
      if (s.depth++ > 0) return;
      timed_ = true;
      start_ = ticks();
    }
    ~Scope() {
      if (!entered_) return;
      State& s = state();
      --s.depth;
      if (timed_) s.ticks += ticks() - start_;
    }
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;

   private:
    bool entered_ = false;
    bool timed_ = false;
    std::uint64_t start_ = 0;
  };
  // A Scope made where the clock was seen on just before (on()): the same sum, without testing it again.
  class OnScope {
   public:
    OnScope() : outer_(state().depth++ == 0) {
      if (outer_) start_ = ticks();
    }
    ~OnScope() {
      State& s = state();
      --s.depth;
      if (outer_) s.ticks += ticks() - start_;
    }
    OnScope(OnScope const&) = delete;
    OnScope& operator=(OnScope const&) = delete;

   private:
    bool outer_;
    std::uint64_t start_ = 0;
  };

 private:
#if defined(__x86_64__) || defined(__i386__)
  static constexpr bool counterTicks = true;
  static std::uint64_t ticks() { return __rdtsc(); }
#else
  static constexpr bool counterTicks = false;
  static std::uint64_t ticks() { return steadyNs(); }
#endif
  static std::uint64_t steadyNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  struct State {
    bool on = false;
    std::uint32_t depth = 0;
    // The chips' ticks since the last reset, and the counter and steady clock when the clock was turned on.
    std::uint64_t ticks = 0;
    std::uint64_t baseTicks = 0;
    std::uint64_t baseNs = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace ChipSim
