// A second process for the DMA memory tests, standing in for a restarted agent:
//   dmamem_helper <namespace> <name> <bytes> <expected bus address> <seed>
// finds the block again, checks its bus address and that byte i holds (seed + i) & 0xff, then writes
// (seed + 1 + i) & 0xff into it. Exit status: 0 all good, 2 bad arguments, 3 wrong bus address, 4 no
// mapping, 5 wrong contents.
//   dmamem_helper --many <namespace> <prefix> <count> <bytes>
// allocates <count> blocks "<prefix><i>" of <bytes> bytes, as fast as it can, and writes i into the first
// byte of block i. Exit status: 0 all good, 2 bad arguments, 3 an allocation failed, 4 no mapping.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DmaMem/DmaMem.h"

namespace {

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
