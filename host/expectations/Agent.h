// The "agent" expectation: the agent runs ("active") or there is none ("absent").
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct AgentExpectation {
  static constexpr char const* kKey = "agent";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::string state;  // "active" or "absent"
};

void check(ExpectationCheck const& check, AgentExpectation const& e);

}  // namespace KeldaHost
