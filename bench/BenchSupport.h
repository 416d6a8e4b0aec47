// Helpers shared by the benchmarks that time a view against hand-written code in the same run.
#pragma once

#include <chrono>

#include "AsicUtils/AsicTypes.h"

namespace KeldaBench {

// The chip type as a caller has it: read at run time, opaque to the optimiser. (A volatile read: with this
// compiler DoNotOptimize on a local may leave the local unwritten.)
inline ChipType_ runtimeChipType() {
  static volatile ChipType_ chipType = 0;
  return chipType;
}

// Wall time of one call of f, in nanoseconds.
template <class F>
double timeNs(F&& f) {
  auto const t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace KeldaBench
