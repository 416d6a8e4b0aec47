// A stand-in for host DMA memory in tests: blocks of bytes at made-up bus addresses.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "chipsim/DmaAccess.h"

namespace ChipSimTest {

class TestDma : public ChipSim::DmaAccess {
 public:
  // A zeroed block of `bytes` bytes; returns its bus address.
  std::uint32_t alloc(std::uint32_t bytes) {
    std::uint32_t const bus = next_;
    next_ += (bytes + 0xfffu) & ~0xfffu;
    next_ += 0x1000;  // a gap, so that a range never runs from one block into the next
    blocks_[bus].assign(bytes, 0);
    return bus;
  }
  std::uint8_t* host(std::uint32_t bus) { return hostAddress(bus, 1); }

  std::uint8_t* hostAddress(std::uint32_t busAddr, std::uint32_t bytes) override {
    auto it = blocks_.upper_bound(busAddr);
    if (it == blocks_.begin()) return nullptr;
    --it;
    std::uint64_t const offset = busAddr - it->first;
    if (offset + bytes > it->second.size()) return nullptr;
    return it->second.data() + offset;
  }

 private:
  std::uint32_t next_ = 0x10000000;
  std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};

}  // namespace ChipSimTest
