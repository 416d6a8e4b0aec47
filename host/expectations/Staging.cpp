/*
 * Reads one scenario object into two kinds of expectation: a stage per table and chip, and the L2X
 * reference chip. Both checks run through `ofRunningAgent` and call `readStaging` before they look
 * at the staging fields of the run result.
 */
#include "expectations/Staging.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void StagingExpectation::read(Checker const& c, json const& v, std::string const& path,
                              std::vector<Expectation>& out) {
  c.object(v, path, {"l2x", "l2mc", "l2xReference"});
  for (char const* table : {"l2x", "l2mc"}) {
    auto t = v.find(table);
    // A table left out of the object queues nothing, so its staging goes unchecked.
    if (t == v.end()) continue;
    std::string tp = Checker::sub(path, table);
    c.map(*t, tp, "module ids and stage names");
    for (auto m = t->begin(); m != t->end(); ++m) {
      std::string kp = Checker::sub(tp, m.key());
      // The module id is the key of the map entry: `{"l2x": {"3": "initialized"}}` gives table
      // "l2x", module 3, stage "initialized".
      std::uint32_t module = c.moduleKey(m.value(), m.key(), kp);
      std::string stage = c.text(m.value(), kp);
      if (stage != "uninitialized" && stage != "initialized" && stage != "unknown" && stage != "absent") {
        c.fail(m.value(), kp, "found " + typeName(m.value()),
               "one of \"uninitialized\", \"initialized\", \"unknown\", \"absent\"");
      }
      out.push_back({c.place(m.value(), kp), StagingExpectation{table, module, stage}});
    }
  }
  if (auto r = v.find("l2xReference"); r != v.end()) {
    std::string rp = Checker::sub(path, "l2xReference");
    L2xReferenceExpectation e;
    // An explicit null leaves `module` empty and so expects no reference chip, whereas leaving out
    // `l2xReference` checks nothing.
    if (!r->is_null()) e.module = c.uint(*r, rp, 0, 63, "a module id from 0 to 63, or null for none");
    out.push_back({c.place(*r, rp), e});
  }
}

void check(ExpectationCheck const& check, StagingExpectation const& e) {
  std::string const what = e.table + " staging of chip " + std::to_string(e.module) + " " + e.stage;
  ofRunningAgent(check, what, [&] {
    // The record is read anew for this check, so that the result below does not date from an
    // earlier step.
    check.c.readStaging();
    RunResult const& result = check.c.r.result;
    auto const& staged = e.table == "l2x" ? result.l2xStaged : result.l2mcStaged;
    // A chip missing from the record reads as "absent", the same word a scenario uses, so plain
    // text equality covers that case too.
    std::string have = staged.count(e.module) ? staged.at(e.module) : "absent";
    check(have == e.stage, what, have);
  });
}

void check(ExpectationCheck const& check, L2xReferenceExpectation const& e) {
  std::string const what = e.module ? "L2X reference chip " + std::to_string(*e.module) : "no L2X reference";
  ofRunningAgent(check, what, [&] {
    check.c.readStaging();
    auto const& have = check.c.r.result.l2xReference;
    // Two empty values compare equal, so expecting no reference chip holds when none is recorded.
    check(have == e.module, what, have ? "chip " + std::to_string(*have) : "none");
  });
}

}  // namespace KeldaHost
