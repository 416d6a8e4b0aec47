// Chip faults played from a scenario on the whole agent: two simulated chips learn, hold a multicast
// group, VLAN mappings, a VNI with a remote VTEP, an MLAG peer link and MLAG interface, and take the
// agent's writes while the input arms faults on them between the steps (error answers for the next
// messages or on entries of the L2 or L2MC table, of a command-ring table or of the egress masks, writes
// refused, lost completions, parity errors reported through the host's parity path, entries changed
// behind the agent's back, a detached coprocessor) and drives the roads (learning, flushes, aging passes,
// multicast changes, VLAN mappings, VNIs, remote VTEPs, MLAG peer links and interfaces, sub-interfaces,
// flow rules, counter features, the table comparisons and status reports of the debug commands, and warm
// restarts, whose recovery reads the chips back). An input may make the run a warm start instead: a new
// process started --warm on the chips a first one left, the first fault armed as it hears of its chip.
// Whatever the chips do, nothing that reaches the host stops the agent, and the run ends (no road retries
// without end within a step). Then every fault is lifted on both chips, time passes for the retries and
// catch-ups, and software and the chips must agree: every command-ring table and the egress masks, the
// MAC tables, the L2MC tables, the group with its ports on every chip, and the MACs learned before the
// first fault (on a warm start, every MAC the chips held) unless a step may have removed them (a flush or
// link loss of their port, an aging pass, a parity repair, their port made the peer link or a
// sub-interface's parent). An entry changed behind the agent is a difference the agent cannot know of
// and may rightly overwrite later (its next write there, a catch-up, a warm restart's read-back), or
// changed to what the chip held already: the comparisons that cover its table are left out after one
// (the MAC tables, the setup's MACs and the group's entry for the L2 table; the L2MC tables and the group
// for the L2MC table; that table of the eight otherwise), the others still made. The scenario is built
// as a file's text and read by the scenario reader, so a failing input can be replayed with
// keldal2-host; a text the reader refuses (a record that the configuration built so far does not allow)
// is not played.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HarnessPlay.h"
#include "chipsim/CatalogueLayout.h"

