// Arbitrary debug commands on the whole agent, as an operator's command-line client sends them: two
// simulated chips hold learned MACs, two snooped groups, VLAN mappings both ways, a sub-interface and a
// flow rule, a VNI with a local and a remote VTEP, the three counted features, and an MLAG peer link with
// an MLAG interface. Each input is a command of one of the keywords (the MAC and multicast tables and their
// comparisons with the chips, the status report, the VLAN translation, egress-mask, VXLAN, virtual-port and
// flex-counter reports, the command ring's shadows) with arbitrary text after it, answered by the owners'
// real show operations. Nothing that reaches the host stops the agent, and afterwards the MACs, the groups
// (but after a shadow clear) and every command-ring and egress-mask table still agree with the chips: a
// command only shows. Only the command itself may go unanswered (a refusal is silence).
//
// The agent and its world are set up once for many inputs (a session: one harness run kept open), and each
// input plays its command and the checks after it as steps appended to the run, so that an input costs
// its command, not a start of the agent. A session serves kInputsPerSession inputs at most, and one whose
// command cleared the group shadow ends with it: every input meets the agent the set-up made, a few
// simulated seconds later. An input replayed alone (a crash's reproducer) plays on a fresh session, and
// is compared at once: a fault that needs the inputs before it names them on stderr.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DebugKeywords.h"
#include "HarnessPlay.h"

namespace {

using FuzzPlay::check;

constexpr std::size_t kInputsPerSession = 100;
constexpr std::size_t kInputsPerCheck = 16;

// The set-up every input meets: the chips and the configuration above.
constexpr char const* kSetUp = R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [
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
    {"expect": {"agent": "active"}}]})";

// One harness run kept open, with the scenario whose steps grow by each input's.
struct Session {
  Session() : harness(options(), nullptr), scenario(KeldaHost::parseScenarioText(kSetUp, kFile)) {
    harness.open(scenario);
    KeldaHost::RunResult const& r = harness.openResult();
    check(r.started);
    check(r.agentStopped.empty());
    check(r.failures.empty());
    check(r.notRun.empty());
  }
  ~Session() { harness.close(); }
  Session(Session const&) = delete;
  Session& operator=(Session const&) = delete;

  static KeldaHost::HarnessOptions options() {
    KeldaHost::HarnessOptions o;
    o.pluginPath = FuzzPlay::pluginPath();
    o.dmaNamespace = FuzzPlay::dmaNamespace();
    return o;
  }
  static constexpr char const* kFile = "fuzz-agent-command.json";

  KeldaHost::Harness harness;
  KeldaHost::Scenario scenario;
  std::size_t inputs = 0;
  std::vector<std::string> commands;  // played since the last comparison
};

// Left to the process's end as it stands: objects the run made after the fuzzer started go before any
// exit handler of its own could close it.
Session* session = nullptr;

}  // namespace

// Every input of a session grows it (the agent lives on): the leak check is off unless asked for.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzPlay::setUp("agentcmd");
  FuzzPlay::leakCheckOffUnlessAsked(argc, argv);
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
  if (session && session->inputs == kInputsPerSession) {
    delete session;
    session = nullptr;
  }
  if (!session) session = new Session();
  ++session->inputs;
  session->commands.push_back(command);
  // The comparisons of software and chips cost far more than a command: they run after a session's first
  // input, every kInputsPerCheck-th, one that cleared the group shadow and the session's last. A
  // command that changed what it showed leaves the difference in place for them (the session keeps its
  // state), and a failing comparison names the commands played since the last one.
  bool const cleared = command.rfind("HW_MCAST_CLEAR", 0) == 0;
  bool const compare = cleared || session->inputs == 1 || session->commands.size() == kInputsPerCheck ||
                       session->inputs == kInputsPerSession;
  std::string const checks = compare ? R"(, {"advance": 2}, {"command": "HW_MCAST_DIFF"},
    {"expect": {"agent": "active", "macTablesAgree": true, "l2mcTablesAgree": true, "tablesAgree": )" +
                                           std::string(FuzzPlay::kAllTables) + "}}"
                                     : R"(, {"expect": {"agent": "active"}})";
  KeldaHost::Scenario const steps = KeldaHost::parseScenarioText(
      R"({"steps": [{"command": )" + quoted + "}" + checks + "]}", Session::kFile);
  std::size_t const commandStep = session->scenario.steps.size();
  std::size_t const linesBefore = session->harness.openResult().steps.size();
  session->scenario.steps.insert(session->scenario.steps.end(), steps.steps.begin(), steps.steps.end());
  session->harness.playSteps(commandStep);
  KeldaHost::RunResult const& result = session->harness.openResult();
  check(result.agentStopped.empty());
  check(result.notRun.empty());
  // Every other step held: the command may go unanswered, and a shadow clear leaves the group comparison
  // naming every group (the session ends with it).
  for (std::size_t i = linesBefore; i < result.steps.size(); ++i) {
    KeldaHost::StepRecord const& line = result.steps[i];
    if (line.outcome == "failed" && line.index != commandStep && !cleared) {
      std::fprintf(stderr, "AgentCommand: %s\nthe commands since the last comparison:\n", line.text.c_str());
      for (std::string const& c : session->commands)
        std::fprintf(stderr, "  %s\n", nlohmann::json(c).dump().c_str());
      check(false);
    }
  }
  if (compare) session->commands.clear();
  if (cleared) {
    delete session;
    session = nullptr;
  }
  return 0;
}
