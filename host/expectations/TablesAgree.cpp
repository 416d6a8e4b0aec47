/*
 * Gathers the named tables into one expectation and has `tableDifferences` compare software with
 * the chips for all of them together. That call returns the differences and also fills in `why`
 * and the list of entries kept on a chip after withdrawal. The kept entries go into the wording,
 * while differences and `why` go to `agree` for the verdict.
 */
#include "expectations/TablesAgree.h"

#include <algorithm>
#include <iterator>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void TablesAgreeExpectation::read(Checker const& c, json const& v, std::string const& path,
                                  std::vector<Expectation>& out) {
  c.array(v, path, "table names");
  // An empty list would compare nothing, so it is refused instead of yielding an expectation about
  // no table.
  if (v.empty()) c.fail(v, path, "found an empty array", "at least one table name");
  std::string names;
  for (AgreeTable const& t : kAgreeTables)
    names += std::string(names.empty() ? "" : ", ") + '"' + t.name + '"';
  TablesAgreeExpectation e;
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string const ip = Checker::at(path, i);
    std::string const name = c.nonEmptyText(v[i], ip);
    bool const known = std::any_of(std::begin(kAgreeTables), std::end(kAgreeTables),
                                   [&](AgreeTable const& t) { return name == t.name; });
    if (!known) c.fail(v[i], ip, "found the unknown table \"" + name + "\"", "one of " + names);
    // `e.tables` holds the names accepted so far, so a repeat is reported at its second place in
    // the array.
    if (std::find(e.tables.begin(), e.tables.end(), name) != e.tables.end())
      c.fail(v[i], ip, "found \"" + name + "\" a second time", "each table once");
    e.tables.push_back(name);
  }
  out.push_back({c.place(v, path), std::move(e)});
}

void check(ExpectationCheck const& check, TablesAgreeExpectation const& e) {
  std::string why;
  std::vector<std::string> kept;
  auto const diffs = tableDifferences(check.c, e.tables, &why, &kept);
  std::string what = "every chip holds what software holds of " + listText(e.tables, " ", "no table");
  if (!kept.empty()) {
    std::string named;
    for (std::size_t i = 0; i < kept.size() && i < 10; ++i) named += (i ? ", " : "") + kept[i];
    // With 13 entries kept, ten are named, followed by ", and 3 more".
    if (kept.size() > 10) named += ", and " + std::to_string(kept.size() - 10) + " more";
    what += " (kept on the chip after withdrawal: " + named + ")";
  }
  agree(check, what, diffs, why);
}

}  // namespace KeldaHost