namespace {

using FuzzPlay::check;

constexpr std::uint32_t kModel = 8;

std::uint32_t entriesOf(char const* memory) {
  for (auto const& m : ChipSim::catalogueLayout(kModel).memories)
    if (m.name == memory) return m.entries;
  return 1;
}

std::string mac(std::uint32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\"00:1c:73:%02x:%02x:%02x\"", (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff);
  return buf;
}

// The memories a fault may name: the MAC and multicast tables (the more often), the command ring's
// tables and the egress masks.
char const* const kMemories[] = {"l2Entry",  "l2Mc", "l2Entry", "l2Mc",    "vlanXlate", "egrVlanXlate",
                                 "sourceVp", "vfi",  "egrVfi",  "ingVtap", "egrVtap",   "l2EgressMask"};

char const* const kCommands[] = {"MACT_DIFF 0,1",     "MACT_MISSING 0,1",      "HW_MCAST_DIFF",
                                 "VLAN_XLATE_STATUS", "EGR_VLAN_XLATE_STATUS", "EGR_MASK_STATUS",
                                 "VXLAN_VLAN detail", "VXLAN_SVP_USAGE",       "l2 status detail"};

char const* const kDirections[] = {"ingress", "egress", "both"};
char const* const kCounted[] = {"vxlanEncap", "vxlanDecap", "vtepDecap"};

// What the steps played so far leave for the end's comparisons.
struct Played {
  std::string groupPort0 = "Ethernet0/2";  // the group's member on chip 0
  bool setupMacsMayGo = false;             // a step may have removed the MACs learned before the faults
  std::set<std::string> changed;           // the memories an entry was changed in behind the agent
};

// The port the setup's MACs are learned on.
constexpr char const* kSetupPort = "Ethernet0/1";

// The `tablesAgree` name of a memory of kMemories that is one of the eight tables (the others: empty).
std::string agreeTableOf(std::string const& memory) {
  if (memory == "l2EgressMask") return "egrMask";
  if (memory == "l2Entry" || memory == "l2Mc") return "";
  return memory;
}

// The chip a round's fault is armed on.
unsigned moduleOf(std::uint8_t const* b) { return b[0] & 1; }

// A round's fault, as the keys of a chip's "faults".
std::string fault(std::uint8_t const* b, Played& played) {
  std::ostringstream s;
  std::uint32_t const index = (std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 8 | b[4]);
  char const* const memory = kMemories[(b[1] >> 1) % (sizeof kMemories / sizeof kMemories[0])];
  switch ((b[0] >> 1) % 7) {
    case 0:
      s << R"("errorNext": )" << (b[1] % 8);
      break;
    case 1:
      s << R"("errors": [{"memory": ")" << memory << R"(", "index": )" << index % entriesOf(memory)
        << R"(, "entries": 1, "writesOnly": )" << ((b[1] & 1) ? "true" : "false") << "}]";
      break;
    case 2:
      s << R"("lostCompletions": )" << (b[1] % 4);
      break;
    case 3:
      s << R"("parity": [{"index": )" << index % entriesOf("l2Entry") << "}]";
      // Its repair clears the entry, which may be one of the setup's MACs.
      played.setupMacsMayGo = true;
      break;
    case 4:
      played.changed.insert(memory);
      s << R"("changeEntries": [{"memory": ")" << memory << R"(", "index": )" << index % entriesOf(memory)
        << R"(, "words": [)" << (std::uint32_t(b[5]) << 24 | b[6]) << ", " << std::uint32_t(b[1]) << "]}]";
      break;
    case 5:
      s << R"("detached": )" << ((b[1] & 1) ? "true" : "false");
      break;
    default:
      s << R"("clear": true)";
      break;
  }
  return s.str();
}

// A round's step of a road, then time.
std::string step(std::uint8_t const* b, std::uint32_t round, Played& played) {
  std::ostringstream s;
  unsigned const module = moduleOf(b);
  std::string const port = "Ethernet" + std::to_string(module) + "/" + std::to_string(b[6] % 6 + 1);
  switch (b[7] % 16) {
    case 0:
      s << R"({"traffic": {"module": )" << module << R"(, "port": )" << (b[6] % 8 + 1)
        << R"(, "vlan": 10, "src": )" << mac(0x1000 + round * 16) << R"(, "count": 4, "sources": 4}},)";
      break;
    case 1: {
      std::string const flushed = "Ethernet" + std::to_string(module) + "/" + std::to_string(b[6] % 8 + 1);
      if (flushed == kSetupPort) played.setupMacsMayGo = true;
      s << R"({"flush": {"interface": ")" << flushed << R"("}},)";
      break;
    }
    case 2:
      played.setupMacsMayGo = true;
      s << R"({"agingTime": 5}, {"advance": 6}, {"agingTime": 0},)";
      break;
    case 3:
      played.groupPort0 = "Ethernet0/" + std::to_string(b[6] % 8 + 1);
      s << R"({"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": [")" << played.groupPort0
        << R"(", "Ethernet1/3"]}},)";
      break;
    case 4:
      s << R"({"command": ")" << kCommands[b[6] % (sizeof kCommands / sizeof kCommands[0])] << R"("},)";
      break;
    case 5:
      s << R"({"warmRestart": true},)";
      break;
    case 6: {
      std::string const down = "Ethernet" + std::to_string(module) + "/" + std::to_string(b[6] % 8 + 1);
      if (down == kSetupPort) played.setupMacsMayGo = true;
      s << R"({"portDown": ")" << down << R"("},)";
      break;
    }
    case 7:
      s << R"({"vlanMapping": {"interface": ")" << port << R"(", "vlan": )" << (100 + round) << R"(, "to": )"
        << (200 + b[5] % 16) << R"(, "direction": ")" << kDirections[b[5] % 3] << R"("}},)";
      break;
    case 8:
      s << R"({"removeVlanMapping": {"interface": ")" << port << R"(", "vlan": )"
        << (100 + b[5] % (round + 1)) << R"(, "direction": "ingress"}},)";
      break;
    case 9:
      if (b[5] & 1)
        s << R"({"vlanVni": {"vlan": 50, "vni": )" << (10050 + b[6] % 4) << "}},";
      else
        s << R"({"vlanVniRemove": {"vlan": 50}},)";
      break;
    case 10:
      s << R"({"remoteVtep": {"address": "10.1.0.)" << (1 + b[6] % 4) << R"(", "macs": [)";
      if (b[5] & 1) s << R"({"vlan": 40, "mac": )" << mac(0x400000 + b[5]) << "}";
      s << "]}},";
      break;
    case 11:
      if ((b[5] & 3) == 3 && port == kSetupPort) played.setupMacsMayGo = true;
      if (b[5] & 1)
        s << R"({"mlag": {"state": )" << (b[5] % 16) << R"(, "peerLink": ")" << ((b[5] & 2) ? port : "")
          << R"("}},)";
      else
        s << R"({"mlagInterface": {"interface": "Port-Channel20", "ports": [)"
          << ((b[5] & 2) ? R"("Ethernet0/8", "Ethernet1/8")" : "") << "]}},";
      break;
    case 12:
      if (port == kSetupPort) played.setupMacsMayGo = true;
      if (b[5] & 1)
        s << R"({"subInterface": {"parent": ")" << port << R"(", "tag": )" << (100 + b[6] % 8)
          << R"(, "internalVlan": )" << (3000 + b[5] % 8) << "}},";
      else
        s << R"({"removeSubInterface": {"parent": ")" << port << R"(", "tag": )" << (100 + b[6] % 8) << "}},";
      break;
    case 13:
      if (b[5] & 1)
        s << R"({"flowRule": {"name": "f)" << (b[6] % 4) << R"(", "interface": ")" << port << R"(", "vlan": )"
          << (300 + b[5] % 8) << R"(, "newVlan": )" << (400 + b[6] % 8) << "}},";
      else
        s << R"({"removeFlowRule": {"name": "f)" << (b[6] % 4) << R"("}},)";
      break;
    case 14:
      s << R"({"counterFeature": {"feature": ")" << kCounted[b[6] % 3] << R"(", "enabled": )"
        << ((b[5] & 1) ? "true" : "false") << "}},";
      break;
    default:
      s << R"({"vxlanLearning": )" << ((b[5] & 1) ? "true" : "false") << "},";
      break;
  }
  s << R"({"advance": )" << (b[5] % 3) << "},\n";
  return s.str();
}

