// What the fuzzers that play scenarios on the whole agent share: the plug-in beside the fuzzer's program
// (../lib/libKeldaL2.so, as keldal2-host finds it), a DMA namespace of the process's own that is dropped at
// exit, and one harness run of a scenario given as a file's text (so a failing input can be replayed with
// keldal2-host).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "Harness.h"
#include "Scenario.h"

namespace FuzzPlay {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// libFuzzer's leak check plays an input again whenever it allocated more than it freed, which an input
// played on the whole agent does (what a run leaves to the process: its registered types, log and trace
// handles, the loop's timers, the agent a session keeps): every input would be played twice and that
// growth taken for a leak. For LLVMFuzzerInitialize: the check is turned off ("-detect_leaks=0" added to
// the command line) unless the command line asks for it ("-detect_leaks=...").
inline void leakCheckOffUnlessAsked(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::string((*argv)[i]).rfind("-detect_leaks=", 0) == 0) return;
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  static char noLeakCheck[] = "-detect_leaks=0";
  args.push_back(noLeakCheck);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

// Every table a `tablesAgree` expectation can name, and the same as a JSON list.
inline constexpr char const* kAgreeTables[] = {"vlanXlate", "egrVlanXlate", "sourceVp", "vfi",
                                               "egrVfi",    "ingVtap",      "egrVtap",  "egrMask"};

inline std::string jsonList(std::vector<std::string> const& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out + "]";
}

inline std::string const kAllTables =
    jsonList(std::vector<std::string>(std::begin(kAgreeTables), std::end(kAgreeTables)));

inline std::string pluginPath() {
  char buf[4096];
  ssize_t const n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string const exe(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return (std::filesystem::path(exe).parent_path() / ".." / "lib" / "libKeldaL2.so").lexically_normal();
}

// The process's namespace, named after `what`; call once from LLVMFuzzerInitialize.
inline std::string const& dmaNamespace(char const* what = nullptr) {
  static std::string const ns =
      std::string("fuzz-") + (what ? what : "play") + "-" + std::to_string(getpid());
  return ns;
}

inline void setUp(char const* what) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  dmaNamespace(what);
  std::atexit([] { DmaMem::dropNamespace(dmaNamespace()); });
}

inline KeldaHost::RunResult play(std::string const& text, std::string const& file, bool warm = false) {
  KeldaHost::Scenario const scenario = KeldaHost::parseScenarioText(text, file);
  KeldaHost::HarnessOptions options;
  options.pluginPath = pluginPath();
  options.dmaNamespace = dmaNamespace();
  options.warm = warm;
  KeldaHost::Harness harness(options, nullptr);
  return harness.run(scenario);
}

// The same, unless the scenario reader refuses the text (a generated record the configuration built so far
// does not allow): then nothing is played.
inline std::optional<KeldaHost::RunResult> playIfRead(std::string const& text, std::string const& file,
                                                      bool warm = false) {
  try {
    KeldaHost::parseScenarioText(text, file);
  } catch (KeldaHost::ScenarioError const&) {
    return std::nullopt;
  }
  return play(text, file, warm);
}

}  // namespace FuzzPlay
