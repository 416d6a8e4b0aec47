/*
 * Turns a two-level object, module id then counter name, into one expectation per pair, and checks
 * each against the counts the run gives for that chip. The set of allowed names is built in one
 * place, and the reader hands it to the checker when it validates each module's object. Because
 * every pair keeps the place of its own number, a failure points at that number and not at the
 * whole object.
 */
#include "expectations/ChipCounts.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

std::set<std::string> chipCounterNames() {
  std::set<std::string> names{"l2Entries", "l2Writes",   "learned",       "moved",
                              "tableFull", "notLearned", "records",       "frames",
                              "l2Inserts", "l2Deletes",  "schanMessages", "schanErrors"};
  // An agree table named T adds TEntries, TWrites and TBulkWrites, so a new row in kAgreeTables
  // widens the accepted names without a change here.
  for (AgreeTable const& t : kAgreeTables) {
    for (char const* suffix : {"Entries", "Writes", "BulkWrites"}) names.insert(std::string(t.name) + suffix);
  }
  return names;
}

void ChipCountExpectation::read(Checker const& c, json const& v, std::string const& path,
                                std::vector<Expectation>& out) {
  c.map(v, path, "module ids and their counters");
  for (auto m = v.begin(); m != v.end(); ++m) {
    std::string mp = Checker::sub(path, m.key());
    std::uint32_t module = c.moduleKey(m.value(), m.key(), mp);
    c.object(m.value(), mp, chipCounterNames());
    for (auto n = m.value().begin(); n != m.value().end(); ++n) {
      std::string np = Checker::sub(mp, n.key());
      std::uint64_t const count = c.uint(n.value(), np, 0, 0xffffffffu);
      out.push_back({c.place(n.value(), np), ChipCountExpectation{module, n.key(), count}});
    }
  }
}

void check(ExpectationCheck const& check, ChipCountExpectation const& e) {
  std::string const what =
      "chip " + std::to_string(e.module) + " " + e.counter + " " + std::to_string(e.count);
  // The presence test has to come before the counts are asked for; an absent chip is a failed
  // expectation, even when the expected count is 0.
  if (!check.c.chips().chips().count(e.module)) {
    check(false, what, "no chip " + std::to_string(e.module));
    return;
  }
  // at() throws for a missing key, so chipCounts must supply every name that chipCounterNames()
  // accepts.
  std::uint64_t const have = check.c.chipCounts(e.module).at(e.counter);
  check(have == e.count, what, std::to_string(have));
}

}  // namespace KeldaHost
