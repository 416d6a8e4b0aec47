// What the counterFeature step (steps/CounterFeature) and the host's flex counter service
// (HarnessCounters.cpp) share: the pools the service gives the counted features, and where it answers.
#pragma once

#include <cstdint>

#include "HarnessRun.h"

namespace KeldaHost {

inline constexpr char const* kCounterPoolsPath = "flexCounter/agent/poolResponseCollectionDir";

// The pool the service gives each counted feature (the VNI ingress and egress counters, the VTEP
// decapsulation counters): pool id, offset mode, first counter and number of counters.
struct CounterPool {
  FlexCounters::FeatureId feature;
  std::uint8_t poolId;
  std::uint8_t offsetMode;
  std::uint16_t baseCounterIdx;
  std::uint32_t size;
  char const* name;  // the counted feature, as the run names it beside its number
};
inline constexpr CounterPool kCounterPools[] = {
    {FlexCounters::VniIngress_, 1, 1, 0, 4096, "VNI ingress"},
    {FlexCounters::VniEgress_, 2, 1, 0, 4096, "VNI egress"},
    {FlexCounters::VtepDecap_, 3, 0, 0, 1024, "VTEP decapsulation"},
};

}  // namespace KeldaHost
