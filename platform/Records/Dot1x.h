// The host 802.1X library's values that the layer-2 agents see: the host mode of an interface, as the
// forwarding layer hands it to the chip side. Only the numbers are the library's contract; the names are
// the stand-in's.
#pragma once

#include <cstdint>

#include "Qit/Enum.h"

namespace Dot1x {

#define DOT1X_HOST_MODES(E) E(hostModeSingleHost, 0) E(hostModeMultiHost, 1) E(hostModeMultiAuth, 2)
QIT_ENUM(HostMode, std::uint32_t, "HostMode", DOT1X_HOST_MODES)
#undef DOT1X_HOST_MODES

}  // namespace Dot1x
