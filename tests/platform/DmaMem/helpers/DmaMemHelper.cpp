// A second process for the DMA memory tests, standing in for a restarted agent:
//   dmamem_helper <namespace> <name> <bytes> <expected bus address> <seed>
// finds the block again, checks its bus address and that byte i holds (seed + i) & 0xff, then writes
// (seed + 1 + i) & 0xff into it. Exit status: 0 all good, 2 bad arguments, 3 wrong bus address, 4 no
// mapping, 5 wrong contents.
//   dmamem_helper --many <namespace> <prefix> <count> <bytes>
// allocates <count> blocks "<prefix><i>" of <bytes> bytes, as fast as it can, and writes i into the first
// byte of block i. Exit status: 0 all good, 2 bad arguments, 3 an allocation failed, 4 no mapping.
//   dmamem_helper --fresh <namespace> <name> <bytes> <expected bus address, or 0 for any> <log message>
// finds a block whose memory or registry was damaged: it must come back zero-filled (at the bus address
// given), with that one log message ("-": with none). Exit status: 0 all good, 3 wrong bus address, 4 no
// mapping, 5 not zero, 6 not that log message.
//   dmamem_helper --claim <namespace>
// claims the namespace, printing the reason of a refusal. Exit status: 0 claimed, 6 refused.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "DmaMem/DmaMem.h"
#include "Qit/LogHandle.h"

namespace {

int fresh(int argc, char** argv) {
  if (argc != 7 || !DmaMem::namespaceIs(argv[2])) return 2;
  char const* name = argv[3];
  auto const bytes = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 0));
  auto const expectBus = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 0));
  Qit::CapturingLogSink logs;
  std::uint32_t const bus = dmamem_alloc_func(name, bytes, "dmamem_helper");
  if (bus == 0 || (expectBus != 0 && bus != expectBus)) return 3;
  auto* p = static_cast<std::uint8_t*>(dmamem_map(name, 1, 0, 0));
  if (!p) return 4;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    if (p[i] != 0) return 5;
  }
  if (std::string(argv[6]) == "-") return logs.records.empty() ? 0 : 6;
  if (logs.records.size() != 1 || logs.records[0].name != argv[6]) return 6;
  return 0;
}

int claim(int argc, char** argv) {
  if (argc != 3 || !DmaMem::namespaceIs(argv[2])) return 2;
  std::string why;
  if (DmaMem::claimNamespace(&why)) return 0;
  std::cout << why << std::flush;
  return 6;
}

int many(int argc, char** argv) {
  if (argc != 6 || !DmaMem::namespaceIs(argv[2])) return 2;
  std::string const prefix = argv[3];
  auto const count = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 0));
  auto const bytes = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 0));
  for (unsigned i = 0; i < count; ++i) {
    std::string const name = prefix + std::to_string(i);
    if (dmamem_alloc_func(name.c_str(), bytes, "dmamem_helper") == 0) return 3;
    auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
    if (!p) return 4;
    p[0] = static_cast<std::uint8_t>(i);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--many") return many(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--fresh") return fresh(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--claim") return claim(argc, argv);
  if (argc != 6 || !DmaMem::namespaceIs(argv[1])) return 2;
  char const* name = argv[2];
  auto bytes = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
  auto expectBus = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 0));
  auto seed = static_cast<unsigned>(std::strtoul(argv[5], nullptr, 0));
  if (dmamem_alloc_func(name, bytes, "dmamem_helper") != expectBus) return 3;
  auto* p = static_cast<std::uint8_t*>(dmamem_map(name, 1, 0, 0));
  if (!p) return 4;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    if (p[i] != static_cast<std::uint8_t>(seed + i)) return 5;
  }
  for (std::uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(seed + 1 + i);
  return 0;
}
