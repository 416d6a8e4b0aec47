// keldal2-host: plays the host driver agent around the plug-in on simulated chips.
//
//   keldal2-host [--plugin PATH] [--run-dir DIR] [--warm] [--dma-namespace NAME] [--namespace-wait SECONDS]
//                [--quiet | --json] [SCENARIO.json]
//
// Everything it needs is found from where the program lies, so that the build tree and an installed tree
// both run: the plug-in beside it (<bin>/../lib/libKeldaL2.so, or $KELDAL2_PLUGIN), the default scenario
// in <bin>/../share/keldal2/scenarios (or the source tree's scenarios/ when run from the build tree). A
// run's trace file and DMA memory go in its run folder: --run-dir, else $KELDAL2_RUN_DIR, else <build>/run
// when run from the build tree, else $XDG_RUNTIME_DIR/keldal2-host, else /tmp/keldal2-host-<uid>.
//
// The exit status is 0 when every step ran and held, 1 when something failed or could not run, 2 when the
// scenario or the arguments were refused (nothing runs then), or the run folder or the plug-in could not
// be used.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Harness.h"
#include "Report.h"
#include "Scenario.h"

namespace {

// The folder this program lies in (the build tree's when the system does not say).
std::string programDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return KELDAL2_BUILD_BIN_DIR;
  std::string path(buf, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

bool exists(std::string const& path) { return access(path.c_str(), F_OK) == 0; }

std::string defaultPlugin(std::string const& bin) {
  if (char const* env = std::getenv("KELDAL2_PLUGIN"); env && *env) return env;
  return std::filesystem::path(bin + "/" KELDAL2_PLUGIN_FROM_BIN).lexically_normal().string();
}

std::string defaultScenario(std::string const& bin) {
  std::string installed =
      std::filesystem::path(bin + "/" KELDAL2_SCENARIOS_FROM_BIN "/default.json").lexically_normal().string();
  if (exists(installed)) return installed;
  return std::string(KELDAL2_SOURCE_DIR) + "/scenarios/default.json";
}

std::string defaultRunDir(std::string const& bin) {
  if (char const* env = std::getenv("KELDAL2_RUN_DIR"); env && *env) return env;
  if (bin == KELDAL2_BUILD_BIN_DIR) return KELDAL2_BINARY_DIR "/run";
  if (char const* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
    return std::string(xdg) + "/keldal2-host";
  return "/tmp/keldal2-host-" + std::to_string(geteuid());
}

void usage(std::ostream& os) {
  os << "usage: keldal2-host [--plugin PATH] [--run-dir DIR] [--warm] [--dma-namespace NAME] "
        "[--namespace-wait SECONDS] [--quiet | --json] [SCENARIO.json]\n"
        "  --plugin PATH         the plug-in library (default: $KELDAL2_PLUGIN, or ../lib/libKeldaL2.so\n"
        "                        beside this program)\n"
        "  --run-dir DIR         the folder for the run's trace file and DMA memory, not \"\" (default:\n"
        "                        $KELDAL2_RUN_DIR, the build folder's run/, $XDG_RUNTIME_DIR/keldal2-host,\n"
        "                        /tmp/keldal2-host-<uid>)\n"
        "  --warm                start warm: keep the DMA memory and chips an earlier run left\n"
        "  --dma-namespace NAME  the DMA memory namespace, not \"\" (default: $KELDA_DMAMEM_NAMESPACE or\n"
        "                        \"default\")\n"
        "  --namespace-wait SECONDS\n"
        "                        how long to wait for another process to give up the DMA namespace before\n"
        "                        the run is refused, 0 to 3600 (default: 30 with --warm, as after a fast\n"
        "                        upgrade, else 0)\n"
        "  --quiet               print nothing but failures\n"
        "  --json                print only a machine-readable summary\n"
        "  SCENARIO.json         the scenario to play (default: scenarios/default.json)\n"
        "The scenario format: docs/scenarios.md.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string const bin = programDir();
  KeldaHost::HarnessOptions options;
  options.pluginPath = defaultPlugin(bin);
  options.runDir = defaultRunDir(bin);
  std::string scenarioPath = defaultScenario(bin);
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
    } else if (arg == "--run-dir") {
      options.runDir = value("--run-dir");
      // An empty folder would be no run folder: DMA memory nobody keeps, with no trace file named.
      if (options.runDir.empty()) {
        std::cerr << "keldal2-host: --run-dir needs a folder, not \"\"\n";
        return 2;
      }
    } else if (arg == "--warm") {
      options.warm = true;
    } else if (arg == "--dma-namespace") {
      options.dmaNamespace = value("--dma-namespace");
      // An empty name would run on the default namespace, another run's memory.
      if (options.dmaNamespace.empty()) {
        std::cerr << "keldal2-host: --dma-namespace needs a name, not \"\"\n";
        return 2;
      }
    } else if (arg == "--namespace-wait") {
      std::string const text = value("--namespace-wait");
      char* end = nullptr;
      double const wait = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(wait >= 0 && wait <= 3600)) {
        std::cerr << "keldal2-host: --namespace-wait needs seconds from 0 to 3600, not \"" << text << "\"\n";
        return 2;
      }
      options.namespaceWait = wait;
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
