// The simulated chips of one host run, one per module, and the hardware state that outlives the agent.
//
// Role: the harness inserts a chip here (a ChipSim::Chip of the scenario's model, laid out from the chip
// memory catalogue, registered as its module's S-channel device) before it tells the system status of the
// module, and removes it after the module has gone. Real chips keep their tables when the agent process
// restarts; so that a second host process started with --warm finds the chips as the first left them,
// `save()` writes every chip (model, header version, generation id, memory entries and register values)
// into a named DMA block "ChipSim-Image<module>" of the run's DMA namespace, and `restore(module)` reads one
// back (a module whose chip has gone is marked so). The block layout is fixed-width (the same for 32- and
// 64-bit processes) and checked when read; a block that does not read back whole is refused and the chip
// starts empty.
//
// Each chip carries the simulator's L2 table (ChipSim::L2Table), so the agent's L2 inserts and deletes are
// answered as the chip answers them, and its L2 bulk engine (ChipSim::L2BulkEngine), so flushes, aging
// passes and new-entry reads walk the table and complete (the harness has no modification FIFO stand-in
// yet, so the walks report nothing).
//
// Owns its chips, their tables and engines (which go before their chip); the chips unregister themselves from
// the S-channel device registry when they go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Scenario.h"
#include "chipsim/Chip.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2Table.h"

namespace KeldaHost {

class ChipBank {
 public:
  ChipBank() = default;
  ChipBank(ChipBank const&) = delete;
  ChipBank& operator=(ChipBank const&) = delete;

  // A fresh chip for the module (which must have none); its ChipSpec is kept with it.
  ChipSim::Chip& insert(ChipSpec const& spec);
  // The chip goes (nothing when the module has none).
  void remove(std::uint32_t module);
  void clear() { chips_.clear(); }

  ChipSim::Chip* chip(std::uint32_t module) const;
  ChipSpec const* spec(std::uint32_t module) const;
  struct Held {
    ChipSpec spec;
    std::unique_ptr<ChipSim::Chip> chip;
    std::unique_ptr<ChipSim::L2Table> l2Table;
    std::unique_ptr<ChipSim::L2BulkEngine> bulkEngine;
    ~Held() {
      bulkEngine.reset();
      l2Table.reset();
    }
  };
  std::map<std::uint32_t, Held> const& chips() const { return chips_; }

  // Entries stored per catalogued memory of a chip (memories holding none are left out).
  static std::map<std::string, std::uint64_t> entriesPerMemory(ChipSim::Chip const& chip);

  // Writes every chip into its DMA block; false (with `why`) when a block could not be made.
  bool save(std::string* why);
  // The chip a DMA block holds for the module, inserted as it was saved; nullopt when the namespace has
  // none (or it does not read back whole: `why` says so).
  std::optional<ChipSpec> restore(std::uint32_t module, std::string* why);
  static std::string blockName(std::uint32_t module) { return "ChipSim-Image" + std::to_string(module); }

 private:
  std::map<std::uint32_t, Held> chips_;
};

}  // namespace KeldaHost
