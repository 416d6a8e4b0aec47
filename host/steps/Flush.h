// A "flush" step: "all", or the MACs of a VLAN, of an interface (a port or a LAG) or of both.
#pragma once

#include <cstdint>
#include <optional>

#include "steps/StepBase.h"

namespace KeldaHost {

struct FlushStep {
  static constexpr char const* kKind = "flush";
  static FlushStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  bool all = false;
  std::optional<std::uint16_t> vlan;
  std::string interface;  // empty: every interface
};

void play(HarnessCall const& c, FlushStep const& step);

}  // namespace KeldaHost
