// OzoTypes: the forwarding library's shared enumerations.
//
// FaultType: the fault a port reports (none, a local fault, a remote fault). Prints by name ("FaultType(%d)"
// for a number without one) and reads back by name or number.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace OzoTypes {

enum FaultType : std::uint32_t {
  faultNone = 0,
  faultLocal = 1,
  faultRemote = 2,
};

std::string stringValue(FaultType v);
// A name or a decimal number; anything else raises Qit::RangeException.
FaultType faultTypeFromString(std::string const& text);
std::ostream& operator<<(std::ostream& os, FaultType v);

}  // namespace OzoTypes
