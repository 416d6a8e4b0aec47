// The trace facilities of the MAC road: "KeldaL2MacAddrSmHelper" (the module programmers, the MAC command
// queue manager, the FIFO event batcher and the aging clock), "KeldaL2T2MacAddrHelper" and
// "KeldaL2Hx4MacAddrHelper" (the chip-family programmers), "KeldaL2EventHandler" (the FIFO reader and event
// filter) and "KeldaL2Dot1xHelper" (the 802.1X hook).
#pragma once

#include "Qit/Trace.h"

namespace KeldaL2 {

// Bound on first use (one load per call afterwards).
namespace traceFacility {
struct Mac {
  static constexpr char name[] = "KeldaL2MacAddrSmHelper";
};
struct T2Mac {
  static constexpr char name[] = "KeldaL2T2MacAddrHelper";
};
struct Hx4Mac {
  static constexpr char name[] = "KeldaL2Hx4MacAddrHelper";
};
struct EventHandler {
  static constexpr char name[] = "KeldaL2EventHandler";
};
struct Dot1x {
  static constexpr char name[] = "KeldaL2Dot1xHelper";
};
}  // namespace traceFacility

inline Qit::TraceHandle& macTrace() { return Qit::BoundTraceHandle<traceFacility::Mac>::handle(); }
inline Qit::TraceHandle& t2MacTrace() { return Qit::BoundTraceHandle<traceFacility::T2Mac>::handle(); }
inline Qit::TraceHandle& hx4MacTrace() { return Qit::BoundTraceHandle<traceFacility::Hx4Mac>::handle(); }
inline Qit::TraceHandle& eventHandlerTrace() {
  return Qit::BoundTraceHandle<traceFacility::EventHandler>::handle();
}
inline Qit::TraceHandle& dot1xTrace() { return Qit::BoundTraceHandle<traceFacility::Dot1x>::handle(); }

}  // namespace KeldaL2
