// OzoTypes: the forwarding library's shared enumerations.
//
// FaultType: the fault a port reports (none, a local fault, a remote fault), with the framework's names and
// text form ('faultNone'; 'FaultType(%d)' for a number without a name).
// TableAddStatus: the answer of a table add: 0 programmed, 1 refused, 2 not programmed (the hardware had no
// room or failed), 3 no egress port group left, 4 the machine is not ready.
#pragma once

#include <cstdint>

#include "Qit/Enum.h"

namespace OzoTypes {

#define OZO_FAULT_TYPES(E) E(faultNone, 0) E(faultLocal, 1) E(faultRemote, 2)
QIT_ENUM(FaultType, std::uint32_t, "FaultType", OZO_FAULT_TYPES)
#undef OZO_FAULT_TYPES

#define OZO_TABLE_ADD_STATUS(E) \
  E(tableAddSuccess, 0)         \
  E(tableAddRefused, 1) E(tableAddHwFailure, 2) E(tableAddPortGroupFull, 3) E(tableAddNotReady, 4)
QIT_ENUM(TableAddStatus, std::uint32_t, "TableAddStatus", OZO_TABLE_ADD_STATUS)
#undef OZO_TABLE_ADD_STATUS

}  // namespace OzoTypes
