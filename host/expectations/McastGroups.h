// The "mcastGroups" expectation: a group is published (with its id, when one is named), its MAC on every
// chip points at it and every chip's L2MC entry holds that chip's members, one expectation per group.
#pragma once

#include "ScenarioRecords.h"
#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct McastGroupExpectation {
  static constexpr char const* kKey = "mcastGroups";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  McastGroupSpec group;
};

void check(ExpectationCheck const& check, McastGroupExpectation const& e);

}  // namespace KeldaHost