// Eight bytes of the input: one fault on one chip, armed by a step, then one step of a road.
std::string faultAndStep(std::uint8_t const* b, std::uint32_t round, Played& played) {
  return R"({"faults": {"module": )" + std::to_string(moduleOf(b)) + ", " + fault(b, played) + "}},\n" +
         step(b, round, played);
}

// The switch's configuration, the same in both processes of a warm start: a multicast group with members
// on both chips, a VLAN mapping both ways, a VNI with a remote VTEP, an MLAG interface and a peer link.
constexpr char const* kConfiguration = R"(
  "mcastGroups": [{"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}],
  "vlanMappings": [{"interface": "Ethernet0/5", "vlan": 90, "to": 91, "direction": "both"}],
  "vxlan": {"vlanVnis": [{"vlan": 40, "vni": 10040}], "localVtep": "10.0.0.1",
            "remoteVteps": [{"address": "10.1.0.9", "macs": [{"vlan": 40, "mac": "00:1c:73:40:00:01"}]}]},
  "mlagInterfaces": [{"interface": "Port-Channel10", "ports": ["Ethernet0/7", "Ethernet1/7"]}],
  "mlag": {"peerLink": "Ethernet0/6"},)";

// The MACs learned before any fault, on kSetupPort.
constexpr char const* kLearnSetup =
    R"({"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 8, "sources": 8}},)";

// A scenario on both chips, `faults` (the keys of a chip's "faults", or empty) armed on `module` as the
// agent first hears of it.
std::string scenario(unsigned module, std::string const& faults, std::string const& steps) {
  std::string out = R"({"chips": [)";
  for (unsigned m : {0u, 1u}) {
    out += std::string(m ? ", " : "") + R"({"module": )" + std::to_string(m) + R"(, "model": 8)";
    if (m == module && !faults.empty()) out += R"(, "faults": {)" + faults + "}";
    out += "}";
  }
  return out + "]," + kConfiguration + R"( "steps": [
)" + steps +
         "\n]}";
}

