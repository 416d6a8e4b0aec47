// What a simulated chip holds: its memories and registers, each named by the S-channel (destination
// block, access type, address) that reaches it.
//
// A memory is `entries` consecutive entries of `entryWords` 32-bit words from `startAddr` on; a register is
// one address holding one or two words. A chip answers only for what its layout declares: a message for
// any other address gets an S-channel error, as a real chip's would. The layouts come from the chip
// memory catalogue of the chip's model, or from a test that declares just what it uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ChipSim {

struct MemoryRegion {
  std::string name;
  std::uint32_t dstBlk = 0;
  std::uint32_t accType = 0;
  std::uint32_t startAddr = 0;
  std::uint32_t entries = 0;
  std::uint32_t entryWords = 0;
};

struct RegisterDef {
  std::string name;
  std::uint32_t dstBlk = 0;
  std::uint32_t accType = 0;
  std::uint32_t addr = 0;
  std::uint32_t words = 1;  // 1 (32-bit) or 2 (64-bit)
};

struct ChipLayout {
  std::vector<MemoryRegion> memories;
  std::vector<RegisterDef> registers;
};

// The S-channel error codes the simulated chip answers with (bits 5..4 of the answer header).
enum ErrorCode : std::uint8_t {
  errNone = 0,
  errAddress = 1,  // no memory or register at the address, an entry past the end, or a bad DMA address
  errParity = 2,   // the default of injected faults: the entry could not be read or written
  errOpcode = 3,   // an operation the chip does not know
};

}  // namespace ChipSim
