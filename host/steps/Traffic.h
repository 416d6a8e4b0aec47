// A "traffic" step: frames offered to a chip on an ingress port and VLAN, from consecutive source MACs, all
// at once or at a rate; the chip learns from them and floods what it does not know.
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct TrafficStep {
  static constexpr char const* kKind = "traffic";
  static TrafficStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint32_t module = 0;
  std::uint32_t port = 1;
  std::uint16_t vlan = 1;
  std::uint64_t src = 0;
  std::uint64_t dst = 0;
  std::uint64_t count = 1;
  std::uint32_t sources = 1;
  double rate = 0;  // frames per second; 0: all at once
};

void play(HarnessCall const& c, TrafficStep const& step);

}  // namespace KeldaHost
