// An expectation of an "expect" step: the place of the value that states it and its kind's own record. A
// kind is its record (naming its key and its reader) and its check, in expectations/<its key>.h, and an
// alternative of ExpectationBody; the table of kinds made from ExpectationBody reads an "expect" value, and
// each expectation is checked by its record's `check`.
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

// What an expectation's record may be: one kind each (expectations/*.h, whose record names its key and, but
// for a record its key's reader also makes, its reader). The table of kinds (Expectations.cpp) is made from
// this list, in its order, which is the order the kinds are read and checked in.
using ExpectationBody =
    std::variant<AgentExpectation, ChipsExpectation, DmaBlockExpectation, ChipEntriesExpectation,
                 MacTablesAgreeExpectation, MacsKeptExpectation, MacPresentExpectation,
                 L2mcTablesAgreeExpectation, McastGroupExpectation, ChipWritesExpectation,
                 TablesAgreeExpectation, McastSchanWritesExpectation, LoggedExpectation,
                 SoftwareMacsExpectation, ChipCountExpectation, StageCompleteExpectation, StagingExpectation,
                 L2xReferenceExpectation>;

struct Expectation {
  Place place;  // of the value that states it
  ExpectationBody body;
};

// The expectations an "expect" step's value `v` at `path` states, in the order they are checked: kind by
// kind in the table's order, each kind's in the order of the file.
std::vector<Expectation> readExpectations(Checker const& c, json const& v, std::string const& path);

}  // namespace KeldaHost
