// The "chipEntries" expectation: a memory of a chip stores this many entries, one expectation per
// module and memory.
#pragma once

#include <cstdint>
#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct ChipEntriesExpectation {
  static constexpr char const* kKey = "chipEntries";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::uint32_t module = 0;
  std::string memory;
  std::uint64_t count = 0;
};

void check(ExpectationCheck const& check, ChipEntriesExpectation const& e);

}  // namespace KeldaHost
