// Arbitrary text as a host scenario file, read whole by the scenario reader's public entry as
// keldal2-host reads a file before anything runs: a text is either refused with ScenarioError (whose
// message names the file) or read into a scenario whose chips have distinct modules.
#include "host/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  try {
    KeldaHost::Scenario const scenario = KeldaHost::parseScenarioText(text, "fuzz.json");
    std::set<std::uint32_t> modules;
    for (auto const& chip : scenario.chips) check(modules.insert(chip.module).second);
  } catch (KeldaHost::ScenarioError const& e) {
    check(std::string(e.what()).rfind("fuzz.json", 0) == 0);
  }
  return 0;
}
