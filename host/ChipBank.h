// The simulated chips of one host run, one per module, and the hardware state that outlives the agent.
//
// Role: the harness inserts a chip here (a ChipSim::Chip of the scenario's model, laid out from the chip
// memory catalogue, registered as its module's S-channel device) before it tells the system status of the
// module, and removes it after the module has gone. Real chips keep their tables when the agent process
// restarts, or dies: every chip keeps its memories and registers in DMA memory of the run's namespace at
// all times ("ChipSim-<module>.m<n>", "ChipSim-<module>.regs", ChipSim::ChipImage), and the DMA block
// "ChipSim-Image<module>" names the chip that holds them (model, header version, generation id), written
// when the chip goes in and marked when it goes. A second host process started with --warm, also after the
// first was killed, finds the chips as they were: `restore(module)` makes the chip again on its memory. The
// named block is fixed-width (the same for 32- and 64-bit processes) and checked when read; one that does
// not hold together is refused and the chip starts empty. A chip inserted fresh starts empty whatever its
// module's memory held.
//
// Each chip carries the simulator's L2 table (ChipSim::L2Table), so the agent's L2 inserts and deletes are
// answered as the chip answers them; its source hits (ChipSim::L2SourceHits); its forwarding of offered
// frames (ChipSim::L2Traffic: hardware learning, moves, hit bits); and its L2 bulk engine
// (ChipSim::L2BulkEngine), so flushes, aging passes and new-entry reads walk the table and complete; and
// its parity errors (ChipSim::L2Parity), handed to the bank's parity reporter. The
// learn and bulk records of every chip go to one modification FIFO (ChipSim::L2ModFifo), which delivers them
// to the agent's socket by itself.
//
// Owns its chips, their tables and engines (which go before their chip) and the FIFO (which goes after
// them); the chips unregister themselves from the S-channel device registry when they go.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Scenario.h"
#include "chipsim/Chip.h"
#include "chipsim/L2BulkEngine.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2Parity.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/L2Traffic.h"

namespace KeldaHost {

class ChipBank {
 public:
  ChipBank() = default;
  ChipBank(ChipBank const&) = delete;
  ChipBank& operator=(ChipBank const&) = delete;

  // A fresh chip for the module (which must have none); its ChipSpec is kept with it. With `keep`, the chip
  // takes its memory as it finds it (a restored chip).
  ChipSim::Chip& insert(ChipSpec const& spec, bool keep = false);
  // The chip goes (nothing when the module has none): its module's memory no longer names it.
  void remove(std::uint32_t module);
  // This process lets go of the chip, which stays in DMA memory for a later process.
  void release(std::uint32_t module);
  void clear() { chips_.clear(); }

  ChipSim::Chip* chip(std::uint32_t module) const;
  ChipSpec const* spec(std::uint32_t module) const;
  struct Held {
    ChipSpec spec;
    std::unique_ptr<ChipSim::Chip> chip;
    std::unique_ptr<ChipSim::L2Table> l2Table;
    std::unique_ptr<ChipSim::L2SourceHits> sourceHits;
    std::unique_ptr<ChipSim::L2Traffic> traffic;
    std::unique_ptr<ChipSim::L2BulkEngine> bulkEngine;
    std::unique_ptr<ChipSim::L2Parity> parity;
    ~Held() {
      parity.reset();
      bulkEngine.reset();
      traffic.reset();
      sourceHits.reset();
      l2Table.reset();
    }
  };
  std::map<std::uint32_t, Held> const& chips() const { return chips_; }

  // Entries held per catalogued memory of a chip: the slots holding a non-zero entry (a slot written and
  // cleared again holds none; memories holding none are left out).
  static std::map<std::string, std::uint64_t> entriesPerMemory(ChipSim::Chip const& chip);

  ChipSim::L2Traffic* traffic(std::uint32_t module) const;
  // The modification FIFO of every chip (null before the first chip).
  ChipSim::L2ModFifo* fifo() const { return fifo_.get(); }
  // The chip's parity errors (ChipSim::L2Parity), reported through the bank's parity reporter.
  ChipSim::L2Parity* parity(std::uint32_t module) const;
  // Where every chip's parity events go (the host's parity path); none: they are not reported.
  void parityReporterIs(ChipSim::L2Parity::Reporter reporter) { parityReporter_ = std::move(reporter); }
  // Whether a chip's port learns (every port without one); applies to the chips present and later ones.
  void learnFilterIs(std::function<bool(std::uint32_t module, std::uint32_t port)> filter);

  // Writes every chip's named block (and marks the modules whose chip has gone); false (with `why`) when a
  // block could not be made. The memories need no saving: they are in DMA memory all along.
  bool save(std::string* why);
  // The chip the DMA memory holds for the module, made again on its memory; nullopt when the namespace
  // has none (or its block does not hold together: `why` says so).
  std::optional<ChipSpec> restore(std::uint32_t module, std::string* why);
  static std::string blockName(std::uint32_t module) { return "ChipSim-Image" + std::to_string(module); }
  static std::string imageName(std::uint32_t module) { return "ChipSim-" + std::to_string(module); }

 private:
  bool writeBlock(std::uint32_t module, ChipSpec const* spec, std::string* why);

  std::unique_ptr<ChipSim::L2ModFifo> fifo_;  // before the chips: it goes after them
  std::function<bool(std::uint32_t, std::uint32_t)> learnFilter_;
  ChipSim::L2Parity::Reporter parityReporter_;
  std::map<std::uint32_t, Held> chips_;
};

}  // namespace KeldaHost
