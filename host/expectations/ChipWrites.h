// The "chipWrites" expectation: the writes of every kind the chips took since the running agent started,
// in all or by module and kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct ChipWritesExpectation {
  static constexpr char const* kKey = "chipWrites";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::uint64_t count = 0;  // the total, when `writes` is empty
  // By module: each module's writes by kind ("memory", "register", "bulk", "l2Insert", "l2Delete"); a kind
  // or a module not named took none.
  std::map<std::uint32_t, std::map<std::string, std::uint64_t>> writes;
};

void check(ExpectationCheck const& check, ChipWritesExpectation const& e);

}  // namespace KeldaHost
