/*
 * Damages a stored L2 entry on request and reports it. injectIs changes the entry through the
 * chip's load and store, sets an error at its address in the chip's fault plan and calls the
 * reporter if one is set; damaged only reads that same plan.
 */
#include "chipsim/L2Parity.h"

#include <vector>

#include "Qit/Trace.h"

namespace ChipSim {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

}  // namespace

L2Parity::L2Parity(Chip& chip, Reporter reporter) : chip_(chip), reporter_(std::move(reporter)) {}

bool L2Parity::injectIs(std::string_view memory, std::uint32_t index, std::uint32_t bit) {
  std::uint32_t tableId = 0;
  if (memory == "l2Entry") {
    tableId = l2TableId;
  } else if (memory == "l2EntryEccOnly") {
    tableId = eccTableId;
  } else {
    return false;
  }
  MemoryRegion const* m = chip_.memory(memory);
  if (m == nullptr || index >= m->entries || bit >= 32 * m->entryWords) return false;
  std::vector<std::uint32_t> words(m->entryWords, 0);
  chip_.loadEntry(*m, index, words.data(), m->entryWords);
  // Bit 37, for example, is bit 5 of word 1.
  words[bit / 32] ^= 1u << (bit % 32);
  chip_.storeEntry(*m, index, words.data(), m->entryWords);
  // Set after the store, because a write of the entry heals it.
  chip_.faults().errorAtIs(m->startAddr + index, errParity, true);
  ++injected_;
  QTRACE(trace(), 5,
         "L2Parity modId " << chip_.modId() << " " << memory << " entry " << index << " damaged, table "
                           << tableId);
  if (reporter_) {
    Ozo::ParityEvent::Key key;
    key.modId = static_cast<std::uint16_t>(chip_.modId());
    key.tableId = tableId;
    key.entryIndex = index;
    reporter_(key);
  }
  return true;
}

bool L2Parity::damaged(std::string_view memory, std::uint32_t index) const {
  MemoryRegion const* m = chip_.memory(memory);
  return m != nullptr && index < m->entries && chip_.faults().errorAt(m->startAddr + index);
}

}  // namespace ChipSim
