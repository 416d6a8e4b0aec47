// An "expect" step: expectations of the run so far (Expectation, in expectations/Expectations.h), each
// checked in order.
#pragma once

#include <vector>

#include "steps/StepBase.h"

namespace KeldaHost {

struct Expectation;

struct ExpectStep {
  static constexpr char const* kKind = "expect";
  static ExpectStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::vector<Expectation> expectations;  // in the order they are checked
};

void play(HarnessCall const& c, ExpectStep const& step);

}  // namespace KeldaHost
