// An expectation of an "expect" step: the place of the value that states it and its kind's own record. A
// kind is its record, its reader and its check, in expectations/<its key>.h; the table of kinds (their keys
// and readers, Expectations.cpp) reads an "expect" value, and each expectation is checked by its record's
// `check`.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ScenarioRecords.h"
#include "expectations/Agent.h"
#include "expectations/ChipCounts.h"
#include "expectations/ChipEntries.h"
#include "expectations/ChipWrites.h"
#include "expectations/Chips.h"
#include "expectations/DmaBlocks.h"
#include "expectations/ExpectationKind.h"
#include "expectations/L2mcTablesAgree.h"
#include "expectations/Logged.h"
#include "expectations/MacTablesAgree.h"
#include "expectations/MacsKept.h"
#include "expectations/MacsPresent.h"
#include "expectations/McastGroups.h"
#include "expectations/McastSchanWrites.h"
#include "expectations/SoftwareMacs.h"
#include "expectations/StagesComplete.h"
#include "expectations/Staging.h"
#include "expectations/TablesAgree.h"

namespace KeldaHost {

struct Expectation {
  Place place;  // of the value that states it
  std::variant<AgentExpectation, ChipsExpectation, StageCompleteExpectation, StagingExpectation,
               L2xReferenceExpectation, DmaBlockExpectation, ChipEntriesExpectation,
               MacTablesAgreeExpectation, MacsKeptExpectation, SoftwareMacsExpectation, ChipCountExpectation,
               MacPresentExpectation, L2mcTablesAgreeExpectation, McastGroupExpectation,
               McastSchanWritesExpectation, LoggedExpectation, ChipWritesExpectation, TablesAgreeExpectation>
      body;
};

// The expectations an "expect" step's value `v` at `path` states, in the order they are checked: kind by
// kind in the table's order, each kind's in the order of the file.
std::vector<Expectation> readExpectations(Checker const& c, json const& v, std::string const& path);

}  // namespace KeldaHost
