// The time the simulated chips take, kept apart so that a benchmark of a road through them can report the
// agent's share alone (a real chip learns, executes its S-channel messages and fills its FIFO in hardware).
//
// Off unless a benchmark turns it on: then every outermost Scope (the chip's S-channel execution, its
// forwarding of offered frames, its FIFO delivery) adds the steady clock's time from its start to its end.
// One process-wide sum, read and reset by the one thread that runs the loop and the chips; a Scope inside
// another adds nothing of its own. The clock is read twice per scope, so a road of many small messages
// charges about one clock read per message (some 20 ns) to the chips.
#pragma once

#include <chrono>
#include <cstdint>

namespace ChipSim {

class ChipClock {
 public:
  static void onIs(bool on) { state().on = on; }
  static bool on() { return state().on; }
  // Nanoseconds taken by the chips since the last reset.
  static double ns() { return static_cast<double>(state().ns); }
  static void nsReset() { state().ns = 0; }

  class Scope {
   public:
    Scope() {
      State& s = state();
      if (!s.on) return;
      entered_ = true;
      if (s.depth++ > 0) return;
      timed_ = true;
      start_ = std::chrono::steady_clock::now();
    }
    ~Scope() {
      if (!entered_) return;
      State& s = state();
      --s.depth;
      if (timed_)
        s.ns += static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                .count());
    }
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;

   private:
    bool entered_ = false;
    bool timed_ = false;
    std::chrono::steady_clock::time_point start_{};
  };

 private:
  struct State {
    bool on = false;
    std::uint32_t depth = 0;
    std::uint64_t ns = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace ChipSim
