// OzoTypes: the forwarding library's shared enumerations.
//
// FaultType: the fault a port reports (none, a local fault, a remote fault), with the framework's names and
// text form ('faultNone'; 'FaultType(%d)' for a number without a name).
#pragma once

#include <cstdint>

#include "Qit/Enum.h"

namespace OzoTypes {

#define OZO_FAULT_TYPES(E) E(faultNone, 0) E(faultLocal, 1) E(faultRemote, 2)
QIT_ENUM(FaultType, std::uint32_t, "FaultType", OZO_FAULT_TYPES)
#undef OZO_FAULT_TYPES

}  // namespace OzoTypes
