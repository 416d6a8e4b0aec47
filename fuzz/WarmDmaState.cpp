// Arbitrary bytes in the DMA memory an agent finds at a warm start: a first run (cold) with learned and
// static MACs, snooped groups, VLAN mappings both ways, a VNI with a local and a remote VTEP, the counted
// features and an MLAG peer link with an MLAG interface leaves the MAC table shadow's header and entries,
// the per-chip L2MC shadows, the L2MC index shadow, the command ring's table shadows (VLAN_XLATE,
// EGR_VLAN_XLATE, SOURCE_VP, VFI, EGR_VFI, the VTAP tables) and the egress-mask shadows in named DMA
// blocks, and the chips as they were; each input then overwrites pieces of those blocks and a second agent
// starts warm on them with the same configuration (the staging election, the MAC table recovery from the
// chips, the multicast recovery, the command ring's and the egress masks' recovery), learns and runs on.
// Whatever the blocks hold, nothing that reaches the host stops the agent and every boot stage completes:
// damage is logged and the damaged shadow starts afresh. Every block is put back as the first run left it
// before the next input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "HarnessPlay.h"

namespace {

using FuzzPlay::check;

char const* const kChips = R"("chips": [{"module": 0, "model": 8}, {"module": 1, "model": 8}])";

// The operator's configuration, as both runs hold it.
char const* const kConfiguration = R"(
    {"vlanMapping": {"interface": "Ethernet0/5", "vlan": 90, "to": 91, "direction": "both"}},
    {"vlanMapping": {"interface": "Ethernet1/5", "vlan": 92, "to": 93, "direction": "egress"}},
    {"counterFeature": {"feature": "vxlanEncap"}},
    {"counterFeature": {"feature": "vtepDecap"}},
    {"vlanVni": {"vlan": 40, "vni": 10040}},
    {"localVtep": {"address": "10.0.0.1"}},
    {"remoteVtep": {"address": "10.1.0.9", "macs": [{"vlan": 40, "mac": "00:1c:73:40:00:01"}]}},
    {"mlagInterface": {"interface": "Port-Channel10", "ports": ["Ethernet0/7", "Ethernet1/7"]}},
    {"mlag": {"peerLink": "Ethernet0/6"}},)";

char const* const kStages[] = {"HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile", "L2McastSmReconcile"};

struct Block {
  std::string name;
  std::vector<std::uint8_t> bytes;  // as the first run left them
  bool agents = false;              // one of the agent's own (not a simulated chip's)
};
std::vector<Block>* blocks = nullptr;

std::uint8_t* mapped(Block const& b) {
  return static_cast<std::uint8_t*>(dmamem_map(b.name.c_str(), 1, 0, 0));
}

KeldaHost::RunResult play(std::string const& steps, bool warm) {
  return FuzzPlay::play(std::string("{") + kChips + R"(, "steps": [)" + steps + "]}", "fuzz-warm.json", warm);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzPlay::setUp("warm");
  KeldaHost::RunResult const first = play(std::string(R"(
    {"advance": 1},)") + kConfiguration + R"(
    {"traffic": {"module": 0, "port": 1, "vlan": 10, "src": "00:1c:73:00:00:01", "count": 30, "sources": 30}},
    {"traffic": {"module": 1, "port": 2, "vlan": 20, "src": "00:1c:73:00:01:01", "count": 30, "sources": 30}},
    {"staticMac": {"vlan": 10, "mac": "00:1c:73:ff:00:01", "interface": "Ethernet1/4"}},
    {"igmpSnooping": {"vlan": 30, "enabled": true}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:01", "interfaces": ["Ethernet0/2", "Ethernet1/3"]}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:02", "interfaces": ["Ethernet0/4"]}},
    {"advance": 2},
    {"expect": {"macTablesAgree": true, "l2mcTablesAgree": true, "tablesAgree": )" +
                                              FuzzPlay::kAllTables + "}}",
                                          false);
  check(first.exitStatus() == 0);
  blocks = new std::vector<Block>;
  DmaMem::namespaceIs(FuzzPlay::dmaNamespace());
  for (std::string const& name : DmaMem::blockNames()) {
    DmaMem::BlockInfo info;
    if (!DmaMem::blockInfo(name.c_str(), &info)) continue;
    Block b{name, std::vector<std::uint8_t>(info.bytes), name.rfind("ChipSim-", 0) != 0};
    std::memcpy(b.bytes.data(), mapped(b), info.bytes);
    blocks->push_back(std::move(b));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::vector<Block const*> agents;
  for (Block& b : *blocks) {
    std::memcpy(mapped(b), b.bytes.data(), b.bytes.size());
    if (b.agents) agents.push_back(&b);
  }
  if (agents.empty()) return 0;
  // Pieces: a block, an offset into it (a header byte or any byte), a length, then that many bytes.
  while (size >= 4) {
    Block const& b = *agents[data[0] % agents.size()];
    std::size_t const len = std::min<std::size_t>(data[3] % 16 + 1, size - 4);
    std::uint32_t const at = (data[0] & 0x80) ? (std::uint32_t(data[1]) << 8 | data[2]) * 131u : data[1];
    std::size_t const offset = b.bytes.size() > len ? at % (b.bytes.size() - len + 1) : 0;
    std::memcpy(mapped(b) + offset, data + 4, std::min(len, b.bytes.size()));
    data += 4 + len;
    size -= 4 + len;
  }
  KeldaHost::RunResult const second = play(std::string(kConfiguration) + R"(
    {"advance": 2},
    {"traffic": {"module": 0, "port": 3, "vlan": 10, "src": "00:1c:73:00:02:01", "count": 5, "sources": 5}},
    {"mcastGroup": {"vlan": 30, "mac": "01:00:5e:00:00:03", "interfaces": ["Ethernet0/5", "Ethernet1/5"]}},
    {"flush": {"interface": "Ethernet1/2"}},
    {"advance": 2},
    {"command": "MACT_DIFF 0,1"},
    {"command": "HW_MCAST_DIFF"},
    {"expect": {"agent": "active"}})",
                                           true);
  check(second.started);
  // The second agent started warm on what the first left: the blocks and the chips were found.
  check(!second.dmaFound.empty());
  for (auto const& chip : second.chips) check(chip.restored);
  check(second.agentStopped.empty());
  for (char const* stage : kStages)
    check(std::find(second.stagesComplete.begin(), second.stagesComplete.end(), stage) !=
          second.stagesComplete.end());
  return 0;
}
