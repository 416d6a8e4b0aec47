// The "macsPresent" expectation: a MAC is in software (on its interface, when one is named) and on every
// chip present, one expectation per MAC.
#pragma once

#include "ScenarioRecords.h"
#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct MacPresentExpectation {
  MacSpec mac;  // an empty interface: any
};

void readMacsPresentExpectation(Checker const& c, json const& v, std::string const& path,
                                std::vector<Expectation>& out);
void check(ExpectationCheck const& check, MacPresentExpectation const& e);

}  // namespace KeldaHost
