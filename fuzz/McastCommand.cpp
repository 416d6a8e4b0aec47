// Arbitrary multicast debug commands on the whole agent, as an operator's command-line client sends them:
// two simulated chips (one of them of a model without an L2MC table) hold two snooped groups, and each
// input is a command of one of the multicast keywords (the group table and its count, the groups read
// back from the chips, one group by index, their comparison with software, the shadow clear, the status
// report) with arbitrary text after it. Each gets an answer, nothing that reaches the host stops the
// agent, and the groups still agree with the chips afterwards (but after a shadow clear).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "HarnessPlay.h"

namespace {

using FuzzPlay::check;

char const* const kKeywords[] = {"MCAST_ALL",       "MCAST_COUNT",   "HW_MCAST_ALL",   "HW_MCAST_MCIDX+",
                                 "HW_MCAST_MCIDX+", "HW_MCAST_DIFF", "HW_MCAST_CLEAR", "l2 status"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzPlay::setUp("mcastcmd");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1 || size > 200) return 0;
  std::string const command = kKeywords[data[0] % (sizeof kKeywords / sizeof kKeywords[0])] +
                              std::string(reinterpret_cast<char const*>(data + 1), size - 1);
  // A text the scenario's JSON cannot carry (not UTF-8) is not a command a client sends.
  std::string quoted;
  try {
    quoted = nlohmann::json(command).dump();
  } catch (nlohmann::json::exception const&) {
    return 0;
  }
  std::string const text = R"({"chips": [{"module": 0, "model": 5}, {"module": 1, "model": 8}], "steps": [
    {"advance": 1},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet1/4"]}},
    {"advance": 1},
    {"command": )" + quoted +
                           R"(},
    {"advance": 2},
    {"command": "HW_MCAST_DIFF"},
    {"expect": {"agent": "active", "l2mcTablesAgree": true}}]})";
  KeldaHost::RunResult const result = FuzzPlay::play(text, "fuzz-mcast-command.json");
  check(result.started);
  check(result.agentStopped.empty());
  // Every command was answered, and the groups agree with the chips (unless the command cleared the
  // group manager's shadows, whose comparison then names every group).
  check(result.passed() || command.rfind("HW_MCAST_CLEAR", 0) == 0);
  return 0;
}
