// The "macsPresent" expectation: a MAC is in software (on its interface, when one is named) and on every
// chip present, one expectation per MAC; with `virtualPort`, in the form it is keyed by there too.
#pragma once

#include <cstdint>
#include <optional>

#include "ScenarioRecords.h"
#include "expectations/ExpectationKind.h"

namespace KeldaHost {

struct MacPresentExpectation {
  static constexpr char const* kKey = "macsPresent";
  static void read(Checker const& c, json const& v, std::string const& path, std::vector<Expectation>& out);
  MacSpec mac;  // an empty interface: any
  // Keyed by VFI at this virtual port in software and on every chip; 0: keyed by VLAN; none: either.
  std::optional<std::uint32_t> virtualPort;
};

void check(ExpectationCheck const& check, MacPresentExpectation const& e);

}  // namespace KeldaHost