// The comparisons of the end: every fault lifted, time for the longest re-post delay and the catch-ups,
// then software and the chips compared, but for what an entry changed behind the agent covers. On a warm
// start `macsKept`: every MAC the chips held when the new process found them.
std::string comparisons(Played const& played, bool warm) {
  std::ostringstream text;
  text << R"({"faults": {"module": 0, "clear": true}},
{"faults": {"module": 1, "clear": true}},
{"advance": 70},
{"advance": 5},
{"expect": {"agent": "active")";
  bool const l2Changed = played.changed.count("l2Entry") != 0;
  bool const l2mcChanged = played.changed.count("l2Mc") != 0;
  std::vector<std::string> tables;
  for (char const* t : FuzzPlay::kAgreeTables) {
    bool changed = false;
    for (std::string const& memory : played.changed) changed = changed || agreeTableOf(memory) == t;
    if (!changed) tables.push_back(t);
  }
  if (!tables.empty()) text << R"(, "tablesAgree": )" << FuzzPlay::jsonList(tables);
  if (!l2Changed) text << R"(, "macTablesAgree": true)";
  if (!l2mcChanged) text << R"(, "l2mcTablesAgree": true)";
  if (!l2Changed && !l2mcChanged) {
    text << R"(, "mcastGroups": [{"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": [")"
         << played.groupPort0 << R"(", "Ethernet1/3"]}])";
  }
  if (!l2Changed && !played.setupMacsMayGo) {
    if (warm) text << R"(, "macsKept": true)";
    text << R"(, "macsPresent": [)";
    for (std::uint32_t n = 1; n <= 8; ++n)
      text << (n > 1 ? ", " : "") << R"({"vlan": 10, "mac": )" << mac(n) << "}";
    text << "]";
  }
  text << "}}";
  return text.str();
}

// Whether the run's last step, the comparisons, ran and held. (A step before it may fail for what the
// faults did to it, as a debug command whose chip read was lost.)
bool compared(KeldaHost::RunResult const& result) {
  std::size_t last = 0;
  for (auto const& step : result.steps)
    if (step.index != SIZE_MAX && step.index > last) last = step.index;
  bool held = false;
  for (auto const& step : result.steps) {
    if (step.index != last) continue;
    if (step.outcome != "ok") {
      std::fprintf(stderr, "%s: %s\n", step.where.c_str(), step.text.c_str());
      return false;
    }
    held = step.kind == "expect";
  }
  return held;
}

}  // namespace

// Each input is a whole run (two, on a warm start) whose leftovers stay with the process: the leak check,
// which would play it again, is off unless asked for, so that the run's time goes to new inputs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzPlay::setUp("faults");
  FuzzPlay::leakCheckOffUnlessAsked(argc, argv);
  return 0;
}

// Six rounds of eight bytes at most. A last byte past a whole round with its low bit set makes the run a
// warm start: a first process learns and ends with software and the chips agreeing, and a new one starts
// --warm on the chips it left with the first round's fault armed on its chip as it hears of it.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::size_t const rounds = size / 8 < 6 ? size / 8 : 6;
  bool const warm = size % 8 != 0 && (data[size - 1] & 1) != 0;
  Played played;
  std::string steps;
  unsigned faultyModule = 0;
  std::string faultsAtStart;
  if (warm) {
    std::string const first = scenario(0, "",
                                       std::string(R"({"advance": 1},)") + kLearnSetup + R"(
{"advance": 2},
{"expect": {"macTablesAgree": true, "l2mcTablesAgree": true, "tablesAgree": )" +
                                           FuzzPlay::kAllTables + "}}");
    std::optional<KeldaHost::RunResult> const result = FuzzPlay::playIfRead(first, "fuzz-faults-first.json");
    check(result && result->started && result->agentStopped.empty() && compared(*result));
    if (rounds > 0) {
      faultyModule = moduleOf(data);
      faultsAtStart = fault(data, played);
      steps += step(data, 0, played);
    }
  } else {
    steps = std::string(R"({"advance": 1},)") + kLearnSetup + "\n" + R"({"advance": 1},)" + "\n";
  }
  for (std::uint32_t round = warm ? 1 : 0; round < rounds; ++round)
    steps += faultAndStep(data + 8 * round, round, played);
  steps += comparisons(played, warm);
  std::optional<KeldaHost::RunResult> const result =
      FuzzPlay::playIfRead(scenario(faultyModule, faultsAtStart, steps), "fuzz-faults.json", warm);
  if (!result) return 0;
  check(result->started);
  // Nothing that reached the host stopped the agent.
  check(result->agentStopped.empty());
  // Software and the chips agree once the faults are lifted.
  check(compared(*result));
  return 0;
}
