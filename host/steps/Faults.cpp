/*
 * Parses a fault spec and, when played, arms it on the chip of the module it names.
 */
#include "steps/Faults.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

FaultsStep FaultsStep::read(Checker const& c, json const& v, std::string const& path) {
  return FaultsStep{parseFaults(c, v, path, true)};
}

void play(HarnessCall const& c, FaultsStep const& step) { c.armFaults(step.module, step); }

}  // namespace KeldaHost
