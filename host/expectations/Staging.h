// The "staging" expectation: the running agent's staging record of a chip's L2X or L2MC table (one
// expectation per table and module), and the L2X reference chip it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct StagingExpectation {
  static constexpr char const* kKey = "staging";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::string table;  // "l2x" or "l2mc"
  std::uint32_t module = 0;
  std::string stage;  // the stage name; "absent": the record does not hold the chip
};
struct L2xReferenceExpectation {
  static constexpr char const* kKey = "staging";  // read with StagingExpectation
  std::optional<std::uint32_t> module;            // none: no reference chip
};

void check(ExpectationCheck const& check, StagingExpectation const& e);
void check(ExpectationCheck const& check, L2xReferenceExpectation const& e);

}  // namespace KeldaHost
