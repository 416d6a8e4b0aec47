// The "localVtep" and "anygateVtep" steps: the VXLAN tunnel interface's source and anygate VTEP addresses
// ({"address"}, "0.0.0.0": none).
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct LocalVtepStep {
  std::uint32_t address = 0;
};
struct AnygateVtepStep {
  std::uint32_t address = 0;
};

LocalVtepStep readLocalVtep(Checker const& c, nlohmann::json const& v, std::string const& path);
AnygateVtepStep readAnygateVtep(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, LocalVtepStep const& step);
void play(HarnessCall const& c, AnygateVtepStep const& step);

}  // namespace KeldaHost
