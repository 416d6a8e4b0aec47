/*
 * Turns a FaultSpec into armed faults on one simulated chip and into the text that describes them.
 * Arming takes two passes over the spec: the first looks up registers, memories and entry ranges
 * and returns a reason at the first mismatch, and the second changes the chip's fault plan, its
 * entries, its parity state and its attachment. Both passes work out an error's entry range with
 * the same helper, so what was checked is what gets armed. The text is built from the spec alone,
 * without looking at the chip.
 */
#include "ChipFaults.h"

#include <sstream>

namespace KeldaHost {

namespace {

// The entries [first, first + count) of `memory` on the chip, or why they are not there.
std::string checkEntries(ChipSim::Chip const& chip, std::uint32_t module, std::string const& memory,
                         std::uint64_t first, std::uint64_t count) {
  ChipSim::MemoryRegion const* m = chip.memory(memory);
  if (m == nullptr)
    return "the chip of module " + std::to_string(module) + " has no memory \"" + memory + "\"";
  // The sum is taken in 64 bits, so 32-bit inputs cannot wrap. A range may end exactly at the
  // table's end: with 4096 entries, first 4090 and count 6 pass, while count 10 is reported as
  // entries 4090-4099.
  if (first + count > m->entries) {
    return memory + " has " + std::to_string(m->entries) + " entries: " +
           (count > 1 ? "entries " + std::to_string(first) + "-" + std::to_string(first + count - 1) + " lie"
                      : "index " + std::to_string(first) + " lies") +
           " past them";
  }
  return "";
}

struct Range {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// The entries an error place covers on the chip (its memory found beforehand).
Range rangeOf(ChipSim::Chip const& chip, FaultSpec::Errors const& e) {
  ChipSim::MemoryRegion const* m = chip.memory(e.memory);
  std::uint32_t const index = e.index.value_or(0);
  // An explicit count wins, an index alone means one entry, and neither means the whole table. On
  // 4096 entries, index 5 gives {5, 1}, a count of 16 without index gives {0, 16}, and neither
  // gives {0, 4096}.
  std::uint32_t const count = e.entries ? *e.entries : e.index ? 1 : m->entries - index;
  return {index, count};
}

}  // namespace

std::string armFaults(ChipBank& bank, std::uint32_t module, FaultSpec const& f) {
  ChipSim::Chip* chip = bank.chip(module);
  if (chip == nullptr) return "module " + std::to_string(module) + " has no chip";
  // Everything is checked before anything is armed.
  for (FaultSpec::Errors const& e : f.errors) {
    if (!e.reg.empty() && chip->registerDef(e.reg) == nullptr)
      return "the chip of module " + std::to_string(module) + " has no register \"" + e.reg + "\"";
    if (e.memory.empty()) continue;
    // This must precede rangeOf, which dereferences the memory without a null test. The zero range
    // only serves to get the missing-memory message.
    if (chip->memory(e.memory) == nullptr) return checkEntries(*chip, module, e.memory, 0, 0);
    Range const r = rangeOf(*chip, e);
    if (std::string why = checkEntries(*chip, module, e.memory, r.first, r.count); !why.empty()) return why;
  }
  // Only the slot index counts here: Harness::armFaults has already replaced a VLAN and MAC by the
  // slot that holds them.
  for (FaultSpec::Parity const& p : f.parity) {
    if (std::string why = checkEntries(*chip, module, p.memory, p.index, 1); !why.empty()) return why;
  }
  for (FaultSpec::Change const& c : f.changes) {
    if (std::string why = checkEntries(*chip, module, c.memory, c.index, 1); !why.empty()) return why;
    std::uint32_t const words = chip->memory(c.memory)->entryWords;
    if (c.words.size() > words)
      return c.memory + " entries hold " + std::to_string(words) +
             " words: " + std::to_string(c.words.size()) + " given";
  }

  ChipSim::FaultPlan& plan = chip->faults();
  // Lifting comes first, so a spec that both clears and arms ends with just its own new faults.
  if (f.clear) {
    plan.clear();
    chip->detachedIs(false);
  }
  if (f.errorNext != 0) plan.errorNextIs(f.errorNext, f.errorNextCode);
  for (FaultSpec::Errors const& e : f.errors) {
    if (e.memory.empty()) {
      std::uint32_t const addr = e.reg.empty() ? e.address : chip->registerDef(e.reg)->addr;
      plan.errorInIs(addr, 1, e.code, e.writesOnly);
      continue;
    }
    Range const r = rangeOf(*chip, e);
    // Entries take consecutive addresses from the memory's start, so index 8 with count 4 covers
    // startAddr + 8 to startAddr + 11.
    plan.errorInIs(chip->memory(e.memory)->startAddr + r.first, r.count, e.code, e.writesOnly);
  }
  if (f.lostCompletions != 0) plan.loseCompletionsIs(f.lostCompletions);
  for (FaultSpec::Change const& c : f.changes) chip->entryIs(c.memory, c.index, c.words);
  for (FaultSpec::Parity const& p : f.parity) bank.parity(module)->injectIs(p.memory, p.index);
  // An unset value leaves the attachment alone; a set one comes after the clear above and
  // overrides its reattachment.
  if (f.detached) chip->detachedIs(*f.detached);
  return "";
}

std::string faultsText(std::uint32_t module, FaultSpec const& f) {
  std::ostringstream out;
  out << "chip " << module << ":";
  char const* sep = " ";
  // The separator changes after the first part, so parts are joined by semicolons with none
  // leading or trailing.
  auto part = [&](std::string const& text) {
    out << sep << text;
    sep = "; ";
  };
  if (f.clear) part("every fault lifted");
  if (f.errorNext != 0)
    part("the next " + std::to_string(f.errorNext) + " message(s) fail (code " +
         std::to_string(f.errorNextCode) + ")");
  for (FaultSpec::Errors const& e : f.errors) {
    std::string where;
    if (!e.reg.empty()) {
      where = "register " + e.reg;
    } else if (e.memory.empty()) {
      std::ostringstream a;
      a << "address 0x" << std::hex << e.address;
      where = a.str();
    } else if (!e.index) {
      where = e.memory + (e.entries ? " entries 0-" + std::to_string(*e.entries - 1) : " (the whole table)");
    } else {
      // One entry by default, as in rangeOf: index 8 with 4 entries reads "entries 8-11".
      std::uint32_t const n = e.entries.value_or(1);
      where = e.memory +
              (n == 1 ? " entry " + std::to_string(*e.index)
                      : " entries " + std::to_string(*e.index) + "-" + std::to_string(*e.index + n - 1));
    }
    part(where + (e.writesOnly ? " refuses writes" : " fails") + " (code " + std::to_string(e.code) + ")");
  }
  if (f.lostCompletions != 0)
    part("the completions of the next " + std::to_string(f.lostCompletions) + " message(s) are lost");
  for (FaultSpec::Change const& c : f.changes)
    part(c.memory + " entry " + std::to_string(c.index) + " changed behind the agent's back");
  for (FaultSpec::Parity const& p : f.parity)
    part("parity error in " + p.memory + " entry " + std::to_string(p.index));
  if (f.detached) part(*f.detached ? "coprocessor detached" : "coprocessor attached");
  return out.str();
}

}  // namespace KeldaHost
