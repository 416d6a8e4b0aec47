// The simulated chip's parity and ECC errors in its L2 table, and their report to the host.
//
// A real chip finds a damaged L2 entry when it reads it and tells the host's chip layer, which raises a
// parity event naming the module, the table and the entry's index (`Ozo::ParityEvent::Key`). Here a test
// or a scenario damages an entry on purpose: injectIs flips one bit of the stored image of an entry of the
// L2 table ("l2Entry", reported as table l2TableId) or of its ECC-only view ("l2EntryEccOnly", table
// eccTableId, on the chip types that have one), makes every S-channel access of the entry fail with a
// parity error until the entry is written again (a write stores fresh bits and heals it, as on a chip),
// and hands the event's key to the reporter the simulator was given: the host's parity path.
//
// Borrows its chip, which must outlive it. It keeps no list of damaged entries beside the chip's image and
// fault plan, so an entry counts as damaged exactly while its fault is set.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "Ozo/OzoParityEvent.h"
#include "chipsim/Chip.h"

namespace ChipSim {

class L2Parity {
 public:
  // The host's numbers of the two tables in its parity events.
  static constexpr std::uint32_t l2TableId = 3807;
  static constexpr std::uint32_t eccTableId = 3825;

  using Reporter = std::function<void(Ozo::ParityEvent::Key const&)>;

  explicit L2Parity(Chip& chip, Reporter reporter = nullptr);
  L2Parity(L2Parity const&) = delete;
  L2Parity& operator=(L2Parity const&) = delete;

  void reporterIs(Reporter reporter) { reporter_ = std::move(reporter); }

  // Damages entry `index` of `memory` ("l2Entry" or "l2EntryEccOnly"): bit `bit` of its image flips, its
  // accesses fail until it is written, and the error is reported. False (nothing done) when the chip has
  // no such memory or entry, or the bit lies outside the entry.
  bool injectIs(std::string_view memory, std::uint32_t index, std::uint32_t bit = 20);
  // Whether the entry is still damaged (not written since the injection).
  bool damaged(std::string_view memory, std::uint32_t index) const;
  // Errors injected and reported.
  std::uint64_t injected() const { return injected_; }

 private:
  Chip& chip_;
  Reporter reporter_;
  std::uint64_t injected_ = 0;
};

}  // namespace ChipSim
