#include "expectations/Expectations.h"

#include <set>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"

namespace KeldaHost {

namespace {

// The kinds an "expect" step may state, by key, in the order their expectations are read and checked.
struct ExpectationKindRow {
  char const* key;
  ExpectationReader read;
};
constexpr ExpectationKindRow kExpectationKinds[] = {
    {"agent", readAgentExpectation},
    {"chips", readChipsExpectation},
    {"dmaBlocks", readDmaBlocksExpectation},
    {"chipEntries", readChipEntriesExpectation},
    {"macTablesAgree", readMacTablesAgreeExpectation},
    {"macsKept", readMacsKeptExpectation},
    {"macsPresent", readMacsPresentExpectation},
    {"l2mcTablesAgree", readL2mcTablesAgreeExpectation},
    {"mcastGroups", readMcastGroupsExpectation},
    {"chipWrites", readChipWritesExpectation},
    {"tablesAgree", readTablesAgreeExpectation},
    {"mcastSchanWrites", readMcastSchanWritesExpectation},
    {"logged", readLoggedExpectation},
    {"softwareMacs", readSoftwareMacsExpectation},
    {"chipCounts", readChipCountsExpectation},
    {"stagesComplete", readStagesCompleteExpectation},
    {"staging", readStagingExpectation},
};

}  // namespace

void requireTrue(Checker const& c, json const& v, std::string const& path) {
  if (v != json(true)) c.fail(v, path, "found " + typeName(v), "true");
}

std::vector<Expectation> readExpectations(Checker const& c, json const& v, std::string const& path) {
  std::set<std::string> keys;
  for (ExpectationKindRow const& kind : kExpectationKinds) keys.insert(kind.key);
  c.object(v, path, keys);
  if (v.empty()) c.fail(v, path, "found an empty object", "at least one expectation");
  std::vector<Expectation> out;
  for (ExpectationKindRow const& kind : kExpectationKinds) {
    if (auto it = v.find(kind.key); it != v.end()) kind.read(c, *it, Checker::sub(path, kind.key), out);
  }
  return out;
}

void checkExpectations(Harness::Call const& c, std::vector<Expectation> const& expectations) {
  std::vector<std::string> held;
  for (Expectation const& e : expectations) {
    ExpectationCheck const ck{c, e.place, held};
    std::visit([&](auto const& body) { check(ck, body); }, e.body);
  }
  if (!held.empty()) c.line("ok", "holds: " + listText(held, "; ", ""));
}

}  // namespace KeldaHost
