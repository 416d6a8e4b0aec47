// The "tablesAgree" expectation: every chip present holds what software holds of the tables named
// (kAgreeTables), entry by entry, none pending.
#pragma once

#include <string>
#include <vector>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct TablesAgreeExpectation {
  static constexpr char const* kKey = "tablesAgree";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::vector<std::string> tables;  // names of kAgreeTables, in the order given
};

void check(ExpectationCheck const& check, TablesAgreeExpectation const& e);

}  // namespace KeldaHost
