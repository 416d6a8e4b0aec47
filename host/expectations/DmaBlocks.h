// The "dmaBlocks" expectation: a DMA block of this name exists, one expectation per name.
#pragma once

#include <string>

#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct DmaBlockExpectation {
  static constexpr char const* kKey = "dmaBlocks";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  std::string block;
};

void check(ExpectationCheck const& check, DmaBlockExpectation const& e);

}  // namespace KeldaHost
