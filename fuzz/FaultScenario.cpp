// Chip faults played from a scenario on the whole agent: two simulated chips learn, hold a multicast
// group, VLAN mappings, a VNI with a remote VTEP, an MLAG peer link and MLAG interface, and take the
// agent's writes while the input arms faults on them between the steps (error answers for the next
// messages or on entries of the L2 or L2MC table, of a command-ring table or of the egress masks, writes
// refused, lost completions, parity errors reported through the host's parity path, entries changed
// behind the agent's back, a detached coprocessor) and drives the roads (learning, flushes, aging passes,
// multicast changes, VLAN mappings, VNIs, remote VTEPs, MLAG peer links and interfaces, sub-interfaces,
// flow rules, counter features, the table comparisons and status reports of the debug commands, and warm
// restarts, whose recovery reads the chips back). Whatever the chips do, nothing that reaches the host
// stops the agent, and the run ends (no road retries without end within a step). The scenario is built as
// a file's text and read by the scenario reader, so a failing input can be replayed with keldal2-host; a
// text the reader refuses (a record that the configuration built so far does not allow) is not played.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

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

// Eight bytes of the input: one fault on one chip, then one step of a road.
std::string faultAndStep(std::uint8_t const* b, std::uint32_t round) {
  std::ostringstream s;
  unsigned const module = b[0] & 1;
  std::uint32_t const index = (std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 8 | b[4]);
  char const* const memory = kMemories[(b[1] >> 1) % (sizeof kMemories / sizeof kMemories[0])];
  std::string const port = "Ethernet" + std::to_string(module) + "/" + std::to_string(b[6] % 6 + 1);
  s << R"({"faults": {"module": )" << module << ", ";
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
      break;
    case 4:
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
  s << "}},\n";
  switch (b[7] % 16) {
    case 0:
      s << R"({"traffic": {"module": )" << module << R"(, "port": )" << (b[6] % 8 + 1)
        << R"(, "vlan": 10, "src": )" << mac(0x1000 + round * 16) << R"(, "count": 4, "sources": 4}},)";
      break;
    case 1:
      s << R"({"flush": {"interface": "Ethernet)" << module << "/" << (b[6] % 8 + 1) << R"("}},)";
      break;
    case 2:
      s << R"({"agingTime": 5}, {"advance": 6}, {"agingTime": 0},)";
      break;
    case 3:
      s << R"({"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/)"
        << (b[6] % 8 + 1) << R"(", "Ethernet1/3"]}},)";
      break;
    case 4:
      s << R"({"command": ")" << kCommands[b[6] % (sizeof kCommands / sizeof kCommands[0])] << R"("},)";
      break;
    case 5:
      s << R"({"warmRestart": true},)";
      break;
    case 6:
      s << R"({"portDown": "Ethernet)" << module << "/" << (b[6] % 8 + 1) << R"("},)";
      break;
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
      if (b[5] & 1)
        s << R"({"mlag": {"state": )" << (b[5] % 16) << R"(, "peerLink": ")" << ((b[5] & 2) ? port : "")
          << R"("}},)";
      else
        s << R"({"mlagInterface": {"interface": "Port-Channel20", "ports": [)"
          << ((b[5] & 2) ? R"("Ethernet0/8", "Ethernet1/8")" : "") << "]}},";
      break;
    case 12:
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzPlay::setUp("faults");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::ostringstream text;
  text << R"({"chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}], "steps": [
{"advance": 1},
{"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 8, "sources": 8}},
{"igmpSnooping": {"vlan": 20, "enabled": true}},
{"mcastGroup": {"vlan": 20, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
{"vlanMapping": {"interface": "Ethernet0/5", "vlan": 90, "to": 91, "direction": "both"}},
{"vlanVni": {"vlan": 40, "vni": 10040}},
{"localVtep": {"address": "10.0.0.1"}},
{"remoteVtep": {"address": "10.1.0.9", "macs": [{"vlan": 40, "mac": "00:1c:73:40:00:01"}]}},
{"mlagInterface": {"interface": "Port-Channel10", "ports": ["Ethernet0/7", "Ethernet1/7"]}},
{"mlag": {"peerLink": "Ethernet0/6"}},
{"advance": 1},
)";
  for (std::uint32_t round = 0; round < 6 && size >= 8 * (round + 1); ++round)
    text << faultAndStep(data + 8 * round, round);
  text << R"({"faults": {"module": 0, "clear": true}},
{"faults": {"module": 1, "clear": true}},
{"advance": 70},
{"expect": {"agent": "active"}}
]})";
  std::optional<KeldaHost::RunResult> const result = FuzzPlay::playIfRead(text.str(), "fuzz-faults.json");
  if (!result) return 0;
  check(result->started);
  // Nothing that reached the host stopped the agent.
  check(result->agentStopped.empty());
  return 0;
}
