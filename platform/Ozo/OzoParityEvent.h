// The forwarding library's parity event key: which entry of which chip table a parity error hit. The
// feature agent base hands it to an agent's `handleParityEvent`.
#pragma once

#include <cstdint>

namespace Ozo {

struct ParityEvent {
  struct Key {
    std::uint16_t modId = 64;      // chip module of the damaged table (64: none)
    std::uint32_t tableId = 0;     // the table's number in the parity reporting (egress mask table: 1011)
    std::uint32_t entryIndex = 0;  // index of the damaged entry
    friend bool operator==(Key const&, Key const&) = default;
  };
};

}  // namespace Ozo
