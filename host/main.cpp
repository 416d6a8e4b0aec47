// keldal2-host: plays the host driver agent around the plug-in on simulated chips.
//
//   keldal2-host [--plugin PATH] [--warm] [--dma-namespace NAME] [--quiet | --json] [SCENARIO.json]
//
// With no scenario it plays scenarios/default.json of the source tree. The exit status is 0 when every
// step ran and held, 1 when something failed or could not run, 2 when the scenario or the arguments were
// refused (nothing runs then) or the plug-in could not be loaded.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "Harness.h"
#include "Report.h"
#include "Scenario.h"

namespace {

void usage(std::ostream& os) {
  os << "usage: keldal2-host [--plugin PATH] [--warm] [--dma-namespace NAME] [--quiet | --json] "
        "[SCENARIO.json]\n"
        "  --plugin PATH         the plug-in library (default: the one built beside this program)\n"
        "  --warm                start warm: keep the DMA memory and chips an earlier run left\n"
        "  --dma-namespace NAME  the DMA memory namespace (default: $KELDA_DMAMEM_NAMESPACE or \"default\")\n"
        "  --quiet               print nothing but failures\n"
        "  --json                print only a machine-readable summary\n"
        "  SCENARIO.json         the scenario to play (default: scenarios/default.json)\n";
}

}  // namespace

int main(int argc, char** argv) {
  KeldaHost::HarnessOptions options;
  options.pluginPath = KELDAL2_DEFAULT_PLUGIN;
  std::string scenarioPath = std::string(KELDAL2_SOURCE_DIR) + "/scenarios/default.json";
  bool quiet = false, json = false, scenarioGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](char const* name) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "keldal2-host: " << name << " needs a value\n";
        usage(std::cerr);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--plugin") {
      options.pluginPath = value("--plugin");
    } else if (arg == "--warm") {
      options.warm = true;
    } else if (arg == "--dma-namespace") {
      options.dmaNamespace = value("--dma-namespace");
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "keldal2-host: unknown option " << arg << "\n";
      usage(std::cerr);
      return 2;
    } else if (scenarioGiven) {
      std::cerr << "keldal2-host: one scenario at a time (" << scenarioPath << " and " << arg << ")\n";
      return 2;
    } else {
      scenarioPath = arg;
      scenarioGiven = true;
    }
  }
  if (quiet && json) {
    std::cerr << "keldal2-host: --quiet and --json exclude each other\n";
    return 2;
  }
  auto mode = json    ? KeldaHost::Report::Mode::json
              : quiet ? KeldaHost::Report::Mode::quiet
                      : KeldaHost::Report::Mode::normal;
  KeldaHost::Report report(mode, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);

  KeldaHost::Scenario scenario;
  try {
    scenario = KeldaHost::parseScenarioFile(scenarioPath);
  } catch (KeldaHost::ScenarioError const& e) {
    report.refused(e);
    return 2;
  }
  KeldaHost::Harness harness(options, &report);
  return harness.run(scenario).exitStatus();
}
