// The "insertChip" and "removeChip" steps: a chip (as a scenario's "chips" hold one) inserted, and the chip
// of a module id removed.
#pragma once

#include <cstdint>

#include "steps/StepBase.h"

namespace KeldaHost {

struct InsertChipStep : ChipSpec {};
struct RemoveChipStep {
  std::uint32_t module = 0;
};

InsertChipStep readInsertChip(Checker const& c, nlohmann::json const& v, std::string const& path);
RemoveChipStep readRemoveChip(Checker const& c, nlohmann::json const& v, std::string const& path);
void play(HarnessCall const& c, InsertChipStep const& step);
void play(HarnessCall const& c, RemoveChipStep const& step);

}  // namespace KeldaHost
