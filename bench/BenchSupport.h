// Helpers shared by the benchmarks: each one times what it measures beside a baseline in the same run,
// step by step (SideBySide), so that the load of a shared machine falls on both sides alike, and reports
// both times and their ratio as counters (in the console table and in --benchmark_out JSON, which
// scripts/bench reads). A benchmark with a goal reports it as the counter "goal": the ratio should not
// exceed it.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "AsicUtils/AsicTypes.h"
#include "DmaMem/DmaMem.h"

namespace KeldaBench {

// The chip type as a caller has it: read at run time, opaque to the optimiser. (A volatile read: with this
// compiler DoNotOptimize on a local may leave the local unwritten.)
inline ChipType_ runtimeChipType() {
  static volatile ChipType_ chipType = 0;
  return chipType;
}

// A DMA memory namespace of this process for the life of the object ("bench-<name>-<pid>"), dropped with
// every block made in it when the object goes: a run leaves no shared-memory object behind, and no run
// finds the blocks (the command rings, the MAC table header) an earlier one left.
class DmaNamespaceScope {
 public:
  explicit DmaNamespaceScope(std::string const& name)
      : previous_(DmaMem::currentNamespace()), own_("bench-" + name + "-" + std::to_string(getpid())) {
    DmaMem::namespaceIs(own_);
  }
  ~DmaNamespaceScope() {
    DmaMem::namespaceIs(previous_);
    DmaMem::dropNamespace(own_);
  }
  DmaNamespaceScope(DmaNamespaceScope const&) = delete;
  DmaNamespaceScope& operator=(DmaNamespaceScope const&) = delete;

 private:
  std::string const previous_;
  std::string const own_;
};

// The CPU time of the calling thread, in nanoseconds.
inline double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Wall time of one call of f, in nanoseconds.
template <class F>
double timeNs(F&& f) {
  auto const t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of the calling thread in one call of f, in nanoseconds: what a single-threaded road costs a
// core, whatever else the machine runs meanwhile.
template <class F>
double cpuTimeNs(F&& f) {
  double const t0 = threadCpuNs();
  f();
  return threadCpuNs() - t0;
}

// Two sides timed in turns: every step runs both, the baseline first on even steps and second on odd
// ones, so that neither always finds the caches as the other left them. Wall time, or with `Clock::cpu` the
// thread's CPU time.
class SideBySide {
 public:
  enum class Clock { wall, cpu };
  explicit SideBySide(Clock clock = Clock::wall) : clock_(clock) {}

  template <class Base, class Measured>
  void step(Base&& base, Measured&& measured) {
    if (steps_++ % 2 == 0) {
      baseNs_ += time(base);
      measuredNs_ += time(measured);
    } else {
      measuredNs_ += time(measured);
      baseNs_ += time(base);
    }
  }
  double baseNs() const { return baseNs_; }
  double measuredNs() const { return measuredNs_; }
  std::uint64_t steps() const { return steps_; }

  // Counters "<base>_ns", "<measured>_ns" (time per item of each side), "ratio" (measured / base) and,
  // where there is one, "goal"; `items` is the number of items one side handles in one step.
  void report(benchmark::State& state, double items, std::string const& base, std::string const& measured,
              double goal = 0) const {
    double const n = static_cast<double>(steps_) * items;
    if (n <= 0 || baseNs_ <= 0) return;
    state.counters[base + "_ns"] = baseNs_ / n;
    state.counters[measured + "_ns"] = measuredNs_ / n;
    state.counters["ratio"] = measuredNs_ / baseNs_;
    if (goal > 0) state.counters["goal"] = goal;
  }

 private:
  template <class F>
  double time(F&& f) const {
    return clock_ == Clock::cpu ? cpuTimeNs(f) : timeNs(f);
  }
  Clock clock_;
  double baseNs_ = 0;
  double measuredNs_ = 0;
  std::uint64_t steps_ = 0;
};

}  // namespace KeldaBench
