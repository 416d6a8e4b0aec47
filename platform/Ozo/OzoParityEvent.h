// The forwarding library's parity event: which entry of which chip table a parity error hit (the key), and
// the host's record of it. The host's parity machinery keeps the records in the feature agents' common data
// (`parityEvent`, by key) and hands the key to an agent's `handleParityEvent`; a lookup of a key without a
// record yields the default event, which stands for none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace Ozo {

struct ParityEvent {
  struct Key {
    using qitPassByValue = void;
    std::uint16_t modId = 64;      // chip module of the damaged table (64: none)
    std::uint32_t tableId = 0;     // the table's number in the parity reporting (egress mask table: 1011)
    std::uint32_t entryIndex = 0;  // index of the damaged entry
    friend bool operator==(Key const&, Key const&) = default;
    std::size_t qitHash() const noexcept {
      std::uint64_t const h =
          (std::uint64_t(modId) << 48) ^ (std::uint64_t(tableId) * 0x9e3779b97f4a7c15ull) ^ entryIndex;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };

  Key key;
  std::string description;     // what the chip reported
  std::uint32_t count = 0;     // reports of this entry so far
  double time = 0.0;           // when it was last reported
  bool logCorrection = false;  // a correction of the entry is to be logged
  friend bool operator==(ParityEvent const&, ParityEvent const&) = default;
};

inline std::ostream& operator<<(std::ostream& os, ParityEvent::Key const& k) {
  return os << "modId " << k.modId << " tableId " << k.tableId << " entryIndex " << k.entryIndex;
}
inline std::ostream& operator<<(std::ostream& os, ParityEvent const& e) {
  return os << e.key << " \"" << e.description << "\" count " << e.count << " time " << e.time << " log "
            << (e.logCorrection ? 1 : 0);
}

}  // namespace Ozo
