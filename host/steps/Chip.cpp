/*
 * Parses the two chip steps and passes them to the harness call, which does the inserting and
 * removing.
 */
#include "steps/Chip.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

InsertChipStep InsertChipStep::read(Checker const& c, json const& v, std::string const& path) {
  // The braces initialise the `ChipSpec` base, so the step can be passed on as a chip.
  return InsertChipStep{parseChip(c, v, path)};
}

RemoveChipStep RemoveChipStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveChipStep{c.uint(v, path, 0, 63)};
}

void play(HarnessCall const& c, InsertChipStep const& step) { c.insertChip(step); }

void play(HarnessCall const& c, RemoveChipStep const& step) { c.removeChip(step.module); }

}  // namespace KeldaHost
