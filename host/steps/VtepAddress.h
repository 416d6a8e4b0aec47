// The "localVtep" and "anygateVtep" steps: the VXLAN tunnel interface's source and anygate VTEP addresses
// ({"address"}, "0.0.0.0": none).
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct LocalVtepStep {
  static constexpr char const* kKind = "localVtep";
  static LocalVtepStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint32_t address = 0;
};
struct AnygateVtepStep {
  static constexpr char const* kKind = "anygateVtep";
  static AnygateVtepStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint32_t address = 0;
};

void play(HarnessCall const& c, LocalVtepStep const& step);
void play(HarnessCall const& c, AnygateVtepStep const& step);

}  // namespace KeldaHost
