// The "insertChip" and "removeChip" steps: a chip (as a scenario's "chips" hold one) inserted, and the chip
// of a module id removed.
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct InsertChipStep : ChipSpec {
  static constexpr char const* kKind = "insertChip";
  static InsertChipStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveChipStep {
  static constexpr char const* kKind = "removeChip";
  static RemoveChipStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::uint32_t module = 0;
};

void play(HarnessCall const& c, InsertChipStep const& step);
void play(HarnessCall const& c, RemoveChipStep const& step);

}  // namespace KeldaHost
