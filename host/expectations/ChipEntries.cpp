/*
 * Reads module ids with their memories into one expectation per memory, then compares each with
 * the number of entries the chip stores. A missing chip and a missing memory each fail with their
 * own text, so neither is mistaken for a memory that holds nothing.
 */
#include "expectations/ChipEntries.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void ChipEntriesExpectation::read(Checker const& c, json const& v, std::string const& path,
                                  std::vector<Expectation>& out) {
  c.map(v, path, "module ids and their memories");
  for (auto m = v.begin(); m != v.end(); ++m) {
    std::string mp = Checker::sub(path, m.key());
    std::uint32_t module = c.moduleKey(m.value(), m.key(), mp);
    // No list of allowed names is passed here, unlike for chip counters: whether a memory exists
    // is asked of the chip itself when the expectation is checked.
    c.map(m.value(), mp, "memory names and entry counts");
    for (auto mem = m.value().begin(); mem != m.value().end(); ++mem) {
      std::string ep = Checker::sub(mp, mem.key());
      std::uint32_t n = c.uint(mem.value(), ep, 0, 0xffffffffu);
      out.push_back({c.place(mem.value(), ep), ChipEntriesExpectation{module, mem.key(), n}});
    }
  }
}

void check(ExpectationCheck const& check, ChipEntriesExpectation const& e) {
  std::string what =
      "chip " + std::to_string(e.module) + " " + e.memory + " holds " + std::to_string(e.count);
  ChipSim::Chip const* chip = check.c.chips().chip(e.module);
  // The order matters: the chip pointer is tested for null before its memory is looked up, and the
  // memory before its entries are counted.
  if (!chip) {
    check(false, what, "no chip " + std::to_string(e.module));
  } else if (!chip->memory(e.memory)) {
    check(false, what, "no memory " + e.memory + " on chip " + std::to_string(e.module));
  } else {
    auto entries = ChipBank::entriesPerMemory(*chip);
    // A memory that exists but has no item in the per-memory counts is taken to hold 0 entries, so
    // an expected count of 0 holds for it.
    std::uint64_t have = entries.count(e.memory) ? entries[e.memory] : 0;
    check(have == e.count, what, std::to_string(have));
  }
}

}  // namespace KeldaHost
