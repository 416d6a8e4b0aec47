// The "chipCounts" expectation: a counter of a chip has this value, one expectation per module and counter.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct ChipCountExpectation {
  static constexpr char const* kKey = "chipCounts";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::uint32_t module = 0;
  std::string counter;  // one of chipCounterNames()
  std::uint64_t count = 0;
};

// The counters a chip's `chipCounts` may name: the L2 table's, the traffic's, the S-channel's, and each
// agree table's "<table>Entries", "<table>Writes" and "<table>BulkWrites".
std::set<std::string> chipCounterNames();

void check(ExpectationCheck const& check, ChipCountExpectation const& e);

}  // namespace KeldaHost
