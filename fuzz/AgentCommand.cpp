// Arbitrary debug commands on the whole agent, as an operator's command-line client sends them: two
// simulated chips hold learned MACs, two snooped groups, VLAN mappings both ways, a sub-interface and a
// flow rule, a VNI with a local and a remote VTEP, the three counted features, and an MLAG peer link with
// an MLAG interface. Each input is a command of one of the keywords (the MAC and multicast tables and their
// comparisons with the chips, the status report, the VLAN translation, egress-mask, VXLAN, virtual-port and
// flex-counter reports, the command ring's shadows) with arbitrary text after it, answered by the owners'
// real show operations. Nothing that reaches the host stops the agent, and afterwards the MACs, the groups
// (but after a shadow clear) and every command-ring and egress-mask table still agree with the chips: a
// command only shows. Only the command itself may go unanswered (a refusal is silence).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "DebugKeywords.h"
#include "HarnessPlay.h"

namespace {

using FuzzPlay::check;

// The step of the fuzzed command in the scenario below.
constexpr char const* kCommandStep = "steps[18]";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzPlay::setUp("agentcmd");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1 || size > 200) return 0;
  std::string const command = std::string(FuzzPlay::kDebugKeywords[data[0] % FuzzPlay::kDebugKeywordCount]) +
                              std::string(reinterpret_cast<char const*>(data + 1), size - 1);
  // A text the scenario's JSON cannot carry (not UTF-8) is not a command a client sends.
  std::string quoted;
  try {
    quoted = nlohmann::json(command).dump();
  } catch (nlohmann::json::exception const&) {
    return 0;
  }
  std::string const text = R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [
    {"advance": 1},
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 20, "sources": 20}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet1/4"]}},
    {"vlanMapping": {"interface": "Ethernet0/5", "vlan": 90, "to": 91, "direction": "both"}},
    {"vlanMapping": {"interface": "Ethernet1/5", "vlan": 92, "to": 93, "direction": "egress"}},
    {"counterFeature": {"feature": "vxlanEncap"}},
    {"counterFeature": {"feature": "vxlanDecap"}},
    {"counterFeature": {"feature": "vtepDecap"}},
    {"vlanVni": {"vlan": 40, "vni": 10040}},
    {"localVtep": {"address": "10.0.0.1"}},
    {"remoteVtep": {"address": "10.1.0.9", "macs": [{"vlan": 40, "mac": "00:1c:73:40:00:01"}]}},
    {"mlagInterface": {"interface": "Port-Channel10", "ports": ["Ethernet0/7", "Ethernet1/7"]}},
    {"mlag": {"peerLink": "Ethernet0/6"}},
    {"subInterface": {"parent": "Ethernet1/2", "tag": 100, "internalVlan": 3000}},
    {"flowRule": {"name": "f1", "interface": "Ethernet1/1", "vlan": 300, "newVlan": 400}},
    {"advance": 1},
    {"expect": {"agent": "active"}},
    {"command": )" + quoted +
                           R"(},
    {"advance": 2},
    {"command": "HW_MCAST_DIFF"},
    {"expect": {"agent": "active", "macTablesAgree": true, "l2mcTablesAgree": true,
                "tablesAgree": )" +
                           std::string(FuzzPlay::kAllTables) + R"(}}]})";
  KeldaHost::RunResult const result = FuzzPlay::play(text, "fuzz-agent-command.json");
  check(result.started);
  check(result.agentStopped.empty());
  check(result.notRun.empty());
  // Every other step held: the command may go unanswered, and a shadow clear leaves the group comparison
  // naming every group.
  bool const cleared = command.rfind("HW_MCAST_CLEAR", 0) == 0;
  for (std::string const& f : result.failures) check(f.find(kCommandStep) != std::string::npos || cleared);
  return 0;
}
