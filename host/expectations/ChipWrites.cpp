/*
 * Checks how much was written to the chips since the running agent started, either as one total or
 * split by module and kind. The reader yields a single expectation for the whole value, and a
 * non-empty `writes` map is what tells the check which form was used. Counts are differences from
 * the per-opcode figures in writesAtStart, and both forms are judged from the same pass over the
 * chips.
 */
#include "expectations/ChipWrites.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void ChipWritesExpectation::read(Checker const& c, json const& v, std::string const& path,
                                 std::vector<Expectation>& out) {
  ChipWritesExpectation e;
  if (v.is_object()) {
    for (auto m = v.begin(); m != v.end(); ++m) {
      std::string const mp = Checker::sub(path, m.key());
      std::uint32_t const module = c.moduleKey(m.value(), m.key(), mp);
      c.object(m.value(), mp, {"memory", "register", "bulk", "l2Insert", "l2Delete"});
      // Indexing creates the module's item even if its object names no kind, so {"0": {}} leaves
      // `writes` non-empty and means that no chip took any write.
      auto& kinds = e.writes[module];
      for (auto k = m.value().begin(); k != m.value().end(); ++k)
        kinds[k.key()] = c.uint(k.value(), Checker::sub(mp, k.key()), 0, 0xffffffffu);
    }
    if (e.writes.empty()) c.fail(v, path, "found an empty object", "a number, or writes by module and kind");
  } else {
    e.count = c.uint(v, path, 0, 0xffffffffu,
                     "a number from 0 to 4294967295, or an object of writes by module and kind");
  }
  out.push_back({c.place(v, path), std::move(e)});
}

// A warm restart that found everything on the chips writes only what every start writes; a difference
// names each module's writes by kind.
void check(ExpectationCheck const& check, ChipWritesExpectation const& e) {
  // Walks kChipWriteKinds and not the map, so kinds appear in the table's order. Zero counts and
  // modules left without a count are skipped, which makes the text empty when nothing was written.
  auto text = [](std::map<std::uint32_t, std::map<std::string, std::uint64_t>> const& writes) {
    std::string out;
    for (auto const& [module, kinds] : writes) {
      std::string named;
      for (ChipWriteKind const& k : kChipWriteKinds) {
        auto const n = kinds.find(k.key);
        if (n != kinds.end() && n->second != 0)
          named += (named.empty() ? "" : ", ") + std::to_string(n->second) + " " + k.name + "(s)";
      }
      if (!named.empty())
        out += (out.empty() ? "" : "; ") + ("module " + std::to_string(module) + ": " + named);
    }
    return out;
  };
  // An expectation by module whose counts are all zero, such as {"0": {"bulk": 0}}, gives empty
  // text and is worded as "no write".
  std::string const what = (e.writes.empty()         ? std::to_string(e.count) + " write(s)"
                            : text(e.writes).empty() ? "no write"
                                                     : text(e.writes)) +
                           " to the chips since the agent started";
  // Without a running agent there is no start to count from, so the expectation is reported as not
  // checked instead of failed.
  if (!check.c.agentRunning()) {
    check.notRun(what, "there is no running agent (" + check.c.noAgent() + ")");
    return;
  }
  std::uint64_t total = 0;
  std::map<std::uint32_t, std::map<std::string, std::uint64_t>> took;
  for (auto const& [module, held] : check.c.chips().chips()) {
    auto const at = check.c.r.writesAtStart.find(module);
    for (ChipWriteKind const& k : kChipWriteKinds) {
      std::uint64_t n = held.chip->messagesOf(k.opcode);
      // Takes off what the chip had already counted at the start: 120 messages now and 100 then
      // leave 20. A module or opcode without a starting figure counts in full. The subtraction is
      // unsigned, so it relies on the counter not being below its starting figure.
      if (at != check.c.r.writesAtStart.end() && at->second.count(k.opcode)) n -= at->second.at(k.opcode);
      // Zeros stay out of `took`, which the comparison by module below depends on.
      if (n == 0) continue;
      total += n;
      took[module][k.key] = n;
    }
  }
  bool holds = total == e.count;
  if (!e.writes.empty()) {
    // Kinds and modules not named took none: both sides without their zeros.
    auto wanted = e.writes;
    // {"2": {"memory": 3, "bulk": 0}, "4": {}} shrinks to module 2 with memory 3. Equality then
    // also fails on writes to a module or kind that was not named. erase() returns the next
    // iterator, so the loop steps on only when it keeps the item.
    for (auto it = wanted.begin(); it != wanted.end();) {
      std::erase_if(it->second, [](auto const& kind) { return kind.second == 0; });
      it = it->second.empty() ? wanted.erase(it) : std::next(it);
    }
    holds = wanted == took;
  }
  std::string const found = text(took);
  check(holds, what, std::to_string(total) + (found.empty() ? "" : " (" + found + ")"));
}

}  // namespace KeldaHost
