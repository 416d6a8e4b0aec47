// Chip faults played from a scenario on the whole agent: two simulated chips learn, hold a multicast
// group and take the agent's writes while the input arms faults on them between the steps (error answers
// for the next messages or on entries of the L2 or L2MC table, writes refused, lost completions, parity
// errors reported through the host's parity path, entries changed behind the agent's back, a detached
// coprocessor) and drives the roads (learning, flushes, aging passes, multicast changes, the table
// comparisons of the debug commands, which read the chips' tables back, and warm restarts, whose recovery
// reads them too). Whatever the chips do, nothing that reaches the host stops the agent, and the run ends
// (no road retries without end within a step). The scenario is built as a file's text and read by the
// scenario reader, so a failing input can be replayed with keldal2-host.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Eight bytes of the input: one fault on one chip, then one step of a road.
std::string faultAndStep(std::uint8_t const* b, std::uint32_t round) {
  std::ostringstream s;
  unsigned const module = b[0] & 1;
  std::uint32_t const index = (std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 8 | b[4]);
  char const* const memory = (b[1] & 2) ? "l2Mc" : "l2Entry";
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
  switch (b[7] % 7) {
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
      s << R"({"command": ")"
        << ((b[6] & 1)   ? "MACT_DIFF 0,1"
            : (b[6] & 2) ? "MACT_MISSING 0,1"
                         : "HW_MCAST_DIFF")
        << R"("},)";
      break;
    case 5:
      s << R"({"warmRestart": true},)";
      break;
    default:
      s << R"({"portDown": "Ethernet)" << module << "/" << (b[6] % 8 + 1) << R"("},)";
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
{"advance": 1},
)";
  for (std::uint32_t round = 0; round < 6 && size >= 8 * (round + 1); ++round)
    text << faultAndStep(data + 8 * round, round);
  text << R"({"faults": {"module": 0, "clear": true}},
{"faults": {"module": 1, "clear": true}},
{"advance": 70},
{"expect": {"agent": "active"}}
]})";
  KeldaHost::RunResult const result = FuzzPlay::play(text.str(), "fuzz-faults.json");
  check(result.started);
  // Nothing that reached the host stopped the agent.
  check(result.agentStopped.empty());
  return 0;
}
